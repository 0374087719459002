#pragma once

// The automation error table: the run-time errors the value layer, the
// component registry, the script control and the components raise. Both
// languages report them with these numbers; each language's own table says
// which of them it describes with the text given here.

#include <cstdint>
#include <string_view>

// X(name, number, text)
#define CRONSAGE_AUTOMATION_ERRORS(X)                                                              \
    X(InvalidCall, 5, "Invalid procedure call or argument")                                        \
    X(Overflow, 6, "Overflow")                                                                     \
    X(OutOfMemory, 7, "Out of memory")                                                             \
    X(SubscriptOutOfRange, 9, "Subscript out of range")                                            \
    X(DivisionByZero, 11, "Division by zero")                                                      \
    X(UserInterrupt, 18, "User interrupt occurred")                                                \
    X(TypeMismatch, 13, "Type mismatch")                                                           \
    X(OutOfStack, 28, "Out of stack space")                                                        \
    X(FileNotFound, 53, "File not found")                                                          \
    X(BadFileMode, 54, "Bad file mode")                                                            \
    X(FileAlreadyExists, 58, "File already exists")                                                \
    X(InputPastEnd, 62, "Input past end of file")                                                  \
    X(PermissionDenied, 70, "Permission denied")                                                   \
    X(PathFileAccess, 75, "Path/File access error")                                                \
    X(PathNotFound, 76, "Path not found")                                                          \
    X(ObjectNotSet, 91, "Object variable not set")                                                 \
    X(InvalidUseOfNull, 94, "Invalid use of Null")                                                 \
    X(InvalidPropertyValue, 380, "Invalid property value")                                         \
    X(ObjectRequired, 424, "Object required")                                                      \
    X(CantCreateObject, 429, "ActiveX component can't create object")                              \
    X(NoSuchMember, 438, "Object doesn't support this property or method")                         \
    X(WrongArgCount, 450, "Wrong number of arguments or invalid property assignment")              \
    X(NotCollection, 451, "Object not a collection")                                               \
    X(DuplicateKey, 457, "This key is already associated with an element of this collection")      \
    X(ElementNotFound, 32811, "Element not found")

namespace cronsage {

namespace autoErr {
#define CRONSAGE_AUTOMATION_ERROR_NUMBER(name, number, text)                                       \
    inline constexpr int32_t k##name = number;
CRONSAGE_AUTOMATION_ERRORS(CRONSAGE_AUTOMATION_ERROR_NUMBER)
#undef CRONSAGE_AUTOMATION_ERROR_NUMBER
} // namespace autoErr

struct AutomationErrorEntry {
    int32_t number;
    std::u16string_view text;
    std::string_view utf8; // the same text; the texts are plain ASCII
};

inline constexpr AutomationErrorEntry kAutomationErrors[] = {
#define CRONSAGE_AUTOMATION_ERROR_ENTRY(name, number, text) {number, u"" text, text},
    CRONSAGE_AUTOMATION_ERRORS(CRONSAGE_AUTOMATION_ERROR_ENTRY)
#undef CRONSAGE_AUTOMATION_ERROR_ENTRY
};

// The text of an automation error number; empty when the table has none.
constexpr std::u16string_view automationErrorText(int32_t number) noexcept {
    for (const AutomationErrorEntry& e : kAutomationErrors)
        if (e.number == number) return e.text;
    return {};
}
constexpr std::string_view automationErrorTextUtf8(int32_t number) noexcept {
    for (const AutomationErrorEntry& e : kAutomationErrors)
        if (e.number == number) return e.utf8;
    return {};
}

} // namespace cronsage
