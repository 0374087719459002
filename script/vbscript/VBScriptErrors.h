/*
 * Keeps the error list in two macros that take another macro X and apply it to each row, so one
 * row yields both a constant in vbsErr and an entry in the message table that vbsErrorMessage
 * searches. Rows of the shared list carry just a name and take number and text from autoErr, while
 * the language's own rows carry all three. Notes between rows must be block comments, since a line
 * comment would swallow the continued lines after it. The text must be a plain string literal
 * because the table joins it to an empty u"" literal to make it UTF-16.
 */
#pragma once

// The VBScript error table: every compile-time and run-time error number the
// language knows, with its message. The run-time errors of the automation
// layer keep their number and text in script/core/AutomationErrors.h; VBScript
// names them here and describes them with the automation text.

#include "script/core/AutomationErrors.h"

#include <cstdint>
#include <string_view>

// Automation errors VBScript describes: X(name)
#define CRONSAGE_VBSCRIPT_SHARED_ERRORS(X)                                                         \
    X(InvalidCall)                                                                                 \
    X(Overflow)                                                                                    \
    X(OutOfMemory)                                                                                 \
    X(SubscriptOutOfRange)                                                                         \
    X(DivisionByZero)                                                                              \
    X(TypeMismatch)                                                                                \
    X(OutOfStack)                                                                                  \
    X(FileNotFound)                                                                                \
    X(BadFileMode)                                                                                 \
    X(FileAlreadyExists)                                                                           \
    X(InputPastEnd)                                                                                \
    X(PermissionDenied)                                                                            \
    X(PathFileAccess)                                                                              \
    X(PathNotFound)                                                                                \
    X(ObjectNotSet)                                                                                \
    X(InvalidUseOfNull)                                                                            \
    X(ObjectRequired)                                                                              \
    X(CantCreateObject)                                                                            \
    X(NoSuchMember)                                                                                \
    X(WrongArgCount)                                                                               \
    X(NotCollection)                                                                               \
    X(DuplicateKey)                                                                                \
    X(UnsupportedAutomationType)                                                                   \
    X(ElementNotFound)

