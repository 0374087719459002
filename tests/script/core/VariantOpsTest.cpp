// Value semantics: operators, conversions and texts, as VBScript defines them.
// These call the value layer directly; the language test scripts reach the
// same rules through the interpreter, whose fast paths bypass much of it.
#include "script/core/VariantOps.h"

#include "tests/script/RowNames.h"
#include "tests/script/ScriptTestUtil.h"

#include <gtest/gtest.h>
#include <ostream>

namespace cronsage {
namespace {

using namespace cronsage::test;

// Checks the value layer mostly by tables, where a row holds the inputs and the expected outcome
// as one text. The test body calls one operation, such as binaryOp or convertTo, and hands the
// returned error and the result to describe, which folds both into a text like Integer:3 or err
// 13. Comparing that text checks the subtype together with the value. Labels taken or built from
// the rows pass through rowNames to name the cases. Plain tests cover what does not fit a table,
// such as dates that depend on the clock, array copies and shared strings.
const char* opName(BinaryOp op) {
    // Indexed by the enum's numeric value, so the order must match BinaryOp exactly. An operator
    // inserted in the enum needs its name at the same place here, or failure messages show the
    // wrong one.
    static const char* const kNames[] = {
        "+", "&", "-",  "*",  "/",   "\\", "Mod", "^",   "=",  "<>",
        "<", ">", "<=", ">=", "And", "Or", "Xor", "Eqv", "Imp"};
    return kNames[static_cast<int>(op)];
}

// ---- binary operators -------------------------------------------------------

struct OpCase {
    const char* label;
    BinaryOp op;
    Variant a, b;
    // The outcome as describe writes it: subtype, colon and value, the bare word Null, or err with
    // the error number.
    const char* expected;
    // Says how the operand was written in the script. Comparisons depend on it: a number and a
    // text compare differently when one of them is a literal. Rows that leave it out compare as
    // plain values.
    Operand aKind = Operand::Value;
    Operand bKind = Operand::Value;
};

void PrintTo(const OpCase& c, std::ostream* os) {
    *os << describe({}, c.a) << " " << opName(c.op) << " " << describe({}, c.b);
}

class BinaryOperator : public ::testing::TestWithParam<OpCase> {};

TEST_P(BinaryOperator, FollowsTheLanguage) {
    const OpCase& c = GetParam();
    Variant r;
    // The operand kinds go in with every operator, though the rows set them just for comparisons.
    ScriptError e = binaryOp(c.op, c.a, c.b, r, c.aKind, c.bKind);
    EXPECT_EQ(describe(e, r), c.expected);
}

// Results widen when they do not fit: 32767 + 1 becomes Long, 2147483647 + 1 becomes Double. Mod
// rounds first, so 5.5 Mod 4 is 6 Mod 4 = 2. Null wins over a zero divisor, and 0 / 0 is error 6
// where 1 / 0 is error 11. False And Null is False because the other side cannot change it. The
// text 10 against the literal 9 compares as numbers, so it is greater; against the text 9 it is
// less. With two plain values the number 1e300 is less than the text 0, but against a text literal
// 1E+300 sorts after it.
const OpCase kBinaryCases[] = {
    // + and its subtypes, overflow into the next subtype
    {"int+int", BinaryOp::Add, I(1), I(2), "Integer:3"},
    {"int overflow", BinaryOp::Add, I(32767), I(1), "Long:32768"},
    {"long overflow", BinaryOp::Add, L(2147483647), L(1), "Double:2147483648"},
    {"byte overflow", BinaryOp::Add, Y(200), Y(100), "Integer:300"},
    {"byte+byte", BinaryOp::Add, Y(2), Y(3), "Byte:5"},
    {"bool+bool", BinaryOp::Add, B(true), B(true), "Integer:-2"},
    {"long+single", BinaryOp::Add, L(1), F(1.5f), "Double:2.5"},
    {"int+single", BinaryOp::Add, I(1), F(1.5f), "Single:2.5"},
    {"str+str", BinaryOp::Add, S("a"), S("b"), "String:ab"},
    {"numeric str+num", BinaryOp::Add, S("1"), I(2), "Double:3"},
    {"text+num", BinaryOp::Add, S("a"), I(1), "err 13"},
    {"empty+empty", BinaryOp::Add, E(), E(), "Integer:0"},
    {"str+empty", BinaryOp::Add, S("x"), E(), "String:x"},
    {"null+num", BinaryOp::Add, N(), I(1), "Null"},
    {"null+str", BinaryOp::Add, N(), S("x"), "Null"},
    {"date+num", BinaryOp::Add, Dt(2026, 12, 15), I(1), "Date:12/16/2026"},
    {"cur+cur", BinaryOp::Add, C(15000), C(2500), "Currency:1.75"},
    {"double overflow", BinaryOp::Mul, D(1e308), I(10), "err 6"},
    // - * /
    {"date-date", BinaryOp::Sub, Dt(2026, 12, 15), Dt(2026, 12, 1), "Double:14"},
    {"str-str", BinaryOp::Sub, S("5"), S("2"), "Double:3"},
    {"int*int overflow", BinaryOp::Mul, I(200), I(200), "Long:40000"},
    {"div", BinaryOp::Div, I(1), I(2), "Double:0.5"},
    {"div by zero", BinaryOp::Div, I(1), I(0), "err 11"},
    {"zero by zero", BinaryOp::Div, I(0), I(0), "err 6"},
    {"div by empty", BinaryOp::Div, I(1), E(), "err 11"},
    {"div null", BinaryOp::Div, N(), I(0), "Null"},
    // \ and Mod round their operands half to even
    {"intdiv", BinaryOp::IntDiv, I(7), I(2), "Integer:3"},
    {"intdiv 2.5", BinaryOp::IntDiv, D(2.5), I(1), "Long:2"},
    {"intdiv 3.5", BinaryOp::IntDiv, D(3.5), I(1), "Long:4"},
    {"intdiv by zero", BinaryOp::IntDiv, I(1), I(0), "err 11"},
    {"intdiv huge", BinaryOp::IntDiv, D(3e10), I(1), "err 6"},
    {"mod", BinaryOp::Mod, I(7), I(3), "Integer:1"},
    {"mod negative", BinaryOp::Mod, I(-7), I(3), "Integer:-1"},
    {"mod rounds", BinaryOp::Mod, D(5.5), I(4), "Long:2"},
    {"mod zero", BinaryOp::Mod, I(7), E(), "err 11"},
    // ^
    {"pow", BinaryOp::Pow, I(2), I(10), "Double:1024"},
    {"pow root of negative", BinaryOp::Pow, I(-8), D(1.0 / 3), "err 5"},
    // &
    {"concat numbers", BinaryOp::Concat, I(1), D(2.5), "String:12.5"},
    {"concat nulls", BinaryOp::Concat, N(), N(), "Null"},
    {"concat null text", BinaryOp::Concat, N(), S("a"), "String:a"},
    {"concat empty", BinaryOp::Concat, E(), B(true), "String:True"},
    // logical, with Null's exceptions
    {"and bits", BinaryOp::And, I(12), I(10), "Integer:8"},
    {"and bool int", BinaryOp::And, B(true), I(5), "Integer:5"},
    {"or bools", BinaryOp::Or, B(false), B(true), "Boolean:True"},
    {"xor longs", BinaryOp::Xor, L(65536), L(1), "Long:65537"},
    {"eqv", BinaryOp::Eqv, B(true), B(false), "Boolean:False"},
    {"imp", BinaryOp::Imp, B(true), B(false), "Boolean:False"},
    {"false and null", BinaryOp::And, B(false), N(), "Boolean:False"},
    {"null and false", BinaryOp::And, N(), B(false), "Boolean:False"},
    {"true and null", BinaryOp::And, B(true), N(), "Null"},
    {"true or null", BinaryOp::Or, B(true), N(), "Boolean:True"},
    {"false or null", BinaryOp::Or, B(false), N(), "Null"},
    {"false imp null", BinaryOp::Imp, B(false), N(), "Boolean:True"},
    {"null imp true", BinaryOp::Imp, N(), B(true), "Boolean:True"},
    {"true imp null", BinaryOp::Imp, B(true), N(), "Null"},
    {"xor null", BinaryOp::Xor, B(true), N(), "Null"},
    {"and text", BinaryOp::And, S("abc"), I(1), "err 13"},
    // comparisons
    {"int lt", BinaryOp::Lt, I(1), L(2), "Boolean:True"},
    {"texts compare as text", BinaryOp::Lt, S("10"), S("9"), "Boolean:True"},
    {"text vs literal converts", BinaryOp::Gt, S("10"), I(9), "Boolean:True", Operand::Value,
     Operand::NumericLiteral},
    {"literal vs text converts", BinaryOp::Eq, I(1), S(" 1 "), "Boolean:True",
     Operand::NumericLiteral, Operand::Value},
    {"text vs literal not numeric", BinaryOp::Eq, S("abc"), I(1), "err 13", Operand::Value,
     Operand::NumericLiteral},
    {"number variable meets a text literal as text", BinaryOp::Eq, I(1), S("1"), "Boolean:True",
     Operand::Value, Operand::StringLiteral},
    {"number variable orders as text", BinaryOp::Lt, I(10), S("9"), "Boolean:True"},
    {"big number variable orders against a text literal as text", BinaryOp::Lt, D(1e300), S("0"),
     "Boolean:False", Operand::Value, Operand::StringLiteral},
    {"number variable is less than a text variable", BinaryOp::Lt, D(1e300), S("0"),
     "Boolean:True"},
    {"number variable never equals a text variable", BinaryOp::Eq, I(1), S("1"), "Boolean:False"},
    {"bool vs text", BinaryOp::Eq, B(true), S("True"), "Boolean:True"},
    {"null eq null", BinaryOp::Eq, N(), N(), "Null"},
    {"empty eq zero", BinaryOp::Eq, E(), I(0), "Boolean:True"},
    {"empty eq empty text", BinaryOp::Eq, E(), S(""), "Boolean:True"},
    {"empty lt text", BinaryOp::Lt, E(), S("a"), "Boolean:True"},
    {"date vs double", BinaryOp::Eq, Dt(1899, 12, 31), D(1), "Boolean:True"},
    {"currency vs int", BinaryOp::Ge, C(10000), I(1), "Boolean:True"},
};
// GoogleTest accepts only letters, digits and underscores in a case name, so labels such as
// int+int go through rowNames and not straight to the macro.
INSTANTIATE_TEST_SUITE_P(Values, BinaryOperator, ::testing::ValuesIn(kBinaryCases),
                         rowNames(kBinaryCases, [](const OpCase& c) { return c.label; }));

// ---- unary operators --------------------------------------------------------

struct UnaryCase {
    // Selects the operation: true runs opNot, false runs opNeg.
    bool isNot;
    Variant a;
    const char* expected;
};

// Builds the label from the input itself, for example "Neg Integer:-32768", so a row needs no
// label field. It serves both the case name and the failure message.
std::string unaryLabel(const UnaryCase& c) {
    return (c.isNot ? "Not " : "Neg ") + describe({}, c.a);
}

void PrintTo(const UnaryCase& c, std::ostream* os) {
    *os << unaryLabel(c);
}

class UnaryOperator : public ::testing::TestWithParam<UnaryCase> {};

TEST_P(UnaryOperator, FollowsTheLanguage) {
    const UnaryCase& c = GetParam();
    Variant r;
    ScriptError e = c.isNot ? opNot(c.a, r) : opNeg(c.a, r);
    EXPECT_EQ(describe(e, r), c.expected);
}

const UnaryCase kUnaryCases[] = {
    {false, I(-32768), "Long:32768"},
    {false, L(INT32_MIN), "Double:2147483648"},
    {false, E(), "Integer:0"},
    {false, N(), "Null"},
    {false, S("2"), "Double:-2"},
    {false, B(true), "Integer:1"},
    {true, B(true), "Boolean:False"},
    {true, I(0), "Integer:-1"},
    {true, N(), "Null"},
    {true, Y(1), "Byte:254"},
    {true, D(1.5), "Long:-3"},
    {true, E(), "Long:-1"},
};
INSTANTIATE_TEST_SUITE_P(Values, UnaryOperator, ::testing::ValuesIn(kUnaryCases),
                         rowNames(kUnaryCases, unaryLabel));

// ---- conversions ------------------------------------------------------------

struct ConversionCase {
    VarType to;
    Variant a;
    const char* expected;
};

// Gives the script function that performs the conversion, for use in labels. A new target type
// without a case still works and is labelled "convert".
const char* targetName(VarType t) {
    switch (t) {
    case VarType::Integer:
        return "CInt";
    case VarType::Long:
        return "CLng";
    case VarType::Byte:
        return "CByte";
    case VarType::Single:
        return "CSng";
    case VarType::Double:
        return "CDbl";
    case VarType::Currency:
        return "CCur";
    case VarType::Boolean:
        return "CBool";
    case VarType::String:
        return "CStr";
    case VarType::Date:
        return "CDate";
    default:
        return "convert";
    }
}

// Joins target and input, as in "CInt Double:2.5". Input and target together tell rows apart that
// share a value.
std::string conversionLabel(const ConversionCase& c) {
    return std::string(targetName(c.to)) + " " + describe({}, c.a);
}

void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << conversionLabel(c);
}

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, RoundsHalfToEvenAndChecksRange) {
    const ConversionCase& c = GetParam();
    Variant r;
    // The subtype of the result is checked as well, because describe prints it before the value.
    ScriptError e = convertTo(c.a, c.to, r);
    EXPECT_EQ(describe(e, r), c.expected);
}

