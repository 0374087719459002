// The script control's time limit for one call: endless code in either
// language ends with error 18 "User interrupt occurred", which the script
// cannot catch, and the control stays usable. The limit is small; the tests
// assert the error, never how long the call took.
#include "base/Utf.h"
#include "script/clsScriptControl.h"
#include "script/core/VariantOps.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

using namespace std::chrono_literals;

// Endless code and the call that runs it.
struct EndlessCase {
    const char* label;
    const char* language;
    const char* setup; // added first (AddCode); may be empty
    const char* code;
    enum class Call { AddCode, ExecuteStatement, Eval } call;
};

void PrintTo(const EndlessCase& c, std::ostream* os) {
    *os << c.language << ": " << c.code;
}

const EndlessCase kEndless[] = {
    {"VBScript_Do_Loop", "VBScript", "", "Do\nLoop", EndlessCase::Call::AddCode},
    {"VBScript_While_under_Resume_Next", "VBScript", "",
     "On Error Resume Next\nWhile True\n  x = 1 / 0\nWend", EndlessCase::Call::AddCode},
    {"VBScript_procedure_from_ExecuteStatement", "VBScript",
     "Sub Spin()\n  Dim n\n  Do\n    n = n + 1\n  Loop\nEnd Sub", "Spin",
     EndlessCase::Call::ExecuteStatement},
    {"VBScript_function_from_Eval", "VBScript",
     "Function Forever()\n  For i = 1 To 2\n    i = 1\n  Next\nEnd Function", "Forever()",
     EndlessCase::Call::Eval},
    {"JScript_while", "JScript", "", "while (true) {}", EndlessCase::Call::AddCode},
    {"JScript_catching_for", "JScript", "", "for (;;) { try { var x = 1; } catch (e) { } }",
     EndlessCase::Call::AddCode},
    {"JScript_function_from_ExecuteStatement", "JScript",
     "function spin() { var n = 0; do { n++; } while (n > 0); }", "spin()",
     EndlessCase::Call::ExecuteStatement},
    {"JScript_function_from_Eval", "JScript", "function forever() { for (;;) {} }", "forever()",
     EndlessCase::Call::Eval},
    // Tail calls run without growing the stack, so no stack limit ends them.
    {"JScript_tail_recursion", "JScript", "function again(n) { return again(n + 1); }", "again(0);",
     EndlessCase::Call::ExecuteStatement},
    {"VBScript_recursion_under_Resume_Next", "VBScript",
     "Sub Again()\n  On Error Resume Next\n  Again\n  Again\nEnd Sub", "Again",
     EndlessCase::Call::ExecuteStatement},
    // One long call into a component: the wait for the program gives way.
    {"VBScript_Shell_Run_waiting_for_a_program", "VBScript", "",
     "CreateObject(\"WScript.Shell\").Run \"sleep 30\", 0, True", EndlessCase::Call::AddCode},
    {"JScript_Shell_Run_waiting_for_a_program", "JScript",
     "function waitForIt() { new ActiveXObject('WScript.Shell').Run('sleep 30', 0, true); }",
     "waitForIt()", EndlessCase::Call::ExecuteStatement},
};

class EndlessCode : public ::testing::TestWithParam<EndlessCase> {};

TEST_P(EndlessCode, EndsWithUserInterruptAtTheTimeLimit) {
    const EndlessCase& c = GetParam();
    clsScriptControl sc;
    ASSERT_TRUE(sc.SetLanguage(c.language));
    sc.SetTimeLimit(200ms);
    if (*c.setup) {
        ASSERT_TRUE(sc.AddCode(c.setup)) << sc.Error().description;
    }

    Variant ignored;
    bool ok = false;
    switch (c.call) {
    case EndlessCase::Call::AddCode:
        ok = sc.AddCode(c.code);
        break;
    case EndlessCase::Call::ExecuteStatement:
        ok = sc.ExecuteStatement(c.code);
        break;
    case EndlessCase::Call::Eval:
        ok = sc.Eval(c.code, ignored);
        break;
    }
    ASSERT_FALSE(ok);
    EXPECT_EQ(sc.Error().number, 18);
    EXPECT_EQ(sc.Error().description, "User interrupt occurred");
    EXPECT_EQ(sc.Error().source, std::string(c.language) + " runtime error");

    // The next call gets its own time and runs.
    Variant v;
    ASSERT_TRUE(sc.Eval("1 + 1", v)) << sc.Error().description;
    std::u16string text;
    toString(v, text);
    EXPECT_EQ(utf16ToUtf8(text), "2");
}

INSTANTIATE_TEST_SUITE_P(Languages, EndlessCode, ::testing::ValuesIn(kEndless),
                         [](const ::testing::TestParamInfo<EndlessCase>& p) {
                             return std::string(p.param.label);
                         });

// The interrupt flag ends a run like the limit does, without any limit set:
// what the service raises when a stop request arrives during a run.
class InterruptFlag : public ::testing::TestWithParam<EndlessCase> {};

TEST_P(InterruptFlag, EndsEndlessCodeWithoutATimeLimit) {
    const EndlessCase& c = GetParam();
    std::atomic<int> flag{0};
    clsScriptControl sc;
    sc.SetInterrupt(&flag);
    ASSERT_TRUE(sc.SetLanguage(c.language));
    ASSERT_TRUE(*c.setup ? sc.AddCode(c.setup) : true) << sc.Error().description;
    Variant v;
    ASSERT_TRUE(sc.Eval("1 + 1", v)) << "a flag that is not set changes nothing";
    flag = 15;
    EXPECT_FALSE(c.call == EndlessCase::Call::AddCode ? sc.AddCode(c.code)
                                                      : sc.ExecuteStatement(c.code));
    EXPECT_EQ(sc.Error().number, 18);
    flag = 0;
    EXPECT_TRUE(sc.Eval("1 + 1", v)) << sc.Error().description;
}

INSTANTIATE_TEST_SUITE_P(Languages, InterruptFlag,
                         ::testing::Values(kEndless[0], kEndless[2], kEndless[4], kEndless[6],
                                           kEndless[8], kEndless[10], kEndless[11]),
                         [](const ::testing::TestParamInfo<EndlessCase>& p) {
                             return std::string(p.param.label);
                         });

TEST(TimeLimitTest, OutlivesResetAndLanguageChange) {
    clsScriptControl sc;
    EXPECT_EQ(sc.TimeLimit(), 0ms);
    sc.SetTimeLimit(200ms);
    sc.Reset();
    ASSERT_TRUE(sc.SetLanguage("JScript"));
    EXPECT_EQ(sc.TimeLimit(), 200ms);
    EXPECT_FALSE(sc.ExecuteStatement("while (1) {}"));
    EXPECT_EQ(sc.Error().number, 18);
    sc.SetTimeLimit(-5ms);
    EXPECT_EQ(sc.TimeLimit(), 0ms) << "a negative limit means none";
}

} // namespace
} // namespace cronsage
