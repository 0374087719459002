// Stored parameter values turned into script arguments in both languages.
#include "service/modParameterList.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <ostream>

namespace cronsage {
namespace {

// Checks, table by table, how stored values become script source: reading Booleans, escaping text,
// joining whole argument lists, refusing bad rows and vetting procedure names. The escape
// functions give the inside of one string literal, or no value if the text cannot be written.
// BuildArgumentList applies the rules for each row's type and returns either the joined text or an
// empty text with a problem that names the row. The tests share no state; each table row carries a
// label that serves as its test name and in failure output.
struct BooleanCase {
    const char* what;
    const char* value;
    // Without a value the spelling is neither true nor false. An argument list refuses such a row
    // instead of taking it for false.
    std::optional<bool> expected;
};

void PrintTo(const BooleanCase& row, std::ostream* os) {
    *os << row.what;
}

class BooleanArgumentTest : public ::testing::TestWithParam<BooleanCase> {};

TEST_P(BooleanArgumentTest, AcceptsTheDocumentedSpellings) {
    EXPECT_EQ(BooleanArgument(GetParam().value), GetParam().expected);
}

// Case does not matter and blanks around the word are dropped, but a tab is not a blank here, so
// "\ttrue" is unreadable. Numbers are not judged by being nonzero: 1 and -1 are true, while 2 has
// no meaning.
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
    // The expected texts leave out the enclosing quotes. VBScript has no backslash escapes, so a
    // special character closes the literal, is joined with & and opens it again: a, CR LF, b gives
    // a" & vbCrLf & "b, which becomes "a" & vbCrLf & "b" once the quotes are added.
    const char* vbscript;
    const char* jscript;
};

void PrintTo(const EscapeCase& row, std::ostream* os) {
    *os << row.what;
}

class EscapeTextTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTextTest, MakesOneLiteralPerLanguage) {
    const EscapeCase& c = GetParam();
    // The functions return optionals. One without a value never equals a text, so these
    // comparisons also prove that the value was accepted.
    EXPECT_EQ(EscapeVBScriptText(c.value), c.vbscript);
    EXPECT_EQ(EscapeJScriptText(c.value), c.jscript);
}

// CR LF has to be recognised as a pair before CR and LF alone, or VBScript would get two names
// instead of vbCrLf. U+2028 is escaped because JScript takes it for a line end, which may not
// stand inside a literal. Both engines use UTF-16, so U+1F600 is split: less 0x10000 it is 0xF600,
// whose upper ten bits 0x3D give 0xD83D (55357) and whose lower ten bits 0x200 give 0xDE00
// (56832).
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
        EscapeCase{"line separator", "x\xE2\x80\xA8y", "x\" & ChrW(8232) & \"y", "x\\u2028y"},
        EscapeCase{"accented letter", "caf\xC3\xA9", "caf\" & ChrW(233) & \"", "caf\\xE9"},
        EscapeCase{"beyond the first plane as two halves", "\xF0\x9F\x98\x80",
                   "\" & ChrW(55357) & ChrW(56832) & \"", "\\uD83D\\uDE00"},
        EscapeCase{"tab and delete", "a\tb\x7F", "a\" & ChrW(9) & \"b\" & ChrW(127) & \"",
                   "a\\x09b\\x7F"}),
    RowNameOfWhat());

// Bytes that are not UTF-8 never reach a literal: the procedure could not
// receive the stored value, and an engine that read them loosely would see
// ASCII (C0 A2 is an overlong quote).
struct MalformedCase {
    const char* what;
    std::string bytes;
};

// Prints the label because the bytes themselves are not valid text for the test output.
void PrintTo(const MalformedCase& row, std::ostream* os) {
    *os << row.what;
}

class MalformedTextTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedTextTest, IsRefusedInBothLanguages) {
    // The bad bytes stand between good characters. A sequence cut short is therefore followed by
    // ")", which is no continuation byte, and the decoder must notice that instead of swallowing
    // it.
    const std::string value = "x" + GetParam().bytes + "); Evil(); //";
    EXPECT_FALSE(EscapeVBScriptText(value).has_value());
    EXPECT_FALSE(EscapeJScriptText(value).has_value());
    for (const char* language : {"VBScript", "JScript"}) {
        // The valid number in front shows two things: parameters are counted from 1, so the text
        // is number 2, and one bad row empties the whole list, including the part that was fine.
        const ArgumentList list = BuildArgumentList(
            {{cronsage::ParamType::Number, "1"}, {cronsage::ParamType::Text, value}}, language);
        EXPECT_EQ(list.text, "") << language;
        EXPECT_NE(list.problem.find("parameter 2 (text)"), std::string::npos) << list.problem;
        EXPECT_NE(list.problem.find("not valid UTF-8"), std::string::npos) << list.problem;
    }
}

