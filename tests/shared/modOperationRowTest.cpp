/*
 * These tests store a row in the Operations table of a real database in a temporary folder, read
 * it back through ReadOperationRow and check the fields. OperationRowProblem then judges the same
 * row, either as usable or with a reason. The fixture's Read does the storing and reading, and the
 * parameterized suites feed it different SQL assignments. The calendar column test works apart
 * from the fixture: it rebuilds an older table through a raw connection, then lets clsDBConnection
 * open that database.
 */
#include "shared/modOperationRow.h"

#include "shared/Database.h"
#include "shared/Statement.h"
#include "shared/clsDBConnection.h"
#include "shared/modConfig.h"
#include "tests/support/TempAppFolder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

class OperationRowTest : public ::testing::Test {
protected:
    // Starts from one valid, enabled row and applies the assignments as the SET list of an UPDATE,
    // so a test names only what differs. An empty string skips the UPDATE, since SET with nothing
    // after it is not valid SQL. The checks are EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    OperationRow Read(const std::string& assignments) {
        // Leaves the SELECT below exactly one row to find, even when a test calls Read twice.
        EXPECT_TRUE(db.dbQuery("DELETE FROM Operations;"));
        // The doubled quote is SQL's escape for one quote, so the stored name is It's mine.
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "('It''s mine', 'Do_It', 1, 2, 15, '3/9/2025', '9:05 AM', 1);"));
        if (!assignments.empty()) {
            EXPECT_TRUE(db.dbQuery("UPDATE Operations SET " + assignments + ";"));
        }
        Recordset rs;
        EXPECT_TRUE(db.rsQuery(rs, "SELECT * FROM Operations;"));
        return ReadOperationRow(rs);
    }

    // Must stay above db: members are built in this order and db needs the path, and they are
    // destroyed in reverse, so the connection goes before its folder.
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
};

TEST_F(OperationRowTest, ReadsEveryFieldAsStored) {
    const OperationRow row = Read("");
    // The INSERT gives no ID, so the database picks it and only its sign can be relied on.
    EXPECT_GT(row.id, 0);
    EXPECT_EQ(row.name, "It's mine");
    EXPECT_EQ(row.procName, "Do_It");
    EXPECT_EQ(row.scheduleType, 1);
    EXPECT_EQ(row.incrementType, 2);
    EXPECT_EQ(row.incrementInterval, 15);
    EXPECT_EQ(row.executeDate, "3/9/2025");
    EXPECT_EQ(row.executeTime, "9:05 AM");
    EXPECT_EQ(row.enabled, true);
    // Nothing has set Calendar at this point, and it reads as empty text.
    EXPECT_EQ(row.calendar, "");
    EXPECT_EQ(OperationRowProblem(row), std::nullopt);
    // This second Read replaces the row that the checks above used.
    EXPECT_EQ(Read("ScheduleType = 3, Calendar = 'Mon..Fri 09:00'").calendar, "Mon..Fri 09:00");
}

