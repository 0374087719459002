// What the JScript engine reports to its host for code it cannot compile
// (JScript's number and text, the line and, where the binding can find it,
// the column) and for run-time errors that leave the script (the line where
// they happened). A script cannot catch either, so they are tested here.

#include "script/components/modHostComponents.h"
#include "script/core/ComponentRegistry.h"
#include "script/jscript/JScriptEngine.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

// Feeds short scripts to a new JScript engine and compares the error record that addCode fills in.
// One table holds code that does not compile, the other code that compiles and then fails while it
// runs; addCode does both steps and returns false for either failure. The source text of the error
// tells the two kinds apart. Compile rows also check description and column, while run-time rows
// check the number and the line.
struct CompileCase {
    const char* code;
    int32_t number;
    const char* description;
    int32_t line;
    int32_t column; // 0: not known
};

void PrintTo(const CompileCase& c, std::ostream* os) {
    *os << c.code;
}

class JScriptCompileError : public ::testing::TestWithParam<CompileCase> {};

TEST_P(JScriptCompileError, ReportsJScriptNumberAndPosition) {
    const CompileCase& c = GetParam();
    ScriptHost host;
    auto engine = makeJScriptEngine(host);
    ScriptErrorInfo err;
    // The checks after it make sense only when the code was refused, so a script that compiles by
    // mistake ends the test here.
    ASSERT_FALSE(engine->addCode(c.code, err));
    EXPECT_EQ(err.number, c.number);
    EXPECT_EQ(err.description, c.description);
    EXPECT_EQ(err.source, "JScript compilation error");
    EXPECT_EQ(err.line, c.line);
    // Compared even when it is 0, so a row also fails if a position turns up where none is
    // expected.
    EXPECT_EQ(err.column, c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JScriptCompileError,
    ::testing::Values(
        CompileCase{"var x = ;", 1002, "Syntax error", 1, 0},
        CompileCase{"var o = {a 1};", 1003, "Expected ':'", 1, 12},
        CompileCase{"var x = 1 var y = 2;", 1004, "Expected ';'", 1, 0},
        CompileCase{"for (var i = 0; i < 3) {}", 1004, "Expected ';'", 1, 22},
        CompileCase{"var a = 1;\nif a) {}", 1005, "Expected '('", 2, 4},
        CompileCase{"do {} while 1;", 1005, "Expected '('", 1, 13},
        CompileCase{"f(1 2);", 1006, "Expected ')'", 1, 5},
        CompileCase{"if (x {}", 1006, "Expected ')'", 1, 9},
        CompileCase{"var a = [1, 2;", 1007, "Expected ']'", 1, 14},
        CompileCase{"function A() {\n\tvar y = (2;\n}\n", 1006, "Expected ')'", 2, 12},
        CompileCase{"function f() return 1; }", 1008, "Expected '{'", 1, 14},
        CompileCase{"function f() {\n  return 1;\n", 1009, "Expected '}'", 3, 1},
        CompileCase{"var o = {a: 1 b: 2};", 1009, "Expected '}'", 1, 15},
        CompileCase{"var = 1;", 1010, "Expected identifier", 1, 0},
        CompileCase{"x.;", 1010, "Expected identifier", 1, 0},
        CompileCase{"var r = /[/;", 1012, "Expected '/'", 1, 0},
        CompileCase{"var n = 09z;", 1013, "Invalid number", 1, 0},
        CompileCase{"var x = 1 #;", 1014, "Invalid character", 1, 0},
        CompileCase{"var s = \"abc", 1015, "Unterminated string constant", 1, 0},
        CompileCase{"/* open", 1016, "Unterminated comment", 1, 0},
        CompileCase{"return 1;", 1018, "'return' statement outside of function", 1, 0},
        CompileCase{"var a;\nbreak;", 1019, "Can't have 'break' outside of loop", 2, 1},
        CompileCase{"continue;", 1020, "Can't have 'continue' outside of loop", 1, 1},
        CompileCase{"var v = 'a\\u12';", 1023, "Expected hexadecimal digit", 1, 0},
        CompileCase{"x: x: ;", 1025, "Label redefined", 1, 0},
        CompileCase{"while (1) { break foo; }", 1026, "Label not found", 1, 19},
        CompileCase{"switch (1) { default: ; default: ; }", 1027,
                    "'default' can only appear once in a 'switch' statement", 1, 0},
        CompileCase{"/*@cc_on @if (1) var a = 1;\n@*/", 1029, "Expected '@end'", 2, 0},
        CompileCase{"var a;\n@if (1) a = 1; @end", 1030, "Conditional compilation is turned off", 2,
                    0},
        CompileCase{"switch (x) { foo(); }", 1002, "Syntax error", 1, 0},
        CompileCase{"try {}", 1033, "Expected 'catch'", 1, 0},
        CompileCase{"function f() {\n  throw\n  1;\n}", 1035,
                    "Throw must be followed by an expression on the same source line", 2, 3}),
    [](const ::testing::TestParamInfo<CompileCase>& p) {
        // Several rows share an error number, 1006 for example, so the row index is added to keep
        // the names unique.
        return "Number" + std::to_string(p.param.number) + "_" + std::to_string(p.index);
    });

struct RuntimeCase {
    // Used unchanged as the case name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* code;
    int32_t number;
    // The line of the failing statement, counted from 1, which need not be the line where the
    // script was entered.
    int32_t line;
};

void PrintTo(const RuntimeCase& c, std::ostream* os) {
    *os << c.name;
}

class JScriptRuntimeLine : public ::testing::TestWithParam<RuntimeCase> {};

TEST_P(JScriptRuntimeLine, IsWhereTheErrorHappened) {
    const RuntimeCase& c = GetParam();
    // Declared before the host and the engine because the host keeps a plain pointer to it; locals
    // are destroyed in reverse order, so the registry outlives both.
    ComponentRegistry registry;
    // One row creates a Scripting.Dictionary, which has to be registered or the script would fail
    // on an earlier line than the one under test.
    registerStandardComponents(registry);
    ScriptHost host;
    host.registry = &registry;
    auto engine = makeJScriptEngine(host);
    ScriptErrorInfo err;
    // The code runs as part of addCode, so a run-time error that nothing catches comes back from
    // this call.
    ASSERT_FALSE(engine->addCode(c.code, err));
    EXPECT_EQ(err.number, c.number);
    // Also holds for the rows whose text is compiled by eval or Function: the script itself was
    // already running.
    EXPECT_EQ(err.source, "JScript runtime error");
    EXPECT_EQ(err.line, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JScriptRuntimeLine,
    ::testing::Values(
        RuntimeCase{"MemberOfNull", "var a = 1;\n\nvar o = null;\no.x = 3;\n", 5007, 4},
        RuntimeCase{"ThrownText", "var a = 1;\n\nthrow 'boom';\n", 5022, 3},
        RuntimeCase{"ThrownNumber", "var a = 1;\nthrow 42;\n", 5022, 2},
        RuntimeCase{"InsideAHostAddition", "var a = 1;\n\nvar e = new Enumerator(5);\n", 5007, 3},
        RuntimeCase{"InsideAFunction", "function f() {\n  return null.x;\n}\n\nf();\n", 5007, 2},
        RuntimeCase{"CaughtThenAnother", "try { null.x; } catch (e) {}\nvar a;\nundefinedName;\n",
                    5009, 3},
        RuntimeCase{"AfterConditionalCode",
                    "/*@cc_on @if (@_jscript)\nvar x = 1;\n@end @*/\nnull.x;\n", 5007, 4},
        // Text compiled at run time: its syntax error has the script's own
        // numbers, on the line of the call.
        RuntimeCase{"SyntaxErrorInEval", "var a = 1;\n\neval('if (x');\n", 1006, 3},
        RuntimeCase{"SyntaxErrorInFunction", "var a = 1;\nFunction('return (');\n", 1006, 2},
        RuntimeCase{"AfterACallAssignment",
                    "var d = new ActiveXObject('Scripting.Dictionary');\nd.Item('a') = 1;\n"
                    "null.x;\n",
                    5007, 3}),
    [](const ::testing::TestParamInfo<RuntimeCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace cronsage
