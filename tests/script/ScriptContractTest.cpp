// The contract both script languages keep behind the script control: adding
// code, statements, expressions, errors with numbers and positions, and a
// reset that forgets everything. One suite, run once per language.
#include "base/Utf.h"
#include "script/components/modHostComponents.h"
#include "script/core/ComponentRegistry.h"
#include "script/core/ScriptEngine.h"
#include "script/jscript/JScriptEngine.h"
#include "script/vbscript/VBScriptEngine.h"
#include "tests/script/ScriptLiterals.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/script/TestComponent.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace cronsage {
namespace {

using namespace cronsage::test;

// What differs between the languages: code snippets and how a caller writes a
// literal (the same forms the service uses to build a procedure call).
struct Language {
    std::string name;
    std::unique_ptr<ScriptEngine> (*make)(const ScriptHost&);
    std::string keepProcedure; // Keep(b, n, s): stores its arguments in gB, gN, gS
    std::string syntaxErrorOnLine3;
    std::string failOnLine3; // Fails() raises a run-time error on line 3
    int32_t failNumber;
    std::string raiseBoom; // a statement raising a user error "boom"
    int32_t boomNumber;
    int32_t undefinedNumber; // calling a procedure nobody defined
    std::string counter;     // a script-level variable n = 41
    std::string createTest;  // statement: t = new test component
    std::string dropTest;    // statement: release t
    std::string (*boolean)(bool);
    std::string (*text)(const std::string&);
    std::string concat; // the text concatenation operator
};

const Language kVBScript{
    "VBScript",
    &makeVBScriptEngine,
    "Dim gB, gN, gS\r\nSub Keep(b, n, s)\r\n\tgB = b\r\n\tgN = n\r\n\tgS = s\r\nEnd Sub\r\n",
    "Sub A()\r\n\tx = 1\r\n\ty = (2\r\nEnd Sub\r\n",
    "Sub Fails()\r\n\tDim x\r\n\tx = 1 / 0\r\nEnd Sub\r\n",
    11,
    "Err.Raise 1234, \"Mine\", \"boom\"",
    1234,
    13,
    "Dim n\r\nn = 41\r\n",
    "Set t = CreateObject(\"Cronsage.Test\")",
    "Set t = Nothing",
    &vbBoolean,
    &vbText,
    " & ",
};

const Language kJScript{
    "JScript",
    &makeJScriptEngine,
    "var gB, gN, gS;\r\nfunction Keep(b, n, s) {\r\n\tgB = b;\r\n\tgN = n;\r\n\tgS = s;\r\n}\r\n",
    "function A() {\r\n\tvar x = 1;\r\n\tvar y = (2;\r\n}\r\n",
    "function Fails() {\r\n\tvar o = null;\r\n\treturn o.member;\r\n}\r\n",
    5007,
    "throw 'boom'",
    5022,
    5009,
    "var n = 41;\r\n",
    "var t = new ActiveXObject('Cronsage.Test')",
    "t = null",
    &jsBoolean,
    &jsText,
    " + ",
};

class ScriptContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerStandardComponents(registry_);
        registerTestComponents(registry_);
        host_.registry = &registry_;
        reset();
    }
    virtual const Language& lang() const = 0;
    // What the script control's Reset does: a fresh engine.
    void reset() {
        engine_.reset();
        engine_ = lang().make(host_);
    }
    bool add(const std::string& code) { return engine_->addCode(code, err_); }
    bool exec(const std::string& statement) { return engine_->executeStatement(statement, err_); }
    std::string eval(const std::string& expression) {
        Variant v;
        if (!engine_->eval(expression, v, err_)) return "err " + std::to_string(err_.number);
        // VBScript keeps small whole numbers as Integer, JScript as Long:
        // the contract is about the value.
        std::string d = describe({}, v);
        for (const char* prefix : {"Integer:", "Long:"})
            if (d.rfind(prefix, 0) == 0) return "Int:" + d.substr(std::strlen(prefix));
        return d;
    }

    ComponentRegistry registry_;
    ScriptHost host_;
    std::unique_ptr<ScriptEngine> engine_;
    ScriptErrorInfo err_;
};

