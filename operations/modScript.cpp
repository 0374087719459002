/*
 * Collects the annotations in a script's comments into a catalogue and converts names between
 * written and displayed form. ParseScript cuts the text into lines and hands each to ParseLine,
 * which skips what is no annotation and adds the rest. A refused name ends the whole parse, and
 * nothing already added is taken back.
 */
#include "operations/modScript.h"

#include "base/modText.h"
#include "shared/modCommon.h"

#include <algorithm>

namespace cronsage {

namespace {

enum class Kind { None, Procedure, Enumeration };

// Steps 2 to 9 for one line; false when a name it adds is already present.
bool ParseLine(std::string_view language, std::string line, clsAnnotationCatalogue& catalogue) {
    line = StripEnds(line, "\b");
    if (language == "VBScript" && line.starts_with("'")) {
        line.erase(0, 1);
    } else if (language == "JScript" && line.starts_with("//")) {
        line.erase(0, 2);
    } else {
        return true;
    }
    if (line.size() < 8 || !SameText(std::string_view(line).substr(0, 8), "cronsage")) return true;
    auto colon = line.find(':');
    if (colon == std::string::npos) return true;
    // For "'cronsage:sub:Copy(Path:string,Count:num)" the kind word is "sub", the name "Copy" and
    // the list "Path:string,Count:num". Text between "cronsage" and the first colon is ignored.
    std::string rest = line.substr(colon + 1);
    std::string kindWord = NextToken(rest, ":");
    Kind kind = SameText(kindWord, "sub") || SameText(kindWord, "function") ? Kind::Procedure
                : SameText(kindWord, "enum")                                ? Kind::Enumeration
                                                                            : Kind::None;
    if (kind == Kind::None) return true;

    std::string name = NextToken(rest, "(");
    std::string list;
    std::copy_if(rest.begin(), rest.end(), std::back_inserter(list),
                 [](char c) { return c != ')'; });

    // The position finds the new entry again for its parameters or values below; 0 means the name
    // was refused.
    const std::int16_t position =
        kind == Kind::Procedure ? catalogue.AddProcedure(name) : catalogue.AddEnumerator(name);
    if (position == 0) return false;
    while (!list.empty()) {
        std::string shown = NextToken(list, ":");
        std::string typeOrValue = NextToken(list, ",");
        bool added = kind == Kind::Procedure
                         ? catalogue.Procedures().Item(position)->AddParameter(shown, typeOrValue)
                         : catalogue.Enumerators().Item(position)->AddEnumValue(shown, typeOrValue);
        // The entry itself and the members before the refused one stay in the catalogue.
        if (!added) return false;
    }
    return true;
}

} // namespace

std::int32_t ParseScript(std::string_view language, std::string_view scriptText,
                         clsAnnotationCatalogue& catalogue) {
    std::string unread(scriptText);
    std::int32_t lineNumber = 0;
    while (!unread.empty()) {
        std::string line = NextToken(unread, "\r\n");
        ++lineNumber;
        if (!ParseLine(language, std::move(line), catalogue)) return lineNumber;
    }
    return 0;
}

// The double underscore has to go first: "Copy__All_Files" becomes "Copy - All_Files", then "Copy
// - All Files". The other order would leave two blanks and no dash.
std::string DisplayName(std::string_view text) {
    return ReplaceAll(ReplaceAll(text, "__", " - "), "_", " ");
}

// Again the longer pattern goes first; replacing blanks first would turn "Copy - All" into
// "Copy_-_All", which is not the key "Copy__All".
std::string KeyName(std::string_view text) {
    return ReplaceAll(ReplaceAll(text, " - ", "__"), " ", "_");
}

} // namespace cronsage
