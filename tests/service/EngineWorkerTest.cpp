// The engine worker ends a run whatever its script does: code that defeats
// the engines' own step checks and built-ins that never come back to them
// end by the time limit or by the stop, and a crash inside the worker fails
// only the run it made. The worker is kept between runs, with its script
// loaded, and a fresh one takes over after an end.
#include "service/clsEngineWorker.h"
#include "tests/support/RowName.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace cronsage {
namespace {

using namespace std::chrono_literals;
using Ending = clsEngineWorker::Ending;

struct StallCase {
    const char* what;
    const char* language;
    const char* code; // defines Stall
    // The engine's own guard ends it at once (out of memory, the regular
    // expression's match limit): it must simply come back.
    bool endsByItself = false;
};

// Each defines a procedure Stall that never ends on its own, or not within
// the limit, in a way the step checks cannot see.
const StallCase kStalls[] = {
    {"JsNoBreakSpaceBeforeWhile", "JScript", "function Stall() {\xC2\xA0while (true) {} }"},
    {"JsLineSeparatorInComment", "JScript",
     "function Stall() { // a note\xE2\x80\xA8 while (true) {} }"},
    {"JsDivisionTakenForRegex", "JScript",
     "function Stall() { var a = 1; var b = a++ / 2; while (true) {} var c = 3 / 1; }"},
    {"JsWithHidingTheStep", "JScript",
     "function Stall() { with ({__csStep: function () { return true; }}) { while (true) {} } }"},
    {"JsWithHandingOutEval", "JScript",
     "function Stall() { var o = {}; Object.defineProperty(o, 'e', {get: function () { "
     "return eval; }}); with (o) { e('while (true) {}'); } }"},
    {"JsGetterRecursingThroughCatch", "JScript",
     "function Stall() { var o = {}; Object.defineProperty(o, 'x', {get: function () { "
     "try { return this.x; } catch (e) { return this.x; } }}); return o.x; }"},
    {"JsLongLoopBody", "JScript",
     "function Stall() { while (true) { new Array(20000000).join('x'); } }"},
    {"JsCatastrophicRegExp", "JScript",
     "function Stall() { /(x+x+)+y/.test(new Array(40).join('x')); }"},
    {"JsCatchesTheLimitAndReturns", "JScript",
     "function Stall() { try { while (true) {} } catch (e) {} }"},
    {"VbsHugeString", "VBScript", "Sub Stall\n  Dim s : s = String(2000000000, \"x\")\nEnd Sub",
     true},
    {"VbsReplaceOnALongText", "VBScript",
     "Sub Stall\n  Dim s : s = String(100000000, \"a\")\n"
     "  Do\n    s = Replace(s, \"a\", \"b\")\n  Loop\nEnd Sub"},
    {"VbsCatastrophicRegExp", "VBScript",
     "Sub Stall\n  Dim r : Set r = New RegExp\n  r.Pattern = \"(a*)*b\"\n"
     "  r.Test String(40000, \"a\")\nEnd Sub",
     true},
    {"VbsResumeNextOverTheLimit", "VBScript",
     "Sub Stall\n  On Error Resume Next\n  Do\n  Loop\nEnd Sub"},
};

class WorkerStallTest : public ::testing::TestWithParam<StallCase> {
protected:
    void SetUp() override {
        worker.SetTimeLimit(1s);
        worker.SetStopRequest(&stop);
        const auto loaded = worker.Load(GetParam().language, GetParam().code);
        ASSERT_TRUE(loaded.ok()) << loaded.error.description;
    }
    std::string call() const {
        return std::string(GetParam().language) == "JScript" ? "Stall()" : "Stall";
    }
    std::atomic<int> stop{0};
    clsEngineWorker worker;
};

INSTANTIATE_TEST_SUITE_P(Cases, WorkerStallTest, ::testing::ValuesIn(kStalls), RowNameOfWhat());

TEST_P(WorkerStallTest, EndsByTheLimitAndTheNextRunWorks) {
    const auto outcome = worker.Run(call());
    EXPECT_EQ(outcome.ending, GetParam().endsByItself ? Ending::Returned : Ending::TimeLimit)
        << outcome.error.number << " " << outcome.error.description;
    // Where the worker was ended, the next run loads the script into a new one.
    worker.SetTimeLimit(0s);
    const auto after =
        worker.Run(std::string(GetParam().language) == "JScript" ? "typeof Stall" : "Dim x");
    EXPECT_TRUE(after.ok()) << after.error.description;
}

// The rows that would run on without the stop.
std::vector<StallCase> Endless() {
    std::vector<StallCase> rows;
    for (const auto& row : kStalls)
        if (!row.endsByItself) rows.push_back(row);
    return rows;
}

class WorkerStopTest : public WorkerStallTest {};

INSTANTIATE_TEST_SUITE_P(Cases, WorkerStopTest, ::testing::ValuesIn(Endless()), RowNameOfWhat());

TEST_P(WorkerStopTest, EndsByTheStop) {
    worker.SetTimeLimit(0s);
    std::thread stopper([this] {
        std::this_thread::sleep_for(300ms);
        stop = SIGTERM;
    });
    const auto outcome = worker.Run(call());
    stopper.join();
    EXPECT_EQ(outcome.ending, Ending::Stopped);
    EXPECT_EQ(outcome.request, SIGTERM);
    EXPECT_EQ(worker.WorkerId(), 0);
}

struct LanguageCase {
    const char* what;
    const char* language;
    const char* code;  // Bump adds one to a global; Check(n) raises unless it is n; Crash
    const char* bump;  // the statements in the language
    const char* check; // Check with %d for the expected count
    const char* crash;
};

const LanguageCase kLanguages[] = {
    {"JScript", "JScript",
     "var n = 0; function Bump() { n++; }\n"
     "function Check(k) { if (n != k) throw new Error('count ' + n); }\n"
     "function Crash() { new ActiveXObject('WScript.Shell').Run("
     "'sh -c \"kill -SEGV $PPID; sleep 5\"', 0, true); }",
     "Bump()", "Check(%d)", "Crash()"},
    {"VBScript", "VBScript",
     "Dim n\nn = 0\nSub Bump\n  n = n + 1\nEnd Sub\n"
     "Sub Check(k)\n  If n <> k Then Err.Raise 5, \"t\", \"count \" & n\nEnd Sub\n"
     "Sub Crash\n  CreateObject(\"WScript.Shell\").Run "
     "\"sh -c \"\"kill -SEGV $PPID; sleep 5\"\"\", 0, True\nEnd Sub",
     "Bump", "Check %d", "Crash"},
};

class WorkerLifeTest : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override {
        const auto loaded = worker.Load(GetParam().language, GetParam().code);
        ASSERT_TRUE(loaded.ok()) << loaded.error.description;
    }
    std::string check(int n) const {
        char text[64];
        std::snprintf(text, sizeof text, GetParam().check, n);
        return text;
    }
    clsEngineWorker worker;
};

