// The backup on disk is always a fresh file of its writer, readable by the
// writer only, whatever stood at the target: a file someone else made for
// reading it, or a symbolic link to a file that must not be touched.
#include "backup/modBackupFile.h"
#include "tests/support/TempAppFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace cronsage {
namespace {

enum class AtTarget { Nothing, SharedFileOfAnotherUser, SymbolicLink };

struct TargetCase {
    const char* name;
    AtTarget atTarget;
};

void PrintTo(const TargetCase& c, std::ostream* out) {
    *out << c.name;
}

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class BackupTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(BackupTargetTest, IsAFreshPrivateFileOfTheWriter) {
    TempAppFolder folder(false);
    const std::string target = folder.path() + "shared.madb";
    const std::string victim = folder.path() + "victim.txt";
    std::ofstream(victim) << "untouched";
    switch (GetParam().atTarget) {
    case AtTarget::Nothing:
        break;
    case AtTarget::SharedFileOfAnotherUser:
        std::ofstream(target) << "old";
        ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
        // Only root can hand the file to another user; others test the mode.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        }
        break;
    case AtTarget::SymbolicLink:
        std::filesystem::create_symlink(victim, target);
        break;
    }

    ASSERT_EQ(WriteBackupFile(target, "AB"), "");

    struct stat written {};
    ASSERT_EQ(::lstat(target.c_str(), &written), 0);
    EXPECT_TRUE(S_ISREG(written.st_mode)) << "a link is replaced, never followed";
    EXPECT_EQ(written.st_mode & 07777, 0600u);
    EXPECT_EQ(written.st_uid, ::geteuid());
    EXPECT_EQ(Read(target), "4142");
    EXPECT_EQ(Read(victim), "untouched");
}

INSTANTIATE_TEST_SUITE_P(Targets, BackupTargetTest,
                         ::testing::Values(TargetCase{"NewFile", AtTarget::Nothing},
                                           TargetCase{"SharedFileOfAnotherUser",
                                                      AtTarget::SharedFileOfAnotherUser},
                                           TargetCase{"SymbolicLink", AtTarget::SymbolicLink}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace cronsage
