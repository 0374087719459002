#pragma once

// "DEVorad21.Window": a small notice on the user's desktop. Setting Visible to
// true shows it without blocking the script, through the detached helper
// program CronsagePopup when a display is reachable; otherwise the text goes
// to the host's log.

#include "script/core/ScriptHost.h"
#include "script/core/clsAutomationObject.h"

namespace cronsage {

class clsPopupWindow final : public clsAutomationObject {
public:
    explicit clsPopupWindow(const ScriptHost& host) : host_(host) {}

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"Window"; }

    // The helper's file name, next to the running program.
    static constexpr const char* kHelperName = "CronsagePopup";

protected:
    std::span<const MemberInfo> members() const override;

private:
    ScriptError show();

    ScriptHost host_;
    std::u16string message_;
    std::u16string title_;
    int32_t icon_ = 64;
    bool visible_ = false;
};

} // namespace cronsage
