#include "service/modParameterList.h"

#include "base/Utf.h"
#include "base/modText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>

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

// The text a string literal of the language stands for, or nothing when the
// value is not one whole literal. VBScript: "..." with quotes doubled.
// JScript: "..." or '...' with the escapes of the language; an escape it does
// not know (or an octal one) is refused rather than guessed at.
std::optional<std::string> VBScriptStringValue(std::string_view literal) {
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return std::nullopt;
    std::string text;
    const std::string_view inside = literal.substr(1, literal.size() - 2);
    for (size_t i = 0; i < inside.size(); ++i) {
        if (inside[i] == '"') {
            if (i + 1 >= inside.size() || inside[i + 1] != '"') return std::nullopt;
            ++i;
        }
        text.push_back(inside[i]);
    }
    return text;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> JScriptStringValue(std::string_view literal) {
    if (literal.size() < 2 || literal.front() != literal.back() ||
        (literal.front() != '"' && literal.front() != '\'') || !IsValidUtf8(literal))
        return std::nullopt;
    const char16_t quote = static_cast<char16_t>(literal.front());
    const std::u16string inside = utf8ToUtf16(literal.substr(1, literal.size() - 2));
    auto hexUnit = [&inside](size_t at, size_t digits) -> std::optional<char16_t> {
        if (at + digits > inside.size()) return std::nullopt;
        unsigned value = 0;
        for (size_t k = 0; k < digits; ++k) {
            const char16_t c = inside[at + k];
            const int digit = c < 0x80 ? HexValue(static_cast<char>(c)) : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        return static_cast<char16_t>(value);
    };
    std::u16string text;
    for (size_t i = 0; i < inside.size(); ++i) {
        const char16_t c = inside[i];
        if (c == quote || c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029)
            return std::nullopt;
        if (c != u'\\') {
            text.push_back(c);
            continue;
        }
        if (++i >= inside.size()) return std::nullopt;
        const char16_t e = inside[i];
        switch (e) {
        case u'\\':
        case u'\'':
        case u'"':
            text.push_back(e);
            break;
        case u'n':
            text.push_back(u'\n');
            break;
        case u'r':
            text.push_back(u'\r');
            break;
        case u't':
            text.push_back(u'\t');
            break;
        case u'b':
            text.push_back(u'\b');
            break;
        case u'f':
            text.push_back(u'\f');
            break;
        case u'v':
            text.push_back(u'\v');
            break;
        case u'x':
        case u'u': {
            const size_t digits = e == u'x' ? 2 : 4;
            auto unit = hexUnit(i + 1, digits);
            if (!unit) return std::nullopt;
            text.push_back(*unit);
            i += digits;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    // Half a surrogate pair has no UTF-8 form; it would arrive as U+FFFD.
    for (size_t i = 0; i < text.size(); ++i) {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (low) return std::nullopt;
        if (high) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return std::nullopt;
            ++i;
        }
    }
    return utf16ToUtf8(text);
}

// An enumeration value: a number, an identifier standing for a value, or a
// string literal of the language, which is written again as a checked text.
// `argument` becomes what the engine is handed: the text of a string
// literal as a value, else the literal.
std::optional<std::string> EnumLiteral(std::string_view value, std::string_view language,
                                       ScriptArgument& argument) {
    const std::string_view word = Trimmed(value, kLineBlanks);
    argument = {ScriptArgument::Kind::Literal, {}};
    if (auto number = NumberLiteral(word)) {
        argument.text = *number;
        return number;
    }
    const bool vbscript = language == "VBScript";
    if (!word.empty() && (word.front() == '"' || word.front() == '\'')) {
        auto text = vbscript ? VBScriptStringValue(word) : JScriptStringValue(word);
        if (!text) return std::nullopt;
        const auto escaped = vbscript ? EscapeVBScriptText(*text) : EscapeJScriptText(*text);
        if (!escaped) return std::nullopt;
        argument = {ScriptArgument::Kind::Text, std::move(*text)};
        return "\"" + *escaped + "\"";
    }
    if (!IdentifierShape(word, vbscript)) return std::nullopt;
    if (Reserved(word, vbscript) && !(vbscript ? InList(word, kVBScriptValueWords, true)
                                               : InList(word, kJScriptValueWords, false)))
        return std::nullopt;
    argument.text = word;
    return std::string(word);
}

// Calls f(unit, last) for each UTF-16 unit of the valid UTF-8 text: `last`
// is where its character's bytes end. Walks the text in place, so a long
// value is never held a second time as UTF-16.
template <class F> void ForEachUnit(std::string_view text, F&& f) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            f(static_cast<char16_t>(0xD800 + (cp >> 10)), i);
            f(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), i);
        } else {
            f(static_cast<char16_t>(cp), i);
        }
    }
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

namespace {

// The escapes below, appended to `out` (a long value's escape is written once,
// in place); false, with nothing appended, when the value is not valid UTF-8.
bool AppendVBScriptText(std::string& out, std::string_view value) {
    if (!IsValidUtf8(value)) return false;
    // A CR with an LF right after it is one vbCrLf.
    const auto crlf = [&value](char16_t c, size_t last) {
        return c == u'\r' && last < value.size() && value[last] == '\n';
    };
    // A value with many characters outside printable ASCII goes as one call
    // of Unescape over one literal: a piece per character would make the
    // statement's tree grow hundreds of bytes per character.
    constexpr size_t kMostNames = 32;
    size_t names = 0;
    bool skipLf = false;
    ForEachUnit(value, [&](char16_t c, size_t last) {
        if (std::exchange(skipLf, false)) return;
        if (!Printable(c)) ++names;
        skipLf = crlf(c, last);
    });
    if (names > kMostNames) {
        std::string& encoded = out;
        encoded.reserve(encoded.size() + value.size() * 3 + 32);
        encoded += "\" & Unescape(\"";
        char buffer[8];
        ForEachUnit(value, [&](char16_t c, size_t) {
            if (c == u'"') {
                encoded += "\"\"";
            } else if (Printable(c) && c != u'%') {
                encoded.push_back(static_cast<char>(c));
            } else if (c < 0x100) {
                std::snprintf(buffer, sizeof buffer, "%%%02X", static_cast<unsigned>(c));
                encoded += buffer;
            } else {
                encoded += "%u" + Hex4(c);
            }
        });
        encoded += "\") & \"";
        return true;
    }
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
    skipLf = false;
    ForEachUnit(value, [&](char16_t c, size_t last) {
        if (std::exchange(skipLf, false)) return;
        if (c == u'"') {
            pieces.back() += "\"\"";
        } else if (Printable(c)) {
            pieces.back().push_back(static_cast<char>(c));
        } else if (crlf(c, last)) {
            name("vbCrLf");
            skipLf = true;
        } else if (c == u'\r') {
            name("vbCr");
        } else if (c == u'\n') {
            name("vbLf");
        } else {
            // A character past U+FFFF comes as its two UTF-16 halves, which
            // the language's strings hold as they are.
            name("ChrW(" + std::to_string(static_cast<unsigned>(c)) + ")");
        }
    });
    pieces.back() += '"';
    // Between the caller's quotes: without the first and the last quote.
    std::string whole;
    for (size_t k = 0; k < pieces.size(); ++k)
        whole += (k > 0 ? " & " : "") + pieces[k];
    out.append(whole, 1, whole.size() - 2);
    return true;
}

bool AppendJScriptText(std::string& out, std::string_view value) {
    if (!IsValidUtf8(value)) return false;
    // The room first, counted: growing by doubling would hold a long value
    // twice for a moment.
    size_t size = 0;
    ForEachUnit(value, [&size](char16_t c, size_t) {
        const bool named = c == u'\\' || c == u'\'' || c == u'"' || c == u'\r' || c == u'\n';
        size += named ? 2 : Printable(c) ? 1 : c < 0x100 ? 4 : 6;
    });
    out.reserve(out.size() + size + 16);
    ForEachUnit(value, [&out](char16_t c, size_t) {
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
            if (Printable(c)) {
                out.push_back(static_cast<char>(c));
            } else if (c < 0x100) {
                // Two digits where two do: a flood of NULs costs four bytes
                // each, not six.
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
                out += buffer;
            } else {
                out += "\\u" + Hex4(c);
            }
        }
    });
    return true;
}

} // namespace

