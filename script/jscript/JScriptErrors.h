/*
 * Turns two X-macro lists into the jsErr constants that the JScript code uses to raise and compare
 * errors. Entries of the shared list take their value from autoErr, so a number returned by
 * Dispatch::invoke can be tested against jsErr directly; entries of the other list carry their own
 * number and text. pushJsScriptError fills in a missing description with jsErrorText before it
 * builds the HRESULT form a script reads. In the other direction, JsObjectDispatch::invoke passes
 * a caught Duktape error through mapDuktapeError to get a number and description for the calling
 * component.
 */
#pragma once

// The JScript error table: the language's positive error numbers with their
// texts, and the mapping from what Duktape reports to them. The run-time
// errors of the automation layer keep their number and text in
// script/core/AutomationErrors.h; JScript names the ones it describes here.

#include "script/core/AutomationErrors.h"

#include <cstdint>
#include <string>
#include <string_view>

// Automation errors JScript describes: X(name)
#define CRONSAGE_JSCRIPT_SHARED_ERRORS(X)                                                          \
    X(InvalidCall)                                                                                 \
    X(OutOfMemory)                                                                                 \
    X(TypeMismatch)                                                                                \
    X(OutOfStack)                                                                                  \
    X(FileNotFound)                                                                                \
    X(PermissionDenied)                                                                            \
    X(BadFileMode)                                                                                 \
    X(FileAlreadyExists)                                                                           \
    X(InputPastEnd)                                                                                \
    X(PathFileAccess)                                                                              \
    X(PathNotFound)                                                                                \
    X(CantCreateObject)                                                                            \
    X(NoSuchMember)                                                                                \
    X(WrongArgCount)                                                                               \
    X(NotCollection)

// JScript's own errors: X(name, number, text). Compile errors are 1001..1099.
#define CRONSAGE_JSCRIPT_ERRORS(X)                                                                 \
    /* Compile time */                                                                             \
    X(Syntax, 1002, "Syntax error")                                                                \
    X(ExpectedColon, 1003, "Expected ':'")                                                         \
    X(ExpectedSemicolon, 1004, "Expected ';'")                                                     \
    X(ExpectedLParen, 1005, "Expected '('")                                                        \
    X(ExpectedRParen, 1006, "Expected ')'")                                                        \
    X(ExpectedRBracket, 1007, "Expected ']'")                                                      \
    X(ExpectedLBrace, 1008, "Expected '{'")                                                        \
    X(ExpectedRBrace, 1009, "Expected '}'")                                                        \
    X(ExpectedIdentifier, 1010, "Expected identifier")                                             \
    X(ExpectedEquals, 1011, "Expected '='")                                                        \
    X(ExpectedSlash, 1012, "Expected '/'")                                                         \
    X(InvalidNumber, 1013, "Invalid number")                                                       \
    X(InvalidCharacter, 1014, "Invalid character")                                                 \
    X(UnterminatedString, 1015, "Unterminated string constant")                                    \
    X(UnterminatedComment, 1016, "Unterminated comment")                                           \
    X(ReturnOutsideFunction, 1018, "'return' statement outside of function")                       \
    X(BreakOutsideLoop, 1019, "Can't have 'break' outside of loop")                                \
    X(ContinueOutsideLoop, 1020, "Can't have 'continue' outside of loop")                          \
    X(ExpectedHexDigit, 1023, "Expected hexadecimal digit")                                        \
    X(ExpectedWhile, 1024, "Expected 'while'")                                                     \
    X(LabelRedefined, 1025, "Label redefined")                                                     \
    X(LabelNotFound, 1026, "Label not found")                                                      \
    X(DefaultTwice, 1027, "'default' can only appear once in a 'switch' statement")                \
    X(ExpectedIdentStringNumber, 1028, "Expected identifier, string or number")                    \
    X(ExpectedAtEnd, 1029, "Expected '@end'")                                                      \
    X(ConditionalOff, 1030, "Conditional compilation is turned off")                               \
    X(ExpectedConstant, 1031, "Expected constant")                                                 \
    X(ExpectedAt, 1032, "Expected '@'")                                                            \
    X(ExpectedCatch, 1033, "Expected 'catch'")                                                     \
    X(ExpectedVar, 1034, "Expected 'var'")                                                         \
    X(ThrowNeedsExpression, 1035,                                                                  \
      "Throw must be followed by an expression on the same source line")                           \
    /* Run time */                                                                                 \
    X(NumberExpected, 5001, "Number expected")                                                     \
    X(FunctionExpected, 5002, "Function expected")                                                 \
    X(CannotAssign, 5003, "Cannot assign to a function result")                                    \
    X(StringExpected, 5005, "String expected")                                                     \
    X(DateExpected, 5006, "Date object expected")                                                  \
    X(ObjectExpected, 5007, "Object expected")                                                     \
    X(IllegalAssignment, 5008, "Illegal assignment")                                               \
    X(UndefinedIdentifier, 5009, "Undefined identifier")                                           \
    X(RegExpExpected, 5016, "Regular Expression object expected")                                  \
    X(RegExpSyntax, 5017, "Syntax error in regular expression")                                    \
    X(RegExpQuantifier, 5018, "Unexpected quantifier")                                             \
    X(RegExpExpectedRBracket, 5019, "Expected ']' in regular expression")                          \
    X(RegExpExpectedRParen, 5020, "Expected ')' in regular expression")                            \
    X(RegExpInvalidRange, 5021, "Invalid range in character set")                                  \
    X(UncaughtException, 5022, "Exception thrown and not caught")                                  \
    X(InvalidUri, 5025, "The URI to be decoded is not a valid encoding")                           \
    X(ArrayLength, 5029, "Array length must be a finite positive integer")

