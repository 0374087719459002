// The service records every run it makes, in-process under a fake clock:
// start and end moments, the outcome of a good and of a failing run, and the
// statement that ran.
#include "service/WindowsService.h"
#include "service/clsOperationList.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modRunHistory.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

const QDateTime kNow(QDate(2030, 1, 15), QTime(9, 0), QTimeZone::utc());

class RunHistoryServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        EXPECT_TRUE(db.dbQuery(
            "UPDATE Settings SET Language = 'VBScript', VBScriptText = ? WHERE ID = 1;",
            {"Sub Good(tag)\r\nEnd Sub\r\n"
             "Sub Bad(tag)\r\nErr.Raise 1000, \"Probe\", \"it broke: \" & tag\r\nEnd Sub\r\n"}));
    }

    std::int32_t AddOperation(const std::string& procedure) {
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, Enabled) VALUES "
                       "(?, ?, 0, 1);",
                       {procedure, procedure}));
        const auto id = static_cast<std::int32_t>(db.lastInsertRowId());
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                       "VALUES (?, 1, 3, 'x');",
                       {id}));
        return id;
    }

    void RunNow(std::int32_t id) {
        EXPECT_TRUE(settings.Message(kServiceReceiver,
                                     std::string(kVerbStartOperation) + ":" + std::to_string(id)));
        service.ProcessMessages();
    }

    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};
    ScopedScriptedMessageBox boxes;
    FakeClock clock{kNow};
    WindowsService service{folder.path(), clock};
};

TEST_F(RunHistoryServiceTest, EveryRunIsRecordedWithItsOutcome) {
    const auto good = AddOperation("Good");
    const auto bad = AddOperation("Bad");
    ASSERT_FALSE(service.InitializeService());
    service.ServiceTimer.SetEnabled(false);

    RunNow(good);
    clock.Set(kNow.addSecs(90));
    RunNow(bad);

    const auto goodRuns = ReadRunHistory(db, good);
    ASSERT_EQ(goodRuns.size(), 1u);
    EXPECT_EQ(goodRuns[0].number, 0);
    EXPECT_EQ(goodRuns[0].description, "");
    EXPECT_EQ(goodRuns[0].procedure, "Good \"x\"");
    EXPECT_EQ(goodRuns[0].started, kNow);
    EXPECT_EQ(goodRuns[0].ended, kNow);

    const auto badRuns = ReadRunHistory(db, bad);
    ASSERT_EQ(badRuns.size(), 1u);
    EXPECT_EQ(badRuns[0].number, 1000);
    EXPECT_EQ(badRuns[0].description, "it broke: x");
    EXPECT_EQ(badRuns[0].started, kNow.addSecs(90));
    EXPECT_FALSE(boxes->boxes.empty()) << "the failure is still reported";
}

TEST_F(RunHistoryServiceTest, RunsGoOnWhenTheHistoryCannotBeWritten) {
    const auto good = AddOperation("Good");
    ASSERT_FALSE(service.InitializeService());
    service.ServiceTimer.SetEnabled(false);
    EXPECT_TRUE(db.dbQuery("DROP TABLE RunHistory;"));
    ASSERT_EQ(db.lastErrorNumber(), 0);
    RunNow(good);
    RunNow(good);
    EXPECT_TRUE(LastRuns(db).empty());
    EXPECT_TRUE(service.Running());
}

// A run cut short by the time limit is recorded so, even when the script
// caught the error and returned as if it had worked.
TEST_F(RunHistoryServiceTest, ARunThatCatchesTheLimitIsRecordedAsEndedByTheLimit) {
    EXPECT_TRUE(
        db.dbQuery("UPDATE Settings SET Language = 'JScript', JScriptText = ? WHERE ID = 1;",
                   {"function Good(tag) { try { while (true) {} } catch (e) {} }"}));
    folder.writeConfig("RunTimeLimit = 1\n");
    const auto op = AddOperation("Good");
    ASSERT_FALSE(service.InitializeService());
    service.ServiceTimer.SetEnabled(false);
    RunNow(op);
    const auto runs = ReadRunHistory(db, op);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].number, 18);
    EXPECT_NE(runs[0].description.find("time limit of 1 seconds"), std::string::npos)
        << runs[0].description;
}

// A script that does not load refuses every run, and each refusal is in the
// history with the load error's place, never a run left marked or unseen.
TEST_F(RunHistoryServiceTest, RunsRefusedForAScriptThatDoesNotLoadAreRecorded) {
    EXPECT_TRUE(db.dbQuery("UPDATE Settings SET VBScriptText = ? WHERE ID = 1;",
                           {"Sub Good(tag)\r\nEnd Sub\r\nEnd Function\r\n"}));
    const auto op = AddOperation("Good");
    ASSERT_FALSE(service.InitializeService());
    service.ServiceTimer.SetEnabled(false);
    RunNow(op);
    clock.Set(kNow.addSecs(60));
    RunNow(op);
    const auto runs = ReadRunHistory(db, op);
    ASSERT_EQ(runs.size(), 2u);
    for (const RunRecord& run : runs) {
        EXPECT_NE(run.number, 0);
        EXPECT_TRUE(run.description.starts_with("Not run: the script does not load: line 3"))
            << run.description;
    }
    EXPECT_EQ(runs[0].started, kNow.addSecs(60));
    // Stored again without the fault, the next run works.
    EXPECT_TRUE(db.dbQuery("UPDATE Settings SET VBScriptText = ? WHERE ID = 1;",
                           {"Sub Good(tag)\r\nEnd Sub\r\n"}));
    EXPECT_TRUE(settings.Message(kServiceReceiver, std::string(kVerbUpdateScript)));
    RunNow(op);
    EXPECT_EQ(ReadRunHistory(db, op).front().number, 0);
}

// The service died during a run: its request is gone with the mark, and
// the next start records the run as interrupted instead of running it again.
TEST_F(RunHistoryServiceTest, ARunMarkedWhenTheServiceDiedIsRecordedAsInterrupted) {
    const auto op = AddOperation("Good");
    EXPECT_TRUE(settings.Message(kServiceReceiver,
                                 std::string(kVerbStartOperation) + ":" + std::to_string(op)));
    const auto waiting = settings.PeekMessages(kServiceReceiver, -1);
    ASSERT_EQ(waiting.size(), 1u);
    const RunMark mark =
        BeginRun(db, kServiceReceiver, waiting[0].id, {op, kNow, {}, 0, {}, "Good \"x\""});
    ASSERT_EQ(mark.failure, "");

    ASSERT_FALSE(service.InitializeService());
    service.ServiceTimer.SetEnabled(false);
    service.ProcessMessages();
    const auto runs = ReadRunHistory(db, op);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].description, kRunInterrupted);
    EXPECT_EQ(runs[0].procedure, "Good \"x\"");
    EXPECT_EQ(runs[0].started, kNow);
    EXPECT_FALSE(settings.MessageWaiting(kServiceReceiver));
}

} // namespace
} // namespace cronsage