std::optional<std::string> EscapeVBScriptText(std::string_view value) {
    std::string out;
    if (!AppendVBScriptText(out, value)) return std::nullopt;
    return out;
}

std::optional<std::string> EscapeJScriptText(std::string_view value) {
    std::string out;
    if (!AppendJScriptText(out, value)) return std::nullopt;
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
    // An exponent of eight digits or more is past what an engine reads (one
    // stops at 10,000,000); it says no more than the double it stands for.
    if (const size_t e = literal.find_first_of("eE"); e != std::string::npos) {
        size_t digit = e + 1;
        if (digit < literal.size() && (literal[digit] == '+' || literal[digit] == '-')) ++digit;
        while (digit < literal.size() && literal[digit] == '0')
            ++digit;
        if (literal.size() - digit >= 8) {
            const double stands = std::strtod(literal.c_str(), nullptr);
            const bool negative = literal.front() == '-';
            if (std::isinf(stands)) return negative ? "-1e999" : "1e999";
            if (stands == 0) return negative ? "-0" : "0";
            char text[32];
            std::snprintf(text, sizeof text, "%.17g", stands);
            return std::string(text);
        }
    }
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
    auto refuse = [&](std::string_view kind, const ParameterRow& row, std::string_view why) {
        list.text.clear();
        list.arguments.clear();
        list.problem = "parameter " + std::to_string(position) + " (" + std::string(kind) + ") " +
                       Shown(row.value) + " " + std::string(why);
        return list;
    };
    for (const auto& row : rows) {
        ++position;
        // A value left out would move every later argument into its place,
        // so whatever cannot become a literal refuses the run.
        if (!row.type)
            return refuse("of the unknown type " + std::to_string(row.code), row,
                          "cannot be passed");
        switch (*row.type) {
        case ParamType::Boolean: {
            auto flag = BooleanArgument(row.value);
            if (!flag) return refuse("Boolean", row, "is neither true nor false");
            list.text += *flag ? "true, " : "false, ";
            list.arguments.push_back({ScriptArgument::Kind::Literal, *flag ? "true" : "false"});
            break;
        }
        case ParamType::Number: {
            auto number = NumberLiteral(row.value);
            if (!number) return refuse("number", row, "is not a number");
            list.text += *number + ", ";
            list.arguments.push_back({ScriptArgument::Kind::Literal, *number});
            break;
        }
        case ParamType::EnumMember: {
            ScriptArgument argument;
            auto member = EnumLiteral(row.value, language, argument);
            if (!member)
                return refuse("enumeration", row,
                              "is neither a number, an identifier nor a string literal");
            list.text += *member + ", ";
            list.arguments.push_back(std::move(argument));
            break;
        }
        case ParamType::Text: {
            if (!vbscript && !jscript)
                return refuse("text", row, "has no script language to be written in");
            // Escaped in place: a long text is not held a second time.
            list.text += '"';
            if (!(vbscript ? AppendVBScriptText(list.text, row.value)
                           : AppendJScriptText(list.text, row.value)))
                return refuse("text", row, "is not valid UTF-8");
            list.text += "\", ";
            list.arguments.push_back({ScriptArgument::Kind::Text, row.value});
            break;
        }
        }
    }
    if (!list.text.empty()) list.text.resize(list.text.size() - 2);
    return list;
}

std::string BuildParameterList(const std::vector<ParameterRow>& rows, std::string_view language) {
    return BuildArgumentList(rows, language).text;
}

} // namespace cronsage
