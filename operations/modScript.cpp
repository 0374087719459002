#include "operations/modScript.h"

#include "base/modText.h"
#include "shared/modCommon.h"

#include <algorithm>
#include <limits>

namespace cronsage {

namespace {

std::int16_t Register(std::size_t count, bool added) {
    // Positions beyond the 16-bit range cannot be returned; such a script
    // fails at that line rather than wrapping around.
    if (!added || count > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        return 0;
    return static_cast<std::int16_t>(count);
}

enum class Kind { None, Procedure, Enumeration };

// Steps 2 to 9 for one line; false when a name it adds is already present.
bool ParseLine(std::string_view language, std::string line) {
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

    std::int16_t position = kind == Kind::Procedure ? AddProcedure(name) : AddEnumerator(name);
    if (position == 0) return false;
    while (!list.empty()) {
        std::string shown = NextToken(list, ":");
        std::string typeOrValue = NextToken(list, ",");
        bool added = kind == Kind::Procedure
                         ? AnnotatedProcedures().Item(position)->AddParameter(shown, typeOrValue)
                         : AnnotatedEnumerators().Item(position)->AddEnumValue(shown, typeOrValue);
        if (!added) return false;
    }
    return true;
}

} // namespace

KeyedCollection<clsProcedure>& AnnotatedProcedures() {
    static KeyedCollection<clsProcedure> procedures;
    return procedures;
}

KeyedCollection<clsEnumerator>& AnnotatedEnumerators() {
    static KeyedCollection<clsEnumerator> enumerators;
    return enumerators;
}

std::int32_t ParseScript(std::string_view language, std::string_view scriptText) {
    std::string unread(scriptText);
    std::int32_t lineNumber = 0;
    while (!unread.empty()) {
        std::string line = NextToken(unread, "\r\n");
        ++lineNumber;
        if (!ParseLine(language, std::move(line))) return lineNumber;
    }
    return 0;
}

void ClearEnumerators() {
    auto& enumerators = AnnotatedEnumerators();
    while (!enumerators.Empty()) {
        enumerators.Item(1)->ClearEnumValues();
        enumerators.Remove(1);
    }
}

void ClearProcedures() {
    auto& procedures = AnnotatedProcedures();
    while (!procedures.Empty()) {
        procedures.Item(1)->ClearParameters();
        procedures.Remove(1);
    }
}

void ClearScriptInfo() {
    ClearEnumerators();
    ClearProcedures();
}

std::int16_t AddProcedure(std::string_view name) {
    auto& procedures = AnnotatedProcedures();
    bool added = procedures.Add(name, std::make_unique<clsProcedure>(std::string(name)));
    return Register(procedures.Count(), added);
}

std::int16_t AddEnumerator(std::string_view name) {
    auto& enumerators = AnnotatedEnumerators();
    bool added = enumerators.Add(name, std::make_unique<clsEnumerator>(std::string(name)));
    return Register(enumerators.Count(), added);
}

bool EnumeratorExists(std::string_view name) {
    return AnnotatedEnumerators().Exists(name);
}

std::string DisplayName(std::string_view text) {
    return ReplaceAll(ReplaceAll(text, "__", " - "), "_", " ");
}

std::string KeyName(std::string_view text) {
    return ReplaceAll(ReplaceAll(text, " - ", "__"), " ", "_");
}

} // namespace cronsage
