// The loop rewriting behind the JScript step budget: loop conditions gain a
// step call, everything else (strings, comments, regular expressions, member
// names, line breaks) stays as written.
#include "script/jscript/modJScriptSteps.h"

#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

TEST(JScriptStepsTest, OnlyLoopConditionsChange) {
    const std::pair<std::string, std::string> cases[] = {
        {"while (x) f();", "while (__csStep() && (x)) f();"},
        {"do { } while (a(b));", "do { } while (__csStep() && (a(b)));"},
        {"for (;;) {}", "for (;__csStep();) {}"},
        {"for (var i = 0; i < n; i++) {}", "for (var i = 0;__csStep() && ( i < n); i++) {}"},
        {"for (var k in o) {}", "for (var k in o) {}"},
        {"var s = 'while (x)'; // for (;;)", "var s = 'while (x)'; // for (;;)"},
        {"/* while (1) */ var r = /for (;;)/g;", "/* while (1) */ var r = /for (;;)/g;"},
        {"o.while(1); x = a / b / c;", "o.while(1); x = a / b / c;"},
        {"while (a)\n{\n}", "while (__csStep() && (a))\n{\n}"},
        {"for (var i = (1, 2); f(i, [;]); ) {}",
         "for (var i = (1, 2);__csStep() && ( f(i, [;])); ) {}"},
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(instrumentLoops(in), want) << in;
}

} // namespace
} // namespace cronsage
