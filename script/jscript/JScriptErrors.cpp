/*
 * Turns Duktape's English error messages into the numbers and texts JScript scripts expect. Two
 * constexpr tables, expanded from the macro lists, tie numbers to texts and names to numbers, and
 * two lookup functions scan them linearly. The mapper picks a branch by the error's class name,
 * then searches the message for known fragments, so its results depend on Duktape's exact wording.
 * Most branches end in a default number for their class, and the description then comes from the
 * text table. Nothing here keeps mutable state.
 */
#include "script/jscript/JScriptErrors.h"

#include <array>
#include <utility>

namespace cronsage {

namespace {

struct Entry {
    int32_t number;
    std::string_view text;
};

// Shared automation errors come first, then JScript's own. Lookup stops at the first match, so a
// number present in both lists would get the shared text.
constexpr Entry kTexts[] = {
#define CRONSAGE_JSCRIPT_SHARED_ENTRY(name)                                                        \
    {autoErr::k##name, automationErrorTextUtf8(autoErr::k##name)},
    CRONSAGE_JSCRIPT_SHARED_ERRORS(CRONSAGE_JSCRIPT_SHARED_ENTRY)
#undef CRONSAGE_JSCRIPT_SHARED_ENTRY
#define CRONSAGE_JSCRIPT_ENTRY(name, number, text) {number, text},
        CRONSAGE_JSCRIPT_ERRORS(CRONSAGE_JSCRIPT_ENTRY)
#undef CRONSAGE_JSCRIPT_ENTRY
};

struct Named {
    std::string_view name;
    int32_t number;
};

// Built from the JScript list alone, so the shared automation errors cannot be found by name. The
// key is the macro's name argument turned into a string.
constexpr Named kNames[] = {
#define CRONSAGE_JSCRIPT_NAMED(name, number, text) {#name, number},
    CRONSAGE_JSCRIPT_ERRORS(CRONSAGE_JSCRIPT_NAMED)
#undef CRONSAGE_JSCRIPT_NAMED
};

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// The quoted name in a Duktape message ("identifier 'x' undefined").
std::string_view quoted(std::string_view message) {
    // For "identifier 'x' undefined" the quotes are at 11 and 13, so the result is one character
    // from index 12. It is a view into the message and must not outlive it. With fewer than two
    // quotes the result is empty.
    auto a = message.find('\'');
    if (a == std::string_view::npos) return {};
    auto b = message.find('\'', a + 1);
    if (b == std::string_view::npos) return {};
    return message.substr(a + 1, b - a - 1);
}

// Duktape's compile messages, most specific first.
constexpr std::array kCompile{
    std::pair<std::string_view, int32_t>{"unterminated string", jsErr::kUnterminatedString},
    std::pair<std::string_view, int32_t>{"unterminated regexp", jsErr::kExpectedSlash},
    std::pair<std::string_view, int32_t>{"unterminated statement", jsErr::kExpectedSemicolon},
    std::pair<std::string_view, int32_t>{"invalid array literal", jsErr::kExpectedRBracket},
    std::pair<std::string_view, int32_t>{"function name required", jsErr::kExpectedIdentifier},
    std::pair<std::string_view, int32_t>{"invalid variable declaration",
                                         jsErr::kExpectedIdentifier},
    std::pair<std::string_view, int32_t>{"invalid label", jsErr::kBreakOutsideLoop},
    std::pair<std::string_view, int32_t>{"invalid try", jsErr::kExpectedCatch},
    std::pair<std::string_view, int32_t>{"invalid switch", jsErr::kDefaultTwice},
    std::pair<std::string_view, int32_t>{"unterminated comment", jsErr::kUnterminatedComment},
    std::pair<std::string_view, int32_t>{"invalid return", jsErr::kReturnOutsideFunction},
    std::pair<std::string_view, int32_t>{"invalid break", jsErr::kBreakOutsideLoop},
    std::pair<std::string_view, int32_t>{"invalid continue", jsErr::kContinueOutsideLoop},
    std::pair<std::string_view, int32_t>{"duplicate label", jsErr::kLabelRedefined},
    std::pair<std::string_view, int32_t>{"expected identifier", jsErr::kExpectedIdentifier},
    std::pair<std::string_view, int32_t>{"number literal", jsErr::kInvalidNumber},
    std::pair<std::string_view, int32_t>{"invalid token", jsErr::kInvalidCharacter},
    std::pair<std::string_view, int32_t>{"invalid escape", jsErr::kExpectedHexDigit},
    // The regular expression compiler's (a pattern given to RegExp).
    std::pair<std::string_view, int32_t>{"unexpected end of pattern", jsErr::kRegExpExpectedRParen},
    std::pair<std::string_view, int32_t>{"unterminated character class",
                                         jsErr::kRegExpExpectedRBracket},
    std::pair<std::string_view, int32_t>{"quantifier without", jsErr::kRegExpQuantifier},
    std::pair<std::string_view, int32_t>{"quantifier", jsErr::kRegExpSyntax},
    std::pair<std::string_view, int32_t>{"invalid range", jsErr::kRegExpInvalidRange},
    std::pair<std::string_view, int32_t>{"closing parenthesis", jsErr::kRegExpSyntax},
    std::pair<std::string_view, int32_t>{"regexp", jsErr::kRegExpSyntax},
};

} // namespace

// An unknown number gives an empty view, not a generic text.
std::string_view jsErrorText(int32_t number) noexcept {
    for (const auto& e : kTexts)
        if (e.number == number) return e.text;
    return {};
}

// The match is exact and case-sensitive. Zero means the name is not in the table.
int32_t jsErrorNumberByName(std::string_view name) noexcept {
    for (const Named& n : kNames)
        if (n.name == name) return n.number;
    return 0;
}

// Both outputs are set on every path, so callers need not preset them.
void mapDuktapeError(std::string_view name, std::string_view message, int32_t& number,
                     std::string& description) {
    // Sets number and description together so they stay in step. A number missing from the text
    // table leaves the description empty.
    auto use = [&](int32_t n) {
        number = n;
        description = std::string(jsErrorText(n));
    };
    if (name == "SyntaxError") {
        // The first fragment found wins, so table order matters. "unterminated regexp" also
        // contains "regexp", but its earlier entry yields kExpectedSlash rather than
        // kRegExpSyntax. A new entry must precede any shorter fragment it contains.
        for (const auto& [part, n] : kCompile)
            if (contains(message, part)) return use(n);
        if (contains(message, "duplicate default") || contains(message, "multiple default"))
            return use(jsErr::kDefaultTwice);
        return use(jsErr::kSyntax);
    }
    if (name == "ReferenceError") {
        // The one engine error whose description is built from the message, because the text has
        // to name the variable: "identifier 'x' undefined" becomes "'x' is undefined".
        if (contains(message, "identifier") && contains(message, "undefined")) {
            number = jsErr::kUndefinedIdentifier;
            description = "'" + std::string(quoted(message)) + "' is undefined";
            return;
        }
        if (contains(message, "invalid assignment") || contains(message, "invalid lvalue"))
            return use(jsErr::kCannotAssign);
        return use(jsErr::kIllegalAssignment);
    }
    if (name == "RangeError") {
        // Stack wording is tested before "alloc", so a message that mentions both "valstack" and
        // "alloc" counts as out of stack, not out of memory.
        if (contains(message, "callstack") || contains(message, "recursion") ||
            contains(message, "valstack") || contains(message, "C stack"))
            return use(jsErr::kOutOfStack);
        if (contains(message, "alloc")) return use(jsErr::kOutOfMemory);
        if (contains(message, "length")) return use(jsErr::kArrayLength);
        return use(jsErr::kInvalidCall);
    }
    if (name == "TypeError") {
        // "undefined not callable (property 'foo' of ...)" gives kNoSuchMember, while the same
        // message without the "(property" part gives kFunctionExpected.
        if (contains(message, "not callable")) {
            // Calling a member the object does not have reads like JScript's
            // "Object doesn't support this property or method".
            if (contains(message, "(property")) return use(jsErr::kNoSuchMember);
            return use(jsErr::kFunctionExpected);
        }
        if (contains(message, "cannot read property") ||
            contains(message, "cannot write property") ||
            contains(message, "not object coercible") || contains(message, "invalid base"))
            return use(jsErr::kObjectExpected);
        if (contains(message, "not constructable")) return use(jsErr::kObjectExpected);
        return use(jsErr::kTypeMismatch);
    }
    if (name == "URIError") return use(jsErr::kInvalidUri);
    // This test is outside the class branches, so it applies to whatever error names are left. It
    // must come before the fallback, which would report the failure as an uncaught exception.
    if (contains(message, "alloc failed")) return use(jsErr::kOutOfMemory);
    // A user's own Error: JScript reports it as an uncaught exception with the
    // user's message as the description.
    number = jsErr::kUncaughtException;
    // The message is copied whole, so an empty message leaves an empty description.
    description = std::string(message);
}

} // namespace cronsage
