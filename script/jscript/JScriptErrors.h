#pragma once

// The JScript error table: the language's positive error numbers with their
// texts, and the mapping from what Duktape reports to them.

#include <cstdint>
#include <string>
#include <string_view>

namespace cronsage {

namespace jsErr {
// Automation and host errors JScript reports with the same numbers as VBScript.
inline constexpr int32_t kInvalidCall = 5;
inline constexpr int32_t kOutOfMemory = 7;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kOutOfStack = 28;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kBadFileMode = 54;
inline constexpr int32_t kFileAlreadyExists = 58;
inline constexpr int32_t kInputPastEnd = 62;
inline constexpr int32_t kPathFileAccess = 75;
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kCantCreateObject = 429;
inline constexpr int32_t kNoSuchMember = 438;
inline constexpr int32_t kWrongArgs = 450;
inline constexpr int32_t kNotCollection = 451;
// Compile time.
inline constexpr int32_t kSyntax = 1002;
inline constexpr int32_t kExpectedColon = 1003;
inline constexpr int32_t kExpectedSemicolon = 1004;
inline constexpr int32_t kExpectedLParen = 1005;
inline constexpr int32_t kExpectedRParen = 1006;
inline constexpr int32_t kExpectedRBracket = 1007;
inline constexpr int32_t kExpectedLBrace = 1008;
inline constexpr int32_t kExpectedRBrace = 1009;
inline constexpr int32_t kExpectedIdentifier = 1010;
inline constexpr int32_t kExpectedEquals = 1011;
inline constexpr int32_t kInvalidNumber = 1013;
inline constexpr int32_t kInvalidCharacter = 1014;
inline constexpr int32_t kUnterminatedString = 1015;
inline constexpr int32_t kUnterminatedComment = 1016;
inline constexpr int32_t kReturnOutsideFunction = 1018;
inline constexpr int32_t kBreakOutsideLoop = 1019;
inline constexpr int32_t kContinueOutsideLoop = 1020;
inline constexpr int32_t kLabelRedefined = 1025;
inline constexpr int32_t kLabelNotFound = 1026;
inline constexpr int32_t kDefaultTwice = 1027;
// Run time.
inline constexpr int32_t kNumberExpected = 5001;
inline constexpr int32_t kFunctionExpected = 5002;
inline constexpr int32_t kCannotAssign = 5003;
inline constexpr int32_t kStringExpected = 5005;
inline constexpr int32_t kObjectExpected = 5007;
inline constexpr int32_t kIllegalAssignment = 5008;
inline constexpr int32_t kUndefinedIdentifier = 5009;
inline constexpr int32_t kRegExpSyntax = 5017;
inline constexpr int32_t kUncaughtException = 5022;
inline constexpr int32_t kInvalidUri = 5025;
inline constexpr int32_t kArrayLength = 5029;
} // namespace jsErr

inline constexpr std::string_view kJsCompileSource = "JScript compilation error";
inline constexpr std::string_view kJsRuntimeSource = "JScript runtime error";

// The language's text for a number; empty when the table has none.
std::string_view jsErrorText(int32_t number) noexcept;

inline bool isJsCompileError(int32_t number) noexcept {
    return number >= 1001 && number < 1100;
}

// What Duktape threw, mapped to a JScript error: `name` is the error's
// constructor name ("SyntaxError", "TypeError" ...), `message` its message
// without the " (line N)" suffix. Fills number and description.
void mapDuktapeError(std::string_view name, std::string_view message, int32_t& number,
                     std::string& description);

} // namespace cronsage
