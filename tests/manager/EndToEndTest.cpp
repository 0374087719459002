// The manager with the real service: the window starts the service from its
// toolbar, runs an operation that writes a probe file, shows the script error
// the service reports for another, and stops the service again. And the real
// program keeps to one running copy per app folder.
#include "manager/editor/CodeEdit.h"
#include "manager/frmMain.h"
#include "manager/modMain.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modConfig.h"
#include "shared/modMessageBox.h"
#include "shared/modServiceControl.h"
#include "tests/support/LiveService.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <QAction>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace cronsage {
namespace {

// The program file linked (or copied) into the app folder.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The service reports errors only while the manager of its app folder runs,
// which it learns from the folder's manager lock: the test holds it.
class ManagerLockStandIn {
public:
    explicit ManagerLockStandIn(const std::string& appFolder)
        : lock_(appFolder + std::string(kManagerLockFile)) {}

private:
    clsInstanceLock lock_;
};

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override { PlaceProgram(CRONSAGE_SERVICE_BINARY, folder.path(), "CronsageSvc"); }
    void TearDown() override {
        window.reset();
        StopServiceIfRunning(folder.path());
    }
    std::int64_t AddOperation(clsDBConnection& db, const std::string& name,
                              const std::string& procedure, const std::string& argument) {
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "(?, ?, 0, 0, 0, '', '', 1);",
                       {name, procedure}));
        const auto id = db.lastInsertRowId();
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                       "VALUES (?, 1, 3, ?);",
                       {id, argument}));
        return id;
    }
    void Select(const QString& name) {
        const auto found = window->lstObjects->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1);
        window->SelectIndex(window->lstObjects->indexOfTopLevelItem(found.front()) + 1);
    }

    TempAppFolder folder;
    std::unique_ptr<frmMain> window;
};

TEST_F(EndToEndTest, ManagerRunsAnOperationAndShowsTheServicesScriptError) {
    const std::string probe = folder.path() + "probe.txt";
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    EXPECT_TRUE(
        db.dbQuery("UPDATE Settings SET Language = 'VBScript', ShowScript = 1, VBScriptText = ? "
                   "WHERE ID = 1;",
                   {"'Cronsage:Function:Probe(Tag:String)\r\n"
                    "Sub Probe(tag)\r\n"
                    "    Set f = CreateObject(\"Scripting.FileSystemObject\").OpenTextFile(\"" +
                    probe +
                    "\", 8, True)\r\n"
                    "    f.WriteLine tag\r\n"
                    "    f.Close\r\n"
                    "End Sub\r\n"
                    "'Cronsage:Function:Fail(Text:String)\r\n"
                    "Sub Fail(text)\r\n"
                    "    Err.Raise vbObjectError + 5, \"Probe\", \"it's broken: \" & text\r\n"
                    "End Sub"}));
    // An emptied lock file says the service is stopped, so the probe never
    // counts the services other tests run at the same time.
    std::ofstream(folder.path() + std::string(kServiceLockFile)).close();
    AddOperation(db, "probe", "Probe", "hello 'there'");
    AddOperation(db, "fails", "Fail", "x");
    ManagerLockStandIn standIn(folder.path());
    ScopedScriptedMessageBox boxes;

    ManagerSeams seams = DefaultSeams(folder.path());
    seams.controlService = [appFolder = folder.path()](ServiceCommand command) {
        return ControlService(command, appFolder, DirectServiceControl());
    };
    window = std::make_unique<frmMain>(ManagerContext{folder.path(), db, settings, seams});
    window->Load();
    window->show();
    ASSERT_TRUE(window->ServiceButtonState().start);

    window->Button("servicestart")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ServiceButtonState().stop; }, 20000))
        << ReadFile(folder.path() + std::string(kServiceLogFile));

    Select("probe");
    window->mnuRunSelected->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(probe) == "hello 'there'\n"; }, 20000))
        << ReadFile(folder.path() + std::string(kServiceLogFile));

    Select("fails");
    window->Toolbar1_ButtonClick("runselected");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes->boxes.empty(); }, 20000))
        << ReadFile(folder.path() + std::string(kServiceLogFile));
    const std::string& text = boxes->boxes[0].text;
    EXPECT_NE(text.find("Procedure: Fail \"x\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Number: -2147221499\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Source: Probe\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Line: 9\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Description: it's broken: x\r\n"), std::string::npos) << text;
    EXPECT_EQ(window->CodeEdit1->MarkedLine(), 9);

    window->Button("servicestop")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ServiceButtonState().start; }, 30000));
    // The lock is let go a moment before the process ends; the stop request
    // returns once it has.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ServiceControlBusy(); }, 30000));
    EXPECT_EQ(ServiceProcessId(folder.path()), 0);
    EXPECT_EQ(boxes->boxes.size(), 1u);
}

TEST_F(EndToEndTest, SecondCopyOfTheProgramEndsAtOnceAndSilently) {
    PlaceProgram(CRONSAGE_MANAGER_BINARY, folder.path(), "Cronsage");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QString::fromStdString(folder.path() + "Cronsage"), {});
    ASSERT_TRUE(first.waitForStarted());
    const std::string lock = folder.path() + std::string(kManagerLockFile);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ReadFile(lock) == std::to_string(first.processId()) + "\n"; }, 20000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QString::fromStdString(folder.path() + "Cronsage"), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(20000));
}

} // namespace
} // namespace cronsage
