/*
 * Runs real programs to check how processes are counted by name and how RunAndWait starts them,
 * waits and reports failure. The fixture starts long sleeps without waiting and keeps their pids,
 * so that it can kill and reap them at the end of a test. The other tests run system commands by
 * name, or names that cannot start.
 */
#include "shared/modProcess.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cronsage {
namespace {

// Copies of sleep under names no other process on the machine carries, so
// the counts below are this test's own.
class ProcessFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::vector<pid_t> children;
    std::string tag = "Probe" + std::to_string(::getpid()) + "x" +
                      std::to_string(QRandomGenerator::global()->bounded(1000000));

    // Killing is not enough: until waitpid collects it, a dead child stays in the process table as
    // a zombie.
    void TearDown() override {
        for (pid_t pid : children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    std::string copyOfSleep(const std::string& name) {
        const std::string path = dir.path().toStdString() + "/" + name;
        std::filesystem::copy_file(QStandardPaths::findExecutable("sleep").toStdString(), path);
        return path;
    }

    // The sleep of 60 seconds outlasts the checks. A pid is kept only after a successful start,
    // because kill with 0 or -1 would reach many processes instead of one.
    void start(const std::string& program) {
        RunResult run = RunAndWait(program, {"60"}, wsHidden, false);
        ASSERT_TRUE(run.started()) << run.description;
        children.push_back(run.pid);
    }

    // The list is cleared because TearDown runs again after the test, and by then the system may
    // have given those pids to other processes.
    void stopAll() {
        TearDown();
        children.clear();
    }
};

TEST_F(ProcessFixture, CountsRunningInstancesByName) {
    ASSERT_TRUE(dir.isValid());
    const std::string plain = copyOfSleep(tag);
    EXPECT_EQ(CountProcesses(tag), 0);
    start(plain);
    EXPECT_EQ(CountProcesses(tag), 1);
    start(plain);
    EXPECT_EQ(CountProcesses(tag), 2);
    // Linux marks the executable link of such a process as deleted, and the name must still match.
    std::filesystem::remove(plain); // replaced by an update while running
    EXPECT_EQ(CountProcesses(tag), 2);
    stopAll();
    EXPECT_EQ(CountProcesses(tag), 0);
}

TEST_F(ProcessFixture, NameMatchIgnoresCaseAndExeSuffix) {
    ASSERT_TRUE(dir.isValid());
    start(copyOfSleep(tag));           // e.g. Probe123x456
    start(copyOfSleep(tag + "W.exe")); // a name that carries ".exe" itself
    std::string upper = tag, lower = tag;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(c));
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(c));
    struct Case {
        std::string query;
        int expected;
    };
    // With the tag Probe1x2 the running names are Probe1x2 and Probe1x2W.exe. The query be1x2 ends
    // the first name only, and Probe1x2W matches the second once .exe is ignored. A query longer
    // than the name, as with the leading x, matches nothing.
    const Case cases[] = {
        {tag, 1},           {upper, 1},         {lower + ".EXE", 1},
        {tag.substr(3), 1}, // a suffix matches
        {tag + "W", 1},     {tag + "w.exe", 1}, {tag + "Z", 0},
        {"x" + tag, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountProcesses(c.query), c.expected) << c.query;
}

TEST(modProcess, CountsItself) {
    // readlink writes no terminator, so the last byte of the zeroed buffer is held back for it.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_GE(CountProcesses(std::filesystem::path(self).filename().string()), 1);
}

TEST(modProcess, RunAndWaitPassesArgumentsWithoutShell) {
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
    };
    // The test command exits with 0 when the two strings are equal and 1 when they differ. A shell
    // would split the space, expand $HOME and replace the star with file names.
    const Case cases[] = {
        {{"a b", "=", "a b"}, 0}, // one argument with a space stays one
        {{"a b", "=", "a"}, 1},
        {{"$HOME;", "=", "$HOME;"}, 0}, // nothing is expanded
        {{"*", "=", "*"}, 0},
    };
    for (const auto& c : cases) {
        RunResult run = RunAndWait("test", c.arguments, wsNormalFocus, true);
        ASSERT_TRUE(run.started()) << run.description;
        EXPECT_TRUE(run.waited);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << c.arguments[0];
    }
}

TEST(modProcess, RunAndWaitReportsWhatCannotStart) {
    for (const std::string program : {"no-such-program-for-cronsage", "/nonexistent/tool", ""}) {
        RunResult run = RunAndWait(program, {}, wsHidden, true);
        EXPECT_FALSE(run.started()) << program;
        EXPECT_NE(run.startError, 0);
        EXPECT_NE(run.description.find("Cannot start"), std::string::npos);
    }
}

TEST(modProcess, WaitingKeepsEventsFlowing) {
    bool ticked = false;
    // A timer of 0 ms fires only once an event loop runs, and after this line only RunAndWait can
    // run one.
    QTimer::singleShot(0, [&] { ticked = true; });
    RunResult run = RunAndWait("sleep", {"0.2"}, wsHidden, true);
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(ticked);
}

} // namespace
} // namespace cronsage