// A database made before calendar schedules gains the column on its first
// open, in one transaction, and nothing else of it changes (but for the run
// history and the run marks, made on that open too).
TEST(CalendarColumn, TheFirstOpenAddsItToAnOlderDatabase) {
    TempAppFolder folder;
    // Gives the name and SQL of each remaining schema object as one text. Operations is left out
    // because its columns are meant to change, and the order by name makes two such texts
    // comparable.
    const auto schemaOf = [](Database& raw) {
        Statement rows;
        EXPECT_TRUE(rows.prepare(raw, "SELECT name, sql FROM sqlite_master WHERE name NOT IN "
                                      "('Operations', 'RunHistory', 'RunHistoryByOperation', "
                                      "'RunInProgress', 'OperationDue') "
                                      "ORDER BY name;"));
        std::string text;
        for (DbStatus status = rows.step(); status && rows.hasRow(); status = rows.step())
            text += rows.column(0).toText() + ": " + rows.column(1).toText() + "\n";
        return text;
    };
    std::string before;
    {
        // The block ends this connection's life before clsDBConnection opens the same database.
        Database raw;
        ASSERT_TRUE(raw.open(folder.databasePath(), DatabasePassword(folder.path())).ok());
        // Operations as it was made before.
        const DbStatus made = raw.exec(
            "DROP TABLE Operations;"
            "CREATE TABLE Operations (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE "
            "NOCASE, ProcName TEXT COLLATE NOCASE, ScheduleType INTEGER DEFAULT 0, IncrementType "
            "INTEGER DEFAULT 0, IncrementInterval INTEGER DEFAULT 0, ExecuteDate TEXT COLLATE "
            "NOCASE, ExecuteTime TEXT COLLATE NOCASE, Enabled BOOLEAN NOT NULL DEFAULT 0 CHECK "
            "(Enabled IN (0, 1)));"
            "INSERT INTO Operations (Name, ProcName, ScheduleType, Enabled) VALUES ('Old', 'P', "
            "1, 1);");
        ASSERT_TRUE(made.ok()) << made.message();
        // Taken after the old table is in place and before the open under test, so a later
        // difference can only come from that open.
        before = schemaOf(raw);
    }
    {
        // Opening is the step under test. The CREATE above has none of the last four columns
        // selected below, so without the upgrade the query would fail.
        clsDBConnection db(folder.path());
        Recordset rs;
        ASSERT_TRUE(db.rsQuery(rs, "SELECT Name, ScheduleType, Calendar, MissedRuns, "
                                   "RetryCount, RetryDelayMinutes FROM Operations;"));
        EXPECT_EQ(rs.field(0)->toText(), "Old");
        EXPECT_EQ(rs.field(1)->toInt64(), 1);
        // The old row has no calendar, so the new column holds NULL here, unlike the three run
        // choices, which get a stored 0.
        EXPECT_TRUE(rs.field(2)->isNull());
        // The run choices take their defaults: skip missed runs, no retries.
        EXPECT_EQ(rs.field(3)->kind(), DbValue::Kind::Integer);
        EXPECT_EQ(rs.field(3)->toInt64(), 0);
        EXPECT_EQ(rs.field(4)->toInt64(), 0);
        EXPECT_EQ(rs.field(5)->toInt64(), 0);
        // A row added by hand without them takes the same defaults.
        EXPECT_TRUE(db.dbQuery("INSERT INTO Operations (Name, ProcName) VALUES ('New', 'P');"));
        ASSERT_TRUE(db.rsQuery(rs, "SELECT MissedRuns, RetryCount, RetryDelayMinutes FROM "
                                   "Operations WHERE Name = 'New';"));
        // Joined as text, three zeros give 000, so one check covers all three columns.
        EXPECT_EQ(rs.field(0)->toText() + rs.field(1)->toText() + rs.field(2)->toText(), "000");
    }
    Database raw;
    ASSERT_TRUE(raw.open(folder.databasePath(), DatabasePassword(folder.path())).ok());
    EXPECT_EQ(schemaOf(raw), before);
    EXPECT_TRUE(EnsureOperationColumns(raw).ok()) << "a second time finds it and writes nothing";
}

// The run choices as stored, and values a hand-made row may hold: each
// reads as the nearest allowed value.
struct RunChoiceRow {
    const char* name;
    // The SET list handed to Read, in SQL.
    const char* assignments;
    int missedRuns;
    int retryCount;
    int retryDelayMinutes;
};

// Takes Read from the fixture and adds the parameter, which a plain TestWithParam would not
// combine with it.
class RunChoiceTest : public OperationRowTest,
                      public ::testing::WithParamInterface<RunChoiceRow> {};

TEST_P(RunChoiceTest, ReadsAsTheNearestAllowedValue) {
    const RunChoiceRow& row = GetParam();
    const OperationRow read = Read(row.assignments);
    EXPECT_EQ(read.missedRuns, row.missedRuns);
    EXPECT_EQ(read.retryCount, row.retryCount);
    EXPECT_EQ(read.retryDelayMinutes, row.retryDelayMinutes);
    EXPECT_EQ(OperationRowProblem(read), std::nullopt) << "the run still loads";
}

