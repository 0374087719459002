/*
 * Ties each script language to its stored name and its settings column through one table, which
 * the lookups in both directions read, so a language added to the enum needs a row here.
 */
#include "shared/ScriptLanguage.h"

#include "base/modText.h"

namespace cronsage {

namespace {

struct LanguageEntry {
    ScriptLanguage language;
    std::string_view name;
    std::string_view column;
};

constexpr LanguageEntry kLanguages[] = {
    {ScriptLanguage::VBScript, "VBScript", "VBScriptText"},
    {ScriptLanguage::JScript, "JScript", "JScriptText"},
};

const LanguageEntry& EntryOf(ScriptLanguage language) {
    for (const auto& entry : kLanguages)
        if (entry.language == language) return entry;
    // A value without a row, such as one cast from an integer, is treated as VBScript.
    return kLanguages[0];
}

} // namespace

std::optional<ScriptLanguage> ParseScriptLanguage(std::string_view name) {
    for (const auto& entry : kLanguages)
        if (SameText(entry.name, name)) return entry.language;
    return std::nullopt;
}

std::string_view ScriptLanguageName(ScriptLanguage language) {
    return EntryOf(language).name;
}

std::string_view ScriptTextColumn(ScriptLanguage language) {
    return EntryOf(language).column;
}

} // namespace cronsage
