#include "base/clsChildProcess.h"

#include "base/clsProcessStarter.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace cronsage {
namespace {

// Whether pid is still a process or an unreaped zombie of ours.
bool ProcessEntryExists(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    return stat.good();
}

clsChildProcess StartSleeper() {
    return clsProcessStarter("sleep", {"60"}).inputFromNull().start();
}

TEST(ChildProcess, TryWaitAnswersAtOnceWhileTheProgramRuns) {
    clsChildProcess child = StartSleeper();
    ASSERT_TRUE(child.started());
    EXPECT_FALSE(child.tryWait().has_value());
    ASSERT_TRUE(child.signal(SIGKILL));
    const ProcessExit end = child.wait();
    EXPECT_EQ(end.signal, SIGKILL);
    // Once ended, the handle keeps the answer and signals nobody.
    ASSERT_TRUE(child.tryWait().has_value());
    EXPECT_EQ(child.tryWait()->signal, SIGKILL);
    EXPECT_FALSE(child.signal(SIGTERM));
}

TEST(ChildProcess, WaitPumpingCallsThePumpUntilTheEnd) {
    clsChildProcess child = StartSleeper();
    ASSERT_TRUE(child.started());
    int pumped = 0;
    // The pump is where the caller's events run; here one of them ends the wait.
    const ProcessExit end = child.waitPumping([&] {
        if (pumped++ == 0) child.signal(SIGTERM);
    });
    EXPECT_GE(pumped, 1);
    EXPECT_EQ(end.status(), 128 + SIGTERM);
}

TEST(ChildProcess, WaitForReturnsNothingWhenTheTimeRunsOutAndTheEndWhenItComes) {
    clsChildProcess child = StartSleeper();
    ASSERT_TRUE(child.started());
    EXPECT_FALSE(child.waitFor(std::chrono::milliseconds(0)).has_value());
    EXPECT_FALSE(child.waitFor(std::chrono::milliseconds(5)).has_value());
    ASSERT_TRUE(child.signal(SIGTERM));
    const std::optional<ProcessExit> end = child.waitFor(std::chrono::milliseconds(-1));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->signal, SIGTERM);
}

// How a program we stop waiting for is ended: SIGTERM, and SIGKILL for one
// that ignores it once the grace is over.
struct TerminateCase {
    const char* label;
    std::vector<std::string> argv;
    int signal; // what ended it
};

class ChildTerminate : public ::testing::TestWithParam<TerminateCase> {};

TEST_P(ChildTerminate, EndsAndReapsTheProgram) {
    const TerminateCase& c = GetParam();
    clsChildProcess child = clsProcessStarter(c.argv.front(), {c.argv.begin() + 1, c.argv.end()})
                                .inputFromNull()
                                .start();
    ASSERT_TRUE(child.started());
    const pid_t pid = child.pid();
    // The signal must find sleep itself, past the shell's trap and exec.
    std::string comm;
    for (int i = 0; i < 1000 && comm != "sleep"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::ifstream("/proc/" + std::to_string(pid) + "/comm") >> comm;
    }
    ASSERT_EQ(comm, "sleep");
    const ProcessExit end = child.terminate(std::chrono::milliseconds(20));
    EXPECT_EQ(end.signal, c.signal);
    EXPECT_FALSE(ProcessEntryExists(pid)) << "reaped, no zombie left";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ChildTerminate,
    ::testing::Values(
        TerminateCase{"sleep", {"sleep", "30"}, SIGTERM},
        // exec keeps the ignored SIGTERM, so the sleep itself ignores it
        TerminateCase{"ignoring_SIGTERM", {"sh", "-c", "trap '' TERM; exec sleep 30"}, SIGKILL}),
    [](const ::testing::TestParamInfo<TerminateCase>& p) { return std::string(p.param.label); });

TEST(ChildProcess, ReleasedProcessIsLeftToTheCaller) {
    pid_t pid = 0;
    {
        clsChildProcess child = clsProcessStarter("true").start();
        ASSERT_TRUE(child.started());
        pid = child.release();
        EXPECT_FALSE(child.signal(SIGTERM));
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid); // nobody reaped it behind our back
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ChildProcess, UnwaitedChildIsReapedInTheBackground) {
    pid_t pid = 0;
    {
        clsChildProcess child = clsProcessStarter("true").start();
        ASSERT_TRUE(child.started());
        pid = child.pid();
    }
    // The reaper runs on its own thread; give it time rather than race it.
    for (int i = 0; i < 1000 && ProcessEntryExists(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(ProcessEntryExists(pid));
}

TEST(ChildProcess, MovedHandleOwnsTheProcess) {
    clsChildProcess first = StartSleeper();
    ASSERT_TRUE(first.started());
    const pid_t pid = first.pid();
    clsChildProcess second = std::move(first);
    EXPECT_EQ(second.pid(), pid);
    EXPECT_FALSE(first.signal(SIGKILL)); // NOLINT(bugprone-use-after-move): the moved-from is inert
    EXPECT_TRUE(second.signal(SIGKILL));
    EXPECT_EQ(second.wait().signal, SIGKILL);
}

} // namespace
} // namespace cronsage
