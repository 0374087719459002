// The run history: made on the first open of a database that lacks it, kept
// to the last runs of each operation, read newest first, and a database
// without it keeps working.
#include "shared/Database.h"
#include "shared/Statement.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modConfig.h"
#include "shared/modRunHistory.h"
#include "tests/support/TempAppFolder.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

const QDateTime kStart(QDate(2030, 3, 31), QTime(0, 59, 58, 250), QTimeZone::utc());

RunRecord Record(std::int32_t id, int second, std::int32_t number = 0) {
    return {id,     kStart.addSecs(second),           kStart.addSecs(second).addMSecs(1500),
            number, number ? "Division by zero" : "", "Probe " + std::to_string(second)};
}

TEST(RunHistory, TheFirstOpenMakesTheTableAndLaterOpensLeaveIt) {
    TempAppFolder folder; // made as the build tool makes it: no history yet
    {
        Database raw;
        ASSERT_TRUE(raw.open(folder.databasePath(), DatabasePassword(folder.path())).ok());
        Statement probe;
        ASSERT_TRUE(probe.prepare(raw, "SELECT 1 FROM sqlite_master WHERE name = 'RunHistory'"));
        ASSERT_TRUE(probe.step());
        EXPECT_FALSE(probe.hasRow());
    }
    clsDBConnection db(folder.path());
    EXPECT_TRUE(db.isTable("RunHistory"));
    ASSERT_EQ(RecordRun(db, Record(7, 0)), "");
    clsDBConnection again(folder.path());
    EXPECT_EQ(ReadRunHistory(again, 7).size(), 1u) << "a second open keeps the rows";
}

TEST(RunHistory, AHistoryWithoutTheRunMarksGainsThemOnOpen) {
    TempAppFolder folder;
    {
        clsDBConnection db(folder.path());
        db.dbQuery("DROP TABLE RunInProgress;");
        ASSERT_EQ(db.lastErrorNumber(), 0);
    }
    clsDBConnection db(folder.path());
    EXPECT_TRUE(db.isTable("RunInProgress"));
}

// A run's start takes its request (and the handled ones before it) off the
// queue and marks the run in one unit; its end or the next start's recovery
// turns the mark into a history row.
TEST(RunHistory, AMarkTakesTheRequestAndBecomesOneRecord) {
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    for (const char* text : {"updateoperations", "startoperation:7", "startoperation:8"})
        settings.Message("svc", text);
    settings.Message("other", "startoperation:7");
    const auto waiting = settings.PeekMessages("svc", -1);
    ASSERT_EQ(waiting.size(), 3u);

    const RunMark first = BeginRun(db, "svc", waiting[1].id, Record(7, 0));
    ASSERT_EQ(first.failure, "");
    const auto left = settings.PeekMessages("svc", -1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].text, "startoperation:8");
    EXPECT_TRUE(settings.MessageWaiting("other"));
    ASSERT_EQ(FinishRun(db, first, Record(7, 0, 11)), "");

    const RunMark second = BeginRun(db, "svc", left[0].id, Record(8, 5));
    ASSERT_EQ(second.failure, "");
    EXPECT_FALSE(settings.MessageWaiting("svc"));
    EXPECT_EQ(RecoverInterruptedRuns(db), 1); // the service died in the run
    EXPECT_EQ(RecoverInterruptedRuns(db), 0);

    const auto sevens = ReadRunHistory(db, 7);
    ASSERT_EQ(sevens.size(), 1u);
    EXPECT_EQ(sevens[0].number, 11);
    const auto eights = ReadRunHistory(db, 8);
    ASSERT_EQ(eights.size(), 1u);
    EXPECT_EQ(eights[0].description, kRunInterrupted);
    EXPECT_EQ(eights[0].started, kStart.addSecs(5));
    EXPECT_EQ(eights[0].procedure, "Probe 5");
}

TEST(RunHistory, RecordsAndReadsNewestFirstInUtc) {
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    ASSERT_EQ(RecordRun(db, Record(7, 0)), "");
    ASSERT_EQ(RecordRun(db, Record(8, 5)), "");
    ASSERT_EQ(RecordRun(db, Record(7, 60, 11)), "");
    const auto runs = ReadRunHistory(db, 7);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].number, 11);
    EXPECT_EQ(runs[0].description, "Division by zero");
    EXPECT_EQ(runs[0].procedure, "Probe 60");
    EXPECT_EQ(runs[0].started, kStart.addSecs(60));
    EXPECT_EQ(runs[0].started.timeZone(), QTimeZone::utc());
    EXPECT_EQ(runs[0].ended, kStart.addSecs(60).addMSecs(1500));
    EXPECT_EQ(runs[1].number, 0);
    EXPECT_EQ(runs[1].description, "");

    const auto last = LastRuns(db);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last.at(7).procedure, "Probe 60");
    EXPECT_EQ(last.at(8).procedure, "Probe 5");
}

TEST(RunHistory, StoresTheMomentAsUtcWhateverZoneItCameIn) {
    const QDateTime local(QDate(2030, 7, 1), QTime(12, 0, 0, 5), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(RunMomentText(local), "2030-07-01T10:00:00.005Z");
    EXPECT_EQ(RunMomentFromText("2030-07-01T10:00:00.005Z"), local);
    EXPECT_FALSE(RunMomentFromText("garbage").isValid());
}

TEST(RunHistory, KeepsTheLastHundredOfEachOperation) {
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    for (int i = 0; i < kRunHistoryKept + 5; ++i)
        ASSERT_EQ(RecordRun(db, Record(7, i)), "");
    ASSERT_EQ(RecordRun(db, Record(8, 0)), "");
    const auto runs = ReadRunHistory(db, 7, 1000);
    ASSERT_EQ(runs.size(), static_cast<std::size_t>(kRunHistoryKept));
    EXPECT_EQ(runs.front().procedure, "Probe 104");
    EXPECT_EQ(runs.back().procedure, "Probe 5");
    EXPECT_EQ(ReadRunHistory(db, 8).size(), 1u) << "another operation's runs stay";
    EXPECT_EQ(ReadRunHistory(db, 7, 3).size(), 3u);
}

TEST(RunHistory, DeletesOneOperationsRunsOrAll) {
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    ASSERT_EQ(RecordRun(db, Record(7, 0)), "");
    ASSERT_EQ(RecordRun(db, Record(8, 0)), "");
    EXPECT_EQ(DeleteRunHistory(db, 7), "");
    EXPECT_TRUE(ReadRunHistory(db, 7).empty());
    EXPECT_EQ(ReadRunHistory(db, 8).size(), 1u);
    EXPECT_EQ(ClearRunHistory(db), "");
    EXPECT_TRUE(LastRuns(db).empty());
}

TEST(RunHistory, ADatabaseWithoutTheTableKeepsWorking) {
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    db.dbQuery("DROP TABLE RunHistory;");
    ASSERT_EQ(db.lastErrorNumber(), 0);
    EXPECT_NE(RecordRun(db, Record(7, 0)), "") << "a reason, not a crash";
    EXPECT_TRUE(ReadRunHistory(db, 7).empty());
    EXPECT_TRUE(LastRuns(db).empty());
    EXPECT_EQ(DeleteRunHistory(db, 7), "");
    EXPECT_EQ(ClearRunHistory(db), "");
    Recordset rs;
    EXPECT_TRUE(db.rsQuery(rs, "SELECT COUNT(*) FROM Operations;"));
}

} // namespace
} // namespace cronsage
