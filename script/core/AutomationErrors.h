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
    X(UnsupportedAutomationType, 458,                                                              \
      "Variable uses an Automation type not supported in VBScript")                                \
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
    X(0x800401F3u, 429) /* invalid class string */                                                 \
    X(0x80000001u, 445) /* E_NOTIMPL in its old form */                                            \
    X(0x80000002u, 7)   /* E_OUTOFMEMORY in its old form */                                        \
    X(0x80000003u, 5)   /* E_INVALIDARG in its old form */                                         \
    X(0x80000004u, 430) /* E_NOINTERFACE in its old form */                                        \
    X(0x80070008u, 7)   /* not enough memory */                                                    \
    X(0x8007000Cu, 75)  /* invalid access: path/file access error */                               \
    X(0x80070010u, 75)  /* the current directory: path/file access error */                        \
    X(0x80070014u, 68)  /* unknown unit: device unavailable */                                     \
    X(0x8007001Du, 57)  /* write fault: device I/O error */                                        \
    X(0x8007001Eu, 57)  /* read fault: device I/O error */                                         \
    X(0x8007001Fu, 57)  /* general failure: device I/O error */                                    \
    X(0x80070027u, 61)  /* disk full while writing */                                              \
    X(0x80070035u, 76)  /* network path not found */                                               \
    X(0x80070043u, 76)  /* network name not found */                                               \
    X(0x80070052u, 75)  /* cannot make the entry: path/file access error */                        \
    X(0x80070091u, 75)  /* folder not empty: path/file access error */                             \
    X(0x800700A1u, 76)  /* bad path name: path not found */                                        \
    X(0x800706BAu, 462) /* RPC server unavailable */                                               \
    X(0x80030002u, 53)  /* STG_E_FILENOTFOUND */                                                   \
    X(0x80030003u, 76)  /* STG_E_PATHNOTFOUND */                                                   \
    X(0x80030004u, 67)  /* STG_E_TOOMANYOPENFILES */                                               \
    X(0x80030005u, 70)  /* STG_E_ACCESSDENIED */                                                   \
    X(0x80030006u, 52)  /* STG_E_INVALIDHANDLE */                                                  \
    X(0x80030008u, 7)   /* STG_E_INSUFFICIENTMEMORY */                                             \
    X(0x80030013u, 70)  /* STG_E_DISKISWRITEPROTECTED */                                           \
    X(0x8003001Du, 57)  /* STG_E_WRITEFAULT */                                                     \
    X(0x8003001Eu, 57)  /* STG_E_READFAULT */                                                      \
    X(0x80030020u, 70)  /* STG_E_SHAREVIOLATION */                                                 \
    X(0x80030021u, 70)  /* STG_E_LOCKVIOLATION */                                                  \
    X(0x80030050u, 58)  /* STG_E_FILEALREADYEXISTS */                                              \
    X(0x80030057u, 5)   /* STG_E_INVALIDPARAMETER */                                               \
    X(0x80030070u, 61)  /* STG_E_MEDIUMFULL */                                                     \
    X(0x800401E3u, 429) /* MK_E_UNAVAILABLE: can't create object */                                \
    X(0x800401E4u, 432) /* MK_E_SYNTAX: class or file name not found */                            \
    X(0x800401E6u, 432) /* MK_E_INVALIDEXTENSION */                                                \
    X(0x800401EAu, 432) /* MK_E_CANTOPENFILE */                                                    \
    X(0x800401F5u, 429) /* CO_E_APPNOTFOUND */                                                     \
    X(0x800401F8u, 48)  /* CO_E_DLLNOTFOUND: error in loading DLL */                               \
    X(0x80040110u, 429) /* CLASS_E_NOAGGREGATION */                                                \
    X(0x80040112u, 429) /* CLASS_E_NOTLICENSED */                                                  \
    X(0x80080005u, 429) /* CO_E_SERVER_EXEC_FAILURE */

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
