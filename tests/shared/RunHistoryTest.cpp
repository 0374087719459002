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

// Two seconds before 01:00 UTC on the last Sunday of March, when Central European zones switch to
// summer time. Adding 5 seconds crosses the switch, so times that passed through such a local zone
// could come back an hour off. The 250 milliseconds show whether fractions are kept.
const QDateTime kStart(QDate(2030, 3, 31), QTime(0, 59, 58, 250), QTimeZone::utc());

// Builds a run of 1.5 seconds that starts the given seconds after kStart. The offset also goes
// into the procedure text, so a row can be recognised after reading: Record(7, 60, 11) starts at
// 01:00:58.250 UTC, fails with 11 and is called "Probe 60".
RunRecord Record(std::int32_t id, int second, std::int32_t number = 0) {
    return {id,     kStart.addSecs(second),           kStart.addSecs(second).addMSecs(1500),
            number, number ? "Division by zero" : "", "Probe " + std::to_string(second)};
}

TEST(RunHistory, TheFirstOpenMakesTheTableAndLaterOpensLeaveIt) {
    TempAppFolder folder; // made as the build tool makes it: no history yet
    {
        // Looks through a bare Database, because opening a clsDBConnection would itself make the
        // table that must be absent here. The block ends the raw handle's life before the real
        // connection opens, and the probe, declared later, is destroyed before its database.
        Database raw;
        ASSERT_TRUE(raw.open(folder.databasePath(), DatabasePassword(folder.path())).ok());
        Statement probe;
        ASSERT_TRUE(probe.prepare(raw, "SELECT 1 FROM sqlite_master WHERE name = 'RunHistory'"));
        ASSERT_TRUE(probe.step());
        // A step that succeeds without a row means the schema has no such table, as opposed to a
        // query that failed.
        EXPECT_FALSE(probe.hasRow());
    }
    clsDBConnection db(folder.path());
    EXPECT_TRUE(db.isTable("RunHistory"));
    // RecordRun returns the reason of a failure, so an empty string means the row was written.
    ASSERT_EQ(RecordRun(db, Record(7, 0)), "");
    clsDBConnection again(folder.path());
    EXPECT_EQ(ReadRunHistory(again, 7).size(), 1u) << "a second open keeps the rows";
}

TEST(RunHistory, AHistoryWithoutTheRunMarksGainsThemOnOpen) {
    TempAppFolder folder;
    {
        clsDBConnection db(folder.path());
        // Dropping the table puts the database in the state of one that has a history but no run
        // marks. The table is made on opening, so a second connection is needed to see it return.
        EXPECT_TRUE(db.dbQuery("DROP TABLE RunInProgress;"));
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
        EXPECT_TRUE(settings.Message("svc", text));
    EXPECT_TRUE(settings.Message("other", "startoperation:7"));
    // Peeking leaves the messages in the queue and supplies the ids that BeginRun needs.
    const auto waiting = settings.PeekMessages("svc", -1);
    ASSERT_EQ(waiting.size(), 3u);

    // The id belongs to "startoperation:7", the second message. That one and the earlier
    // "updateoperations" leave the queue, while "startoperation:8" stays. The same text queued for
    // the receiver "other" must not be touched.
    const RunMark first = BeginRun(db, "svc", waiting[1].id, Record(7, 0));
    ASSERT_EQ(first.failure, "");
    const auto left = settings.PeekMessages("svc", -1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].text, "startoperation:8");
    EXPECT_TRUE(settings.MessageWaiting("other"));
    // The finishing record carries the number 11, which the mark did not have; the history row
    // must show the result of the end, not of the start.
    ASSERT_EQ(FinishRun(db, first, Record(7, 0, 11)), "");

    const RunMark second = BeginRun(db, "svc", left[0].id, Record(8, 5));
    ASSERT_EQ(second.failure, "");
    EXPECT_FALSE(settings.MessageWaiting("svc"));
    // Only the second run is still marked. A count of 1 therefore also shows that FinishRun
    // cleared the first mark, and the second call finds nothing because recovery clears the marks
    // it converts.
    EXPECT_EQ(RecoverInterruptedRuns(db), 1); // the service died in the run
    EXPECT_EQ(RecoverInterruptedRuns(db), 0);

    const auto sevens = ReadRunHistory(db, 7);
    ASSERT_EQ(sevens.size(), 1u);
    EXPECT_EQ(sevens[0].number, 11);
    const auto eights = ReadRunHistory(db, 8);
    ASSERT_EQ(eights.size(), 1u);
    // The interrupted run never supplied an ending, so its start and procedure text can only come
    // from what BeginRun stored.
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
    // The run of operation 8 was recorded between the two of operation 7 and must not show up in
    // this list.
    const auto runs = ReadRunHistory(db, 7);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].number, 11);
    EXPECT_EQ(runs[0].description, "Division by zero");
    EXPECT_EQ(runs[0].procedure, "Probe 60");
    EXPECT_EQ(runs[0].started, kStart.addSecs(60));
    // QDateTime equality compares moments whatever their zones, so the check above would pass for
    // a local time as well; the zone needs a check of its own.
    EXPECT_EQ(runs[0].started.timeZone(), QTimeZone::utc());
    EXPECT_EQ(runs[0].ended, kStart.addSecs(60).addMSecs(1500));
    EXPECT_EQ(runs[1].number, 0);
    EXPECT_EQ(runs[1].description, "");

    // One entry per operation, keyed by its id and holding the latest row: "Probe 60" replaces
    // "Probe 0" for operation 7.
    const auto last = LastRuns(db);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last.at(7).procedure, "Probe 60");
    EXPECT_EQ(last.at(8).procedure, "Probe 5");
}

