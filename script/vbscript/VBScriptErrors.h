#pragma once

// The VBScript error table: every compile-time and run-time error number the
// interpreter raises, with the language's own message for it.

#include <cstdint>
#include <string_view>

namespace cronsage {

namespace vbsErr {
// Run time.
inline constexpr int32_t kInvalidCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kOutOfMemory = 7;
inline constexpr int32_t kSubscript = 9;
inline constexpr int32_t kArrayLocked = 10;
inline constexpr int32_t kDivByZero = 11;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kOutOfStack = 28;
inline constexpr int32_t kProcNotDefined = 35;
inline constexpr int32_t kObjectNotSet = 91;
inline constexpr int32_t kForNotInitialized = 92;
inline constexpr int32_t kInvalidNull = 94;
inline constexpr int32_t kObjectRequired = 424;
inline constexpr int32_t kNoSuchMember = 438;
inline constexpr int32_t kWrongArgs = 450;
inline constexpr int32_t kNotCollection = 451;
inline constexpr int32_t kUndefinedVariable = 500;
inline constexpr int32_t kIllegalAssignment = 501;
inline constexpr int32_t kInvalidReference = 505;
inline constexpr int32_t kClassNotDefined = 506;
// Compile time.
inline constexpr int32_t kSyntax = 1002;
inline constexpr int32_t kExpectedColon = 1003;
inline constexpr int32_t kExpectedLParen = 1005;
inline constexpr int32_t kExpectedRParen = 1006;
inline constexpr int32_t kExpectedRBracket = 1007;
inline constexpr int32_t kExpectedIdentifier = 1010;
inline constexpr int32_t kExpectedEquals = 1011;
inline constexpr int32_t kExpectedIf = 1012;
inline constexpr int32_t kExpectedTo = 1013;
inline constexpr int32_t kExpectedEnd = 1014;
inline constexpr int32_t kExpectedFunction = 1015;
inline constexpr int32_t kExpectedSub = 1016;
inline constexpr int32_t kExpectedThen = 1017;
inline constexpr int32_t kExpectedWend = 1018;
inline constexpr int32_t kExpectedLoop = 1019;
inline constexpr int32_t kExpectedNext = 1020;
inline constexpr int32_t kExpectedCase = 1021;
inline constexpr int32_t kExpectedSelect = 1022;
inline constexpr int32_t kExpectedExpression = 1023;
inline constexpr int32_t kExpectedStatement = 1024;
inline constexpr int32_t kExpectedEndOfStatement = 1025;
inline constexpr int32_t kExpectedIntegerConstant = 1026;
inline constexpr int32_t kExpectedWhileUntil = 1027;
inline constexpr int32_t kExpectedWhileUntilEos = 1028;
inline constexpr int32_t kExpectedWith = 1029;
inline constexpr int32_t kIdentifierTooLong = 1030;
inline constexpr int32_t kInvalidNumber = 1031;
inline constexpr int32_t kInvalidCharacter = 1032;
inline constexpr int32_t kUnterminatedString = 1033;
inline constexpr int32_t kInvalidMe = 1037;
inline constexpr int32_t kLoopWithoutDo = 1038;
inline constexpr int32_t kInvalidExit = 1039;
inline constexpr int32_t kInvalidForVariable = 1040;
inline constexpr int32_t kNameRedefined = 1041;
inline constexpr int32_t kMustBeFirstStatement = 1042;
inline constexpr int32_t kParensOnSubCall = 1044;
inline constexpr int32_t kExpectedLiteral = 1045;
inline constexpr int32_t kExpectedIn = 1046;
inline constexpr int32_t kExpectedClass = 1047;
inline constexpr int32_t kMustBeInClass = 1048;
inline constexpr int32_t kExpectedLetSetGet = 1049;
inline constexpr int32_t kExpectedProperty = 1050;
inline constexpr int32_t kInconsistentPropertyArgs = 1051;
inline constexpr int32_t kMultipleDefaults = 1052;
inline constexpr int32_t kInitTermArgs = 1053;
inline constexpr int32_t kPropertyNeedsArgument = 1054;
inline constexpr int32_t kUnexpectedNext = 1055;
inline constexpr int32_t kDefaultOnlyOnGet = 1056;
inline constexpr int32_t kDefaultNeedsPublic = 1057;
} // namespace vbsErr

// The message of a VBScript error number; empty when the number is not one of
// the language's.
std::u16string_view vbsErrorMessage(int32_t number) noexcept;

// Compile errors are 1001..1099; everything else is a run-time error.
inline bool isVbsCompileError(int32_t number) noexcept {
    return number >= 1001 && number < 1100;
}

} // namespace cronsage