// An overlong form spells a small code with too many bytes: C1 9C decodes to 1 * 64 + 0x1C = 0x5C,
// a backslash that belongs in one byte. ED A0 80 would be U+D800, a surrogate, which UTF-8
// excludes. F4 90 80 80 would be U+110000, one past the last code point. In E2 82 followed by a
// quote, the quote must not be taken for the missing third byte.
INSTANTIATE_TEST_SUITE_P(
    Bytes, MalformedTextTest,
    ::testing::Values(MalformedCase{"overlong quote in two bytes", "\xC0\xA2"},
                      MalformedCase{"overlong quote in three bytes", "\xE0\x80\xA2"},
                      MalformedCase{"overlong quote in four bytes", "\xF0\x80\x80\xA2"},
                      MalformedCase{"overlong apostrophe", "\xC0\xA7"},
                      MalformedCase{"overlong backslash", "\xC1\x9C"},
                      MalformedCase{"encoded high surrogate", "\xED\xA0\x80"},
                      MalformedCase{"encoded low surrogate", "\xED\xBF\xBF"},
                      MalformedCase{"truncated before a quote", "\xE2\x82\""},
                      MalformedCase{"truncated at the end", "\xF0\x9F\x98"},
                      MalformedCase{"stray continuation byte", "\x80"},
                      MalformedCase{"beyond U+10FFFF", "\xF4\x90\x80\x80"},
                      MalformedCase{"byte never in UTF-8", "\xFF"}),
    RowNameOfWhat());

struct ParameterListCase {
    const char* what;
    // The order of the rows is the order of the arguments.
    std::vector<ParameterRow> rows;
    const char* language;
    // An empty text is the right answer for no rows; it does not mean failure here.
    const char* expected;
};

void PrintTo(const ParameterListCase& row, std::ostream* os) {
    *os << row.what;
}

class BuildParameterListTest : public ::testing::TestWithParam<ParameterListCase> {};

