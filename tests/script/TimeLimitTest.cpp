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
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    const char* label;
    // Used twice: to choose the language, and as the first word of the expected error source.
    const char* language;
    const char* setup; // added first (AddCode); may be empty
    const char* code;
    // The method of the control that the test hands the code to. An interrupt has to come back
    // properly through each of the three.
    enum class Call { AddCode, ExecuteStatement, Eval } call;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EndlessCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const EndlessCase& c, std::ostream* os) {
    *os << c.language << ": " << c.code;
}

// InterruptFlag picks rows from this table by index, so new rows belong at the end; inserting one
// higher up would silently change what that suite runs. The rows with On Error Resume Next or
// try/catch matter most: if the interrupt were an ordinary script error, that code would swallow
// it and go on. The For loop in Forever sets i back to 1 on each pass, so it never gets beyond its
// bound of 2.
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

// Endless code compiled while the script runs: every way to eval and to the
// Function constructor gets the steps too.
const EndlessCase kRunTimeCode[] = {
    {"JScript_direct_eval", "JScript", "", "eval(\"while (true) {}\");",
     EndlessCase::Call::AddCode},
    {"JScript_direct_eval_in_function", "JScript", "function run(src) { return eval(src); }",
     "run('for (;;) {}')", EndlessCase::Call::ExecuteStatement},
    {"JScript_direct_eval_from_Eval", "JScript", "", "eval('while (1) {}')",
     EndlessCase::Call::Eval},
    {"JScript_nested_eval", "JScript", "", "eval(\"eval('while (true) {}')\");",
     EndlessCase::Call::AddCode},
    {"JScript_eval_held_in_a_variable", "JScript", "", "var e = eval; e('while (true) {}');",
     EndlessCase::Call::AddCode},
    {"JScript_eval_as_member_of_this", "JScript", "", "this.eval('while (true) {}');",
     EndlessCase::Call::AddCode},
    {"JScript_eval_by_comma", "JScript", "", "(0, eval)('for (;;) {}');",
     EndlessCase::Call::AddCode},
    {"JScript_eval_by_index", "JScript", "", "this['ev' + 'al']('while (true) {}');",
     EndlessCase::Call::AddCode},
    {"JScript_Function_called", "JScript", "", "Function('while (true) {}')();",
     EndlessCase::Call::AddCode},
    {"JScript_new_Function", "JScript", "", "new Function('a', 'for (;;) {}')(1);",
     EndlessCase::Call::AddCode},
    {"JScript_constructor_of_a_function", "JScript", "",
     "(function () {}).constructor('while (true) {}')();", EndlessCase::Call::AddCode},
    {"JScript_Function_prototype_constructor", "JScript", "",
     "Function.prototype.constructor('while (true) {}')();", EndlessCase::Call::AddCode},
    {"JScript_Function_tail_recursion", "JScript", "",
     "var again = Function('n', 'return again(n + 1);'); again(0);", EndlessCase::Call::AddCode},
    {"JScript_Function_made_in_eval", "JScript", "", "eval(\"Function('while (1) {}')()\");",
     EndlessCase::Call::AddCode},
    {"JScript_eval_in_a_Function", "JScript", "", "Function(\"eval('while (1) {}')\")();",
     EndlessCase::Call::AddCode},
};

// Holds no state of its own. It exists so that two tables can be run through the same test body
// under different suite prefixes.
class EndlessCode : public ::testing::TestWithParam<EndlessCase> {};

// Runs one row on a new control, checks the whole error and then uses the same control again. The
// last step shows that the interrupt ended the call and not the engine.
TEST_P(EndlessCode, EndsWithUserInterruptAtTheTimeLimit) {
    const EndlessCase& c = GetParam();
    clsScriptControl sc;
    ASSERT_TRUE(sc.SetLanguage(c.language));
    // Set before the setup code is added, so the procedures declared there are compiled with the
    // limit already in force. The setup only declares them and finishes well within the limit.
    sc.SetTimeLimit(200ms);
    // Tests for the empty string, not for a null pointer: rows without setup use "".
    if (*c.setup) {
        ASSERT_TRUE(sc.AddCode(c.setup)) << sc.Error().description;
    }

    // Eval needs somewhere to put its result; nothing reads it, because the call is expected to
    // fail.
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
    // An ASSERT, since the error fields checked next describe this call only if it failed.
    ASSERT_FALSE(ok);
    EXPECT_EQ(sc.Error().number, 18);
    EXPECT_EQ(sc.Error().description, "User interrupt occurred");
    // For a JScript row this expects "JScript runtime error", so the interrupt is reported as a
    // runtime error of the language that was running.
    EXPECT_EQ(sc.Error().source, std::string(c.language) + " runtime error");

    // The next call gets its own time and runs.
    Variant v;
    // The limit is still 200 ms here. If time were added up over calls, this Eval would start with
    // nothing left and fail.
    ASSERT_TRUE(sc.Eval("1 + 1", v)) << sc.Error().description;
    // Compared as text, so the check does not depend on which numeric subtype the language gives
    // to 1 + 1.
    std::u16string text;
    toString(v, text);
    EXPECT_EQ(utf16ToUtf8(text), "2");
}

