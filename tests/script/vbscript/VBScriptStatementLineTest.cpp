// The lines of VBScript's faults; the lines of statements run against the
// script are in the contract both languages keep.

#include "script/vbscript/VBScriptEngine.h"

#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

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