INSTANTIATE_TEST_SUITE_P(BothLanguages, WorkerLifeTest, ::testing::ValuesIn(kLanguages),
                         RowNameOfWhat());

TEST_P(WorkerLifeTest, KeepsTheScriptLoadedBetweenRuns) {
    const pid_t pid = worker.WorkerId();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(worker.Run(GetParam().bump).ok());
    EXPECT_TRUE(worker.Run(GetParam().bump).ok());
    const auto counted = worker.Run(check(2));
    EXPECT_TRUE(counted.ok()) << counted.error.description;
    EXPECT_EQ(worker.WorkerId(), pid);
}

TEST_P(WorkerLifeTest, ACrashInAComponentFailsOnlyThatRun) {
    EXPECT_TRUE(worker.Run(GetParam().bump).ok());
    const auto crashed = worker.Run(GetParam().crash);
    EXPECT_EQ(crashed.ending, Ending::Crashed);
    EXPECT_EQ(crashed.error.number, 51);
    EXPECT_NE(crashed.error.description.find("SIGSEGV"), std::string::npos)
        << crashed.error.description;
    // A fresh worker with the script loaded again: the count starts over.
    EXPECT_TRUE(worker.Run(GetParam().bump).ok());
    const auto counted = worker.Run(check(1));
    EXPECT_TRUE(counted.ok()) << counted.error.description;
}

TEST_P(WorkerLifeTest, AScriptErrorComesBackWithItsPlace) {
    const auto failed = worker.Run(check(7));
    EXPECT_EQ(failed.ending, Ending::Returned);
    EXPECT_NE(failed.error.number, 0);
    EXPECT_NE(failed.error.description.find("count 0"), std::string::npos)
        << failed.error.description;
    EXPECT_GT(failed.error.line, 0);
}

// An operation's call: the procedure by name, a long text of NULs as a value
// and a checked literal, through the worker's frames; its error comes back
// as from a statement.
TEST_P(WorkerLifeTest, CallsAProcedureWithValues) {
    using Kind = ScriptArgument::Kind;
    EXPECT_TRUE(worker.Call("Bump", {}).ok());
    const std::vector<ScriptArgument> count = {{Kind::Literal, "1"}};
    const auto counted = worker.Call("Check", count);
    EXPECT_TRUE(counted.ok()) << counted.error.description;
    const auto failed = worker.Call("Check", std::vector<ScriptArgument>{{Kind::Literal, "7"}});
    EXPECT_EQ(failed.ending, Ending::Returned);
    EXPECT_NE(failed.error.description.find("count 1"), std::string::npos)
        << failed.error.description;
    EXPECT_GT(failed.error.line, 0);
    // A text is no count: Check raises, naming the count it holds.
    EXPECT_TRUE(worker.Run(GetParam().bump).ok());
    const std::vector<ScriptArgument> nuls = {{Kind::Text, std::string(1u << 20, '\0')}};
    const auto long_ = worker.Call("Check", nuls);
    EXPECT_EQ(long_.ending, Ending::Returned);
    EXPECT_NE(long_.error.description.find("count 2"), std::string::npos)
        << long_.error.description;
}

TEST(EngineWorker, EndingItLeavesNoProcess) {
    clsEngineWorker worker;
    ASSERT_TRUE(worker.Load("JScript", "var x = 1;").ok());
    const pid_t pid = worker.WorkerId();
    ASSERT_GT(pid, 0);
    worker.End();
    EXPECT_EQ(::kill(pid, 0), -1);
}

} // namespace
} // namespace cronsage