// Halves go to the even neighbour before the range check: 2.5 gives 2, but 32767.5 rounds to 32768
// and fails with error 6. Null is error 94, unreadable text error 13. The text &HFFFF fills 16
// bits and reads as Integer -1. Texts may carry blanks around the number or a thousands comma. For
// a negative date the fraction still counts forward from midnight: -1.25 is day -1, 29 December
// 1899, plus a quarter of a day, 6:00 AM.
const ConversionCase kConversionCases[] = {
    {VarType::Integer, D(0.5), "Integer:0"},
    {VarType::Integer, D(1.5), "Integer:2"},
    {VarType::Integer, D(2.5), "Integer:2"},
    {VarType::Integer, D(-2.5), "Integer:-2"},
    {VarType::Integer, D(32767.5), "err 6"},
    {VarType::Integer, S(" 12 "), "Integer:12"},
    {VarType::Integer, S("&HFFFF"), "Integer:-1"},
    {VarType::Integer, S("abc"), "err 13"},
    {VarType::Integer, S(""), "err 13"},
    {VarType::Integer, N(), "err 94"},
    {VarType::Integer, E(), "Integer:0"},
    {VarType::Integer, B(true), "Integer:-1"},
    {VarType::Long, S("&H10"), "Long:16"},
    {VarType::Long, S("1,234"), "Long:1234"},
    {VarType::Long, C(25000), "Long:2"},
    {VarType::Long, C(35000), "Long:4"},
    {VarType::Byte, D(255.5), "err 6"},
    {VarType::Byte, I(-1), "err 6"},
    {VarType::Double, S("1e3"), "Double:1000"},
    {VarType::Double, S("-1.5E-05"), "Double:-1.5E-05"},
    {VarType::Single, D(1.0 / 3), "Single:0.3333333"},
    {VarType::Currency, D(1.23456), "Currency:1.2346"},
    {VarType::Boolean, S("true"), "Boolean:True"},
    {VarType::Boolean, S("0"), "Boolean:False"},
    {VarType::Boolean, S("yes"), "err 13"},
    {VarType::Boolean, D(0.1), "Boolean:True"},
    {VarType::String, D(0.1), "String:0.1"},
    {VarType::String, N(), "err 94"},
    {VarType::String, E(), "String:"},
    {VarType::String, L(INT32_MIN), "String:-2147483648"},
    {VarType::String, I(0), "String:0"},
    {VarType::String, Y(255), "String:255"},
    {VarType::Date, S("12/15/2026 1:05 PM"), "Date:12/15/2026 1:05:00 PM"},
    {VarType::Date, S("December 15, 2026"), "Date:12/15/2026"},
    {VarType::Date, S("15 Dec 2026 13:05:09"), "Date:12/15/2026 1:05:09 PM"},
    {VarType::Date, S("2026-12-15"), "Date:12/15/2026"},
    {VarType::Date, S("13:05"), "Date:1:05:00 PM"},
    {VarType::Date, S("12 AM"), "Date:12:00:00 AM"},
    {VarType::Date, S("1/1/30"), "Date:1/1/1930"},
    {VarType::Date, S("Dec 2026"), "Date:12/1/2026"},
    {VarType::Date, S("12/2026"), "Date:12/1/2026"},
    {VarType::Date, S("Tue, 15-Dec-2026"), "Date:12/15/2026"},
    {VarType::Date, S("12/15/2026 25:00"), "err 13"},
    {VarType::Date, S("2/30/2026"), "err 13"},
    {VarType::Date, S("hello"), "err 13"},
    {VarType::Date, D(1.5), "Date:12/31/1899 12:00:00 PM"},
    {VarType::Date, D(-1.25), "Date:12/29/1899 6:00:00 AM"},
};
INSTANTIATE_TEST_SUITE_P(Values, Conversion, ::testing::ValuesIn(kConversionCases),
                         rowNames(kConversionCases, conversionLabel));

