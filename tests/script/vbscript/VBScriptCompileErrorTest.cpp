// Compile errors of the VBScript parser (number, message, position and the
// offending line's text) and the limits that stop hostile code.

#include "script/vbscript/VBScriptEngine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

// Holds one faulty script and the whole error the parser must report for it. Each table row gets a
// fresh host and engine, addCode must refuse the code, and then every field of the error is
// compared. Further down, longer texts check that positions survive many earlier statements, and
// the limit cases use code that parses but must be stopped while it runs.
struct Case {
    const char* code;
    int32_t number;
    const char* description;
    int32_t line;
    // Counted from 1, like the line. An error at the end of a line points one past its last
    // character: "x = (1 + 2" has 10 characters, so the missing parenthesis is at 11.
    int32_t column;
    // The offending line without its line break; empty when the error lies after the last line, as
    // with the If block that is never closed.
    const char* text;
};

// GoogleTest finds this overload by the argument's namespace and shows the script in its messages
// instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.code;
}

class VBScriptCompileError : public ::testing::TestWithParam<Case> {};

TEST_P(VBScriptCompileError, ReportsNumberPositionAndText) {
    const Case& c = GetParam();
    ScriptHost host;
    auto engine = makeVBScriptEngine(host);
    ScriptErrorInfo err;
    // Stops the test here if the code is accepted, since there would be no error to compare.
    ASSERT_FALSE(engine->addCode(c.code, err));
    EXPECT_EQ(err.number, c.number);
    EXPECT_EQ(err.description, c.description);
    EXPECT_EQ(err.source, "VBScript compilation error");
    EXPECT_EQ(err.line, c.line);
    EXPECT_EQ(err.column, c.column);
    EXPECT_EQ(err.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VBScriptCompileError,
    ::testing::Values(
        Case{"x = (1 + 2", 1006, "Expected ')'", 1, 11, "x = (1 + 2"},
        Case{"a = 1\r\nx = \"abc", 1033, "Unterminated string constant", 2, 5, "x = \"abc"},
        Case{"Dim x, x", 1041, "Name redefined", 1, 8, "Dim x, x"},
        Case{"x = 5 5", 1025, "Expected end of statement", 1, 7, "x = 5 5"},
        Case{"Foo(1, 2)", 1044, "Cannot use parentheses when calling a Sub", 1, 1, "Foo(1, 2)"},
        Case{"x = $", 1032, "Invalid character", 1, 5, "x = $"},
        Case{"Exit Do", 1039, "Invalid 'exit' statement", 1, 6, "Exit Do"},
        Case{"If x Then\n  y = 1\n", 1014, "Expected 'End'", 3, 1, ""},
        Case{"For i = 1 5\nNext", 1013, "Expected 'To'", 1, 11, "For i = 1 5"},
        Case{"Sub A\nSub B\nEnd Sub\nEnd Sub", 1024, "Expected statement", 2, 1, "Sub B"},
        Case{"Set x 1", 1011, "Expected '='", 1, 7, "Set x 1"},
        Case{"Class A\n Public Default Property Let X(v)\n End Property\nEnd Class", 1056,
             "'Default' can be specified only on 'Property Get'", 2, 26,
             " Public Default Property Let X(v)"},
        Case{"Class A\n Property Get X(i)\n End Property\n Property Let X(v)\n End Property\nEnd "
             "Class",
             1051, "Number of arguments must be consistent across properties specification", 4, 2,
             " Property Let X(v)"}),
    [](const ::testing::TestParamInfo<Case>& p) {
        // GoogleTest needs unique names within a suite, so two rows can't share an error number
        // unless this name gains something more.
        return "Error" + std::to_string(p.param.number);
    });

// A syntax error anywhere rejects the whole text: nothing of it runs or stays.
TEST(VBScriptCompileErrorTest, RejectsTheWholeText) {
    ScriptHost host;
    auto engine = makeVBScriptEngine(host);
    ScriptErrorInfo err;
    // Only the last line is faulty; the declaration, the assignment and the procedure before it
    // are all valid by themselves.
    ASSERT_FALSE(engine->addCode("Dim ran\nran = 1\nSub Foo()\nEnd Sub\nx = (", err));
    Variant v;
    // Fails because Foo was never defined, although its own lines were correct.
    EXPECT_FALSE(engine->eval("Foo()", v, err));
    // An unknown name evaluates to Empty here, so this holds only if "ran = 1" was not executed.
    EXPECT_TRUE(engine->eval("IsEmpty(ran)", v, err));
    EXPECT_TRUE(v.asBoolean());
}

// The parser reads tokens as it goes and forgets each finished top-level
// statement's and class member's: a lexical error later in the text still
// outranks an earlier syntax error, and errors after many procedures keep
// their place and text.
TEST(VBScriptCompileErrorTest, ErrorsAfterEarlierStatements) {
    struct Expected {
        std::string code;
        int32_t number;
        int32_t line;
        int32_t column;
        const char* text;
    };
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "Sub P" + std::to_string(i) + "(a)\n  a = a + 1\nEnd Sub\n";
    // A class past the size where its names are kept in an index, whose
    // finished members' tokens are let go.
    std::string wide = "Class A\n";
    for (int i = 1; i <= 40; ++i)
        wide += "Sub M" + std::to_string(i) + " : End Sub\n";
    const Expected cases[] = {
        {"x = (1 +\nSub A\nEnd Sub\ny = \"open", 1033, 4, 5, "y = \"open"},
        {"Sub A : End Sub\nSub B : End Sub\nz = 1 $ 2", 1032, 3, 7, "z = 1 $ 2"},
        {many + "Sub Last\n  b = (1\nEnd Sub", 1006, 602, 9, "  b = (1"},
        {many + "If x Then\n  y = 1\n", 1014, 603, 1, ""},
        {wide + "Sub m3 : End Sub\nEnd Class", 1041, 42, 1, "Sub m3 : End Sub"},
        {wide + "Public F, m16\nEnd Class", 1041, 42, 11, "Public F, m16"},
        {wide + "Sub Z\n x = 1 $ 2\nEnd Sub\nEnd Class", 1032, 43, 8, " x = 1 $ 2"},
        {wide + "Sub Z\n y = (1\nEnd Sub\nEnd Class", 1006, 43, 8, " y = (1"},
    };
    for (const Expected& c : cases) {
        ScriptHost host;
        // A new engine for each row, so nothing from an earlier row can cause or hide a
        // redefinition.
        auto engine = makeVBScriptEngine(host);
        ScriptErrorInfo err;
        // The end of the code tells the rows apart, as the long ones begin alike. The min keeps
        // the start from wrapping below zero for a text shorter than 20 characters.
        const std::string tail = c.code.substr(c.code.size() - std::min<size_t>(20, c.code.size()));
        ASSERT_FALSE(engine->addCode(c.code, err)) << tail;
        EXPECT_EQ(err.number, c.number) << tail;
        EXPECT_EQ(err.line, c.line) << tail;
        EXPECT_EQ(err.column, c.column) << tail;
        EXPECT_EQ(err.text, c.text) << tail;
    }
}

// Hostile code ends in a script error, never a hang or a crash.
struct LimitCase {
    const char* code;
    int32_t number;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.code;
}

// Names are taken by position, so this list must keep the order of the table below, and a new row
// needs its name at the same place.
std::string limitName(const ::testing::TestParamInfo<LimitCase>& p) {
    static const char* const kNames[] = {"EmptyDoLoop",  "WhileTrueUnderResumeNext",
                                         "RecursiveSub", "RecursiveFunction",
                                         "HugeArray",    "DoublingString"};
    return kNames[p.index];
}

class VBScriptLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(VBScriptLimits, EndInAnError) {
    ScriptHost host;
    auto engine = makeVBScriptEngine(host);
    // Must come before addCode, which already runs the top-level statements and would otherwise do
    // so without this budget.
    engine->setStepBudget(100000);
    ScriptErrorInfo err;
    // The code parses; the refusal comes from running it, which the error's source confirms below.
    EXPECT_FALSE(engine->addCode(GetParam().code, err));
    EXPECT_EQ(err.number, GetParam().number) << err.description;
    EXPECT_EQ(err.source, "VBScript runtime error");
}

// An empty loop body must still use up steps, and On Error Resume Next must not swallow the error
// that ends the loop. The array would have 100001 * 100001 elements, about ten thousand million.
// The string doubles on each pass, to 2^30 characters after 30, so memory gives out long before
// the step budget.
INSTANTIATE_TEST_SUITE_P(
    Table, VBScriptLimits,
    ::testing::Values(LimitCase{"Do : Loop", 28},
                      LimitCase{"On Error Resume Next\nWhile True : Wend", 28},
                      LimitCase{"Sub R() : R : End Sub\nR", 28},
                      LimitCase{"Function F(n) : F = F(n + 1) : End Function\nx = F(1)", 28},
                      LimitCase{"Dim a() : ReDim a(100000, 100000)", 7},
                      LimitCase{"s = \"x\" : Do : s = s & s : Loop", 7}),
    limitName);

} // namespace
} // namespace cronsage
