#pragma once

// "DEDaroz22.Process": Run(FileName, Params, Focus, Wait) starts a program with
// its parameters split into arguments, without a shell. Focus is the
// show-window code, advisory here. With Wait the call returns the exit code.

#include "script/core/ScriptHost.h"
#include "script/core/clsAutomationObject.h"

namespace cronsage {

class clsProcessLauncher final : public clsAutomationObject {
public:
    explicit clsProcessLauncher(const ScriptHost& host) : host_(host) {}

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"Process"; }

    // Shared with WScript.Shell's Run: starts `commandFile` with `params`.
    static ScriptError run(const ScriptHost& host, const std::u16string& fileName,
                           const std::u16string& params, int32_t focus, bool wait, Variant& result);

protected:
    std::span<const MemberInfo> members() const override;

private:
    ScriptHost host_;
};

} // namespace cronsage