TEST_P(BuildParameterListTest, JoinsArgumentsInOrder) {
    const ParameterListCase& c = GetParam();
    // Compares the joined text alone. The tests of refused rows use BuildArgumentList, which also
    // returns the reason.
    EXPECT_EQ(BuildParameterList(c.rows, c.language), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BuildParameterListTest,
    ::testing::Values(ParameterListCase{"no rows", {}, "VBScript", ""},
                      ParameterListCase{"all kinds VBScript",
                                        {{cronsage::ParamType::Boolean, "Yes"},
                                         {cronsage::ParamType::Number, "42"},
                                         {cronsage::ParamType::Text, "a\"b"},
                                         {cronsage::ParamType::EnumMember, "64"}},
                                        "VBScript",
                                        "true, 42, \"a\"\"b\", 64"},
                      ParameterListCase{"all kinds JScript",
                                        {{cronsage::ParamType::Boolean, "off"},
                                         {cronsage::ParamType::Number, "1.5"},
                                         {cronsage::ParamType::Text, "it's"},
                                         {cronsage::ParamType::EnumMember, "16"}},
                                        "JScript",
                                        "false, 1.5, \"it\\'s\", 16"},
                      ParameterListCase{"numbers lose blanks and leading zeros",
                                        {{cronsage::ParamType::Number, " 010 "},
                                         {cronsage::ParamType::Number, "-007.50"},
                                         {cronsage::ParamType::Number, "0"}},
                                        "JScript",
                                        "10, -7.50, 0"},
                      ParameterListCase{"enumeration identifiers and value words",
                                        {{cronsage::ParamType::EnumMember, "vbInformation"},
                                         {cronsage::ParamType::EnumMember, "Nothing"}},
                                        "VBScript",
                                        "vbInformation, Nothing"},
                      ParameterListCase{"enumeration string VBScript",
                                        {{cronsage::ParamType::EnumMember, " \"WARN\" "},
                                         {cronsage::ParamType::EnumMember, "\"say \"\"hi\"\"\""}},
                                        "VBScript",
                                        "\"WARN\", \"say \"\"hi\"\"\""},
                      ParameterListCase{"enumeration string JScript in either quotes",
                                        {{cronsage::ParamType::EnumMember, "\"INFO\""},
                                         {cronsage::ParamType::EnumMember, "'it\\'s'"}},
                                        "JScript",
                                        "\"INFO\", \"it\\'s\""},
                      ParameterListCase{
                          "enumeration string JScript escapes written again",
                          {{cronsage::ParamType::EnumMember, "\"a\\tb\\u00e9\\x41\\n\""}},
                          "JScript",
                          "\"a\\x09b\\xE9A\\n\""},
                      ParameterListCase{"enumeration string VBScript line break as a name",
                                        {{cronsage::ParamType::EnumMember, "\"a\r\nb\""}},
                                        "VBScript",
                                        "\"a\" & vbCrLf & \"b\""},
                      ParameterListCase{"multi-line text VBScript",
                                        {{cronsage::ParamType::Text, "one\r\ntwo"}},
                                        "VBScript",
                                        "\"one\" & vbCrLf & \"two\""},
                      ParameterListCase{"multi-line text JScript",
                                        {{cronsage::ParamType::Text, "one\r\ntwo"}},
                                        "JScript",
                                        "\"one\\r\\ntwo\""}),
    RowNameOfWhat());

// Number, enumeration and name rows that would put code into the statement
// are refused before any statement is built, naming the bad value.
struct RefusedCase {
    const char* what;
    std::vector<ParameterRow> rows;
    // The name has to match exactly here: the row with "vbscript" in lower case expects the text
    // to be refused for want of a script language, whereas an operation's own statement accepts
    // that spelling.
    const char* language;
    // Some rows give nearly the whole message and so fix its wording; others give just
    // "(enumeration)", which checks the kind of parameter and leaves the rest free.
    const char* mentions; // part of the problem
};

void PrintTo(const RefusedCase& row, std::ostream* os) {
    *os << row.what;
}

class RefusedArgumentsTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedArgumentsTest, NameTheBadValue) {
    const RefusedCase& c = GetParam();
    const ArgumentList list = BuildArgumentList(c.rows, c.language);
    // No partial list may come back. If the empty Boolean before 7 were merely left out, 7 would
    // move into the first place and the procedure would run with shifted arguments.
    EXPECT_EQ(list.text, "");
    EXPECT_NE(list.problem.find(c.mentions), std::string::npos) << list.problem;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedArgumentsTest,
    ::testing::Values(
        RefusedCase{"number with a call after it",
                    {{cronsage::ParamType::Number, "1); Evil(); //"}},
                    "JScript",
                    "parameter 1 (number) \"1); Evil(); //\" is not a number"},
        RefusedCase{
            "number with a statement after it",
            {{cronsage::ParamType::Boolean, "yes"}, {cronsage::ParamType::Number, "1: Evil"}},
            "VBScript",
            "parameter 2 (number) \"1: Evil\""},
        RefusedCase{
            "empty number", {{cronsage::ParamType::Number, ""}}, "VBScript", "(number) \"\""},
        RefusedCase{"hexadecimal number",
                    {{cronsage::ParamType::Number, "&H10"}},
                    "VBScript",
                    "is not a number"},
        RefusedCase{"number with a line break inside",
                    {{cronsage::ParamType::Number, "1\nEvil"}},
                    "VBScript",
                    "is not a number"},
        RefusedCase{"Boolean that cannot be read",
                    {{cronsage::ParamType::Number, "1"},
                     {cronsage::ParamType::Boolean, "maybe"},
                     {cronsage::ParamType::Text, "second"}},
                    "JScript",
                    "parameter 2 (Boolean) \"maybe\" is neither true nor false"},
        RefusedCase{"empty Boolean",
                    {{cronsage::ParamType::Boolean, ""}, {cronsage::ParamType::Number, "7"}},
                    "VBScript",
                    "(Boolean)"},
        RefusedCase{
            "unknown type code",
            {{cronsage::ParamType::Number, "1"}, {9, "x"}, {cronsage::ParamType::Number, "2"}},
            "JScript",
            "parameter 2 (of the unknown type 9) \"x\""},
        RefusedCase{"type code zero", {{0, "x"}}, "VBScript", "(of the unknown type 0)"},
        RefusedCase{"text in an unknown language",
                    {{cronsage::ParamType::Text, "t"}, {cronsage::ParamType::Number, "3"}},
                    "vbscript",
                    "parameter 1 (text) \"t\" has no script language"},
        RefusedCase{"enumeration expression",
                    {{cronsage::ParamType::EnumMember, "64 + Evil()"}},
                    "JScript",
                    "(enumeration) \"64 + Evil()\" is neither a number, an identifier nor a "
                    "string literal"},
        RefusedCase{"enumeration string with code after it",
                    {{cronsage::ParamType::EnumMember, "\"a\" & Evil() & \"b\""}},
                    "VBScript",
                    "(enumeration)"},
        RefusedCase{"enumeration string with a lone quote inside",
                    {{cronsage::ParamType::EnumMember, "\"a\"b\""}},
                    "VBScript",
                    "(enumeration)"},
        RefusedCase{"enumeration string ending in a backslash",
                    {{cronsage::ParamType::EnumMember, "'a\\'"}},
                    "JScript",
                    "(enumeration)"},
        RefusedCase{"enumeration string with code between two literals",
                    {{cronsage::ParamType::EnumMember, "\"a\"+Evil()+\"b\""}},
                    "JScript",
                    "(enumeration)"},
        RefusedCase{"enumeration string with an octal escape",
                    {{cronsage::ParamType::EnumMember, "\"\\101\""}},
                    "JScript",
                    "(enumeration)"},
        RefusedCase{"enumeration string with half a surrogate pair",
                    {{cronsage::ParamType::EnumMember, "\"\\uD800\""}},
                    "JScript",
                    "(enumeration)"},
        RefusedCase{"enumeration string in apostrophes in VBScript",
                    {{cronsage::ParamType::EnumMember, "'WARN'"}},
                    "VBScript",
                    "(enumeration)"},
        RefusedCase{"enumeration keyword",
                    {{cronsage::ParamType::EnumMember, "Rem"}},
                    "VBScript",
                    "(enumeration)"},
        RefusedCase{"enumeration with a dollar in VBScript",
                    {{cronsage::ParamType::EnumMember, "a$"}},
                    "VBScript",
                    "(enumeration)"}),
    RowNameOfWhat());