TEST(VariantOpsTest, DateWithoutYearIsInThisYear) {
    double d;
    // ASSERT and not EXPECT, since d has no value of its own and may be read only after a
    // successful parse.
    ASSERT_TRUE(parseDate(u"12/15", d));
    const DateParts p = splitDate(d);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.day, 15);
    // The year comes from the clock, so the test can demand only a lower bound.
    EXPECT_GE(p.year, 2024);
    ASSERT_TRUE(parseDate(u"Dec 15 1:05 PM", d));
    // 1:05 PM is hour 13, which shows that a time may follow a date that has no year.
    EXPECT_EQ(splitDate(d).hour, 13);
}

// ---- texts --------------------------------------------------------------------

struct NumberTextCase {
    double d;
    // Both the expected text and the source of the case name.
    const char* text;
};

void PrintTo(const NumberTextCase& c, std::ostream* os) {
    *os << c.text;
}

class NumberText : public ::testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberText, IsHowTheLanguagePrintsIt) {
    // Converted to UTF-8 so that the text compares by content with the narrow literal and prints
    // readably on failure.
    EXPECT_EQ(utf16ToUtf8(doubleToText(GetParam().d)), GetParam().text);
}

const NumberTextCase kNumberTexts[] = {
    {0.1, "0.1"},
    {1e20, "1E+20"},
    {-1.5e-5, "-1.5E-05"},
    {1e15, "1E+15"},
    {123456789012345.0, "123456789012345"},
    {1.0 / 3, "0.333333333333333"},
    {-0.0, "0"},
    {2147483648.0, "2147483648"},
    {0.0001, "0.0001"},
};
INSTANTIATE_TEST_SUITE_P(Values, NumberText, ::testing::ValuesIn(kNumberTexts),
                         rowNames(kNumberTexts, [](const NumberTextCase& c) { return c.text; }));

