#include "script/components/clsWebOpener.h"

#include "script/components/modSpawn.h"
#include "script/core/AutomationErrors.h"
#include "script/core/ComponentRecorder.h"
#include "script/core/VariantOps.h"

#include <array>
#include <cctype>

namespace cronsage {

namespace {

enum : DispId { kOpenWebsite = 1 };

constexpr std::array kMembers{MemberInfo{u"OpenWebsite", kOpenWebsite, true}};

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

} // namespace

std::span<const MemberInfo> clsWebOpener::members() const {
    return kMembers;
}

std::string clsWebOpener::normalizeLink(std::string_view link) {
    while (!link.empty() && (link.front() == ' ' || link.front() == '\t'))
        link.remove_prefix(1);
    while (!link.empty() && (link.back() == ' ' || link.back() == '\t'))
        link.remove_suffix(1);
    for (char c : link)
        if (static_cast<unsigned char>(c) < 0x20) return {};
    constexpr std::string_view kSchemes[] = {"http://", "https://", "mailto:", "ftp://", "file://"};
    for (auto scheme : kSchemes)
        if (startsWithNoCase(link, scheme) && link.size() > scheme.size()) return std::string(link);
    if (startsWithNoCase(link, "www.") && link.size() > 4) return "http://" + std::string(link);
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
    if (!spawnProgram("xdg-open", {link}, SpawnMode::Detached).started())
        return failure(autoErr::kFileNotFound, u"cannot start xdg-open");
    return {};
}

} // namespace cronsage