struct NameCase {
    const char* what;
    const char* name;
    // The same name can be fine in one language and refused in the other, as the dollar sign
    // shows.
    const char* language;
    bool callable;
};

void PrintTo(const NameCase& row, std::ostream* os) {
    *os << row.what;
}

class ProcedureNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProcedureNameTest, OnlyIdentifiersThatRunNoText) {
    const NameCase& c = GetParam();
    // An empty result means the name can be called; otherwise it holds the reason, which the check
    // prints when the outcome is not the expected one.
    const std::string problem = ProcedureNameProblem(c.name, c.language);
    EXPECT_EQ(problem.empty(), c.callable) << problem;
}

// A name goes into the statement as source text, so it must be a single ASCII identifier: a colon,
// parentheses or a blank would start something else. VBScript ignores case, so rem and execute are
// caught in lower case as well. Execute, ExecuteGlobal, eval and Function are well-formed names
// but treat their argument as code, which would turn a stored text into a script. With an unknown
// language there are no rules to check against, so even Probe is refused.
INSTANTIATE_TEST_SUITE_P(
    Names, ProcedureNameTest,
    ::testing::Values(NameCase{"plain VBScript", "Backup_Files2", "VBScript", true},
                      NameCase{"plain JScript with dollar", "$run_it", "JScript", true},
                      NameCase{"VBScript name in JScript case", "backup", "JScript", true},
                      NameCase{"statement after the name", "Probe:Evil", "VBScript", false},
                      NameCase{"call in the name", "Evil();Probe", "JScript", false},
                      NameCase{"blank inside", "Probe x", "VBScript", false},
                      NameCase{"empty", "", "JScript", false},
                      NameCase{"leading digit", "1Probe", "VBScript", false},
                      NameCase{"dollar in VBScript", "a$", "VBScript", false},
                      NameCase{"non-ASCII letter", "caf\xC3\xA9", "VBScript", false},
                      NameCase{"VBScript keyword any case", "rem", "VBScript", false},
                      NameCase{"JScript keyword", "new", "JScript", false},
                      NameCase{"Execute runs its text", "execute", "VBScript", false},
                      NameCase{"ExecuteGlobal runs its text", "ExecuteGlobal", "VBScript", false},
                      NameCase{"eval runs its text", "eval", "JScript", false},
                      NameCase{"Function compiles its text", "Function", "JScript", false},
                      NameCase{"unknown language", "Probe", "Python", false}),
    RowNameOfWhat());

} // namespace
} // namespace cronsage
