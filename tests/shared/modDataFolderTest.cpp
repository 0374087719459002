// Where a program keeps its data: the choice between a portable folder, a
// user's XDG folders and root's system folders; the first start that makes
// the database; the advice for files that cannot be used; the warning for a
// settings file others can read.
#include "shared/modDataFolder.h"

#include "shared/modConfig.h"
#include "tests/support/TempAppFolder.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace cronsage {
namespace {

// One row of the choice: what is known about the program and its environment, and the place that
// must follow from it.
struct ChoiceCase {
    const char* name;
    DataFolderInputs inputs;
    DataFolderKind kind;
    const char* dataFolder;
    const char* configFile;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.name;
}

class DataFolderChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DataFolderChoiceTest, FollowsTheProgramsFolderAndTheEnvironment) {
    const ChoiceCase& c = GetParam();
    // The choice depends on the inputs alone, so the rows can name folders that need not exist on
    // the machine.
    const DataFolderPlace place = ChooseDataFolder(c.inputs);
    EXPECT_EQ(place.kind, c.kind);
    EXPECT_EQ(place.programFolder, c.inputs.programFolder);
    EXPECT_EQ(place.dataFolder, c.dataFolder);
    EXPECT_EQ(place.configFile, c.configFile);
}

// The first flag outranks the second: with it set, even root keeps its data beside the program.
// Otherwise the second flag leads to the system folders, whatever the XDG values say. For a user,
// "/x/data" becomes "/x/data/cronsage/", and the trailing slash of "/x/config/" is not doubled. A
// relative value such as "data" counts as unset and falls back to the home folder.
INSTANTIATE_TEST_SUITE_P(
    Places, DataFolderChoiceTest,
    ::testing::Values(
        ChoiceCase{"PortableFolder",
                   {"/srv/cs/", true, false, "/home/ann", "/x/data", "/x/config"},
                   DataFolderKind::Portable,
                   "/srv/cs/",
                   "/srv/cs/cronsage.conf"},
        ChoiceCase{"PortableFolderOfRoot",
                   {"/srv/cs/", true, true, "/root", "", ""},
                   DataFolderKind::Portable,
                   "/srv/cs/",
                   "/srv/cs/cronsage.conf"},
        ChoiceCase{"UserWithXdgFolders",
                   {"/usr/lib/cronsage/", false, false, "/home/ann", "/x/data", "/x/config/"},
                   DataFolderKind::User,
                   "/x/data/cronsage/",
                   "/x/config/cronsage/cronsage.conf"},
        ChoiceCase{"UserWithDefaults",
                   {"/usr/lib/cronsage/", false, false, "/home/ann", "", ""},
                   DataFolderKind::User,
                   "/home/ann/.local/share/cronsage/",
                   "/home/ann/.config/cronsage/cronsage.conf"},
        ChoiceCase{"RelativeXdgFoldersAreIgnored",
                   {"/usr/lib/cronsage/", false, false, "/home/ann", "data", "config"},
                   DataFolderKind::User,
                   "/home/ann/.local/share/cronsage/",
                   "/home/ann/.config/cronsage/cronsage.conf"},
        ChoiceCase{"RootOfAnInstallation",
                   {"/usr/lib/cronsage/", false, true, "/root", "/x/data", "/x/config"},
                   DataFolderKind::System,
                   "/var/lib/cronsage/",
                   "/etc/cronsage/cronsage.conf"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PrepareDataFolder, MakesThePrivateFolderAndDatabaseOnceAndSaysSo) {
    TempAppFolder home(false);
    DataFolderPlace place;
    place.kind = DataFolderKind::User;
    place.programFolder = "/usr/lib/cronsage/";
    place.dataFolder = home.path() + ".local/share/cronsage/";
    place.configFile = home.path() + ".config/cronsage/cronsage.conf";

    const DataFolderReady first = PrepareDataFolder(place);
    EXPECT_EQ(first.error, "");
    // The notice has to contain the database's full path, so the user learns where the data went.
    EXPECT_NE(first.made.find(DatabasePath(place.dataFolder)), std::string::npos) << first.made;
    struct stat folder {
    }, database{};
    ASSERT_EQ(::stat(place.dataFolder.c_str(), &folder), 0);
    // The mask 07777 keeps the set-id and sticky bits in the comparison, so the mode must be 0700
    // exactly, with nothing extra.
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(DatabasePath(place.dataFolder).c_str(), &database), 0);
    EXPECT_EQ(database.st_mode & 07777, 0600u);

    // The second call finds the folder and database of the first. That is a success with nothing
    // to report, not an error.
    const DataFolderReady again = PrepareDataFolder(place);
    EXPECT_EQ(again.error, "");
    EXPECT_EQ(again.made, "") << "said once, by the program that made it";
}

TEST(PrepareDataFolder, APortableFolderIsLeftAsItIs) {
    TempAppFolder app(false);
    // In a portable place the program folder and the data folder are the same path.
    DataFolderPlace place{DataFolderKind::Portable, app.path(), app.path(), ConfigPath(app.path())};
    EXPECT_EQ(PrepareDataFolder(place).made, "");
    // The call reports nothing and also creates nothing: the database is still absent afterwards.
    EXPECT_FALSE(std::filesystem::exists(app.databasePath()));
}

TEST(PrepareDataFolder, AFolderThatCannotBeMadeSaysWhich) {
    TempAppFolder home(false);
    // A regular file stands where a parent folder is needed. Making the folder then fails for root
    // as well, which a mere lack of permission would not ensure.
    std::ofstream(home.path() + "file") << "x";
    DataFolderPlace place{DataFolderKind::User, "/usr/lib/cronsage/",
                          home.path() + "file/cronsage/", home.path() + "cronsage.conf"};
    const DataFolderReady ready = PrepareDataFolder(place);
    EXPECT_EQ(ready.made, "");
    // The message names the whole data folder that was wanted, not just the part of the path that
    // is blocked.
    EXPECT_NE(ready.error.find("cannot make its data folder " + place.dataFolder),
              std::string::npos)
        << ready.error;
}

TEST(PrepareDataFolder, NoHomeFolderMakesNothingHere) {
    // With no home and no XDG folder the choice still returns a place. The failure is reported
    // only when that place is prepared.
    const DataFolderPlace place =
        ChooseDataFolder({"/usr/lib/cronsage/", false, false, "", "", ""});
    const DataFolderReady ready = PrepareDataFolder(place);
    EXPECT_NE(ready.error.find("set HOME, or XDG_DATA_HOME"), std::string::npos) << ready.error;
    // The path is relative and so is looked up in the working folder of the test run. A .local
    // left there by something else would fail this check too.
    EXPECT_FALSE(std::filesystem::exists(".local")) << "nothing made in the working folder";
}

// Which file, why, and what to do.
TEST(FileAccessAdvice, AFileOfAnotherUserNamesTheOwnerAndTheWayOut) {
    // The skip leaves the test at once, so the change of owner below runs only as root.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    TempAppFolder app(false);
    const std::string lock = app.path() + "cronsage-manager.lock";
    std::ofstream(lock) << "";
    ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
    // The error number is passed in instead of being provoked, because root could open this file
    // in spite of its owner.
    const std::string advice = FileAccessAdvice(lock, EACCES);
    EXPECT_TRUE(advice.starts_with("The lock file " + lock + " cannot be used: ")) << advice;
    EXPECT_NE(advice.find("belongs to user "), std::string::npos) << advice;
    EXPECT_NE(advice.find("copy the folder with its programs"), std::string::npos) << advice;
}

// When the file is our own, changing its mode is enough, so the advice gives a command instead of
// telling the user to copy the folder.
TEST(FileAccessAdvice, AFileOfOursSaysItsModeAndTheCommand) {
    TempAppFolder app;
    ::chmod(app.databasePath().c_str(), 0400);
    const std::string advice = FileAccessAdvice(app.databasePath(), EACCES);
    EXPECT_TRUE(advice.starts_with("The database " + app.databasePath())) << advice;
    // The 0400 is read from the file itself, since the call receives only a path and an error
    // number.
    EXPECT_NE(
        advice.find("Its mode is 0400; make it yours to write: chmod u+rwX " + app.databasePath()),
        std::string::npos)
        << advice;
}

TEST(FileAccessAdvice, AReadOnlyFileSystemSaysWhereToGo) {
    // EROFS by itself selects this advice, so the test needs no file system that is really
    // read-only.
    const std::string advice = FileAccessAdvice("/srv/cs/cronsage-service.log", EROFS);
    EXPECT_NE(advice.find("The log /srv/cs/cronsage-service.log cannot be used"), std::string::npos)
        << advice;
    EXPECT_NE(advice.find("copy the folder with its programs to a writable place"),
              std::string::npos)
        << advice;
}

// A warning needs two things together: a password in the content and a mode that lets someone
// besides the owner read it.
struct LooseSettingsCase {
    const char* name;
    const char* content;
    mode_t mode;
    bool warned;
};

void PrintTo(const LooseSettingsCase& c, std::ostream* out) {
    *out << c.name;
}

class LooseSettingsTest : public ::testing::TestWithParam<LooseSettingsCase> {};

TEST_P(LooseSettingsTest, WarnsOnlyForAPasswordOthersCanRead) {
    const LooseSettingsCase& c = GetParam();
    TempAppFolder app(false);
    app.writeConfig(c.content);
    const std::string file = ConfigPath(app.path());
    // The mode is set after the file is written, so the umask cannot change what the row asks for.
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    const std::string warning = ConfigFileWarning(file);
    // The rows without a warning end here, because the checks below would fail on an empty text.
    if (!c.warned) {
        EXPECT_EQ(warning, "");
        return;
    }
    EXPECT_NE(warning.find("the settings file " + file + " holds the database password"),
              std::string::npos)
        << warning;
    // The command comes last with nothing after it, so it can be copied as it stands.
    EXPECT_TRUE(warning.ends_with("chmod 600 " + file)) << warning;
}

// 0640 adds only the group's read bit to 0600, and that is already enough for a warning. 0644
// without a password is not.
INSTANTIATE_TEST_SUITE_P(
    Files, LooseSettingsTest,
    ::testing::Values(LooseSettingsCase{"ReadableByAll", "DatabasePassword=s\n", 0644, true},
                      LooseSettingsCase{"ReadableByTheGroup", "DatabasePassword=s\n", 0640, true},
                      LooseSettingsCase{"Private", "DatabasePassword=s\n", 0600, false},
                      LooseSettingsCase{"NoPassword", "RunTimeLimit=5\n", 0644, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ConfigFileWarning, NoFileNoWarning) {
    // A settings file that does not exist is no fault here: the result is the same empty text as
    // for a private file.
    EXPECT_EQ(ConfigFileWarning("/nonexistent/cronsage.conf"), "");
}

} // namespace
} // namespace cronsage