TEST(VariantOpsTest, SingleAndCurrencyPrintAtTheirPrecision) {
    // 1.1f widened to double is about 1.10000002; printing with the few digits a Single holds
    // hides that tail.
    EXPECT_EQ(utf16ToUtf8(singleToText(1.1f)), "1.1");
    // Currency is an integer count of ten-thousandths, so -12345 stands for -1.2345.
    EXPECT_EQ(utf16ToUtf8(currencyToText(-12345)), "-1.2345");
}

struct DateTextCase {
    Variant d;
    const char* text;
};

void PrintTo(const DateTextCase& c, std::ostream* os) {
    *os << c.text;
}

class DateText : public ::testing::TestWithParam<DateTextCase> {};

TEST_P(DateText, IsInUsForm) {
    // The table leaves out the "Date:" prefix that describe writes, so it is added to the expected
    // text here.
    EXPECT_EQ(describe({}, GetParam().d), std::string("Date:") + GetParam().text);
}

// A part is left out when it is zero: midnight prints the date alone, and day zero, 30 December
// 1899, prints the time alone. When both are zero the time is printed, so the text is not empty.
// The rows for the years 100 and 9999 also show that years are neither padded nor shortened.
const DateTextCase kDateTexts[] = {
    {Dt(2026, 12, 15, 13, 5, 0), "12/15/2026 1:05:00 PM"},
    {Dt(2026, 12, 15), "12/15/2026"},
    {Dt(1899, 12, 30, 13, 5, 0), "1:05:00 PM"},
    {Dt(1899, 12, 30), "12:00:00 AM"},
    {Dt(2000, 1, 1, 0, 0, 1), "1/1/2000 12:00:01 AM"},
    {Dt(100, 1, 1), "1/1/100"},
    {Dt(9999, 12, 31, 23, 59, 59), "12/31/9999 11:59:59 PM"},
};
INSTANTIATE_TEST_SUITE_P(Values, DateText, ::testing::ValuesIn(kDateTexts),
                         rowNames(kDateTexts, [](const DateTextCase& c) { return c.text; }));

