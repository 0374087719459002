// Stored parameter values turned into script arguments in both languages.
#include "service/modParameterList.h"

#include <gtest/gtest.h>

namespace cronsage {
namespace {

TEST(BooleanArgument, AcceptsTheDocumentedSpellings) {
    struct Case {
        const char* value;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"True", true}, {" TRUE  ", true}, {"Yes", true},  {"-1", true},   {"1", true},
        {"on", true},   {"False", false},  {"Off", false}, {"no", false},  {"0", false},
        {"maybe", {}},  {"", {}},          {"2", {}},      {"\ttrue", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(BooleanArgument(c.value), c.expected);
    }
}

TEST(EscapeText, MakesOneLiteralPerLanguage) {
    struct Case {
        const char* value;
        const char* vbscript;
        const char* jscript;
    };
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"He said \"hi\"", "He said \"\"hi\"\"", "He said \\\"hi\\\""},
        {"a\r\nb", "a\" & vbCrLf & \"b", "a\\r\\nb"},
        {"a\rb", "a\" & vbCr & \"b", "a\\rb"},
        {"a\nb", "a\" & vbLf & \"b", "a\\nb"},
        {"C:\\temp\\", "C:\\temp\\", "C:\\\\temp\\\\"},
        {"it's", "it's", "it\\'s"},
        {"\"\r\n\"", "\"\"\" & vbCrLf & \"\"\"", "\\\"\\r\\n\\\""},
        {"x\xE2\x80\xA8y", "x\xE2\x80\xA8y", "x\\u2028y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(EscapeVBScriptText(c.value), c.vbscript);
        EXPECT_EQ(EscapeJScriptText(c.value), c.jscript);
    }
}

TEST(BuildParameterList, JoinsArgumentsInOrder) {
    struct Case {
        const char* name;
        std::vector<ParameterRow> rows;
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {"no rows", {}, "VBScript", ""},
        {"all kinds VBScript",
         {{ptBoolean, "Yes"}, {ptNumber, "42"}, {ptText, "a\"b"}, {ptEnumMember, "64"}},
         "VBScript",
         "true, 42, \"a\"\"b\", 64"},
        {"all kinds JScript",
         {{ptBoolean, "off"}, {ptNumber, "1.5"}, {ptText, "it's"}, {ptEnumMember, "16"}},
         "JScript",
         "false, 1.5, \"it\\'s\", 16"},
        {"unknown Boolean word moves the rest up",
         {{ptBoolean, "maybe"}, {ptNumber, "7"}},
         "VBScript",
         "7"},
        {"unknown type codes left out",
         {{0, "x"}, {ptNumber, "1"}, {5, "y"}, {ptNumber, "2"}},
         "JScript",
         "1, 2"},
        {"only an unknown type", {{7, "x"}}, "VBScript", ""},
        {"text in an unknown language left out", {{ptText, "t"}, {ptNumber, "3"}}, "vbscript", "3"},
        {"empty number gives an empty argument",
         {{ptNumber, "1"}, {ptNumber, ""}, {ptNumber, "3"}},
         "VBScript",
         "1, , 3"},
        {"multi-line text VBScript",
         {{ptText, "one\r\ntwo"}},
         "VBScript",
         "\"one\" & vbCrLf & \"two\""},
        {"multi-line text JScript", {{ptText, "one\r\ntwo"}}, "JScript", "\"one\\r\\ntwo\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildParameterList(c.rows, c.language), c.expected);
    }
}

} // namespace
} // namespace cronsage