// The contract tests that run once per language.
class LanguageContract : public ScriptContractTest,
                         public ::testing::WithParamInterface<const Language*> {
protected:
    const Language& lang() const override { return *GetParam(); }
};

// The arguments of one call of Keep, and the number as the script sees it.
struct ParameterCase {
    const char* label;
    bool b;
    std::string number;
    std::string text;
    std::string wantNumber;
};

const ParameterCase kParameterCases[] = {
    {"plain", true, "42", "plain", "Int:42"},
    {"quotes", false, "-3.5", "He said \"hi\" and it's done", "Double:-3.5"},
    {"line_breaks_and_tabs", true, "0", "line1\r\nline2\ttab\nthree\rfour", "Int:0"},
    {"empty_text", false, "1000000", "", "Int:1000000"},
    {"escapes_and_non_ASCII", true, "2.25", "back\\slash 'single' \"double\" Grüße €",
     "Double:2.25"},
};

class ProcedureCall
    : public ScriptContractTest,
      public ::testing::WithParamInterface<std::tuple<const Language*, ParameterCase>> {
protected:
    const Language& lang() const override { return *std::get<0>(GetParam()); }
};

TEST_P(ProcedureCall, ReceivesEveryParameterType) {
    const ParameterCase& c = std::get<1>(GetParam());
    ASSERT_TRUE(add(lang().keepProcedure)) << err_.description;
    std::string args = lang().boolean(c.b) + ", " + c.number + ", " + lang().text(c.text);
    std::string call = lang().name == "JScript" ? "Keep(" + args + ")" : "Keep " + args;
    ASSERT_TRUE(exec(call)) << call << ": " << err_.description;
    EXPECT_EQ(eval("gB"), std::string("Boolean:") + (c.b ? "True" : "False"));
    EXPECT_EQ(eval("gN"), c.wantNumber);
    Variant s;
    ASSERT_TRUE(engine_->eval("gS", s, err_));
    ASSERT_TRUE(s.isString());
    EXPECT_EQ(utf16ToUtf8(s.asString()), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ProcedureCall,
    ::testing::Combine(::testing::Values(&kVBScript, &kJScript),
                       ::testing::ValuesIn(kParameterCases)),
    [](const ::testing::TestParamInfo<std::tuple<const Language*, ParameterCase>>& p) {
        return std::get<0>(p.param)->name + "_" + std::get<1>(p.param).label;
    });

// An expression (written for the language) and its value.
struct EvalCase {
    const char* label;
    std::string (*expression)(const Language&);
    std::string want;
};

const EvalCase kEvalCases[] = {
    {"precedence", [](const Language&) { return std::string("1 + 2 * 3"); }, "Int:7"},
    {"script_variable", [](const Language&) { return std::string("n + 1"); }, "Int:42"},
    {"division", [](const Language&) { return std::string("7 / 2"); }, "Double:3.5"},
    {"concatenation", [](const Language& l) { return l.text("a") + l.concat + l.text("b"); },
     "String:ab"},
    {"comparison", [](const Language&) { return std::string("2 > 1"); }, "Boolean:True"},
};

class Evaluation : public ScriptContractTest,
                   public ::testing::WithParamInterface<std::tuple<const Language*, EvalCase>> {
protected:
    const Language& lang() const override { return *std::get<0>(GetParam()); }
};

TEST_P(Evaluation, OfAnExpression) {
    const EvalCase& c = std::get<1>(GetParam());
    ASSERT_TRUE(add(lang().counter));
    const std::string expression = c.expression(lang());
    EXPECT_EQ(eval(expression), c.want) << expression;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, Evaluation,
    ::testing::Combine(::testing::Values(&kVBScript, &kJScript), ::testing::ValuesIn(kEvalCases)),
    [](const ::testing::TestParamInfo<std::tuple<const Language*, EvalCase>>& p) {
        return std::get<0>(p.param)->name + "_" + std::get<1>(p.param).label;
    });

TEST_P(LanguageContract, SyntaxErrorRejectsTheWholeText) {
    std::string code = lang().keepProcedure;
    // Keep sits on lines 1-6; the error's own line 3 comes after it.
    EXPECT_FALSE(add(lang().syntaxErrorOnLine3));
    EXPECT_GE(err_.number, 1001);
    EXPECT_LE(err_.number, 1099);
    EXPECT_EQ(err_.source, lang().name + " compilation error");
    EXPECT_EQ(err_.line, 3);
    EXPECT_GE(err_.column, 0);
    EXPECT_FALSE(err_.description.empty());

    EXPECT_FALSE(add(code + lang().syntaxErrorOnLine3));
    EXPECT_EQ(err_.line, 9);
    EXPECT_FALSE(exec(lang().name == "JScript" ? "Keep(true, 1, 'x')" : "Keep True, 1, \"x\""))
        << "nothing of the rejected text may stay defined";
}

TEST_P(LanguageContract, RunTimeErrorsCarryNumberSourceAndLine) {
    ASSERT_TRUE(add(lang().failOnLine3)) << err_.description;
    EXPECT_FALSE(exec(lang().name == "JScript" ? "Fails()" : "Fails"));
    EXPECT_EQ(err_.number, lang().failNumber);
    EXPECT_EQ(err_.source, lang().name + " runtime error");
    EXPECT_EQ(err_.line, 3);
    EXPECT_FALSE(err_.description.empty());

    EXPECT_FALSE(exec(lang().raiseBoom));
    EXPECT_EQ(err_.number, lang().boomNumber);
    EXPECT_EQ(err_.description, "boom");

    EXPECT_FALSE(exec(lang().name == "JScript" ? "NoSuchProcedure()" : "NoSuchProcedure"));
    EXPECT_EQ(err_.number, lang().undefinedNumber);

    // A failure leaves the engine usable, and the next success clears the error.
    EXPECT_EQ(eval("1"), "Int:1");
    EXPECT_EQ(err_.number, 0);
}

TEST_P(LanguageContract, ComponentsAreCreatedUsedAndReleased) {
    const int before = TestComponent::liveInstances();
    ASSERT_TRUE(exec(lang().createTest)) << err_.description;
    EXPECT_EQ(TestComponent::liveInstances(), before + 1);
    ASSERT_TRUE(exec(lang().name == "JScript" ? "t.Value = 5" : "t.Value = 5"));
    EXPECT_EQ(eval("t.Add(t.Value, 2)"), "Int:7");
    EXPECT_FALSE(exec(lang().name == "JScript" ? "t.NoSuchMember()" : "t.NoSuchMember"));
    EXPECT_EQ(err_.number, 438);
    ASSERT_TRUE(exec(lang().dropTest));
    EXPECT_EQ(TestComponent::liveInstances(), before) << "released when the script drops it";

    ASSERT_TRUE(exec(lang().createTest));
    reset();
    EXPECT_EQ(TestComponent::liveInstances(), before) << "released by the reset";

    EXPECT_FALSE(exec(lang().name == "JScript" ? "var x = new ActiveXObject('No.Such')"
                                               : "Set x = CreateObject(\"No.Such\")"));
    EXPECT_EQ(err_.number, 429);
    host_.useSafeSubset = true;
    reset();
    EXPECT_FALSE(exec(lang().name == "JScript" ? "var x = new ActiveXObject('Cronsage.UnsafeTest')"
                                               : "Set x = CreateObject(\"Cronsage.UnsafeTest\")"));
    EXPECT_EQ(err_.number, 429);
}

TEST_P(LanguageContract, AComponentsErrorReachesTheHostWhole) {
    const bool js = lang().name == "JScript";
    ASSERT_TRUE(exec(lang().createTest)) << err_.description;
    EXPECT_FALSE(exec(js ? "t.Raise(0x80040007, 'it broke', 'Maker.Thing', 'maker.hlp', 9)"
                         : "t.Raise &H80040007, \"it broke\", \"Maker.Thing\", \"maker.hlp\", 9"));
    EXPECT_EQ(err_.number, static_cast<int32_t>(0x80040007u));
    EXPECT_EQ(err_.description, "it broke");
    EXPECT_EQ(err_.source, "Maker.Thing");
    EXPECT_EQ(err_.helpFile, "maker.hlp");
    EXPECT_EQ(err_.helpContext, 9);
    // A number in the run-time's facility is the run-time's own error.
    EXPECT_FALSE(exec(js ? "t.Raise(0x800A0035)" : "t.Raise &H800A0035"));
    EXPECT_EQ(err_.number, 53);
}

TEST_P(LanguageContract, ResetDropsEverything) {
    ASSERT_TRUE(add(lang().keepProcedure + lang().counter));
    EXPECT_EQ(eval("n"), "Int:41");
    reset();
    EXPECT_NE(eval("n"), "Int:41");
    EXPECT_FALSE(exec(lang().name == "JScript" ? "Keep(true, 1, 'x')" : "Keep True, 1, \"x\""));
}

TEST_P(LanguageContract, BoundedWorkRunsWithinTheStepBudget) {
    engine_->setStepBudget(100000);
    const bool js = lang().name == "JScript";
    EXPECT_TRUE(exec(js ? "var k = 0; for (var i = 0; i < 100; i++) k += i;"
                        : "k = 0 : For i = 0 To 99 : k = k + i : Next"))
        << err_.description;
    EXPECT_EQ(eval("k"), "Int:4950");
}

// A procedure called by name with values runs as its statement would: the
// same values arrive (numbers keep the literal's subtype), the same errors
// come back with the same numbers and positions.
TEST_P(LanguageContract, ACallByNameIsItsStatement) {
    const bool js = lang().name == "JScript";
    using Kind = ScriptArgument::Kind;
    ASSERT_TRUE(add(lang().keepProcedure + lang().counter + lang().failOnLine3 +
                    (js ? "function Two(a, b) { return a; }\r\n" : "Sub Two(a, b)\r\nEnd Sub\r\n")))
        << err_.description;
    struct Run {
        std::string statement;
        std::string name;
        std::vector<ScriptArgument> args;
    };
    const std::string text = "it's \"quoted\"\r\nand \xC3\xA9";
    const std::vector<Run> runs = {
        {js ? "Keep(true, 42, " + lang().text(text) + ")" : "Keep True, 42, " + lang().text(text),
         "Keep",
         {{Kind::Literal, js ? "true" : "True"}, {Kind::Literal, "42"}, {Kind::Text, text}}},
        {js ? "Keep(false, n, '')" : "Keep False, n, \"\"",
         "Keep",
         {{Kind::Literal, js ? "false" : "False"}, {Kind::Literal, "n"}, {Kind::Text, ""}}},
        {js ? "Keep(true, -2.5, 'x')" : "Keep True, -2.5, \"x\"",
         "Keep",
         {{Kind::Literal, js ? "true" : "True"}, {Kind::Literal, "-2.5"}, {Kind::Text, "x"}}},
        {js ? "NoSuchProcedure()" : "NoSuchProcedure ", "NoSuchProcedure", {}},
        {js ? "Fails()" : "Fails ", "Fails", {}},
        {js ? "Two('a')" : "Two \"a\"", "Two", {{Kind::Text, "a"}}},
        {js ? "Keep(1, 2, 3, 4)" : "Keep 1, 2, 3, 4",
         "Keep",
         {{Kind::Literal, "1"}, {Kind::Literal, "2"}, {Kind::Literal, "3"}, {Kind::Literal, "4"}}},
    };
    const std::string clear = js ? "gB = gN = gS = null" : "gB = Empty : gN = Empty : gS = Empty";
    for (const Run& run : runs) {
        ASSERT_TRUE(exec(clear));
        const bool byStatement = exec(run.statement);
        const ScriptErrorInfo statementError = err_;
        const std::string kept = eval("gB") + " " + eval("gN") + " " + eval("gS");
        ASSERT_TRUE(exec(clear));
        const bool byName = engine_->callProcedure(run.name, run.args, err_);
        EXPECT_EQ(byName, byStatement) << run.statement;
        EXPECT_EQ(err_.number, statementError.number) << run.statement;
        EXPECT_EQ(err_.description, statementError.description) << run.statement;
        EXPECT_EQ(err_.source, statementError.source) << run.statement;
        EXPECT_EQ(err_.line, statementError.line) << run.statement;
        EXPECT_EQ(eval("gB") + " " + eval("gN") + " " + eval("gS"), kept) << run.statement;
    }
    // A value of any content arrives whole, NULs included.
    const std::string nuls("a\0b\0\0c\x01", 7);
    ASSERT_TRUE(engine_->callProcedure(
        "Keep",
        std::vector<ScriptArgument>{{Kind::Literal, "1"}, {Kind::Literal, "2"}, {Kind::Text, nuls}},
        err_))
        << err_.description;
    Variant got;
    ASSERT_TRUE(engine_->eval("gS", got, err_));
    EXPECT_EQ(got.asString(), utf8ToUtf16(nuls));
}

// What is no name, no one literal or no UTF-8 text fails with error 5 and
// runs nothing.
TEST_P(LanguageContract, ACallByNameRefusesWhatCouldBeCode) {
    using Kind = ScriptArgument::Kind;
    ASSERT_TRUE(add(lang().keepProcedure + lang().counter)) << err_.description;
    const std::vector<std::pair<std::string, std::vector<ScriptArgument>>> refused = {
        {"Keep(1);Keep", {}},
        {"", {}},
        {"Keep", {{Kind::Literal, "1"}, {Kind::Literal, "n = 7"}, {Kind::Text, "x"}}},
        {"Keep", {{Kind::Literal, "1"}, {Kind::Literal, "2): n = (7"}, {Kind::Text, "x"}}},
        {"Keep", {{Kind::Literal, ""}, {Kind::Literal, "2"}, {Kind::Text, "x"}}},
        {"Keep", {{Kind::Literal, "1"}, {Kind::Literal, "2"}, {Kind::Text, "\xC0\xA2"}}},
    };
    for (const auto& [name, args] : refused) {
        EXPECT_FALSE(engine_->callProcedure(name, args, err_)) << name;
        EXPECT_EQ(err_.number, 5) << name;
    }
    EXPECT_EQ(eval("n"), "Int:41");
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageContract, ::testing::Values(&kVBScript, &kJScript),
                         [](const ::testing::TestParamInfo<const Language*>& p) {
                             return p.param->name;
                         });

// A statement run against the script (as the service runs an operation, or
// the console a line) is code of its own: a fault in it has no line of the
// script; a fault in a procedure it called has that
// procedure's line. In both scripts Go() fails on line 4, Deeper() calls Go()
// and One() returns 1.
const char* const kVBScriptLines =
    "' a comment\nFunction Go()\n  x = 1\n  Go = Divide_By(x, 0)\nEnd Function\n"
    "Sub Deeper()\n  y = Go()\nEnd Sub\nFunction One()\n  One = 1\nEnd Function\n";
const char* const kJScriptLines =
    "// a comment\nfunction Go() {\n  var x = 1;\n  return Divide_By(x, 0);\n}\n"
    "function Deeper() {\n  var y = Go();\n}\nfunction One() {\n  return 1;\n}\n";

struct StatementLineCase {
    const char* label;
    const Language* language;
    bool expression;
    const char* statement;
    int32_t line;
    // Without a line: no column, except JScript's place in a statement that
    // does not compile.
    int32_t column = 0;
};

const StatementLineCase kStatementLines[] = {
    {"VBScript_UndefinedProcedure", &kVBScript, false, "y = Divide_By(1, 2)", 0},
    {"VBScript_OwnRunTimeFault", &kVBScript, false, "y = 1 / 0", 0},
    {"VBScript_OnTheStatementsSecondLine", &kVBScript, false, "y = 1\ny = 1 / 0", 0},
    {"VBScript_FaultInsideTheScript", &kVBScript, false, "Go", 4},
    {"VBScript_FaultTwoCallsDeep", &kVBScript, false, "Deeper", 4},
    {"VBScript_ExpressionFaultInsideTheScript", &kVBScript, true, "Go()", 4},
    {"VBScript_ExpressionOfItsOwn", &kVBScript, true, "1 / 0", 0},
    {"VBScript_FaultAfterACallReturned", &kVBScript, false, "y = One() : y = 1 / 0", 0},
    {"VBScript_StatementThatDoesNotCompile", &kVBScript, false, "y = (", 0},
    {"JScript_UndefinedProcedure", &kJScript, false, "Divide_By(1, 2)", 0},
    {"JScript_OwnRunTimeFault", &kJScript, false, "var y = null.x", 0},
    {"JScript_OnTheStatementsSecondLine", &kJScript, false, "var y = 1;\ny = null.x", 0},
    {"JScript_FaultInsideTheScript", &kJScript, false, "Go()", 4},
    {"JScript_FaultTwoCallsDeep", &kJScript, false, "Deeper()", 4},
    {"JScript_ExpressionFaultInsideTheScript", &kJScript, true, "Go()", 4},
    {"JScript_ExpressionOfItsOwn", &kJScript, true, "null.x", 0},
    {"JScript_FaultAfterACallReturned", &kJScript, false, "var y = One(); y = null.x", 0},
    {"JScript_StatementThatDoesNotCompile", &kJScript, false, "Go(", 0, 4},
};

class StatementLine : public ScriptContractTest,
                      public ::testing::WithParamInterface<StatementLineCase> {
protected:
    const Language& lang() const override { return *GetParam().language; }
};

TEST_P(StatementLine, IsTheScriptsLineOrNone) {
    const StatementLineCase& c = GetParam();
    ASSERT_TRUE(engine_->addCode(c.language == &kVBScript ? kVBScriptLines : kJScriptLines, err_))
        << err_.description;
    Variant value;
    ASSERT_FALSE(c.expression ? engine_->eval(c.statement, value, err_)
                              : engine_->executeStatement(c.statement, err_));
    EXPECT_EQ(err_.line, c.line) << err_.description;
    if (c.line == 0) {
        EXPECT_EQ(err_.column, c.column) << "no column of the script without its line";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StatementLine, ::testing::ValuesIn(kStatementLines),
                         [](const ::testing::TestParamInfo<StatementLineCase>& p) {
                             return std::string(p.param.label);
                         });

// Runaway code in either language, stopped by the step budget; the engine
// stays usable after it.
struct RunawayCase {
    const char* label;
    const Language* language;
    const char* code;
};

const RunawayCase kRunaways[] = {
    {"VBScript_Do_Loop", &kVBScript, "Do\r\nLoop"},
    {"VBScript_While_Wend", &kVBScript, "While True\r\nWend"},
    {"JScript_while", &kJScript, "while (true) {}"},
    {"JScript_for_with_try", &kJScript, "for (;;) { try { } catch (e) { } }"},
    {"JScript_do_while", &kJScript, "do { var s = 'x'; } while (1 / 1)"},
};

class RunawayCode : public ScriptContractTest, public ::testing::WithParamInterface<RunawayCase> {
protected:
    const Language& lang() const override { return *GetParam().language; }
};

TEST_P(RunawayCode, StopsAtTheStepBudget) {
    engine_->setStepBudget(100000);
    EXPECT_FALSE(exec(GetParam().code));
    EXPECT_NE(err_.number, 0);
    EXPECT_EQ(eval("1"), "Int:1");
}

INSTANTIATE_TEST_SUITE_P(Languages, RunawayCode, ::testing::ValuesIn(kRunaways),
                         [](const ::testing::TestParamInfo<RunawayCase>& p) {
                             return std::string(p.param.label);
                         });

} // namespace
} // namespace cronsage