INSTANTIATE_TEST_SUITE_P(Languages, EndlessCode, ::testing::ValuesIn(kEndless),
                         [](const ::testing::TestParamInfo<EndlessCase>& p) {
                             // The label is used and not the code, because GoogleTest does not
                             // accept blanks or punctuation in test names.
                             return std::string(p.param.label);
                         });
// A second table for the same test. Its prefix has to differ from Languages, as the pair of prefix
// and suite must be unique.
INSTANTIATE_TEST_SUITE_P(RunTimeCode, EndlessCode, ::testing::ValuesIn(kRunTimeCode),
                         [](const ::testing::TestParamInfo<EndlessCase>& p) {
                             return std::string(p.param.label);
                         });

// The interrupt flag ends a run like the limit does, without any limit set:
// what the service raises when a stop request arrives during a run.
class InterruptFlag : public ::testing::TestWithParam<EndlessCase> {};

// Uses one control in three states: flag clear, flag set, flag clear again. The middle one must
// fail with the interrupt error and the other two must work, so neither an unset flag nor an
// earlier interrupt leaves a mark.
TEST_P(InterruptFlag, EndsEndlessCodeWithoutATimeLimit) {
    const EndlessCase& c = GetParam();
    // Declared before the control, which is given its address. Locals are destroyed in reverse
    // order, so the flag outlives the control.
    std::atomic<int> flag{0};
    clsScriptControl sc;
    sc.SetInterrupt(&flag);
    ASSERT_TRUE(sc.SetLanguage(c.language));
    // The conditional keeps AddCode from being called when there is no setup, and counts that case
    // as success.
    ASSERT_TRUE(*c.setup ? sc.AddCode(c.setup) : true) << sc.Error().description;
    Variant v;
    ASSERT_TRUE(sc.Eval("1 + 1", v)) << "a flag that is not set changes nothing";
    // Set before the endless code starts, so the test needs no second thread and no timing. The
    // run has to notice a flag that was already up when it began.
    flag = 15;
    // Rows not marked AddCode all go through ExecuteStatement here, including the one in
    // kRunTimeCode marked Eval. Its text is a valid statement as well as an expression.
    EXPECT_FALSE(c.call == EndlessCase::Call::AddCode ? sc.AddCode(c.code)
                                                      : sc.ExecuteStatement(c.code));
    EXPECT_EQ(sc.Error().number, 18);
    // The test lowers the flag itself before it expects the control to work again.
    flag = 0;
    EXPECT_TRUE(sc.Eval("1 + 1", v)) << sc.Error().description;
}

// Rows from both languages, chosen by their place in kEndless: plain loops, procedures, tail
// recursion, and the two that wait for an outside program. None of them is marked Eval, which the
// test body does not tell apart.
INSTANTIATE_TEST_SUITE_P(Languages, InterruptFlag,
                         ::testing::Values(kEndless[0], kEndless[2], kEndless[4], kEndless[6],
                                           kEndless[8], kEndless[10], kEndless[11]),
                         [](const ::testing::TestParamInfo<EndlessCase>& p) {
                             return std::string(p.param.label);
                         });

INSTANTIATE_TEST_SUITE_P(RunTimeCode, InterruptFlag, ::testing::ValuesIn(kRunTimeCode),
                         [](const ::testing::TestParamInfo<EndlessCase>& p) {
                             return std::string(p.param.label);
                         });

