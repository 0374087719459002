// Numbers in HRESULT form as the script sees them: the run-time facility's
// low word, the well-known automation and system failures as the language's
// own errors, anything else unchanged.
#include "script/core/AutomationErrors.h"

#include "tests/script/RowNames.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>

namespace cronsage {
namespace {

using namespace cronsage::test;

// One row of the table: the number going in and the number the script should get. The input is
// unsigned because a literal such as 0x800A0035u does not fit int32_t, and a braced initializer
// rejects that narrowing; the result is signed, as script error numbers are.
struct HresultCase {
    const char* label;
    uint32_t hresult;
    int32_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HresultCase; without it a failing row would be shown as raw bytes.
void PrintTo(const HresultCase& c, std::ostream* os) {
    *os << c.label;
}

class HresultNumber : public ::testing::TestWithParam<HresultCase> {};

// The cast keeps the 32 bits and changes only their reading: 0x800A0035 goes in as -2146828235 and
// must come out as 53.
TEST_P(HresultNumber, IsTheScriptsNumber) {
    const HresultCase& c = GetParam();
    EXPECT_EQ(errorNumberFromHresult(static_cast<int32_t>(c.hresult)), c.expected);
}

// In the run-time facility the low word is the answer, known to the table or not: 0x800A0035 gives
// 0x35, which is 53, and 0x800A1234 gives 4660. Elsewhere the mapping is many to one, so access
// denied, write protected, sharing violation and lock violation all give 70. The last three rows
// guard the fall-through: an unlisted number must come back bit for bit.
const HresultCase kHresultCases[] = {
    {"run-time facility", 0x800A0035u, 53},
    {"run-time facility above the table", 0x800A1234u, 0x1234},
    {"E_OUTOFMEMORY", 0x8007000Eu, 7},
    {"E_INVALIDARG", 0x80070057u, 5},
    {"E_ACCESSDENIED", 0x80070005u, 70},
    {"E_NOTIMPL", 0x80004001u, 445},
    {"file not found", 0x80070002u, 53},
    {"path not found", 0x80070003u, 76},
    {"too many open files", 0x80070004u, 67},
    {"invalid handle", 0x80070006u, 52},
    {"invalid drive", 0x8007000Fu, 68},
    {"not the same device", 0x80070011u, 74},
    {"write protected", 0x80070013u, 70},
    {"device not ready", 0x80070015u, 71},
    {"sharing violation", 0x80070020u, 70},
    {"lock violation", 0x80070021u, 70},
    {"end of file", 0x80070026u, 62},
    {"file exists", 0x80070050u, 58},
    {"disk full", 0x80070070u, 61},
    {"invalid name", 0x8007007Bu, 52},
    {"already exists", 0x800700B7u, 58},
    {"DISP_E_TYPEMISMATCH", 0x80020005u, 13},
    {"DISP_E_OVERFLOW", 0x8002000Au, 6},
    {"DISP_E_BADPARAMCOUNT", 0x8002000Eu, 450},
    {"class not registered", 0x80040154u, 429},
    {"E_OUTOFMEMORY in its old form", 0x80000002u, 7},
    {"not enough memory", 0x80070008u, 7},
    {"write fault", 0x8007001Du, 57},
    {"disk full while writing", 0x80070027u, 61},
    {"folder not empty", 0x80070091u, 75},
    {"bad path name", 0x800700A1u, 76},
    {"RPC server unavailable", 0x800706BAu, 462},
    {"STG_E_FILENOTFOUND", 0x80030002u, 53},
    {"STG_E_ACCESSDENIED", 0x80030005u, 70},
    {"STG_E_SHAREVIOLATION", 0x80030020u, 70},
    {"STG_E_INVALIDPARAMETER", 0x80030057u, 5},
    {"STG_E_MEDIUMFULL", 0x80030070u, 61},
    {"MK_E_SYNTAX", 0x800401E4u, 432},
    {"CO_E_DLLNOTFOUND", 0x800401F8u, 48},
    {"CO_E_SERVER_EXEC_FAILURE", 0x80080005u, 429},
    {"a component's own number stays", 0x80040201u, static_cast<int32_t>(0x80040201u)},
    {"E_FAIL stays", 0x80004005u, static_cast<int32_t>(0x80004005u)},
    {"a plain number stays", 1234u, 1234},
};
// Values and names are taken from the same array, so a name belongs to the row it describes.
INSTANTIATE_TEST_SUITE_P(Values, HresultNumber, ::testing::ValuesIn(kHresultCases),
                         rowNames(kHresultCases, [](const HresultCase& c) { return c.label; }));

} // namespace
} // namespace cronsage
