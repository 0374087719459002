// The contract both script languages keep behind the script control: adding
// code, statements, expressions, errors with numbers and positions, and a
// reset that forgets everything. One suite, run once per language.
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

class ScriptContractTest : public ::testing::TestWithParam<const Language*> {
protected:
    ScriptContractTest() {
        registerStandardComponents(registry_);
        registerTestComponents(registry_);
        host_.registry = &registry_;
        reset();
    }
    const Language& lang() const { return *GetParam(); }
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

TEST_P(ScriptContractTest, ProcedureCallsReceiveEveryParameterType) {
    ASSERT_TRUE(add(lang().keepProcedure)) << err_.description;
    struct Case {
        bool b;
        std::string number;
        std::string text;
        std::string wantNumber;
    };
    const Case cases[] = {
        {true, "42", "plain", "Int:42"},
        {false, "-3.5", "He said \"hi\" and it's done", "Double:-3.5"},
        {true, "0", "line1\r\nline2\ttab\nthree\rfour", "Int:0"},
        {false, "1000000", "", "Int:1000000"},
        {true, "2.25", "back\\slash 'single' \"double\" Grüße €", "Double:2.25"},
    };
    for (const Case& c : cases) {
        std::string call =
            "Keep " + lang().boolean(c.b) + ", " + c.number + ", " + lang().text(c.text);
        if (lang().name == "JScript")
            call =
                "Keep(" + lang().boolean(c.b) + ", " + c.number + ", " + lang().text(c.text) + ")";
        ASSERT_TRUE(exec(call)) << call << ": " << err_.description;
        EXPECT_EQ(eval("gB"), std::string("Boolean:") + (c.b ? "True" : "False")) << call;
        EXPECT_EQ(eval("gN"), c.wantNumber) << call;
        Variant s;
        ASSERT_TRUE(engine_->eval("gS", s, err_));
        ASSERT_TRUE(s.isString()) << call;
        EXPECT_EQ(utf16ToUtf8(s.asString()), c.text) << call;
    }
}

TEST_P(ScriptContractTest, SyntaxErrorRejectsTheWholeText) {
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

TEST_P(ScriptContractTest, RunTimeErrorsCarryNumberSourceAndLine) {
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

TEST_P(ScriptContractTest, EvalOfExpressions) {
    ASSERT_TRUE(add(lang().counter));
    const std::string c = lang().concat;
    const std::pair<std::string, std::string> cases[] = {
        {"1 + 2 * 3", "Int:7"},    {"n + 1", "Int:42"},
        {"7 / 2", "Double:3.5"},   {lang().text("a") + c + lang().text("b"), "String:ab"},
        {"2 > 1", "Boolean:True"},
    };
    for (const auto& [expr, want] : cases)
        EXPECT_EQ(eval(expr), want) << expr;
}

TEST_P(ScriptContractTest, ComponentsAreCreatedUsedAndReleased) {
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

TEST_P(ScriptContractTest, ResetDropsEverything) {
    ASSERT_TRUE(add(lang().keepProcedure + lang().counter));
    EXPECT_EQ(eval("n"), "Int:41");
    reset();
    EXPECT_NE(eval("n"), "Int:41");
    EXPECT_FALSE(exec(lang().name == "JScript" ? "Keep(true, 1, 'x')" : "Keep True, 1, \"x\""));
}

TEST_P(ScriptContractTest, StepBudgetStopsRunawayCode) {
    engine_->setStepBudget(100000);
    const bool js = lang().name == "JScript";
    for (const std::string& runaway :
         js ? std::vector<std::string>{"while (true) {}", "for (;;) { try { } catch (e) { } }",
                                       "do { var s = 'x'; } while (1 / 1)"}
            : std::vector<std::string>{"Do\r\nLoop", "While True\r\nWend"}) {
        EXPECT_FALSE(exec(runaway)) << runaway;
        EXPECT_NE(err_.number, 0) << runaway;
    }
    // Bounded work within the budget still runs, and the engine stays usable.
    EXPECT_TRUE(exec(js ? "var k = 0; for (var i = 0; i < 100; i++) k += i;"
                        : "k = 0 : For i = 0 To 99 : k = k + i : Next"))
        << err_.description;
    EXPECT_EQ(eval("k"), "Int:4950");
}

INSTANTIATE_TEST_SUITE_P(Languages, ScriptContractTest, ::testing::Values(&kVBScript, &kJScript),
                         [](const ::testing::TestParamInfo<const Language*>& p) {
                             return p.param->name;
                         });

} // namespace
} // namespace cronsage
