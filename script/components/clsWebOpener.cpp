/*
 * Turns a script's text into a link with a known scheme and hands it to xdg-open in a process of
 * its own. normalizeLink() decides alone what is accepted, and its empty result is the refusal
 * that invoke() reports. With a recorder set, the link is noted and no process is started.
 */
#include "script/components/clsWebOpener.h"

#include "base/Utf.h"
#include "base/clsProcessStarter.h"
#include "base/modText.h"
#include "script/core/AutomationErrors.h"
#include "script/core/ComponentRecorder.h"
#include "script/core/VariantOps.h"

#include <array>

namespace cronsage {

namespace {

enum : DispId { kOpenWebsite = 1 };

constexpr std::array kMembers{MemberInfo{u"OpenWebsite", kOpenWebsite, true}};

} // namespace

std::span<const MemberInfo> clsWebOpener::members() const {
    return kMembers;
}

std::string clsWebOpener::normalizeLink(std::string_view link) {
    link = Trimmed(link, " \t");
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // be refused as control characters.
    for (char c : link)
        if (static_cast<unsigned char>(c) < 0x20) return {};
    constexpr std::string_view kSchemes[] = {"http://", "https://", "mailto:", "ftp://", "file://"};
    for (auto scheme : kSchemes)
        if (StartsWithNoCase(link, scheme) && link.size() > scheme.size()) return std::string(link);
    if (StartsWithNoCase(link, "www.") && link.size() > 4) return "http://" + std::string(link);
    return {};
}

ScriptError clsWebOpener::invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant&) {
    if (id != kOpenWebsite) return ScriptError(autoErr::kNoSuchMember);
    if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef)
        return ScriptError(autoErr::kWrongArgCount);
    std::u16string text;
    if (ScriptError e = argText(args, 0, text)) return e;
    std::string link = normalizeLink(utf16ToUtf8(text));
    if (link.empty()) return failure(autoErr::kInvalidCall, u"not a web address: " + text);
    if (host_.recorder) {
        host_.recorder->record("web", {link});
        return {};
    }
    clsChildProcess opener =
        clsProcessStarter("xdg-open", {link}).inputFromNull().newSession().start();
    if (!opener.started()) return failure(autoErr::kFileNotFound, u"cannot start xdg-open");
    // The script does not wait for the opener, so the child is let go here.
    opener.detach();
    return {};
}

} // namespace cronsage
