// The manager's module helpers: the service probe and the list search.
#include "manager/modManager.h"

#include "shared/clsInstanceLock.h"
#include "shared/modServiceControl.h"
#include "tests/support/TempAppFolder.h"

#include <QComboBox>
#include <QListWidget>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Checks how IsServiceRunning answers for a folder and how FindListIndex picks an entry. Each
// probe case puts a fresh folder's lock file into one state while a copied sleep program runs
// under the name CronsageSvc, then compares the answer with the expected one. The search cases
// give the same entries to a list widget and a combo box, so both must report the same index. The
// process environment declared here is handed on to that spawned program.
extern char** environ;

namespace cronsage {
namespace {

// A process of the given name: a copy of sleep, ended with the object.
class NamedProcess {
public:
    explicit NamedProcess(const std::string& name) {
        // The name is appended without a separator; a path() that did not end in one would put the
        // copy beside the folder instead of in it.
        const std::string program = dir_.path() + name;
        std::filesystem::copy_file("/bin/sleep", program);
        std::string seconds = "60";
        // posix_spawn takes pointers to writable characters, so the arguments sit in local strings
        // that outlive the call.
        std::string argv0 = program;
        char* argv[] = {argv0.data(), seconds.data(), nullptr};
        posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ);
    }
    ~NamedProcess() {
        // kill() with 0 signals the caller's whole process group, so a pid that was not set must
        // not reach it.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        // Waiting reaps the child, and it has ended before dir_ is destroyed after this body.
        waitpid(pid_, nullptr, 0);
    }
    // A copy would kill and wait for the same pid a second time.
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;
    pid_t pid() const { return pid_; }

private:
    TempAppFolder dir_{false};
    pid_t pid_ = 0;
};

enum class Lock { None, Empty, PidOfANamedService, Held, HeldThenLetGo };

struct ProbeCase {
    const char* name;
    Lock lock;
    bool running;
};

class IsServiceRunningTest : public ::testing::TestWithParam<ProbeCase> {};

// Only the folder's lock answers: a process named like the service (another
// folder's, or any program of that name), or a pid written in the file, never
// does.
TEST_P(IsServiceRunningTest, OnlyTheFoldersHeldLockAnswers) {
    TempAppFolder folder(false);
    NamedProcess service("CronsageSvc");
    const std::string lockFile = folder.path() + std::string(kServiceLockFile);
    // Declared outside the switch so that a held lock lasts until the probe has run.
    std::optional<clsInstanceLock> lock;
    switch (GetParam().lock) {
    case Lock::None:
        break;
    case Lock::Empty:
        // The temporary stream creates the file and closes it at the end of the statement, before
        // the probe.
        std::ofstream(lockFile) << "";
        break;
    case Lock::PidOfANamedService:
        std::ofstream(lockFile) << std::to_string(service.pid()) << "\n";
        break;
    case Lock::Held:
        lock.emplace(lockFile);
        ASSERT_EQ(lock->state(), clsInstanceLock::State::Acquired);
        break;
    case Lock::HeldThenLetGo:
        // The temporary releases the lock at the semicolon. With parentheses instead of braces
        // this would declare a variable called lockFile.
        clsInstanceLock{lockFile};
        break;
    }
    EXPECT_EQ(IsServiceRunning(folder.path()), GetParam().running);
}

INSTANTIATE_TEST_SUITE_P(LockFiles, IsServiceRunningTest,
                         ::testing::Values(ProbeCase{"NoLockFileWhileANamedProcessRuns", Lock::None,
                                                     false},
                                           ProbeCase{"EmptyLockFile", Lock::Empty, false},
                                           ProbeCase{"PidOfANamedServiceWithoutTheLock",
                                                     Lock::PidOfANamedService, false},
                                           ProbeCase{"HeldLock", Lock::Held, true},
                                           ProbeCase{"LockLetGo", Lock::HeldThenLetGo, false}),
                         [](const auto& row) { return std::string(row.param.name); });

struct FindCase {
    const char* name;
    const char* text;
    int index;
};

class FindListIndexTest : public ::testing::TestWithParam<FindCase> {};

// "Beta" matches both " beta " at 1 and "BETA" at 2, and the lower index wins. An empty text
// equals the blank entry at 4 once that is trimmed, while "al pha" keeps its inner blank and gives
// -1.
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
