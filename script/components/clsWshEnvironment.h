#pragma once

// WScript.Shell's Environment: the process environment by name (Item, the
// default member, read and written), Count, Remove, and For Each over
// "NAME=value" texts.

#include "script/core/clsAutomationObject.h"

namespace cronsage {

class clsWshEnvironment final : public clsAutomationObject {
public:
    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"IWshEnvironment"; }
    ScriptError newEnum(std::unique_ptr<Enumerator>& out) override;

protected:
    std::span<const MemberInfo> members() const override;
};

} // namespace cronsage