TEST(RunHistory, StoresTheMomentAsUtcWhateverZoneItCameIn) {
    // Berlin is two hours ahead of UTC in July, so 12:00:00.005 there is stored as 10:00:00.005Z.
    // Reading that text back gives the same moment, and unreadable text gives an invalid QDateTime
    // instead of a made-up one.
    const QDateTime local(QDate(2030, 7, 1), QTime(12, 0, 0, 5), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(RunMomentText(local), "2030-07-01T10:00:00.005Z");
    EXPECT_EQ(RunMomentFromText("2030-07-01T10:00:00.005Z"), local);
    EXPECT_FALSE(RunMomentFromText("garbage").isValid());
}

TEST(RunHistory, KeepsTheLastHundredOfEachOperation) {
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    // Writes 105 runs, numbered 0 to 104. With the last hundred kept, 0 to 4 are dropped, so the
    // newest is "Probe 104" and the oldest "Probe 5".
    for (int i = 0; i < kRunHistoryKept + 5; ++i)
        ASSERT_EQ(RecordRun(db, Record(7, i)), "");
    ASSERT_EQ(RecordRun(db, Record(8, 0)), "");
    // The limit of 1000 lies well above the kept count, so the size found comes from the trimming
    // and not from this read.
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
    EXPECT_TRUE(db.dbQuery("DROP TABLE RunHistory;"));
    ASSERT_EQ(db.lastErrorNumber(), 0);
    // Only recording reports a failure, since a row would be lost. Reads give empty results, and
    // the deletes count as done because there is nothing to delete.
    EXPECT_NE(RecordRun(db, Record(7, 0)), "") << "a reason, not a crash";
    EXPECT_TRUE(ReadRunHistory(db, 7).empty());
    EXPECT_TRUE(LastRuns(db).empty());
    EXPECT_EQ(DeleteRunHistory(db, 7), "");
    EXPECT_EQ(ClearRunHistory(db), "");
    Recordset rs;
    // An ordinary query still works afterwards, so the failed history calls have not spoilt the
    // connection.
    EXPECT_TRUE(db.rsQuery(rs, "SELECT COUNT(*) FROM Operations;"));
}

// One reading of a history row for every window and list.
struct OutcomeRow {
    const char* name;
    RunRecord run;
    RunOutcome outcome;
    const char* text;
    const char* note;
};

class RunOutcomeTest : public ::testing::TestWithParam<OutcomeRow> {};

// Outcome, display text and note are checked separately, because the note can say things the
// outcome leaves out, such as a failed run that was also late.
TEST_P(RunOutcomeTest, ClassifiesTheRow) {
    const OutcomeRow& row = GetParam();
    EXPECT_EQ(ClassifyRun(row.run), row.outcome);
    EXPECT_EQ(RunOutcomeText(ClassifyRun(row.run)), row.text);
    EXPECT_EQ(RunNote(row.run), row.note);
}

// Starts from Record and replaces its description, so number and text can be combined freely. With
// attempts left at 0 the run has no try count, and the note has no "try" part.
RunRecord Shaped(std::int32_t number, std::string description, RunKind kind = RunKind::Run,
                 bool late = false, std::int32_t attempt = 0, std::int32_t attempts = 0) {
    RunRecord run = Record(7, 0, number);
    run.description = std::move(description);
    run.kind = kind;
    run.late = late;
    run.attempt = attempt;
    run.attempts = attempts;
    return run;
}

// A failure on try 1 of 3 is Retrying, on try 3 of 3 it is Failed. Lateness changes the outcome of
// a success only; a late failure keeps it in the note. Interrupted needs both the number and the
// kRunInterrupted text, as the same number with another description is a plain failure. Missed and
// Skipped rows carry number 0, so the kind must be considered before that reads as OK.
INSTANTIATE_TEST_SUITE_P(
    Rows, RunOutcomeTest,
    ::testing::Values(
        OutcomeRow{"Worked", Shaped(0, ""), RunOutcome::Ok, "OK", ""},
        OutcomeRow{"Failed", Shaped(11, "Division by zero"), RunOutcome::Failed, "Failed", ""},
        OutcomeRow{"WorkedLate", Shaped(0, "", RunKind::Run, true), RunOutcome::Late, "OK, late",
                   "late"},
        OutcomeRow{"FailedLate", Shaped(11, "x", RunKind::Run, true), RunOutcome::Failed, "Failed",
                   "late"},
        OutcomeRow{"TryThatIsRetried", Shaped(11, "x", RunKind::Run, false, 1, 3),
                   RunOutcome::Retrying, "Failed, tried again", "try 1 of 3"},
        OutcomeRow{"LastTryFailed", Shaped(11, "x", RunKind::Run, false, 3, 3), RunOutcome::Failed,
                   "Failed", "try 3 of 3"},
        OutcomeRow{"SecondTryWorked", Shaped(0, "", RunKind::Run, true, 2, 3), RunOutcome::Late,
                   "OK, late", "try 2 of 3, late"},
        OutcomeRow{"Interrupted", Shaped(kRunInterruptedNumber, std::string(kRunInterrupted)),
                   RunOutcome::Interrupted, "Interrupted", ""},
        OutcomeRow{"UserInterruptIsAFailure",
                   Shaped(kRunInterruptedNumber, "the service was stopped while the procedure ran"),
                   RunOutcome::Failed, "Failed", ""},
        OutcomeRow{"Missed", Shaped(0, "Missed 3 runs", RunKind::Missed), RunOutcome::Missed,
                   "Missed", ""},
        OutcomeRow{"Skipped", Shaped(0, std::string(kSkippedStillRunning), RunKind::Skipped),
                   RunOutcome::Skipped, "Skipped", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Rows of every kind come back as they went in.
TEST(RunHistory, KeepsTheKindOfEachRow) {
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    RunRecord missed = Shaped(0, "Missed 2 runs", RunKind::Missed);
    RunRecord retried = Shaped(53, "File not found", RunKind::Run, true, 2, 4);
    ASSERT_EQ(RecordRun(db, missed), "");
    ASSERT_EQ(RecordRun(db, retried), "");
    const auto runs = ReadRunHistory(db, 7);
    ASSERT_EQ(runs.size(), 2u);
    // Both rows have the same start time, so newest first here follows the order of recording: the
    // missed row went in first and comes out last.
    EXPECT_EQ(runs[1].kind, RunKind::Missed);
    EXPECT_EQ(runs[0].kind, RunKind::Run);
    EXPECT_TRUE(runs[0].late);
    EXPECT_EQ(runs[0].attempt, 2);
    EXPECT_EQ(runs[0].attempts, 4);
}

// A history made before missed runs and retries gains their columns on the
// next open; its rows stay and read as runs.
TEST(RunHistory, AnOlderHistoryGainsTheKindColumns) {
    TempAppFolder folder;
    {
        clsDBConnection db(folder.path());
        EXPECT_TRUE(db.dbQuery("DROP TABLE RunHistory;"));
        EXPECT_TRUE(db.dbQuery("DROP TABLE OperationDue;"));
        // This layout has no columns for the kind, lateness or tries, so the row inserted below
        // can only get them from the upgrade.
        EXPECT_TRUE(db.dbQuery(
            "CREATE TABLE RunHistory (ID INTEGER PRIMARY KEY AUTOINCREMENT, OperationID "
            "INTEGER NOT NULL, StartedUtc TEXT NOT NULL, EndedUtc TEXT NOT NULL, Outcome "
            "INTEGER NOT NULL DEFAULT 0, Description TEXT, ProcedureText TEXT);"));
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO RunHistory (OperationID, StartedUtc, EndedUtc, Outcome) VALUES "
                       "(7, '2030-01-01T00:00:00.000Z', '2030-01-01T00:00:01.000Z', 11);"));
        ASSERT_EQ(db.lastErrorNumber(), 0) << db.lastErrorDescription();
    }
    clsDBConnection db(folder.path());
    const auto runs = ReadRunHistory(db, 7);
    ASSERT_EQ(runs.size(), 1u);
    // The old row has number 11 and no try count. Failed, rather than Missed or Retrying, shows
    // that the added columns read as a plain run with no further try.
    EXPECT_EQ(ClassifyRun(runs[0]), RunOutcome::Failed);
    EXPECT_TRUE(db.isTable("OperationDue"));
    // Writing a skipped row proves that the added columns take values too, not just defaults.
    ASSERT_EQ(RecordRun(db, Shaped(0, "", RunKind::Skipped)), "");
    EXPECT_EQ(ReadRunHistory(db, 7)[0].kind, RunKind::Skipped);
}

// The service's due moments and waiting retries, kept per operation and
// gone with the operation's history.
TEST(RunHistory, KeepsDueMomentsAndRetries) {
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    ASSERT_EQ(WriteLastDue(db, {{7, kStart}, {8, kStart.addSecs(60)}}), "");
    ASSERT_EQ(WriteRetry(db, 7, kStart.addSecs(300), 2), "");
    // Writes a new due moment for operation 7 alone. Its retry at 300 seconds must survive, and
    // operation 8, absent from this map, must keep its entry.
    ASSERT_EQ(WriteLastDue(db, {{7, kStart.addSecs(120)}}), "") << "keeps the retry";
    auto states = ReadDueStates(db);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[7].lastDue, kStart.addSecs(120));
    EXPECT_EQ(states[7].retryAt, kStart.addSecs(300));
    EXPECT_EQ(states[7].retryAttempt, 2);
    EXPECT_FALSE(states[8].retryAt.isValid());
    // An invalid moment is how a waiting retry is cleared.
    ASSERT_EQ(WriteRetry(db, 7, QDateTime(), 0), "");
    EXPECT_FALSE(ReadDueStates(db)[7].retryAt.isValid());
    EXPECT_EQ(DeleteRunHistory(db, 7), "");
    // Uses count because indexing the map would insert the missing entry.
    EXPECT_EQ(ReadDueStates(db).count(7), 0u);
    EXPECT_EQ(ClearRunHistory(db), "");
    EXPECT_TRUE(ReadDueStates(db).empty());
}

} // namespace
} // namespace cronsage
