#include "service/modParameterList.h"

#include "base/Utf.h"
#include "base/modText.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace cronsage {

namespace {

constexpr std::string_view kLineBlanks = " \t\r\n";

bool Printable(char16_t c) {
    return c >= 0x20 && c < 0x7F;
}

bool InList(std::string_view word, std::span<const std::string_view> list, bool anyCase) {
    return std::any_of(list.begin(), list.end(), [&](std::string_view each) {
        return anyCase ? SameText(each, word) : each == word;
    });
}

// Reserved words: never a procedure, and never an enumeration value but for
// the ones that are values themselves.
constexpr std::string_view kVBScriptReserved[] = {
    "And",        "As",      "Boolean",  "ByRef",    "Byte",       "ByVal",  "Call",
    "Case",       "Class",   "Const",    "Currency", "Debug",      "Dim",    "Do",
    "Double",     "Each",    "Else",     "ElseIf",   "Empty",      "End",    "EndIf",
    "Enum",       "Eqv",     "Erase",    "Error",    "Event",      "Exit",   "Explicit",
    "False",      "For",     "Function", "Get",      "GoTo",       "If",     "Imp",
    "Implements", "In",      "Integer",  "Is",       "Let",        "Like",   "Long",
    "Loop",       "LSet",    "Me",       "Mod",      "New",        "Next",   "Not",
    "Nothing",    "Null",    "On",       "Option",   "Optional",   "Or",     "ParamArray",
    "Preserve",   "Private", "Property", "Public",   "RaiseEvent", "ReDim",  "Rem",
    "Resume",     "RSet",    "Select",   "Set",      "Shared",     "Single", "Static",
    "Stop",       "Sub",     "Then",     "To",       "True",       "Type",   "TypeOf",
    "Until",      "Variant", "Wend",     "While",    "With",       "Xor"};
constexpr std::string_view kVBScriptValueWords[] = {"Empty", "False", "Nothing", "Null", "True"};
constexpr std::string_view kJScriptReserved[] = {
    "break",   "case",      "catch",  "class",  "const",      "continue",   "debugger", "default",
    "delete",  "do",        "else",   "enum",   "export",     "extends",    "false",    "finally",
    "for",     "function",  "if",     "import", "in",         "instanceof", "new",      "null",
    "return",  "super",     "switch", "this",   "throw",      "true",       "try",      "typeof",
    "var",     "void",      "while",  "with",   "implements", "interface",  "let",      "package",
    "private", "protected", "public", "static"};
constexpr std::string_view kJScriptValueWords[] = {"true", "false", "null", "this"};
// Built-ins that run a text as code.
constexpr std::string_view kVBScriptCodeRunners[] = {"Execute", "ExecuteGlobal", "Eval"};
constexpr std::string_view kJScriptCodeRunners[] = {"eval", "Function"};

bool Reserved(std::string_view word, bool vbscript) {
    if (vbscript) return InList(word, kVBScriptReserved, true);
    return InList(word, kJScriptReserved, false);
}

bool IdentifierShape(std::string_view name, bool vbscript) {
    if (name.empty() || name.size() > 255) return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char first = name.front();
    if (!letter(first) && (vbscript || (first != '_' && first != '$'))) return false;
    return std::all_of(name.begin() + 1, name.end(), [&](char c) {
        return letter(c) || digit(c) || c == '_' || (!vbscript && c == '$');
    });
}

// An enumeration value: a number or an identifier standing for a value.
std::optional<std::string> EnumLiteral(std::string_view value, std::string_view language) {
    const std::string_view word = Trimmed(value, kLineBlanks);
    if (auto number = NumberLiteral(word)) return number;
    const bool vbscript = language == "VBScript";
    if (!IdentifierShape(word, vbscript)) return std::nullopt;
    if (Reserved(word, vbscript) && !(vbscript ? InList(word, kVBScriptValueWords, true)
                                               : InList(word, kJScriptValueWords, false)))
        return std::nullopt;
    return std::string(word);
}

std::string Hex4(char16_t unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(unit));
    return buffer;
}

std::string Shown(std::string_view value) {
    // Enough to find the row; the log and the box escape the rest.
    constexpr size_t kMax = 80;
    std::string shown(value.substr(0, kMax));
    if (value.size() > kMax) shown += "...";
    return "\"" + shown + "\"";
}

} // namespace

std::optional<bool> BooleanArgument(std::string_view value) {
    const std::string word = Lower(Trimmed(value));
    for (const char* yes : {"-1", "1", "yes", "true", "on"})
        if (word == yes) return true;
    for (const char* no : {"0", "no", "false", "off"})
        if (word == no) return false;
    return std::nullopt;
}

