// Stored parameter values turned into script arguments in both languages.
#include "service/modParameterList.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <ostream>

namespace cronsage {
namespace {

struct BooleanCase {
    const char* what;
    const char* value;
    std::optional<bool> expected;
};

void PrintTo(const BooleanCase& row, std::ostream* os) {
    *os << row.what;
}

class BooleanArgumentTest : public ::testing::TestWithParam<BooleanCase> {};

TEST_P(BooleanArgumentTest, AcceptsTheDocumentedSpellings) {
    EXPECT_EQ(BooleanArgument(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, BooleanArgumentTest,
    ::testing::Values(BooleanCase{"True", "True", true},
                      BooleanCase{"upper case with blanks", " TRUE  ", true},
                      BooleanCase{"Yes", "Yes", true}, BooleanCase{"minus one", "-1", true},
                      BooleanCase{"one", "1", true}, BooleanCase{"on", "on", true},
                      BooleanCase{"False", "False", false}, BooleanCase{"Off", "Off", false},
                      BooleanCase{"no", "no", false}, BooleanCase{"zero", "0", false},
                      BooleanCase{"other word", "maybe", {}}, BooleanCase{"empty", "", {}},
                      BooleanCase{"two", "2", {}}, BooleanCase{"leading tab", "\ttrue", {}}),
    RowNameOfWhat());

struct EscapeCase {
    const char* what;
    const char* value;
    const char* vbscript;
    const char* jscript;
};

void PrintTo(const EscapeCase& row, std::ostream* os) {
    *os << row.what;
}

class EscapeTextTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTextTest, MakesOneLiteralPerLanguage) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(EscapeVBScriptText(c.value), c.vbscript);
    EXPECT_EQ(EscapeJScriptText(c.value), c.jscript);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeTextTest,
    ::testing::Values(
        EscapeCase{"plain", "plain", "plain", "plain"},
        EscapeCase{"double quotes", "He said \"hi\"", "He said \"\"hi\"\"", "He said \\\"hi\\\""},
        EscapeCase{"CR LF", "a\r\nb", "a\" & vbCrLf & \"b", "a\\r\\nb"},
        EscapeCase{"CR", "a\rb", "a\" & vbCr & \"b", "a\\rb"},
        EscapeCase{"LF", "a\nb", "a\" & vbLf & \"b", "a\\nb"},
        EscapeCase{"backslashes", "C:\\temp\\", "C:\\temp\\", "C:\\\\temp\\\\"},
        EscapeCase{"single quote", "it's", "it's", "it\\'s"},
        EscapeCase{"quotes around a line break", "\"\r\n\"", "\"\"\" & vbCrLf & \"\"\"",
                   "\\\"\\r\\n\\\""},
        EscapeCase{"line separator", "x\xE2\x80\xA8y", "x\xE2\x80\xA8y", "x\\u2028y"}),
    RowNameOfWhat());

struct ParameterListCase {
    const char* what;
    std::vector<ParameterRow> rows;
    const char* language;
    const char* expected;
};

void PrintTo(const ParameterListCase& row, std::ostream* os) {
    *os << row.what;
}

class BuildParameterListTest : public ::testing::TestWithParam<ParameterListCase> {};

TEST_P(BuildParameterListTest, JoinsArgumentsInOrder) {
    const ParameterListCase& c = GetParam();
    EXPECT_EQ(BuildParameterList(c.rows, c.language), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BuildParameterListTest,
    ::testing::Values(
        ParameterListCase{"no rows", {}, "VBScript", ""},
        ParameterListCase{
            "all kinds VBScript",
            {{ptBoolean, "Yes"}, {ptNumber, "42"}, {ptText, "a\"b"}, {ptEnumMember, "64"}},
            "VBScript",
            "true, 42, \"a\"\"b\", 64"},
        ParameterListCase{
            "all kinds JScript",
            {{ptBoolean, "off"}, {ptNumber, "1.5"}, {ptText, "it's"}, {ptEnumMember, "16"}},
            "JScript",
            "false, 1.5, \"it\\'s\", 16"},
        ParameterListCase{"unknown Boolean word moves the rest up",
                          {{ptBoolean, "maybe"}, {ptNumber, "7"}},
                          "VBScript",
                          "7"},
        ParameterListCase{"unknown type codes left out",
                          {{0, "x"}, {ptNumber, "1"}, {5, "y"}, {ptNumber, "2"}},
                          "JScript",
                          "1, 2"},
        ParameterListCase{"only an unknown type", {{7, "x"}}, "VBScript", ""},
        ParameterListCase{"text in an unknown language left out",
                          {{ptText, "t"}, {ptNumber, "3"}},
                          "vbscript",
                          "3"},
        ParameterListCase{"empty number gives an empty argument",
                          {{ptNumber, "1"}, {ptNumber, ""}, {ptNumber, "3"}},
                          "VBScript",
                          "1, , 3"},
        ParameterListCase{"multi-line text VBScript",
                          {{ptText, "one\r\ntwo"}},
                          "VBScript",
                          "\"one\" & vbCrLf & \"two\""},
        ParameterListCase{
            "multi-line text JScript", {{ptText, "one\r\ntwo"}}, "JScript", "\"one\\r\\ntwo\""}),
    RowNameOfWhat());

} // namespace
} // namespace cronsage
