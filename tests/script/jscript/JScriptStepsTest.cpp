// The loop rewriting behind the JScript step budget: loop conditions and
// function bodies gain a step call, everything else (strings, comments, regular expressions, member
// names, line breaks) stays as written.
#include "script/jscript/modJScriptSteps.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

// Source text in, instrumented text out.
struct StepCase {
    const char* label;
    const char* in;
    const char* want;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.in;
}

class LoopInstrumentation : public ::testing::TestWithParam<StepCase> {};

TEST_P(LoopInstrumentation, OnlyLoopConditionsAndFunctionEntriesChange) {
    EXPECT_EQ(instrumentLoops(GetParam().in), GetParam().want);
}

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
};
INSTANTIATE_TEST_SUITE_P(JScript, LoopInstrumentation, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StepCase>& p) {
                             return std::string(p.param.label);
                         });

} // namespace
} // namespace cronsage
