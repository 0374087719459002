#include "script/jscript/JScriptErrors.h"

#include <array>
#include <utility>

namespace cronsage {

namespace {

struct Entry {
    int32_t number;
    std::string_view text;
};

constexpr std::array kTexts{
    Entry{jsErr::kInvalidCall, "Invalid procedure call or argument"},
    Entry{jsErr::kOutOfMemory, "Out of memory"},
    Entry{jsErr::kTypeMismatch, "Type mismatch"},
    Entry{jsErr::kOutOfStack, "Out of stack space"},
    Entry{jsErr::kFileNotFound, "File not found"},
    Entry{jsErr::kPermissionDenied, "Permission denied"},
    Entry{jsErr::kBadFileMode, "Bad file mode"},
    Entry{jsErr::kFileAlreadyExists, "File already exists"},
    Entry{jsErr::kInputPastEnd, "Input past end of file"},
    Entry{jsErr::kPathFileAccess, "Path/File access error"},
    Entry{jsErr::kPathNotFound, "Path not found"},
    Entry{jsErr::kCantCreateObject, "ActiveX component can't create object"},
    Entry{jsErr::kNoSuchMember, "Object doesn't support this property or method"},
    Entry{jsErr::kWrongArgs, "Wrong number of arguments or invalid property assignment"},
    Entry{jsErr::kNotCollection, "Object not a collection"},
    Entry{jsErr::kSyntax, "Syntax error"},
    Entry{jsErr::kExpectedColon, "Expected ':'"},
    Entry{jsErr::kExpectedSemicolon, "Expected ';'"},
    Entry{jsErr::kExpectedLParen, "Expected '('"},
    Entry{jsErr::kExpectedRParen, "Expected ')'"},
    Entry{jsErr::kExpectedRBracket, "Expected ']'"},
    Entry{jsErr::kExpectedLBrace, "Expected '{'"},
    Entry{jsErr::kExpectedRBrace, "Expected '}'"},
    Entry{jsErr::kExpectedIdentifier, "Expected identifier"},
    Entry{jsErr::kExpectedEquals, "Expected '='"},
    Entry{jsErr::kInvalidNumber, "Invalid number"},
    Entry{jsErr::kInvalidCharacter, "Invalid character"},
    Entry{jsErr::kUnterminatedString, "Unterminated string constant"},
    Entry{jsErr::kUnterminatedComment, "Unterminated comment"},
    Entry{jsErr::kReturnOutsideFunction, "'return' statement outside of function"},
    Entry{jsErr::kBreakOutsideLoop, "Can't have 'break' outside of loop"},
    Entry{jsErr::kContinueOutsideLoop, "Can't have 'continue' outside of loop"},
    Entry{jsErr::kLabelRedefined, "Label redefined"},
    Entry{jsErr::kLabelNotFound, "Label not found"},
    Entry{jsErr::kDefaultTwice, "'default' can only appear once in a 'switch' statement"},
    Entry{jsErr::kNumberExpected, "Number expected"},
    Entry{jsErr::kFunctionExpected, "Function expected"},
    Entry{jsErr::kCannotAssign, "Cannot assign to a function result"},
    Entry{jsErr::kStringExpected, "String expected"},
    Entry{jsErr::kObjectExpected, "Object expected"},
    Entry{jsErr::kIllegalAssignment, "Illegal assignment"},
    Entry{jsErr::kUndefinedIdentifier, "Undefined identifier"},
    Entry{jsErr::kRegExpSyntax, "Syntax error in regular expression"},
    Entry{jsErr::kUncaughtException, "Exception thrown and not caught"},
    Entry{jsErr::kInvalidUri, "The URI to be decoded is not a valid encoding"},
    Entry{jsErr::kArrayLength, "Array length must be a finite positive integer"},
};

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// The quoted name in a Duktape message ("identifier 'x' undefined").
std::string_view quoted(std::string_view message) {
    auto a = message.find('\'');
    if (a == std::string_view::npos) return {};
    auto b = message.find('\'', a + 1);
    if (b == std::string_view::npos) return {};
    return message.substr(a + 1, b - a - 1);
}

// Duktape's compile messages, most specific first.
constexpr std::array kCompile{
    std::pair<std::string_view, int32_t>{"unterminated string", jsErr::kUnterminatedString},
    std::pair<std::string_view, int32_t>{"unterminated comment", jsErr::kUnterminatedComment},
    std::pair<std::string_view, int32_t>{"invalid return", jsErr::kReturnOutsideFunction},
    std::pair<std::string_view, int32_t>{"invalid break", jsErr::kBreakOutsideLoop},
    std::pair<std::string_view, int32_t>{"invalid continue", jsErr::kContinueOutsideLoop},
    std::pair<std::string_view, int32_t>{"duplicate label", jsErr::kLabelRedefined},
    std::pair<std::string_view, int32_t>{"expected identifier", jsErr::kExpectedIdentifier},
    std::pair<std::string_view, int32_t>{"number literal", jsErr::kInvalidNumber},
    std::pair<std::string_view, int32_t>{"invalid token", jsErr::kInvalidCharacter},
    std::pair<std::string_view, int32_t>{"invalid escape", jsErr::kInvalidCharacter},
    std::pair<std::string_view, int32_t>{"regexp", jsErr::kRegExpSyntax},
};

} // namespace

std::string_view jsErrorText(int32_t number) noexcept {
    for (const auto& e : kTexts)
        if (e.number == number) return e.text;
    return {};
}

void mapDuktapeError(std::string_view name, std::string_view message, int32_t& number,
                     std::string& description) {
    auto use = [&](int32_t n) {
        number = n;
        description = std::string(jsErrorText(n));
    };
    if (name == "SyntaxError") {
        for (const auto& [part, n] : kCompile)
            if (contains(message, part)) return use(n);
        if (contains(message, "duplicate default") || contains(message, "multiple default"))
            return use(jsErr::kDefaultTwice);
        return use(jsErr::kSyntax);
    }
    if (name == "ReferenceError") {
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
        if (contains(message, "callstack") || contains(message, "recursion") ||
            contains(message, "valstack") || contains(message, "C stack"))
            return use(jsErr::kOutOfStack);
        if (contains(message, "alloc")) return use(jsErr::kOutOfMemory);
        if (contains(message, "length")) return use(jsErr::kArrayLength);
        return use(jsErr::kInvalidCall);
    }
    if (name == "TypeError") {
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
    if (contains(message, "alloc failed")) return use(jsErr::kOutOfMemory);
    // A user's own Error: JScript reports it as an uncaught exception with the
    // user's message as the description.
    number = jsErr::kUncaughtException;
    description = std::string(message);
}

} // namespace cronsage