namespace cronsage {

namespace jsErr {
// Each shared name becomes a constant that copies the autoErr constant of the same name:
// X(WrongArgCount) expands to kWrongArgCount = autoErr::kWrongArgCount. As the number is not typed
// a second time, the two namespaces cannot drift apart. JsComponentWrapper::trapGet relies on this
// when it compares a component's e.number with jsErr::kWrongArgCount to learn that a property
// needs arguments. A name without a matching autoErr constant stops the build here.
#define CRONSAGE_JSCRIPT_SHARED_NUMBER(name) inline constexpr int32_t k##name = autoErr::k##name;
// Both lists expand into this one namespace, so a name may stand in one list only; a repeat is a
// redefinition and does not compile. A repeated number does compile, so check new entries by hand.
// The second expansion drops the text: X(DateExpected, 5006, ...) gives kDateExpected = 5006. The
// helper macros are undefined straight after use, while the two list macros stay available to code
// that includes this header. Inside a list use block comments only: the backslashes join its
// lines, and a // would swallow the entries after it.
CRONSAGE_JSCRIPT_SHARED_ERRORS(CRONSAGE_JSCRIPT_SHARED_NUMBER)
#undef CRONSAGE_JSCRIPT_SHARED_NUMBER
#define CRONSAGE_JSCRIPT_ERROR_NUMBER(name, number, text) inline constexpr int32_t k##name = number;
CRONSAGE_JSCRIPT_ERRORS(CRONSAGE_JSCRIPT_ERROR_NUMBER)
#undef CRONSAGE_JSCRIPT_ERROR_NUMBER
} // namespace jsErr

// Both source texts are views over string literals, which live as long as the program, so they can
// be kept or passed on without a copy. Being constexpr, they are ready before any dynamic
// initializer runs.
inline constexpr std::string_view kJsCompileSource = "JScript compilation error";
inline constexpr std::string_view kJsRuntimeSource = "JScript runtime error";

// The language's text for a number; empty when the table has none.
std::string_view jsErrorText(int32_t number) noexcept;

// The number of an error of the table by its name ("DateExpected"), for the
// host additions written in script; 0 when the table has no such name.
int32_t jsErrorNumberByName(std::string_view name) noexcept;

// Decides by range alone and does not look into the table, so a gap in the list such as 1017 also
// counts as a compile error. It expects the plain number. The HRESULT form that pushJsScriptError
// gives to scripts is negative as an int32_t and yields false: 1002 becomes 0x800A03EA there, and
// its low 16 bits would have to be taken out first.
inline bool isJsCompileError(int32_t number) noexcept {
    // The upper bound is exclusive: 1001 and 1099 pass, 1000 and 1100 do not, and the run-time
    // numbers from 5001 up fall outside. A compile error added to the list beyond 1099 would be
    // taken for a run-time error.
    return number >= 1001 && number < 1100;
}

// What Duktape threw, mapped to a JScript error: `name` is the error's
// constructor name ("SyntaxError", "TypeError" ...), `message` its message
// without the " (line N)" suffix. Fills number and description.
void mapDuktapeError(std::string_view name, std::string_view message, int32_t& number,
                     std::string& description);

} // namespace cronsage
