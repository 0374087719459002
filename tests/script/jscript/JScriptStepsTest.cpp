// The loop rewriting behind the JScript step budget: loop conditions and
// function bodies gain a step call, everything else (strings, comments, regular expressions, member
// names, line breaks) stays as written; a direct eval passes its argument
// through the preparing function, with a budget or without.
#include "script/jscript/modJScriptSteps.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

// Source text in, instrumented text out.
struct StepCase {
    // Becomes the case name unchanged, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char* label;
    const char* in;
    // The whole output, compared character by character, so blanks and line breaks that move count
    // as failures.
    const char* want;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.in;
}

class LoopInstrumentation : public ::testing::TestWithParam<StepCase> {};

TEST_P(LoopInstrumentation, OnlyLoopConditionsAndFunctionEntriesChange) {
    // The second argument is a key that the output repeats in front of every direct eval, as
    // __csArm("k1"); loops and function entries do not carry it.
    EXPECT_EQ(instrumentLoops(GetParam().in, "k1"), GetParam().want);
}

// The old condition is put in parentheses after __csStep() &&, since a || b would otherwise bind
// wrongly. A for without a condition gets the step alone, so the step must yield true for the loop
// to go on. On function entry the step follows 'use strict', which counts as a directive only
// while it comes first; a missing semicolon is added between them. For eval, a comma expression
// runs __csArm first and still has the value of the eval call.
const StepCase kCases[] = {
    {"while", "while (x) f();", "while (__csStep() && (x)) f();"},
    {"do_while", "do { } while (a(b));", "do { } while (__csStep() && (a(b)));"},
    {"for_ever", "for (;;) {}", "for (;__csStep();) {}"},
    {"for_counted", "for (var i = 0; i < n; i++) {}",
     "for (var i = 0;__csStep() && ( i < n); i++) {}"},
    {"for_in_unchanged", "for (var k in o) {}", "for (var k in o) {}"},
    {"loop_words_in_string_and_comment", "var s = 'while (x)'; // for (;;)",
     "var s = 'while (x)'; // for (;;)"},
    {"loop_words_in_comment_and_regexp", "/* while (1) */ var r = /for (;;)/g;",
     "/* while (1) */ var r = /for (;;)/g;"},
    {"member_named_while_and_divisions", "o.while(1); x = a / b / c;",
     "o.while(1); x = a / b / c;"},
    {"line_breaks_kept", "while (a)\n{\n}", "while (__csStep() && (a))\n{\n}"},
    {"commas_and_brackets_in_for", "for (var i = (1, 2); f(i, [;]); ) {}",
     "for (var i = (1, 2);__csStep() && ( f(i, [;])); ) {}"},
    {"function_entry", "function f(a) { return f(a); }",
     "function f(a) { __csStep(); return f(a); }"},
    {"function_expression", "var g = function (x) {\n};", "var g = function (x) { __csStep();\n};"},
    {"after_use_strict", "function s() { 'use strict'; x(); }",
     "function s() { 'use strict'; __csStep(); x(); }"},
    {"use_strict_alone", "function s() { 'use strict' }",
     "function s() { 'use strict'; __csStep(); }"},
    {"member_named_function", "o.function(1);", "o.function(1);"},
    // A direct eval keeps the name eval as its callee.
    {"direct_eval", "var r = eval(src);", "var r = (__csArm(\"k1\"), eval(__csPrep(eval, src)));"},
    {"nested_direct_eval", "eval(eval(s))",
     "(__csArm(\"k1\"), eval(__csPrep(eval, (__csArm(\"k1\"), eval(__csPrep(eval, s))))))"},
    {"eval_in_loop_condition", "while (eval(c)) {}",
     "while (__csStep() && ((__csArm(\"k1\"), eval(__csPrep(eval, c))))) {}"},
    {"eval_with_two_arguments", "eval(f(a, b), c)",
     "(__csArm(\"k1\"), eval(__csPrep(eval, f(a, b)), c))"},
    {"eval_not_called_or_a_member", "var e = eval; o.eval(s); function eval(x) {}",
     "var e = eval; o.eval(s); function eval(x) { __csStep();}"},
};
INSTANTIATE_TEST_SUITE_P(JScript, LoopInstrumentation, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StepCase>& p) {
                             return std::string(p.param.label);
                         });

// Without a budget only the direct eval calls change: the first argument
// goes through the preparing function with the callee.
class DirectEvalMarks : public ::testing::TestWithParam<StepCase> {};

TEST_P(DirectEvalMarks, PassTheFirstArgumentWithTheCallee) {
    // No key is passed here, and the expected texts contain neither __csArm nor __csStep.
    EXPECT_EQ(markDirectEvals(GetParam().in), GetParam().want);
}

// The callee is passed along as the first argument, so the preparing function can see what eval
// stands for at that point. Just the first argument is wrapped: in eval(f(a, b), c) the comma
// inside f does not end it, and c stays outside. A nested eval is wrapped at both levels. A call
// without arguments has nothing to prepare, and text whose parenthesis is never closed comes back
// as it was.
const StepCase kMarks[] = {
    {"direct_eval", "var r = eval(src);", "var r = eval(__csPrep(eval, src));"},
    {"blank_before_the_parenthesis", "eval\n (s)", "eval\n (__csPrep(eval, s))"},
    {"nested", "eval(eval(s))", "eval(__csPrep(eval, eval(__csPrep(eval, s))))"},
    {"two_arguments", "eval(f(a, b), c)", "eval(__csPrep(eval, f(a, b)), c)"},
    {"no_argument", "eval()", "eval()"},
    {"loops_unchanged", "while (x) eval(s);", "while (x) eval(__csPrep(eval, s));"},
    {"not_called_a_member_or_a_declaration",
     "var e = eval; o.eval(s); function eval(x) {} e(s); 'eval(s)'",
     "var e = eval; o.eval(s); function eval(x) {} e(s); 'eval(s)'"},
    {"unbalanced", "eval(s", "eval(s"},
};
INSTANTIATE_TEST_SUITE_P(JScript, DirectEvalMarks, ::testing::ValuesIn(kMarks),
                         [](const ::testing::TestParamInfo<StepCase>& p) {
                             return std::string(p.param.label);
                         });

// The Function constructor's body: a step on entry, as in any function.
class FunctionBodyInstrumentation : public ::testing::TestWithParam<StepCase> {};

TEST_P(FunctionBodyInstrumentation, GetsAnEntryStep) {
    // The input is the bare body without braces, so there is no opening brace to place the step
    // after; it goes to the front of the text instead.
    EXPECT_EQ(instrumentFunctionBody(GetParam().in, "k1"), GetParam().want);
}

// The step is added on the first line without a line break, so the lines of the body keep their
// numbers. Loops inside are rewritten too, and an empty body still gets its step. A leading 'use
// strict' stays in front. For "while (x", which never closes, the loop is left as written but the
// entry step is still added, and the syntax error remains for the compiler to report.
const StepCase kBodies[] = {
    {"plain", "return f();", " __csStep();return f();"},
    {"empty", "", " __csStep();"},
    {"loop", "while (1) {}", " __csStep();while (__csStep() && (1)) {}"},
    {"after_use_strict", "'use strict'; x();", "'use strict'; __csStep(); x();"},
    {"unbalanced", "while (x", "__csStep();while (x"},
};
INSTANTIATE_TEST_SUITE_P(JScript, FunctionBodyInstrumentation, ::testing::ValuesIn(kBodies),
                         [](const ::testing::TestParamInfo<StepCase>& p) {
                             return std::string(p.param.label);
                         });

} // namespace
} // namespace cronsage