// Name = Name changes nothing, so that case shows the defaults. Values out of range move to the
// nearest end: -2 retries become 0 and 1000 become kMaxRetryCount. An unknown missed-run code has
// no nearest end and becomes kMissedSkip. Quoted numbers must read the same as bare ones.
INSTANTIATE_TEST_SUITE_P(
    Values, RunChoiceTest,
    ::testing::Values(RunChoiceRow{"Defaults", "Name = Name", kMissedSkip, 0, 0},
                      RunChoiceRow{"RunOnceWithRetries",
                                   "MissedRuns = 1, RetryCount = 3, RetryDelayMinutes = 5",
                                   kMissedRunOnce, 3, 5},
                      RunChoiceRow{"UnknownMissedCodeSkips", "MissedRuns = 7", kMissedSkip, 0, 0},
                      RunChoiceRow{"NegativeIsNone", "RetryCount = -2, RetryDelayMinutes = -1",
                                   kMissedSkip, 0, 0},
                      RunChoiceRow{"BeyondTheLimits",
                                   "RetryCount = 1000, RetryDelayMinutes = 999999", kMissedSkip,
                                   kMaxRetryCount, kMaxRetryDelayMinutes},
                      RunChoiceRow{"TextReadsAsItsNumber", "MissedRuns = '1', RetryCount = '2'",
                                   kMissedRunOnce, 2, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(OperationRowTest, NullsReadAsMissingAndTheRowStaysReadable) {
    const OperationRow row = Read("Name = NULL, ProcName = NULL, ScheduleType = NULL, "
                                  "IncrementType = NULL, IncrementInterval = NULL, "
                                  "ExecuteDate = NULL, ExecuteTime = NULL");
    EXPECT_EQ(row.name, "");
    // The two codes keep NULL apart from a stored 0, which lets OperationRowProblem call them
    // missing. The interval has no such state and falls to 0.
    EXPECT_EQ(row.scheduleType, std::nullopt);
    EXPECT_EQ(row.incrementType, std::nullopt);
    EXPECT_EQ(row.incrementInterval, 0);
    EXPECT_EQ(row.executeDate, "");
    EXPECT_EQ(row.enabled, true);
}

// IDs are 64-bit: one past 32 bits reads as itself, not as 0 or its low half.
class OperationRowIdTest : public OperationRowTest,
                           public ::testing::WithParamInterface<std::int64_t> {};

TEST_P(OperationRowIdTest, ReadsTheStoredId) {
    const OperationRow row = Read("ID = " + std::to_string(GetParam()));
    EXPECT_EQ(row.id, GetParam());
    EXPECT_EQ(OperationRowProblem(row), std::nullopt) << "the ID is no reason to refuse a row";
}

// INT32_MAX + 1 is the first value that no longer fits a signed 32-bit integer. The next,
// 4294967298, has 2 as its low 32 bits, so a truncated read would pass for the first case's ID.
INSTANTIATE_TEST_SUITE_P(Ids, OperationRowIdTest,
                         ::testing::Values(std::int64_t{2}, std::int64_t{INT32_MAX},
                                           std::int64_t{INT32_MAX} + 1, (std::int64_t{1} << 32) + 2,
                                           std::int64_t{INT64_MAX}));

struct ProblemCase {
    const char* name;
    const char* assignments;
    const char* problem; // nullptr: usable
};

class OperationRowProblemTest : public OperationRowTest,
                                public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(OperationRowProblemTest, SaysWhyTheServiceCannotUseTheRow) {
    const auto problem = OperationRowProblem(Read(GetParam().assignments));
    // A std::string must not be built from a null pointer, so usable rows are compared with
    // nullopt instead.
    if (GetParam().problem)
        EXPECT_EQ(problem, std::string(GetParam().problem));
    else
        EXPECT_EQ(problem, std::nullopt);
}

// 4294967297 is 2^32 + 1: cut to 32 bits it would become 1, the valid code the fixture stores, so
// it has to be refused and not narrowed. The interval must fit a signed 16-bit integer, which puts
// 32767 inside and 32768 and -32769 outside. Codes such as 7 or -1 fit the integer range and pass
// here; NextDueMoment is what reports an unknown type.
INSTANTIATE_TEST_SUITE_P(
    Rows, OperationRowProblemTest,
    ::testing::Values(
        ProblemCase{"NoProcedure", "ProcName = ''", "it has no procedure name"},
        ProblemCase{"NullProcedure", "ProcName = NULL", "it has no procedure name"},
        ProblemCase{"NullScheduleType", "ScheduleType = NULL", "its schedule codes are missing"},
        ProblemCase{"NullIncrementType", "IncrementType = NULL", "its schedule codes are missing"},
        ProblemCase{"HugeScheduleType", "ScheduleType = 4294967297",
                    "its schedule codes are beyond the integer range"},
        ProblemCase{"IntervalAboveSixteenBits", "IncrementInterval = 32768",
                    "its interval 32768 is beyond the timer's range (Overflow)"},
        ProblemCase{"IntervalBelowSixteenBits", "IncrementInterval = -32769",
                    "its interval -32769 is beyond the timer's range (Overflow)"},
        ProblemCase{"IntervalAtTheLimit", "IncrementInterval = 32767", nullptr},
        ProblemCase{"UnknownCodesAreTheTimersBusiness", "ScheduleType = 7, IncrementType = -1",
                    nullptr}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace cronsage