std::optional<std::string> EscapeVBScriptText(std::string_view value) {
    if (!IsValidUtf8(value)) return std::nullopt;
    const std::u16string text = utf8ToUtf16(value);
    // The value as pieces to concatenate: quoted literal runs and the
    // language's names for the other characters, starting and ending with a
    // literal.
    std::vector<std::string> pieces{"\""};
    auto name = [&pieces](std::string piece) {
        if (pieces.back() == "\"" && pieces.size() > 1) {
            // No literal since the last name: "a" & X & Y, not "a" & X & "" & Y.
            pieces.pop_back();
        } else {
            pieces.back() += '"';
        }
        pieces.push_back(std::move(piece));
        pieces.emplace_back("\"");
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'"') {
            pieces.back() += "\"\"";
        } else if (Printable(c)) {
            pieces.back().push_back(static_cast<char>(c));
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            name("vbCrLf");
            ++i;
        } else if (c == u'\r') {
            name("vbCr");
        } else if (c == u'\n') {
            name("vbLf");
        } else {
            // A character past U+FFFF comes as its two UTF-16 halves, which
            // the language's strings hold as they are.
            name("ChrW(" + std::to_string(static_cast<unsigned>(c)) + ")");
        }
    }
    pieces.back() += '"';
    if (pieces.size() == 1) return pieces.front().substr(1, pieces.front().size() - 2);

    // A long chain of "&" is evaluated as deep as it is long: past a few
    // pieces the chain is grouped in halves, so its depth grows with the
    // logarithm of the length instead.
    constexpr size_t kFlat = 32;
    auto chain = [&pieces](auto& self, size_t from, size_t to) -> std::string {
        std::string out;
        if (to - from <= kFlat) {
            for (size_t k = from; k < to; ++k)
                out += (k > from ? " & " : "") + pieces[k];
            return out;
        }
        const size_t middle = from + (to - from) / 2;
        return "(" + self(self, from, middle) + ") & (" + self(self, middle, to) + ")";
    };
    const std::string whole = pieces.size() <= kFlat
                                  ? chain(chain, 0, pieces.size())
                                  : "\"\" & (" + chain(chain, 0, pieces.size()) + ") & \"\"";
    // Between the caller's quotes.
    return whole.substr(1, whole.size() - 2);
}

std::optional<std::string> EscapeJScriptText(std::string_view value) {
    if (!IsValidUtf8(value)) return std::nullopt;
    const std::u16string text = utf8ToUtf16(value);
    std::string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        switch (c) {
        case u'\\':
            out += "\\\\";
            break;
        case u'\'':
            out += "\\'";
            break;
        case u'"':
            out += "\\\"";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\n':
            out += "\\n";
            break;
        default:
            if (Printable(c))
                out.push_back(static_cast<char>(c));
            else
                out += "\\u" + Hex4(c);
        }
    }
    return out;
}

std::optional<std::string> NumberLiteral(std::string_view value) {
    const std::string_view number = Trimmed(value, kLineBlanks);
    if (!IsNumberText(number)) return std::nullopt;
    std::string literal;
    size_t i = 0;
    if (number[i] == '+' || number[i] == '-') literal.push_back(number[i++]);
    while (i + 1 < number.size() && number[i] == '0' && number[i + 1] >= '0' &&
           number[i + 1] <= '9')
        ++i;
    literal += number.substr(i);
    return literal;
}

bool IsScriptIdentifier(std::string_view name, std::string_view language) {
    const bool vbscript = language == "VBScript";
    if (!vbscript && language != "JScript") return false;
    return IdentifierShape(name, vbscript) && !Reserved(name, vbscript);
}

std::string ProcedureNameProblem(std::string_view name, std::string_view language) {
    if (!IsScriptIdentifier(name, language))
        return "the procedure name " + Shown(name) + " is not a " + std::string(language) +
               " identifier";
    const bool runsCode = language == "VBScript" ? InList(name, kVBScriptCodeRunners, true)
                                                 : InList(name, kJScriptCodeRunners, false);
    if (runsCode) return "the procedure " + Shown(name) + " would run a text as code";
    return {};
}

ArgumentList BuildArgumentList(const std::vector<ParameterRow>& rows, std::string_view language) {
    ArgumentList list;
    list.language = language;
    const bool vbscript = language == "VBScript";
    const bool jscript = language == "JScript";
    int position = 0;
    auto refuse = [&](const char* kind, const ParameterRow& row, const char* why) {
        list.text.clear();
        list.problem = "parameter " + std::to_string(position) + " (" + kind + ") " +
                       Shown(row.value) + " " + why;
        return list;
    };
    for (const auto& row : rows) {
        ++position;
        switch (row.paramType) {
        case ptBoolean:
            if (auto flag = BooleanArgument(row.value)) list.text += *flag ? "true, " : "false, ";
            break;
        case ptNumber: {
            auto number = NumberLiteral(row.value);
            if (!number) return refuse("number", row, "is not a number");
            list.text += *number + ", ";
            break;
        }
        case ptEnumMember: {
            auto member = EnumLiteral(row.value, language);
            if (!member) return refuse("enumeration", row, "is neither a number nor an identifier");
            list.text += *member + ", ";
            break;
        }
        case ptText: {
            if (!vbscript && !jscript) break;
            auto text = vbscript ? EscapeVBScriptText(row.value) : EscapeJScriptText(row.value);
            if (!text) return refuse("text", row, "is not valid UTF-8");
            list.text += "\"" + *text + "\", ";
            break;
        }
        default:
            break;
        }
    }
    if (!list.text.empty()) list.text.resize(list.text.size() - 2);
    return list;
}

std::string BuildParameterList(const std::vector<ParameterRow>& rows, std::string_view language) {
    return BuildArgumentList(rows, language).text;
}

} // namespace cronsage