TEST(VariantOpsTest, TextHelpers) {
    // Characters of one, two, three and four UTF-8 bytes, ten bytes in all, so each sequence
    // length is decoded once.
    const std::string text = "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"; // a, u-umlaut, euro, emoji
    const std::u16string wide = utf8ToUtf16(text);
    EXPECT_EQ(wide.size(), 5u); // the emoji takes two UTF-16 units
    EXPECT_EQ(utf16ToUtf8(wide), text);
    // The byte FF cannot occur in UTF-8; it turns into the replacement character and decoding goes
    // on with the next byte. The literals are split because a hex escape would otherwise take the
    // letter a as another digit.
    EXPECT_EQ(utf8ToUtf16("\xFF"
                          "a"),
              u"\xFFFD"
              u"a");
    EXPECT_TRUE(equalsNoCase(u"\x00C4rger", u"\x00E4RGER"));
    EXPECT_TRUE(equalsNoCase(u"\x03A9\x0416", u"\x03C9\x0436")); // Greek and Cyrillic too
    EXPECT_EQ(toUpper(u"stra\x00DFe \x03C9"), u"STRA\x00DFE \x03A9");
    // The flag true ignores case, so the last letters decide and C comes before D.
    EXPECT_EQ(compareText(u"abc", u"ABD", true), -1);
    // With case counted, lower-case a (97) sorts after upper-case A (65), hence 1.
    EXPECT_EQ(compareText(u"abc", u"ABC", false), 1);
}

