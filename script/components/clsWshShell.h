#pragma once

// "WScript.Shell": Run, Exec, ExpandEnvironmentStrings, Environment,
// CurrentDirectory and Popup (only where the script control allows UI).

#include "script/core/ScriptHost.h"
#include "script/core/clsAutomationObject.h"

namespace cronsage {

class clsWshShell final : public clsAutomationObject {
public:
    explicit clsWshShell(const ScriptHost& host) : host_(host) {}

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"IWshShell3"; }

    // %NAME% replaced by the variable's value; unknown names stay as written.
    static std::u16string expandEnvironment(std::u16string_view text);

protected:
    std::span<const MemberInfo> members() const override;

private:
    ScriptHost host_;
};

} // namespace cronsage
