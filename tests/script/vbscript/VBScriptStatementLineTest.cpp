// A statement or expression run against the script (as the console runs a
// line, or the service an operation) is text of its own: a fault in it has no
// line of the script, a fault in a procedure it called has that procedure's.

#include "script/vbscript/VBScriptEngine.h"

#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

struct StatementCase {
    const char* name;
    bool expression;
    const char* statement;
    int32_t line;
};

class VBScriptStatementLine : public ::testing::TestWithParam<StatementCase> {};

TEST_P(VBScriptStatementLine, IsTheScriptsLineOrNone) {
    const StatementCase& c = GetParam();
    ScriptHost host;
    auto engine = makeVBScriptEngine(host);
    ScriptErrorInfo err;
    ASSERT_TRUE(engine->addCode(
        "' a comment\nFunction Go()\n  x = 1\n"
        "  Go = Divide_By(x, 0)\nEnd Function\n"
        "Sub Deeper()\n  y = Go()\nEnd Sub\nFunction One()\n  One = 1\nEnd Function\n",
        err))
        << err.description;
    Variant value;
    ASSERT_FALSE(c.expression ? engine->eval(c.statement, value, err)
                              : engine->executeStatement(c.statement, err));
    EXPECT_EQ(err.line, c.line) << err.description;
    if (c.line == 0) {
        EXPECT_EQ(err.column, 0) << "no column without a line";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, VBScriptStatementLine,
    ::testing::Values(StatementCase{"UndefinedProcedure", false, "y = Divide_By(1, 2)", 0},
                      StatementCase{"OwnRunTimeFault", false, "y = 1 / 0", 0},
                      StatementCase{"OnTheStatementsSecondLine", false, "y = 1\ny = 1 / 0", 0},
                      StatementCase{"FaultInsideTheScript", false, "Go", 4},
                      StatementCase{"FaultTwoCallsDeep", false, "Deeper", 4},
                      StatementCase{"ExpressionFaultInsideTheScript", true, "Go()", 4},
                      StatementCase{"ExpressionOfItsOwn", true, "1 / 0", 0},
                      StatementCase{"FaultAfterACallReturned", false, "y = One() : y = 1 / 0", 0},
                      StatementCase{"StatementThatDoesNotCompile", false, "y = (", 0}),
    [](const ::testing::TestParamInfo<StatementCase>& p) { return std::string(p.param.name); });

// The script's own code keeps its lines.
TEST(VBScriptStatementLine, TheScriptsOwnFaultKeepsItsLine) {
    ScriptHost host;
    auto engine = makeVBScriptEngine(host);
    ScriptErrorInfo err;
    ASSERT_FALSE(engine->addCode("x = 1\n\ny = 1 / 0\n", err));
    EXPECT_EQ(err.line, 3);
}

} // namespace
} // namespace cronsage