TEST(VariantOpsTest, VariantCopiesArraysAndSharesStrings) {
    // Each bound is a lower and an upper index, both included: 0 to 1 and 1 to 3, which makes 2 *
    // 3 = 6 elements.
    auto arr = std::make_unique<SafeArray>(std::vector<SafeArray::Bound>{{0, 1}, {1, 3}});
    int32_t idx[] = {1, 3};
    *arr->at(idx, 2) = I(7);
    // The Variant takes over the array; arr is null from here on.
    Variant a = Variant::array(std::move(arr));
    Variant b = a;
    *b.asArray()->at(idx, 2) = I(8);
    EXPECT_EQ(describe({}, *a.asArray()->at(idx, 2)), "Integer:7"); // copy, not alias
    EXPECT_EQ(a.asArray()->size(), 6u);
    int32_t outside[] = {2, 1};
    // The first index, 2, is past its upper bound of 1. An index out of range yields null, so a
    // caller must check before it dereferences the element.
    EXPECT_EQ(a.asArray()->at(outside, 2), nullptr);

    Variant s = S("ab");
    Variant t = s;
    t.appendString(u"c"); // shared: must not change s
    EXPECT_EQ(describe({}, s), "String:ab");
    EXPECT_EQ(describe({}, t), "String:abc");
    // Starts out Empty, which counts as no text: appending 0, 1 and 2 in turn gives 012, with each
    // number converted and none of them added.
    Variant target;
    for (int i = 0; i < 3; ++i)
        appendConcat(target, I(static_cast<int16_t>(i)));
    EXPECT_EQ(describe({}, target), "String:012");
}

} // namespace
} // namespace cronsage
