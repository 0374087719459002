// The integer subtypes components return (signed 8-bit, unsigned 16/32/64-bit,
// 64-bit): what VarType and TypeName say of them, how they convert, and the
// language's own subtypes they take part in operators as.
#include "script/core/VariantOps.h"
#include "tests/script/RowNames.h"
#include "tests/script/ScriptTestUtil.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

using namespace cronsage::test;

// ---- VarType and TypeName ------------------------------------------------------

struct NameCase {
    const char* label;
    // The helper that builds the value (SB, UI, UL, LL or ULL) fixes its subtype; the number
    // inside does not matter to this test.
    Variant a;
    // The number the script's VarType gives, which is the automation type code, for example 19 for
    // an unsigned 32-bit value.
    int varType;
    const char* typeName;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class ComponentIntegerName : public ::testing::TestWithParam<NameCase> {};

// The type name is converted to UTF-8 so that rows can hold plain literals. Both numeric checks,
// the free function and the Variant's own method, are asked, since they must agree that these
// subtypes are numbers.
TEST_P(ComponentIntegerName, IsItsAutomationType) {
    const NameCase& c = GetParam();
    EXPECT_EQ(varTypeOf(c.a), c.varType);
    EXPECT_EQ(utf16ToUtf8(typeNameOf(c.a)), c.typeName);
    EXPECT_TRUE(isNumericValue(c.a));
    EXPECT_TRUE(c.a.isNumeric());
}

const NameCase kNameCases[] = {
    {"signed 8-bit", SB(-1), 16, "SByte"},        {"unsigned 16-bit", UI(1), 18, "UInteger"},
    {"unsigned 32-bit", UL(1), 19, "ULong"},      {"64-bit", LL(1), 20, "LongLong"},
    {"unsigned 64-bit", ULL(1), 21, "ULongLong"},
};
// GoogleTest reports a parameterized suite that is never instantiated as a failure, so each
// fixture here needs its own line like this one.
INSTANTIATE_TEST_SUITE_P(Values, ComponentIntegerName, ::testing::ValuesIn(kNameCases),
                         rowNames(kNameCases, [](const NameCase& c) { return c.label; }));

// ---- conversions ---------------------------------------------------------------

struct ConvertCase {
    const char* label;
    VarType to;
    Variant a;
    // The text describe gives for the outcome: subtype and value, as in "Long:5", or "err 6" for a
    // failure. A right value in the wrong subtype therefore fails too.
    const char* expected;
};

void PrintTo(const ConvertCase& c, std::ostream* os) {
    *os << c.label;
}

class ComponentIntegerConversion : public ::testing::TestWithParam<ConvertCase> {};

// Error and result go to describe together, so one comparison covers the rows that convert and the
// rows that must fail.
TEST_P(ComponentIntegerConversion, KeepsTheValueOrOverflows) {
    const ConvertCase& c = GetParam();
    Variant r;
    ScriptError e = convertTo(c.a, c.to, r);
    EXPECT_EQ(describe(e, r), c.expected);
}

// Rows sit on both sides of a limit where they can: 32767 fits an Integer and 32768 gives error 6.
// Others catch a wrong route: 9007199254740993 is 2^53 + 1, which a Double would round to ...992,
// and UINT64_MAX read as signed would be -1 and wrongly fit a Long. Currency is a 64-bit count of
// ten-thousandths, so 922337203685477 is its largest whole number. Date 2 is 1/1/1900 because day
// 0 is 30 December 1899.
const ConvertCase kConvertCases[] = {
    // CStr has every digit, even past a Double's precision
    {"CStr signed 8-bit", VarType::String, SB(-128), "String:-128"},
    {"CStr unsigned 16-bit", VarType::String, UI(65535), "String:65535"},
    {"CStr unsigned 32-bit", VarType::String, UL(UINT32_MAX), "String:4294967295"},
    {"CStr 64-bit min", VarType::String, LL(INT64_MIN), "String:-9223372036854775808"},
    {"CStr 64-bit past 2^53", VarType::String, LL(9007199254740993), "String:9007199254740993"},
    {"CStr unsigned 64-bit max", VarType::String, ULL(UINT64_MAX), "String:18446744073709551615"},
    // integer conversions check the range: 6 where the value does not fit
    {"CInt signed 8-bit", VarType::Integer, SB(-128), "Integer:-128"},
    {"CInt unsigned 16-bit fits", VarType::Integer, UI(32767), "Integer:32767"},
    {"CInt unsigned 16-bit past Integer", VarType::Integer, UI(32768), "err 6"},
    {"CLng unsigned 16-bit", VarType::Long, UI(65535), "Long:65535"},
    {"CLng unsigned 32-bit fits", VarType::Long, UL(2147483647), "Long:2147483647"},
    {"CLng unsigned 32-bit past Long", VarType::Long, UL(2147483648u), "err 6"},
    {"CLng 64-bit at Long min", VarType::Long, LL(INT32_MIN), "Long:-2147483648"},
    {"CLng 64-bit below Long", VarType::Long, LL(-2147483649), "err 6"},
    {"CLng 64-bit far past Long", VarType::Long, LL(INT64_MAX), "err 6"},
    {"CLng unsigned 64-bit fits", VarType::Long, ULL(5), "Long:5"},
    {"CLng unsigned 64-bit past the signed range", VarType::Long, ULL(UINT64_MAX), "err 6"},
    {"CByte signed 8-bit", VarType::Byte, SB(127), "Byte:127"},
    {"CByte negative signed 8-bit", VarType::Byte, SB(-1), "err 6"},
    {"CByte unsigned 16-bit past Byte", VarType::Byte, UI(256), "err 6"},
    // the floating subtypes and Currency take the value
    {"CDbl unsigned 32-bit", VarType::Double, UL(UINT32_MAX), "Double:4294967295"},
    {"CDbl unsigned 64-bit", VarType::Double, ULL(UINT64_MAX), "Double:1.84467440737096E+19"},
    {"CSng unsigned 16-bit", VarType::Single, UI(65535), "Single:65535"},
    {"CCur 64-bit", VarType::Currency, LL(922337203685477), "Currency:922337203685477"},
    {"CCur 64-bit past Currency", VarType::Currency, LL(INT64_MAX), "err 6"},
    {"CBool zero", VarType::Boolean, UL(0), "Boolean:False"},
    {"CBool unsigned 64-bit", VarType::Boolean, ULL(UINT64_MAX), "Boolean:True"},
    {"CDate 64-bit", VarType::Date, LL(2), "Date:1/1/1900"},
    {"CDate past the last date", VarType::Date, UL(UINT32_MAX), "err 6"},
};
INSTANTIATE_TEST_SUITE_P(Values, ComponentIntegerConversion, ::testing::ValuesIn(kConvertCases),
                         rowNames(kConvertCases, [](const ConvertCase& c) { return c.label; }));

// ---- operators -----------------------------------------------------------------

struct OperatorCase {
    const char* label;
    BinaryOp op;
    // The left and right operands in that order, which matters for Sub, Div, IntDiv, Mod and the
    // ordering comparisons.
    Variant a, b;
    const char* expected;
};

void PrintTo(const OperatorCase& c, std::ostream* os) {
    *os << c.label;
}

class ComponentIntegerOperator : public ::testing::TestWithParam<OperatorCase> {};

// The result's subtype is checked along with its value, which is what shows the subtype the
// operand was taken as: 1 + 1 must be "Double:2" when one side is unsigned 32-bit.
TEST_P(ComponentIntegerOperator, ActsAsTheLanguagesSubtype) {
    const OperatorCase& c = GetParam();
    Variant r;
    ScriptError e = binaryOp(c.op, c.a, c.b, r);
    EXPECT_EQ(describe(e, r), c.expected);
}

const OperatorCase kOperatorCases[] = {
    // a signed 8-bit acts as an Integer, an unsigned 16-bit as a Long, the
    // wider ones as a Double
    {"signed 8-bit + Integer", BinaryOp::Add, SB(100), I(1), "Integer:101"},
    {"signed 8-bit * Integer past Integer", BinaryOp::Mul, SB(-128), I(300), "Long:-38400"},
    {"signed 8-bit + Byte", BinaryOp::Add, SB(-1), Y(1), "Integer:0"},
    {"unsigned 16-bit + Integer", BinaryOp::Add, UI(65535), I(1), "Long:65536"},
    {"unsigned 16-bit * unsigned 16-bit past Long", BinaryOp::Mul, UI(65535), UI(65535),
     "Double:4294836225"},
    {"unsigned 32-bit + Integer", BinaryOp::Add, UL(1), I(1), "Double:2"},
    {"64-bit - Long", BinaryOp::Sub, LL(10), L(3), "Double:7"},
    {"unsigned 64-bit / Integer", BinaryOp::Div, ULL(10), I(4), "Double:2.5"},
    {"unsigned 32-bit + Currency", BinaryOp::Add, UL(1), C(5000), "Double:1.5"},
    {"64-bit + Null", BinaryOp::Add, LL(1), N(), "Null"},
    {"concatenation has every digit", BinaryOp::Concat, S("n="), ULL(UINT64_MAX),
     "String:n=18446744073709551615"},
    {"integer division", BinaryOp::IntDiv, UI(65535), I(2), "Long:32767"},
    {"Mod", BinaryOp::Mod, SB(-7), I(2), "Integer:-1"},
    {"Mod past Long", BinaryOp::Mod, UL(UINT32_MAX), I(2), "err 6"},
    {"And of a signed 8-bit", BinaryOp::And, SB(-1), I(255), "Integer:255"},
    {"Or of an unsigned 16-bit", BinaryOp::Or, UI(65535), I(0), "Long:65535"},
    {"Xor of an unsigned 32-bit past Long", BinaryOp::Xor, UL(UINT32_MAX), I(0), "err 6"},
    // comparison: 64-bit values exactly, past a Double's precision
    {"unsigned 16-bit = Long", BinaryOp::Eq, UI(65535), L(65535), "Boolean:True"},
    {"unsigned 32-bit > Long max", BinaryOp::Gt, UL(2147483648u), L(INT32_MAX), "Boolean:True"},
    {"64-bit neighbours past 2^53", BinaryOp::Lt, LL(9007199254740992), LL(9007199254740993),
     "Boolean:True"},
    {"unsigned 64-bit above every signed one", BinaryOp::Gt, ULL(UINT64_MAX), LL(INT64_MAX),
     "Boolean:True"},
    {"unsigned 64-bit neighbours", BinaryOp::Lt, ULL(UINT64_MAX - 1), ULL(UINT64_MAX),
     "Boolean:True"},
    {"64-bit = Integer", BinaryOp::Eq, LL(-5), I(-5), "Boolean:True"},
    {"64-bit < Double", BinaryOp::Lt, LL(1), D(1.5), "Boolean:True"},
    {"signed 8-bit = Null", BinaryOp::Eq, SB(1), N(), "Null"},
    // the language has no rule for comparing them with a string
    {"unsigned 64-bit = String", BinaryOp::Eq, ULL(UINT64_MAX), S("18446744073709551615"),
     "err 458"},
    {"String < unsigned 16-bit", BinaryOp::Lt, S("1"), UI(2), "err 458"},
};
INSTANTIATE_TEST_SUITE_P(Values, ComponentIntegerOperator, ::testing::ValuesIn(kOperatorCases),
                         rowNames(kOperatorCases, [](const OperatorCase& c) { return c.label; }));

// Negation has a single operand and its own function, opNeg, so its rows have no operator column
// and cannot share the table above.
struct NegateCase {
    const char* label;
    Variant a;
    const char* expected;
};

void PrintTo(const NegateCase& c, std::ostream* os) {
    *os << c.label;
}

class ComponentIntegerNegation : public ::testing::TestWithParam<NegateCase> {};

// The operand is mapped to the language's subtype before the sign changes, so the result never has
// the component's subtype.
TEST_P(ComponentIntegerNegation, ActsAsTheLanguagesSubtype) {
    const NegateCase& c = GetParam();
    Variant r;
    ScriptError e = opNeg(c.a, r);
    EXPECT_EQ(describe(e, r), c.expected);
}

// The first row shows why the mapping matters: 128 does not fit a signed 8-bit value but does fit
// an Integer. Likewise -65535 has no unsigned 16-bit form and becomes a Long. A 64-bit -2 gives a
// Double even though 2 would fit a smaller subtype, because the subtype decides and not the size
// of the value.
const NegateCase kNegateCases[] = {
    {"signed 8-bit min", SB(-128), "Integer:128"},
    {"unsigned 16-bit", UI(65535), "Long:-65535"},
    {"unsigned 32-bit", UL(UINT32_MAX), "Double:-4294967295"},
    {"64-bit", LL(-2), "Double:2"},
};
INSTANTIATE_TEST_SUITE_P(Values, ComponentIntegerNegation, ::testing::ValuesIn(kNegateCases),
                         rowNames(kNegateCases, [](const NegateCase& c) { return c.label; }));

} // namespace
} // namespace cronsage
