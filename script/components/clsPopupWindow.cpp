/*
 * Keeps the message, title and icon a script sets and shows them at the moment Visible is set to
 * true. show tries the recorder, then the helper program, then the host's log, and stops at the
 * first that takes the notice. Message and Title must therefore be set before Visible, as later
 * changes do not reach a notice already sent. show reports success on every path, so a missing
 * desktop does not stop a script.
 */
#include "script/components/clsPopupWindow.h"

#include "base/Utf.h"
#include "base/clsProcessStarter.h"
#include "base/modExecutable.h"
#include "script/core/AutomationErrors.h"
#include "script/core/ComponentRecorder.h"
#include "script/core/VariantOps.h"

#include <array>
#include <cstdlib>
#include <unistd.h>

namespace cronsage {

namespace {

enum : DispId { kMessage = 1, kTitle, kIcon, kVisible };

constexpr std::array kMembers{
    MemberInfo{u"Message", kMessage, false},
    MemberInfo{u"Title", kTitle, false},
    MemberInfo{u"Icon", kIcon, false},
    MemberInfo{u"Visible", kVisible, false},
};

// Looks at the environment only and does not try to connect. A variable that is set but empty
// counts as missing.
bool displayReachable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Words for the log line only; the helper gets the number. Every value but 16 and 48, including
// the initial 64, reads as Information.
const char* iconWord(int32_t icon) {
    switch (icon) {
    case 16:
        return "Critical";
    case 48:
        return "Exclamation";
    default:
        return "Information";
    }
}

} // namespace

std::span<const MemberInfo> clsPopupWindow::members() const {
    return kMembers;
}

ScriptError clsPopupWindow::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                   Variant& result) {
    bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    // The puts below read the last argument, and size() - 1 would wrap around on an empty list.
    if (put && args.empty()) return ScriptError(autoErr::kWrongArgCount);
    switch (id) {
    case kMessage:
        if (put) return argText(args, args.size() - 1, message_);
        result = Variant::string(message_);
        return {};
    case kTitle:
        if (put) return argText(args, args.size() - 1, title_);
        result = Variant::string(title_);
        return {};
    case kIcon:
        if (put) return argLong(args, args.size() - 1, icon_);
        result = Variant::long_(icon_);
        return {};
    case kVisible: {
        if (!put) {
            result = Variant::boolean(visible_);
            return {};
        }
        // Read into a local first, so a value that does not convert leaves visible_ as it was.
        bool visible = false;
        if (ScriptError e = argBool(args, args.size() - 1, visible)) return e;
        visible_ = visible;
        // Each assignment of True shows a notice, even if Visible was already True.
        return visible ? show() : ScriptError();
    }
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

ScriptError clsPopupWindow::show() {
    std::string title = utf16ToUtf8(title_);
    std::string message = utf16ToUtf8(message_);
    std::string icon = std::to_string(icon_);
    // Comes first so that a recorded run neither opens a window nor writes to the log.
    if (host_.recorder) {
        host_.recorder->record("popup", {title, message, icon});
        return {};
    }
    if (displayReachable()) {
        std::string helper = ExecutableFolder() + kHelperName;
        if (access(helper.c_str(), X_OK) == 0) {
            // By the usual convention "--" ends the options, so a message that begins with a dash
            // is still taken as text.
            clsChildProcess popup =
                clsProcessStarter(helper, {"--title", title, "--icon", icon, "--", message})
                    .inputFromNull()
                    .newSession()
                    .start();
            // A failed start falls through to the log below.
            if (popup.started()) {
                popup.detach();
                return {};
            }
        }
    }
    // No desktop to show it on: the notice still reaches someone.
    if (host_.log)
        host_.log(std::string("Popup (") + iconWord(icon_) + ") " + title + ": " + message);
    return {};
}

} // namespace cronsage
