// The manager's start: one copy per app folder, and a database that cannot
// serve it is a start failure with the reason, never the password.
#include "manager/modMain.h"

#include "manager/frmMain.h"
#include "shared/clsDBConnection.h"
#include "shared/clsInstanceLock.h"
#include "shared/modConfig.h"
#include "shared/modMessageBox.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace cronsage {
namespace {

ManagerSeams QuietSeams() {
    ManagerSeams seams;
    seams.serviceRunning = [] { return false; };
    seams.controlService = [](ServiceCommand) { return ServiceControlResult{true, ""}; };
    seams.popupMenu = [](QMenu&, const QPoint&) {};
    return seams;
}

enum class Damage { Missing, WrongPassword, NotADatabase, NoSettingsRow };

struct FailureCase {
    const char* name;
    Damage damage;
    const char* reason;
};

class StartFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StartFailureTest, SaysWhyWithoutThePasswordAndShowsNoWindow) {
    const std::string secret = "right-secret";
    TempAppFolder folder(GetParam().damage != Damage::Missing, secret);
    switch (GetParam().damage) {
    case Damage::Missing:
        break;
    case Damage::WrongPassword:
        folder.writeConfig("DatabasePassword=wrong-secret\n");
        break;
    case Damage::NotADatabase:
        std::ofstream(folder.databasePath(), std::ios::trunc) << std::string(4096, 'x');
        break;
    case Damage::NoSettingsRow: {
        clsDBConnection db(folder.path());
        db.dbQuery("DELETE FROM Settings;");
        break;
    }
    }
    ScopedScriptedMessageBox boxes;
    ManagerProgram program;
    EXPECT_EQ(StartManager(folder.path(), QuietSeams(), program), ManagerStart::Failed);
    EXPECT_EQ(program.window, nullptr);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    const MessageBoxRequest& box = boxes->boxes[0];
    EXPECT_EQ(box.title, "Cronsage");
    EXPECT_EQ(box.icon, vbExclamation);
    EXPECT_NE(box.text.find(DatabasePath(folder.path())), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(GetParam().reason), std::string::npos) << box.text;
    EXPECT_EQ(box.text.find("secret"), std::string::npos) << box.text;
}

INSTANTIATE_TEST_SUITE_P(
    Databases, StartFailureTest,
    ::testing::Values(FailureCase{"Missing", Damage::Missing, "cannot be opened"},
                      FailureCase{"WrongPassword", Damage::WrongPassword, "cannot be opened"},
                      FailureCase{"NotADatabase", Damage::NotADatabase, "cannot be opened"},
                      FailureCase{"NoSettingsRow", Damage::NoSettingsRow, "has no settings row"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(StartManager, SecondCopyEndsSilentlyAndTheFirstKeepsItsWindow) {
    TempAppFolder folder;
    ScopedScriptedMessageBox boxes;
    ManagerProgram first;
    ASSERT_EQ(StartManager(folder.path(), QuietSeams(), first), ManagerStart::Started);
    EXPECT_TRUE(first.window->isVisible());
    std::ifstream lock(folder.path() + std::string(kManagerLockFile));
    long pid = 0;
    lock >> pid;
    EXPECT_EQ(pid, ::getpid());

    ManagerProgram second;
    EXPECT_EQ(StartManager(folder.path(), QuietSeams(), second), ManagerStart::AlreadyRunning);
    EXPECT_EQ(second.window, nullptr);
    EXPECT_EQ(second.db, nullptr) << "the second copy does not even open the database";
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_TRUE(first.window->isVisible());
}

} // namespace
} // namespace cronsage
