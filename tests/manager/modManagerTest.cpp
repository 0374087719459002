// The manager's module helpers: the service probe and the list search.
#include "manager/modManager.h"

#include "shared/modServiceControl.h"
#include "tests/support/TempAppFolder.h"

#include <QComboBox>
#include <QListWidget>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cronsage {
namespace {

// A process of the given name: a copy of sleep, ended with the object.
class NamedProcess {
public:
    explicit NamedProcess(const std::string& name) {
        const std::string program = dir_.path() + name;
        std::filesystem::copy_file("/bin/sleep", program);
        std::string seconds = "60";
        std::string argv0 = program;
        char* argv[] = {argv0.data(), seconds.data(), nullptr};
        posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ);
    }
    ~NamedProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;
    pid_t pid() const { return pid_; }

private:
    TempAppFolder dir_{false};
    pid_t pid_ = 0;
};

pid_t EndedProcess() {
    pid_t pid = 0;
    std::string program = "/bin/true";
    char* argv[] = {program.data(), nullptr};
    posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    waitpid(pid, nullptr, 0);
    return pid;
}

enum class Lock { None, Empty, Garbage, LiveService, OtherProgram, Ended };

struct ProbeCase {
    const char* name;
    Lock lock;
    int processCount; // what counting would find
    bool running;
    bool counted; // whether the probe had to count
};

class IsServiceRunningTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(IsServiceRunningTest, TheLockFileAnswersBeforeTheProcessCount) {
    TempAppFolder folder(false);
    NamedProcess service("CronsageSvc");
    const std::string lockFile = folder.path() + std::string(kServiceLockFile);
    auto write = [&](const std::string& text) { std::ofstream(lockFile) << text; };
    switch (GetParam().lock) {
    case Lock::None:
        break;
    case Lock::Empty:
        write("");
        break;
    case Lock::Garbage:
        write("not a pid\n");
        break;
    case Lock::LiveService:
        write(std::to_string(service.pid()) + "\n");
        break;
    case Lock::OtherProgram:
        write(std::to_string(::getpid()) + "\n");
        break;
    case Lock::Ended:
        write(std::to_string(EndedProcess()) + "\n");
        break;
    }
    bool counted = false;
    const bool running = IsServiceRunning(folder.path(), [&](std::string_view name) {
        counted = true;
        EXPECT_EQ(name, "CronsageSvc.exe");
        return GetParam().processCount;
    });
    EXPECT_EQ(running, GetParam().running);
    EXPECT_EQ(counted, GetParam().counted);
}

INSTANTIATE_TEST_SUITE_P(
    LockFiles, IsServiceRunningTest,
    ::testing::Values(ProbeCase{"NoLockFileCountsAndFinds", Lock::None, 1, true, true},
                      ProbeCase{"NoLockFileCountsAndFindsNone", Lock::None, 0, false, true},
                      ProbeCase{"EmptyLockFileMeansStopped", Lock::Empty, 2, false, false},
                      ProbeCase{"UnreadablePidCounts", Lock::Garbage, 0, false, true},
                      ProbeCase{"LiveServicePid", Lock::LiveService, 0, true, false},
                      ProbeCase{"PidOfAnotherProgram", Lock::OtherProgram, 1, false, false},
                      ProbeCase{"PidOfAnEndedProcess", Lock::Ended, 1, false, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(clsServiceProbe, ReusesACountWhenTheLockFileCannotTell) {
    TempAppFolder folder(false);
    int counts = 0;
    int running = 1;
    clsServiceProbe probe(
        folder.path(), [&](std::string_view) { return ++counts, running; }, 4);
    EXPECT_TRUE(probe.Running());
    running = 0;
    for (int call = 2; call <= 4; ++call)
        EXPECT_TRUE(probe.Running()) << "call " << call << " reuses the first count";
    EXPECT_EQ(counts, 1);
    EXPECT_FALSE(probe.Running()) << "the fifth call counts again";
    EXPECT_EQ(counts, 2);

    std::ofstream(folder.path() + std::string(kServiceLockFile)) << "";
    for (int call = 0; call < 10; ++call)
        EXPECT_FALSE(probe.Running());
    EXPECT_EQ(counts, 2) << "a lock file that answers is never second-guessed";
}

struct FindCase {
    const char* name;
    const char* text;
    int index;
};

class FindListIndexTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindListIndexTest, FirstEntryEqualWhenTrimmedAndFolded) {
    const QStringList entries{"Alpha", " beta ", "BETA", "Größe", "  "};
    QListWidget list;
    list.addItems(entries);
    QComboBox combo;
    combo.addItems(entries);
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(FindListIndex(list, text), GetParam().index);
    EXPECT_EQ(FindListIndex(combo, text), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, FindListIndexTest,
    ::testing::Values(FindCase{"Exact", "Alpha", 0}, FindCase{"FoldedAndTrimmed", "  ALPHA ", 0},
                      FindCase{"FirstOfTwoMatches", "Beta", 1},
                      FindCase{"NonAsciiFolded", "grÖße", 3}, FindCase{"BlankFindsBlank", "", 4},
                      FindCase{"Missing", "gamma", -1}, FindCase{"InnerBlanksCount", "al pha", -1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(FindListIndex, EmptyListFindsNothing) {
    QListWidget list;
    EXPECT_EQ(FindListIndex(list, QString()), -1);
}

} // namespace
} // namespace cronsage