// VBScript's own errors: X(name, number, text). Compile errors are 1001..1099.
#define CRONSAGE_VBSCRIPT_ERRORS(X)                                                                \
    /* Run time */                                                                                 \
    X(ArrayLocked, 10, "This array is fixed or temporarily locked")                                \
    X(OutOfStringSpace, 14, "Out of string space")                                                 \
    X(CantPerformOperation, 17, "Can't perform requested operation")                               \
    X(ProcNotDefined, 35, "Sub or Function not defined")                                           \
    X(DllLoadError, 48, "Error in loading DLL")                                                    \
    X(InternalError, 51, "Internal error")                                                         \
    X(BadFileNameOrNumber, 52, "Bad file name or number")                                          \
    X(FileAlreadyOpen, 55, "File already open")                                                    \
    X(DeviceIoError, 57, "Device I/O error")                                                       \
    X(DiskFull, 61, "Disk full")                                                                   \
    X(TooManyFiles, 67, "Too many files")                                                          \
    X(DeviceUnavailable, 68, "Device unavailable")                                                 \
    X(DiskNotReady, 71, "Disk not ready")                                                          \
    X(RenameAcrossDrives, 74, "Can't rename with different drive")                                 \
    X(ForNotInitialized, 92, "For loop not initialized")                                           \
    X(CantCreateTempFile, 322, "Can't create necessary temporary file")                            \
    X(NoAutomationSupport, 430, "Class doesn't support Automation")                                \
    X(AutomationNameNotFound, 432,                                                                 \
      "File name or class name not found during Automation operation")                             \
    X(AutomationError, 440, "Automation error")                                                    \
    X(ActionNotSupported, 445, "Object doesn't support this action")                               \
    X(NamedArgsNotSupported, 446, "Object doesn't support named arguments")                        \
    X(LocaleNotSupported, 447, "Object doesn't support current locale setting")                    \
    X(NamedArgNotFound, 448, "Named argument not found")                                           \
    X(ArgNotOptional, 449, "Argument not optional")                                                \
    X(DllFunctionNotFound, 453, "Specified DLL function not found")                                \
    X(CodeResourceLock, 455, "Code resource lock error")                                           \
    X(RemoteServerUnavailable, 462, "The remote server machine does not exist or is unavailable")  \
    X(InvalidPicture, 481, "Invalid picture")                                                      \
    X(UndefinedVariable, 500, "Variable is undefined")                                             \
    X(IllegalAssignment, 501, "Illegal assignment")                                                \
    X(NotSafeForScripting, 502, "Object not safe for scripting")                                   \
    X(NotSafeForInitializing, 503, "Object not safe for initializing")                             \
    X(NotSafeForCreating, 504, "Object not safe for creating")                                     \
    X(InvalidReference, 505, "Invalid or unqualified reference")                                   \
    X(ClassNotDefined, 506, "Class not defined")                                                   \
    X(ExceptionOccurred, 507, "An exception occurred")                                             \
    /* Compile time */                                                                             \
    X(CompileOutOfMemory, 1001, "Out of memory")                                                   \
    X(Syntax, 1002, "Syntax error")                                                                \
    X(ExpectedColon, 1003, "Expected ':'")                                                         \
    X(ExpectedLParen, 1005, "Expected '('")                                                        \
    X(ExpectedRParen, 1006, "Expected ')'")                                                        \
    X(ExpectedRBracket, 1007, "Expected ']'")                                                      \
    X(ExpectedIdentifier, 1010, "Expected identifier")                                             \
    X(ExpectedEquals, 1011, "Expected '='")                                                        \
    X(ExpectedIf, 1012, "Expected 'If'")                                                           \
    X(ExpectedTo, 1013, "Expected 'To'")                                                           \
    X(ExpectedEnd, 1014, "Expected 'End'")                                                         \
    X(ExpectedFunction, 1015, "Expected 'Function'")                                               \
    X(ExpectedSub, 1016, "Expected 'Sub'")                                                         \
    X(ExpectedThen, 1017, "Expected 'Then'")                                                       \
    X(ExpectedWend, 1018, "Expected 'Wend'")                                                       \
    X(ExpectedLoop, 1019, "Expected 'Loop'")                                                       \
    X(ExpectedNext, 1020, "Expected 'Next'")                                                       \
    X(ExpectedCase, 1021, "Expected 'Case'")                                                       \
    X(ExpectedSelect, 1022, "Expected 'Select'")                                                   \
    X(ExpectedExpression, 1023, "Expected expression")                                             \
    X(ExpectedStatement, 1024, "Expected statement")                                               \
    X(ExpectedEndOfStatement, 1025, "Expected end of statement")                                   \
    X(ExpectedIntegerConstant, 1026, "Expected integer constant")                                  \
    X(ExpectedWhileUntil, 1027, "Expected 'While' or 'Until'")                                     \
    X(ExpectedWhileUntilEos, 1028, "Expected 'While', 'Until' or end of statement")                \
    X(ExpectedWith, 1029, "Expected 'With'")                                                       \
    X(IdentifierTooLong, 1030, "Identifier too long")                                              \
    X(InvalidNumber, 1031, "Invalid number")                                                       \
    X(InvalidCharacter, 1032, "Invalid character")                                                 \
    X(UnterminatedString, 1033, "Unterminated string constant")                                    \
    X(UnterminatedComment, 1034, "Unterminated comment")                                           \
    X(InvalidMe, 1037, "Invalid use of 'Me' keyword")                                              \
    X(LoopWithoutDo, 1038, "'loop' without 'do'")                                                  \
    X(InvalidExit, 1039, "Invalid 'exit' statement")                                               \
    X(InvalidForVariable, 1040, "Invalid 'for' loop control variable")                             \
    X(NameRedefined, 1041, "Name redefined")                                                       \
    X(MustBeFirstStatement, 1042, "Must be first statement on the line")                           \
    X(AssignToByRefArgument, 1043, "Cannot assign to non-ByVal argument")                          \
    X(ParensOnSubCall, 1044, "Cannot use parentheses when calling a Sub")                          \
    X(ExpectedLiteral, 1045, "Expected literal constant")                                          \
    X(ExpectedIn, 1046, "Expected 'In'")                                                           \
    X(ExpectedClass, 1047, "Expected 'Class'")                                                     \
    X(MustBeInClass, 1048, "Must be defined inside a Class")                                       \
    X(ExpectedLetSetGet, 1049, "Expected Let or Set or Get in property declaration")               \
    X(ExpectedProperty, 1050, "Expected 'Property'")                                               \
    X(InconsistentPropertyArgs, 1051,                                                              \
      "Number of arguments must be consistent across properties specification")                    \
    X(MultipleDefaults, 1052, "Cannot have multiple default property/method in a Class")           \
    X(InitTermArgs, 1053, "Class initialize or terminate do not have arguments")                   \
    X(PropertyNeedsArgument, 1054, "Property set or let must have at least one argument")          \
    X(UnexpectedNext, 1055, "Unexpected 'Next'")                                                   \
    X(DefaultOnlyOnGet, 1056, "'Default' can be specified only on 'Property Get'")                 \
    X(DefaultNeedsPublic, 1057, "'Default' specification must also specify 'Public'")              \
    X(DefaultOnlyOnPropertyGet, 1058, "'Default' specification can only be on Property Get")       \
    /* Regular expressions */                                                                      \
    X(RegExpObjectExpected, 5016, "Regular Expression object expected")                            \
    X(RegExpSyntax, 5017, "Syntax error in regular expression")                                    \
    X(UnexpectedQuantifier, 5018, "Unexpected quantifier")                                         \
    X(RegExpExpectedRBracket, 5019, "Expected ']' in regular expression")                          \
    X(RegExpExpectedRParen, 5020, "Expected ')' in regular expression")                            \
    X(InvalidRange, 5021, "Invalid range in character set")