// What code compiled at run time does is the same with a time limit as
// without: a direct eval sees the caller's variables and gives the completion
// value, other ways to eval run global code, errors keep their kind.
struct RunTimeCodeCase {
    const char* label;
    // Passed to AddCode even when it is empty, so adding empty code has to succeed.
    const char* setup;
    const char* expression;
    // The result after conversion to text, which is why a true comparison is written "True" and
    // not "true".
    const char* want;
};

void PrintTo(const RunTimeCodeCase& c, std::ostream* os) {
    *os << c.expression;
}

// Some results need a second look. In g(), inner is 3 and inner2 is never declared, so its typeof
// adds "undefined" and gives "3undefined". In both(), the inner eval yields 6 and the outer one
// evaluates "6 + 1". The syntax error number -2146827286 is 0x800A03EA, whose low 16 bits are
// 1002; the row that masks with 0xFFFF looks at the same part of its own number and expects 1007.
// The rows that replace eval with a script function expect the argument back character for
// character.
const RunTimeCodeCase kSameResults[] = {
    {"direct_eval_sees_locals", "function f() { var loc = 41; return eval('loc + 1'); }", "f()",
     "42"},
    {"direct_eval_declares_in_the_caller",
     "function g() { eval('var inner = 3'); return inner + (typeof inner2); }", "g()",
     "3undefined"},
    {"nested_direct_eval", "function n() { var z = 5; return eval(\"eval('z * 2')\"); }", "n()",
     "10"},
    {"completion_value", "", "eval(\"if (true) { 'yes' } else { 'no' }\")", "yes"},
    {"non_string_unchanged", "var o = {};", "eval(o) === o && eval(42) === 42", "True"},
    {"no_argument", "", "typeof eval()", "undefined"},
    {"strict_caller", "function s() { 'use strict'; eval('var q = 1'); return typeof q; }", "s()",
     "undefined"},
    {"syntax_error", "",
     "(function () { try { eval('1 +'); } catch (e) { return e.name + ' ' + e.number; } })()",
     "SyntaxError -2146827286"},
    {"indirect_eval_is_global",
     "function h() { var loc = 1; var e = eval; return e('typeof loc'); }", "h()", "undefined"},
    {"eval_is_one_function", "", "eval === this.eval && typeof eval", "function"},
    {"eval_assigned_by_the_script",
     "var saved = eval; eval = function (x) { return 'mine:' + x; }; var mine = eval('1'); eval = "
     "saved;",
     "mine", "mine:1"},
    {"eval_assigned_gets_the_text_as_written",
     "var saved = eval; eval = function (x) { return x; }; var mine = eval('while (a) {}'); eval = "
     "saved;",
     "mine", "while (a) {}"},
    {"local_named_eval_gets_the_text_as_written",
     "function local(eval) { return eval('for (;;) {}') + eval(\"eval('x')\"); }",
     "local(function (s) { return s; })", "for (;;) {}eval('x')"},
    {"direct_eval_inside_an_argument",
     "function both() { var v = 2; return eval(eval(\"'v * 3'\") + ' + 1'); }", "both()", "7"},
    {"indirect_eval_syntax_error", "",
     "(function () { try { (0, eval)('1 +'); } catch (e) { return e.name + ' ' + e.number; } })()",
     "SyntaxError -2146827286"},
    {"Function_length", "", "Function.length + ',' + eval.length", "1,1"},
    {"Function_arguments", "", "Function('a', 'b', 'return a + b')(2, 3)", "5"},
    {"Function_identity", "",
     "new Function('return 1') instanceof Function && (function () {}).constructor === Function",
     "True"},
    {"Function_syntax_error", "",
     "(function () { try { Function('return +'); } catch (e) { return e.name + ' ' + e.number; } "
     "})()",
     "SyntaxError -2146827286"},
    {"direct_eval_diagnosed_syntax_error", "",
     "(function () { try { eval('if (x'); } catch (e) { return e.name + ' ' + e.description; } "
     "})()",
     "SyntaxError Expected ')'"},
    {"Function_diagnosed_syntax_error", "",
     "(function () { try { Function('a', 'return [a'); } catch (e) { return e.number & 0xFFFF; "
     "} })()",
     "1007"},
    {"conditional_compilation_in_eval",
     "/*@cc_on @*/ function cc() { return eval('/*@if (@_jscript) \\'on\\' @else @*/ \\'off\\' "
     "/*@end @*/'); }",
     "cc()", "on"},
};

