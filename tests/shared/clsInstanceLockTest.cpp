// The single-instance lock: one holder per lock file, the holder's pid in the
// file while it holds, and clear failures for a file it cannot use.
#include "shared/clsInstanceLock.h"

#include "tests/support/RowName.h"
#include "tests/support/TempAppFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace cronsage {
namespace {

// A file that cannot be opened puts nothing into the buffer, so a missing file and an empty one
// both come back as "". An empty result therefore shows that no pid is there, not that the file
// exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(clsInstanceLock, OneHolderAtATimeWithItsPidInTheFile) {
    TempAppFolder folder(false);
    const std::string path = folder.path() + "program.lock";
    // The first lock sits behind a pointer so that it can be released in the middle of the test,
    // while the others live to the end of the scope.
    auto first = std::make_unique<clsInstanceLock>(path);
    ASSERT_EQ(first->state(), clsInstanceLock::State::Acquired) << first->error();
    EXPECT_EQ(first->path(), path);
    EXPECT_EQ(ReadFile(path), std::to_string(::getpid()) + "\n");

    // Both locks belong to this one process, so the lock must also conflict between two objects of
    // the same process. Classic POSIX record locks are owned by the process and would let the
    // second one in.
    clsInstanceLock second(path);
    EXPECT_EQ(second.state(), clsInstanceLock::State::HeldElsewhere);
    // Being held by another is an ordinary answer with its own state, so the error text stays
    // empty.
    EXPECT_EQ(second.error(), "");
    EXPECT_EQ(ReadFile(path), std::to_string(::getpid()) + "\n") << "the holder's pid stays";

    // The release must come before the third lock is made, which then acquires the same path.
    first.reset();
    EXPECT_EQ(ReadFile(path), "") << "no stale pid after the holder";
    clsInstanceLock third(path);
    EXPECT_EQ(third.state(), clsInstanceLock::State::Acquired);
}

TEST(clsInstanceLock, EachProgramHasItsOwnFile) {
    TempAppFolder folder(false);
    clsInstanceLock service(folder.path() + "service.lock");
    clsInstanceLock manager(folder.path() + "manager.lock");
    EXPECT_EQ(service.state(), clsInstanceLock::State::Acquired);
    EXPECT_EQ(manager.state(), clsInstanceLock::State::Acquired);
}

TEST(clsInstanceLock, IsHeldAnswersForTheFileAlone) {
    TempAppFolder folder(false), other(false);
    const std::string path = folder.path() + "program.lock";
    EXPECT_FALSE(clsInstanceLock::IsHeld(path)) << "no file: nobody runs";
    clsInstanceLock elsewhere(other.path() + "program.lock");
    EXPECT_FALSE(clsInstanceLock::IsHeld(path)) << "another folder's holder changes nothing";
    {
        clsInstanceLock holder(path);
        ASSERT_EQ(holder.state(), clsInstanceLock::State::Acquired);
        EXPECT_TRUE(clsInstanceLock::IsHeld(path));
        // A probe takes nothing from the holder, and a new owner is not fooled
        // by a probe: the probe's lock is gone when it returns.
        EXPECT_TRUE(clsInstanceLock::IsHeld(path));
    }
    EXPECT_FALSE(clsInstanceLock::IsHeld(path)) << "the file stays, the holder is gone";
    clsInstanceLock next(path);
    EXPECT_EQ(next.state(), clsInstanceLock::State::Acquired);
}

struct UnusableCase {
    const char* what;
    // The rows pass lambdas that capture nothing, since only those convert to a plain function
    // pointer.
    void (*prepare)(const std::string& path); // makes `path` unusable
};

void PrintTo(const UnusableCase& row, std::ostream* os) {
    *os << row.what;
}

class clsInstanceLockUnusable : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(clsInstanceLockUnusable, FailsNamingTheFile) {
    TempAppFolder folder(false);
    const std::string path = folder.path() + "sub/program.lock";
    // The path is spoiled before the lock is constructed, because the constructor already tries to
    // take it.
    GetParam().prepare(path);
    clsInstanceLock lock(path);
    EXPECT_EQ(lock.state(), clsInstanceLock::State::Failed);
    EXPECT_NE(lock.error().find(path), std::string::npos) << lock.error();
}

INSTANTIATE_TEST_SUITE_P(
    Files, clsInstanceLockUnusable,
    ::testing::Values(UnusableCase{"missing folder", [](const std::string&) {}},
                      UnusableCase{"a symbolic link",
                                   [](const std::string& path) {
                                       const auto dir = std::filesystem::path(path).parent_path();
                                       // The folder has to exist here, or the row would fail for
                                       // the same reason as "missing folder" and say nothing about
                                       // links.
                                       std::filesystem::create_directory(dir);
                                       // Nothing exists at the link's target. An ordinary creating
                                       // open would follow the link and make "elsewhere", so the
                                       // lock fails only if it refuses the link itself.
                                       std::filesystem::create_symlink(dir / "elsewhere", path);
                                   }},
                      UnusableCase{"a folder",
                                   [](const std::string& path) {
                                       // The last part of the path becomes a folder too, so a
                                       // folder stands exactly where the lock file should go.
                                       std::filesystem::create_directories(path);
                                   }}),
    RowNameOfWhat());

} // namespace
} // namespace cronsage
