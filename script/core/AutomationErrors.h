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
    X(DiskFull, 61, "Disk full")                                                                   \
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

// Components report failures as HRESULTs; scripts see the language's numbers.
// X(hresult, number): the well-known HRESULTs and the error each stands for.
#define CRONSAGE_HRESULT_ERRORS(X)                                                                 \
    X(0x80004001u, 445) /* E_NOTIMPL: object doesn't support this action */                        \
    X(0x80004002u, 430) /* E_NOINTERFACE: class doesn't support automation */                      \
    X(0x80070002u, 53)  /* file not found */                                                       \
    X(0x80070003u, 76)  /* path not found */                                                       \
    X(0x80070005u, 70)  /* E_ACCESSDENIED: permission denied */                                    \
    X(0x8007000Eu, 7)   /* E_OUTOFMEMORY */                                                        \
    X(0x80070057u, 5)   /* E_INVALIDARG: invalid procedure call */                                 \
    X(0x80070004u, 67)  /* too many open files */                                                  \
    X(0x80070006u, 52)  /* invalid handle: bad file name or number */                              \
    X(0x8007000Fu, 68)  /* invalid drive: device unavailable */                                    \
    X(0x80070011u, 74)  /* not the same device: can't rename across drives */                      \
    X(0x80070013u, 70)  /* write protected: permission denied */                                   \
    X(0x80070015u, 71)  /* device not ready */                                                     \
    X(0x80070020u, 70)  /* sharing violation: permission denied */                                 \
    X(0x80070021u, 70)  /* lock violation: permission denied */                                    \
    X(0x80070026u, 62)  /* end of file: input past end of file */                                  \
    X(0x80070050u, 58)  /* file exists */                                                          \
    X(0x80070070u, 61)  /* disk full */                                                            \
    X(0x8007007Bu, 52)  /* invalid name: bad file name or number */                                \
    X(0x800700B7u, 58)  /* already exists */                                                       \
    X(0x80020003u, 438) /* member not found */                                                     \
    X(0x80020004u, 448) /* named argument not found */                                             \
    X(0x80020005u, 13)  /* type mismatch */                                                        \
    X(0x80020006u, 438) /* unknown name */                                                         \
    X(0x80020007u, 446) /* no named arguments */                                                   \
    X(0x80020008u, 458) /* bad variant type */                                                     \
    X(0x8002000Au, 6)   /* overflow */                                                             \
    X(0x8002000Bu, 9)   /* bad index */                                                            \
    X(0x8002000Cu, 447) /* unknown locale */                                                       \
    X(0x8002000Du, 10)  /* array is locked */                                                      \
    X(0x8002000Eu, 450) /* bad parameter count */                                                  \
    X(0x8002000Fu, 449) /* parameter not optional */                                               \
    X(0x80020011u, 451) /* not a collection */                                                     \
    X(0x80020012u, 11)  /* division by zero */                                                     \
    X(0x80040154u, 429) /* class not registered */                                                 \
    X(0x800401F3u, 429) /* invalid class string */

// The script's number for an error number in HRESULT form: the low word of the
// script facility's HRESULTs (0x800Axxxx), the table's number for a well-known
// HRESULT, and any other number unchanged.
constexpr int32_t errorNumberFromHresult(int32_t number) noexcept {
    const uint32_t u = static_cast<uint32_t>(number);
    if ((u & 0xFFFF0000u) == 0x800A0000u) return static_cast<int32_t>(u & 0xFFFFu);
#define CRONSAGE_HRESULT_ERROR_CASE(hresult, mapped)                                               \
    if (u == (hresult)) return mapped;
    CRONSAGE_HRESULT_ERRORS(CRONSAGE_HRESULT_ERROR_CASE)
#undef CRONSAGE_HRESULT_ERROR_CASE
    return number;
}

} // namespace cronsage