namespace cronsage {

namespace vbsErr {
// Turns a shared row into an alias by token pasting: X(Overflow) becomes kOverflow =
// autoErr::kOverflow, so the number is stated in one place and the two constants cannot drift
// apart. A name that autoErr lacks stops the build here. The semicolon belongs to the macro body
// because the rows of the list have no separators between them. As inline constexpr variables the
// constants can sit in a header that many sources include without causing duplicate definitions at
// link time.
#define CRONSAGE_VBSCRIPT_SHARED_NUMBER(name) inline constexpr int32_t k##name = autoErr::k##name;
// The first of two expansions into the same namespace; the second turns X(Syntax, 1002, "Syntax
// error") into kSyntax = 1002 and drops the text. A name present in both lists, or twice in one,
// is therefore a redefinition and fails to compile. A repeated number is not caught: both
// constants would compile, and the message table would hold two entries with that number, of which
// the lookup returns whichever the sort put first. Check that a number is free before adding a
// row. Each helper macro is undefined after use so that it does not leak into files that include
// this header.
CRONSAGE_VBSCRIPT_SHARED_ERRORS(CRONSAGE_VBSCRIPT_SHARED_NUMBER)
#undef CRONSAGE_VBSCRIPT_SHARED_NUMBER
#define CRONSAGE_VBSCRIPT_ERROR_NUMBER(name, number, text)                                         \
    inline constexpr int32_t k##name = number;
CRONSAGE_VBSCRIPT_ERRORS(CRONSAGE_VBSCRIPT_ERROR_NUMBER)
#undef CRONSAGE_VBSCRIPT_ERROR_NUMBER
} // namespace vbsErr

// The sources the script control reports VBScript's errors under.
inline constexpr std::string_view kVbsCompileSource = "VBScript compilation error";
// Narrow characters, like the compile source above, whereas the Err.Source strings below are
// UTF-16. The wording differs between the two pairs as well, so neither pair can stand in for the
// other, and a script or host that compares source names sees different text depending on which
// route reported the error.
inline constexpr std::string_view kVbsRuntimeSource = "VBScript runtime error";
// What Err.Source reads after On Error Resume Next took a run-time error.
inline constexpr std::u16string_view kVbsErrObjectSource = u"Microsoft VBScript runtime error";
// The compile-time counterpart of the Err.Source text above. It is also longer than
// kVbsCompileSource, so a comparison between those two fails even after converting the character
// type. Like the other strings here it is a view of a literal, which lives for the whole program,
// so it can be kept without copying.
inline constexpr std::u16string_view kVbsErrObjectCompileSource =
    u"Microsoft VBScript compilation error";
// Err.Raise of a number the table does not know.
inline constexpr std::u16string_view kVbsUnknownRuntimeError = u"Unknown runtime error";

// The message of a VBScript error number; empty when the number is not one of
// the language's.
std::u16string_view vbsErrorMessage(int32_t number) noexcept;

// Compile errors are 1001..1099; everything else is a run-time error.
inline bool isVbsCompileError(int32_t number) noexcept {
    // A plain range test that does not consult the message table: 1001 and 1099 are inside, 1000
    // and 1100 are outside. Numbers in the range without a row, such as 1004, still count as
    // compile errors although vbsErrorMessage returns an empty text for them. The regular
    // expression errors fall outside, so 5017 is a run-time error even though its text speaks of
    // syntax. Zero, negative and unknown numbers also give false, so a false result does not prove
    // that the number is a known error. A new compile error needs a number within these bounds to
    // be classified as one.
    return number >= 1001 && number < 1100;
}

} // namespace cronsage