class RunTimeCodeResults : public ::testing::TestWithParam<RunTimeCodeCase> {};

// Runs the row twice, each time on a new control so that variables from the first pass cannot help
// the second. Both passes are held to the same literal, so a change that broke them in the same
// way would still be caught.
TEST_P(RunTimeCodeResults, AreTheSameUnderATimeLimit) {
    const RunTimeCodeCase& c = GetParam();
    for (bool limited : {false, true}) {
        clsScriptControl sc;
        ASSERT_TRUE(sc.SetLanguage("JScript"));
        // Much longer than these short expressions need, so the limit is in force during the run
        // but is not expected to end it.
        if (limited) sc.SetTimeLimit(10s);
        ASSERT_TRUE(sc.AddCode(c.setup)) << sc.Error().description;
        Variant v;
        ASSERT_TRUE(sc.Eval(c.expression, v)) << sc.Error().description;
        std::u16string text;
        toString(v, text);
        // The added text tells which of the two passes failed, as the expression is the same in
        // both.
        EXPECT_EQ(utf16ToUtf8(text), c.want) << (limited ? "with" : "without") << " a time limit";
    }
}

INSTANTIATE_TEST_SUITE_P(JScript, RunTimeCodeResults, ::testing::ValuesIn(kSameResults),
                         [](const ::testing::TestParamInfo<RunTimeCodeCase>& p) {
                             return std::string(p.param.label);
                         });

// An error left uncaught in code compiled at run time is reported the same
// way with a time limit as without: number and line.
class RunTimeCodeErrors : public ::testing::TestWithParam<const char*> {};

// Takes the error of the unlimited pass as the reference for the limited one. No numbers are
// written down, so the test demands only that the two agree.
TEST_P(RunTimeCodeErrors, AreReportedTheSameUnderATimeLimit) {
    // Lives outside the loop because the first pass fills it and the second reads it. The loop
    // must therefore begin with false.
    ScriptErrorInfo plain;
    for (bool limited : {false, true}) {
        clsScriptControl sc;
        ASSERT_TRUE(sc.SetLanguage("JScript"));
        if (limited) sc.SetTimeLimit(10s);
        // Each script is meant to fail. If one succeeded, there would be no error to compare.
        ASSERT_FALSE(sc.AddCode(GetParam()));
        if (!limited) {
            plain = sc.Error();
            // Keeps the comparison from passing on two empty errors.
            EXPECT_NE(plain.number, 0);
            continue;
        }
        EXPECT_EQ(sc.Error().number, plain.number);
        EXPECT_EQ(sc.Error().description, plain.description);
        // The check most likely to notice extra code or lines put around the script's text when a
        // limit is set.
        EXPECT_EQ(sc.Error().line, plain.line);
        EXPECT_EQ(sc.Error().source, plain.source);
    }
}

INSTANTIATE_TEST_SUITE_P(JScript, RunTimeCodeErrors,
                         ::testing::Values("var a = 1;\neval('1 +');",
                                           "var a = 1;\nvar e = eval;\ne('x.y');",
                                           "var a = 1;\nFunction('return (')();",
                                           "var a = 1;\nnew Function('return q.r;')();",
                                           "var a = 1;\neval(\"Function('null.x')()\");",
                                           "var a = 1;\neval('if (x');",
                                           "var a = 1;\nFunction('a', 'return [a');"));

// The limit belongs to the control and not to the engine in it: it is set first, and must survive
// both Reset and the choice of a language.
TEST(TimeLimitTest, OutlivesResetAndLanguageChange) {
    clsScriptControl sc;
    // Zero is the starting value and stands for no limit.
    EXPECT_EQ(sc.TimeLimit(), 0ms);
    sc.SetTimeLimit(200ms);
    sc.Reset();
    ASSERT_TRUE(sc.SetLanguage("JScript"));
    EXPECT_EQ(sc.TimeLimit(), 200ms);
    // Reading the setting back is not enough; this shows that the engine chosen afterwards obeys
    // it too.
    EXPECT_FALSE(sc.ExecuteStatement("while (1) {}"));
    EXPECT_EQ(sc.Error().number, 18);
    // Stored as 0, not as the negative number, so the getter reports the same value as on a new
    // control.
    sc.SetTimeLimit(-5ms);
    EXPECT_EQ(sc.TimeLimit(), 0ms) << "a negative limit means none";
}

} // namespace
} // namespace cronsage
