/*
 * Drives a clsDBConnection over a TempAppFolder: opening, reading, writing, error reports, schema
 * lookups, transactions and several connections at once. The ConnectionTest fixture gives a test
 * its own folder and connection, and the parameterised suites that need an open database derive
 * from it. A failure can be seen in the call's result, in the last error number and text, and in
 * the error handler, and the tests check that these agree. Where locking matters, further
 * connections are opened on the same folder path and compete for the same database.
 */
#include "shared/clsDBConnection.h"

#include "shared/Transaction.h"
#include "shared/modShared.h"
#include "tests/support/TempAppFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace cronsage {
namespace {

class ConnectionTest : public ::testing::Test {
protected:
    // The folder must be declared before the connection: db is built from its path, and members
    // are destroyed in reverse order, so the connection goes first.
    TempAppFolder folder;
    clsDBConnection db{folder.path()};

    // Gives -1 when the query fails, a value Count(*) cannot return, so a failed query is not
    // mistaken for an empty table. A missing field falls back to a Null value instead of
    // dereferencing an empty optional.
    std::int64_t count(const std::string& sql) {
        Recordset rs;
        return db.rsQuery(rs, sql) ? rs.field(0).value_or(DbValue()).toInt64() : -1;
    }
};

// The single Settings row is the baseline later tests count against to show that nothing was
// deleted. WAL mode is what the locking test relies on when it reads while another connection is
// writing.
TEST_F(ConnectionTest, OpensTheFreshDatabase) {
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(count("SELECT Count(*) FROM Settings;"), 1);
    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "PRAGMA journal_mode;"));
    EXPECT_EQ(rs.field(0)->toText(), "wal");
}

// Each way of not getting at the database: a false open, false statements,
// a closed recordset, an error number, and a clean destruction.
struct Unreachable {
    const char* name;
    bool withDatabase;
    // Null leaves the folder's configuration as TempAppFolder made it.
    const char* config; // cronsage.conf written after the database was made
};

void PrintTo(const Unreachable& c, std::ostream* out) {
    *out << c.name;
}

class UnreachableDatabaseTest : public ::testing::TestWithParam<Unreachable> {};

TEST_P(UnreachableDatabaseTest, GivesFalseResults) {
    const Unreachable& c = GetParam();
    TempAppFolder folder(c.withDatabase);
    if (c.config) folder.writeConfig(c.config);
    std::vector<std::int32_t> reported;
    // The handler goes in through the options because opening happens during construction; one set
    // afterwards would miss the failure. The vector it fills is declared first so that it outlives
    // the connection.
    clsDBConnection db(folder.path(), {.onDBError = [&](std::int32_t number, const std::string&,
                                                        bool&) { reported.push_back(number); }});
    EXPECT_FALSE(db.isOpen());
    // Opening reports exactly one error. This is an ASSERT because the next line indexes the
    // vector.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0], 0);

    Recordset rs;
    EXPECT_FALSE(db.rsQuery(rs, "SELECT * FROM Settings;"));
    EXPECT_FALSE(rs.isOpen());
    EXPECT_TRUE(IsEofOrBof(rs));
    EXPECT_FALSE(rs.field("ID").has_value());
    // Statements after the failed open give the not-open number, whatever the reason was that the
    // open itself reported.
    EXPECT_EQ(db.lastErrorNumber(), dbErrNotOpen);
    EXPECT_FALSE(db.dbQuery("DELETE FROM MessageQueue;"));
    EXPECT_FALSE(db.isTable("Settings"));
    EXPECT_FALSE(db.isField("Settings", "ID"));
    // A Transaction may be built on the handle of a connection that never opened; begin is where
    // the failure must show.
    Transaction unit(db.database());
    EXPECT_FALSE(unit.begin(TransactionMode::Immediate));
}

INSTANTIATE_TEST_SUITE_P(Ways, UnreachableDatabaseTest,
                         ::testing::Values(Unreachable{"MissingFile", false, nullptr},
                                           Unreachable{"WrongPassword", true,
                                                       "DatabasePassword=not-the-key\n"}),
                         [](const auto& row) { return std::string(row.param.name); });

// The inner block destroys the connection before the check, so a file made on opening or on
// closing would both be noticed. SQLite's default open creates a missing file, which would turn a
// wrong folder into an empty database.
TEST(ConnectionFailureTest, MissingFileIsNotCreated) {
    TempAppFolder folder(false);
    { clsDBConnection db(folder.path()); }
    EXPECT_FALSE(std::filesystem::exists(folder.databasePath()));
}

// The quotes, semicolon and comment marks have to reach the key unchanged, and none of the
// password may run as SQL: the Settings table must still be there after opening.
TEST(ConnectionFailureTest, PasswordOfTheFolderOpensItsDatabase) {
    TempAppFolder folder(true, "it's \"odd\"; DROP TABLE Settings;--");
    clsDBConnection db(folder.path());
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(db.isTable("Settings"));
}

// A false result from rsQuery has two meanings, a failed statement or one that returns no columns,
// and only lastErrorNumber tells them apart: 0 here. The first SELECT opens the recordset so that
// its closing can be seen. The count finds 'first' by 'FIRST' because the Name column compares in
// any case.
TEST_F(ConnectionTest, StatementsWithoutColumnsRunAndLeaveTheRecordsetClosed) {
    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Settings;"));
    EXPECT_FALSE(db.rsQuery(rs, "INSERT INTO Operations (Name) VALUES (?);", {"first"}));
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(db.lastErrorNumber(), 0);
    EXPECT_EQ(count("SELECT Count(*) FROM Operations WHERE Name = 'FIRST';"), 1);
    EXPECT_EQ(db.lastInsertRowId(), 1);
}

// An empty result still counts as success. The recordset is open with eof and bof both true,
// moving on fails, and reading a field gives no value instead of a Null one.
TEST_F(ConnectionTest, UnmatchedSelectIsOpenAtEof) {
    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Operations WHERE ID = ?;", {42}));
    EXPECT_TRUE(rs.eof());
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(rs.moveNext());
    EXPECT_FALSE(rs.field("Name").has_value());
    EXPECT_EQ(rs.fieldNames().front(), "ID"); // fields are known without rows
}

// The write call's result says what happened: success when the statement
// ran (whatever it changed or returned), the store's failure when it did not,
// with the number lastErrorNumber also holds.
struct WriteCase {
    const char* name;
    const char* sql;
    std::vector<DbValue> params;
    bool ok;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.sql;
}

class WriteResultTest : public ConnectionTest, public ::testing::WithParamInterface<WriteCase> {};

// Each write is checked through its status, the connection's last error and the handler's call
// count, which must tell the same story.
TEST_P(WriteResultTest, FailureIsSeenAsFailureAndSuccessAsSuccess) {
    ASSERT_TRUE(db.dbQuery("CREATE TRIGGER Refuse BEFORE DELETE ON Operations "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // SQLite triggers fire once per affected row, so without this row the refused DELETE would
    // find nothing to delete and succeed.
    ASSERT_TRUE(db.dbQuery("INSERT INTO Operations (Name) VALUES ('kept');"));
    int seen = 0;
    // Set only after the preparing statements, so the counter covers nothing but the write under
    // test.
    db.setDBErrorHandler([&](std::int32_t, const std::string&, bool&) { ++seen; });
    const WriteCase& c = GetParam();
    const DbStatus status = db.dbQuery(c.sql, c.params);
    EXPECT_EQ(status.ok(), c.ok) << status.message();
    EXPECT_EQ(static_cast<bool>(status), c.ok);
    EXPECT_EQ(status.code(), db.lastErrorNumber());
    EXPECT_EQ(seen, c.ok ? 0 : 1) << "the handler sees each failure once";
    if (!c.ok) {
        EXPECT_NE(status.message(), "");
        EXPECT_EQ(status.message(), db.lastErrorDescription());
    }
}

// UpdateOfNoRow changes nothing and still succeeds, since ok means that the statement ran.
// KeyTaken fails because the Settings row with ID 1 already exists. TooFewValues supplies one
// value for two placeholders.
INSTANTIATE_TEST_SUITE_P(
    Writes, WriteResultTest,
    ::testing::Values(
        WriteCase{"Insert", "INSERT INTO Operations (Name) VALUES (?);", {"a"}, true},
        WriteCase{"UpdateOfNoRow", "UPDATE Operations SET Name = 'b' WHERE ID = 99;", {}, true},
        WriteCase{
            "UpdateBound", "UPDATE Settings SET Language = ? WHERE ID = 1;", {"JScript"}, true},
        WriteCase{"SelectRunsToo", "SELECT * FROM Operations;", {}, true},
        WriteCase{"KeyTaken", "INSERT INTO Settings (ID) VALUES (1);", {}, false},
        WriteCase{"RefusedByATrigger", "DELETE FROM Operations;", {}, false},
        WriteCase{"NoSuchTable", "DELETE FROM NoSuchTable;", {}, false},
        WriteCase{"TooFewValues", "UPDATE Settings SET Language = ? WHERE ID = ?;", {"x"}, false},
        WriteCase{"TwoStatements", "DELETE FROM MessageQueue; DELETE FROM Operations;", {}, false}),
    [](const auto& row) { return std::string(row.param.name); });

// The three rows get intervals 10, 20 and 30, and only op2 is enabled. After the walk the
// recordset stands at EOF, where fields have no value, and moveFirst makes the rows readable
// again.
TEST_F(ConnectionTest, RecordsetWalksRowsWithTypedValues) {
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(db.dbQuery(
            "INSERT INTO Operations (Name, IncrementInterval, Enabled) VALUES (?, ?, ?);",
            {"op" + std::to_string(i), i * 10, i == 2}));
    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Operations ORDER BY ID;"));
    EXPECT_EQ(rs.fieldNames(), (std::vector<std::string>{
                                   "ID", "Name", "ProcName", "ScheduleType", "IncrementType",
                                   "IncrementInterval", "ExecuteDate", "ExecuteTime", "Enabled",
                                   "Calendar", "MissedRuns", "RetryCount", "RetryDelayMinutes"}));
    EXPECT_EQ(rs.fieldCount(), 13);
    std::vector<std::string> names;
    for (; !IsEofOrBof(rs); rs.moveNext()) {
        names.push_back(rs.field("name")->text()); // any case
        // SQLite has no boolean storage class, so the Boolean kind cannot come from the stored
        // integer alone.
        EXPECT_EQ(rs.field("Enabled")->kind(), DbValue::Kind::Boolean);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"op1", "op2", "op3"}));
    EXPECT_FALSE(rs.field("Name").has_value()); // at EOF
    ASSERT_TRUE(rs.moveFirst());
    // Field indexes start at 0, so 5 is IncrementInterval, and the first row holds 1 * 10 there.
    EXPECT_EQ(*rs.field(5), DbValue(10));
    EXPECT_EQ(*rs.field("ProcName"), DbValue());
    EXPECT_EQ(*rs.field("Enabled"), DbValue(false));
    EXPECT_FALSE(rs.field("NoSuchField").has_value());
    // With 13 fields the last index is 12; an index past it gives no value, as an unknown name
    // does.
    EXPECT_FALSE(rs.field(13).has_value());

    // These columns are bare expressions with no table column behind them, so a real, a Null and a
    // text must come back just as they were bound.
    ASSERT_TRUE(db.rsQuery(rs, "SELECT ?, ?, ?;", {2.5, DbValue(), "it's"}));
    EXPECT_EQ(*rs.field(0), DbValue(2.5));
    EXPECT_TRUE(rs.field(1)->isNull());
    EXPECT_EQ(rs.field(2)->text(), "it's");
}

struct FailedStatement {
    const char* name;
    const char* sql;
    std::vector<DbValue> params;
    std::int32_t number; // 0: any store error, or none
};

void PrintTo(const FailedStatement& c, std::ostream* out) {
    *out << c.sql;
}

class FailedStatementTest : public ConnectionTest,
                            public ::testing::WithParamInterface<FailedStatement> {};

// Every row must make rsQuery return false and leave the recordset closed. UpdateOfNoRows does so
// without an error, because an UPDATE returns no columns.
TEST_P(FailedStatementTest, ReportsAndLeavesNothingOpen) {
    const FailedStatement& c = GetParam();
    Recordset rs;
    // Starting at 0 lets the later comparison hold for the row that runs without error too: the
    // handler is not called and lastErrorNumber is 0.
    std::int32_t reported = 0;
    db.setDBErrorHandler([&](std::int32_t number, const std::string& description, bool&) {
        reported = number;
        EXPECT_FALSE(description.empty());
    });
    EXPECT_FALSE(db.rsQuery(rs, c.sql, c.params));
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(reported, db.lastErrorNumber());
    if (c.number != 0) {
        EXPECT_EQ(db.lastErrorNumber(), c.number);
    }
    // The counts come after the error checks because their own queries would replace the last
    // error. A Settings count of 1 also shows that the DELETE behind "SELECT 1;" did not run.
    EXPECT_EQ(count("SELECT Count(*) FROM Settings;"), 1);
    EXPECT_EQ(count("SELECT Count(*) FROM Operations;"), 0); // the CHECK refused 7
}

INSTANTIATE_TEST_SUITE_P(
    Statements, FailedStatementTest,
    ::testing::Values(
        FailedStatement{"NoSuchTable", "SELECT * FROM NoSuchTable;", {}, 0},
        FailedStatement{
            "TooFewValues", "SELECT * FROM Operations WHERE ID = ?;", {}, dbErrParameterCount},
        FailedStatement{"TooManyValues", "SELECT 1;", {1}, dbErrParameterCount},
        FailedStatement{
            "TwoStatements", "SELECT 1; DELETE FROM Settings;", {}, dbErrMoreThanOneStatement},
        FailedStatement{"UpdateOfNoRows",
                        "UPDATE Operations SET Enabled = 5;",
                        {},
                        0}, // no rows: runs, no error
        FailedStatement{"RefusedByCheck", "INSERT INTO Operations (Enabled) VALUES (7);", {}, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// The SELECT is attempted three times. The first failure only asks for a retry, the second creates
// the table and asks again, and the third attempt succeeds, so the handler has run twice and the
// last error is back to 0.
TEST_F(ConnectionTest, DBErrorRetryRunsTheRoutineAgain) {
    int calls = 0;
    // The retry flag must arrive false at every call, so a handler that ignores it gets no further
    // attempt. Here the limit of two retries keeps a lasting failure from looping for ever.
    db.setDBErrorHandler([&](std::int32_t, const std::string&, bool& retry) {
        EXPECT_FALSE(retry);
        ++calls;
        if (calls == 2) { // fix the cause, then ask for another attempt
            // The handler uses the same connection while the failed call is still in progress, so
            // the connection has to allow this nested statement.
            EXPECT_TRUE(db.dbQuery("CREATE TABLE Later (X INTEGER);"));
        }
        retry = calls <= 2;
    });
    Recordset rs;
    EXPECT_TRUE(db.rsQuery(rs, "SELECT * FROM Later;"));
    EXPECT_EQ(calls, 2); // the inner CREATE succeeded without calling the handler
    EXPECT_EQ(db.lastErrorNumber(), 0);
}

TEST_F(ConnectionTest, RepeatedStatementsFollowSchemaChanges) {
    EXPECT_TRUE(db.dbQuery("CREATE TABLE Later (A INTEGER);"));
    EXPECT_TRUE(db.dbQuery("INSERT INTO Later (A) VALUES (?);", {1}));
    Recordset rs;
    // This text runs again, unchanged, after the ALTER TABLE. Anything kept from the first run,
    // such as a prepared statement or a column list, has to follow the new schema and show column
    // B.
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Later;"));
    EXPECT_EQ(rs.fieldCount(), 1);
    EXPECT_TRUE(db.dbQuery("ALTER TABLE Later ADD COLUMN B BOOLEAN;"));
    EXPECT_TRUE(db.dbQuery("INSERT INTO Later (A, B) VALUES (?, ?);", {2, true}));
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Later;"));
    EXPECT_EQ(rs.fieldNames(), (std::vector<std::string>{"A", "B"}));
    // Moves to the second row, the one inserted with a value for B; the first was written before
    // that column existed.
    rs.moveNext();
    EXPECT_EQ(*rs.field("B"), DbValue(true));

    // The remainder gives 60 different texts, 0 to 59, and then repeats 0 to 39. A repeat comes
    // back only after 59 other statements, and its value must still belong to its own text.
    for (int i = 0; i < 100; ++i) { // many different texts, some of them repeated
        ASSERT_TRUE(db.rsQuery(rs, "SELECT " + std::to_string(i % 60) + ";"));
        EXPECT_EQ(*rs.field(0), DbValue(i % 60));
    }
}

struct FieldAndTable {
    const char* name;
    const char* table;
    const char* field;
    bool isField;
    bool isTable;
};

void PrintTo(const FieldAndTable& c, std::ostream* out) {
    *out << c.table << '.' << c.field;
}

class FieldAndTableTest : public ConnectionTest,
                          public ::testing::WithParamInterface<FieldAndTable> {};

TEST_P(FieldAndTableTest, IsFieldAndIsTable) {
    const FieldAndTable& c = GetParam();
    // Created for every row, though only ViewIsNeverATable needs it: a view's columns count as
    // fields, but the view itself is not a table.
    EXPECT_TRUE(db.dbQuery("CREATE VIEW OperationNames AS SELECT Name FROM Operations;"));
    EXPECT_EQ(db.isField(c.table, c.field), c.isField);
    EXPECT_EQ(db.isTable(c.table), c.isTable);
}

// Names are matched without surrounding blanks and in any case. The last row would change the SQL
// if the table name were pasted into a statement; it must simply name no table.
INSTANTIATE_TEST_SUITE_P(
    Names, FieldAndTableTest,
    ::testing::Values(FieldAndTable{"BlanksAroundTheField", "Settings", "  wtop  ", true, true},
                      FieldAndTable{"AnyCase", " settings ", "WCOLUMN5", true, true},
                      FieldAndTable{"NoSuchField", "Settings", "wBottom", false, true},
                      FieldAndTable{"QueueText", "MessageQueue", "MessageText", true, true},
                      FieldAndTable{"SystemTable", "sqlite_sequence", "seq", true, true},
                      FieldAndTable{"ViewIsNeverATable", "OperationNames", "Name", true, false},
                      FieldAndTable{"NoSuchTable", "NoSuchTable", "ID", false, false},
                      FieldAndTable{"NameIsNeverSql", "Settings\" WHERE 0; --", "ID", false,
                                    false}),
    [](const auto& row) { return std::string(row.param.name); });

// Closing twice is allowed, and the second call changes nothing. Statements afterwards fail with
// the not-open number and the text DbErrorText gives for it.
TEST_F(ConnectionTest, ClosedConnectionFailsEveryStatement) {
    db.dbClose();
    db.dbClose();
    EXPECT_FALSE(db.isOpen());
    Recordset rs;
    EXPECT_FALSE(db.rsQuery(rs, "SELECT 1;"));
    EXPECT_EQ(db.lastErrorNumber(), dbErrNotOpen);
    EXPECT_EQ(db.lastErrorDescription(), DbErrorText(dbErrNotOpen));
}

// The rollback has to undo the insert and the delete together. The same Transaction object can
// then begin again, and a commit with nothing open returns false.
TEST_F(ConnectionTest, TransactionCommitsOrRollsBackTogether) {
    Transaction unit(db.database());
    ASSERT_TRUE(unit.begin(TransactionMode::Immediate));
    EXPECT_TRUE(db.dbQuery("INSERT INTO Operations (Name) VALUES ('a');"));
    EXPECT_TRUE(db.dbQuery("DELETE FROM Settings;"));
    ASSERT_TRUE(unit.rollback());
    EXPECT_EQ(count("SELECT Count(*) FROM Settings;"), 1);
    EXPECT_EQ(count("SELECT Count(*) FROM Operations;"), 0);

    ASSERT_TRUE(unit.begin(TransactionMode::Immediate));
    EXPECT_TRUE(db.dbQuery("INSERT INTO Operations (Name) VALUES ('a');"));
    ASSERT_TRUE(unit.commit());
    EXPECT_EQ(count("SELECT Count(*) FROM Operations;"), 1);
    EXPECT_FALSE(unit.commit()); // none open
}

TEST_F(ConnectionTest, ScopedTransactionOnTheHandleHoldsTheConnectionsWork) {
    {
        // This unit is never committed, so leaving the block rolls it back: the connection counts
        // its own uncommitted row as 1 inside, and the table is empty again outside.
        Transaction unit(db.database());
        ASSERT_TRUE(unit.begin(TransactionMode::Immediate).ok());
        EXPECT_TRUE(db.dbQuery("INSERT INTO Operations (Name) VALUES ('a');"));
        EXPECT_EQ(count("SELECT Count(*) FROM Operations;"), 1);
        // Both units share one database handle, and SQLite does not nest BEGIN, so the second
        // begin must fail while the first is open.
        Transaction second(db.database());
        EXPECT_FALSE(second.begin(TransactionMode::Immediate)); // one unit at a time
    }
    EXPECT_EQ(count("SELECT Count(*) FROM Operations;"), 0);
    {
        Transaction unit(db.database());
        ASSERT_TRUE(unit.begin().ok());
        EXPECT_TRUE(db.dbQuery("INSERT INTO Operations (Name) VALUES ('b');"));
        ASSERT_TRUE(unit.commit().ok());
    }
    EXPECT_EQ(count("SELECT Count(*) FROM Operations WHERE Name = 'b';"), 1);
}

TEST_F(ConnectionTest, WriterLockedBeyondTheBusyTimeoutFailsAndOthersStillRead) {
    clsDBConnection holder(folder.path());
    // The short timeout means the blocked insert gives up after about 50 ms instead of holding up
    // the test.
    clsDBConnection waiter(folder.path(), {.busyTimeoutMs = 50});
    Transaction held(holder.database());
    // Immediate mode takes the write lock at begin, before the first write, so the waiter is shut
    // out from here until the commit.
    ASSERT_TRUE(held.begin(TransactionMode::Immediate));
    EXPECT_TRUE(holder.dbQuery("INSERT INTO Operations (Name) VALUES ('held');"));

    std::int32_t reported = 0;
    waiter.setDBErrorHandler(
        [&](std::int32_t number, const std::string&, bool&) { reported = number; });
    Recordset rs;
    EXPECT_FALSE(waiter.rsQuery(rs, "INSERT INTO Operations (Name) VALUES ('late');"));
    // SQLite's extended result codes keep the primary code in the low byte, so the mask accepts
    // every variety of busy.
    EXPECT_EQ(reported & 0xff, 5);                                       // busy
    EXPECT_TRUE(waiter.rsQuery(rs, "SELECT Count(*) FROM Operations;")); // WAL: readers go on
    // The reader sees the last committed state, which does not include the holder's pending row.
    EXPECT_EQ(rs.field(0)->toInt64(), 0);

    ASSERT_TRUE(held.commit());
    EXPECT_TRUE(waiter.dbQuery("INSERT INTO Operations (Name) VALUES ('late');"));
    EXPECT_EQ(waiter.lastErrorNumber(), 0);
    // One row from the holder and one from the waiter's second try; the insert that timed out left
    // nothing behind.
    EXPECT_EQ(count("SELECT Count(*) FROM Operations;"), 2);
}

// Three programs write at the same time; the busy timeout serialises them and
// no write is lost.
TEST_F(ConnectionTest, ThreeWritersAtOnceLoseNothing) {
    constexpr int kWrites = 40;
    std::vector<int> failures(3, 0);
    {
        std::vector<std::thread> writers;
        for (int w = 0; w < 3; ++w)
            writers.emplace_back([&, w] {
                // Each thread opens its own connection, so the writers meet at the database's lock
                // as separate programs would. The thread number is captured by value because the
                // loop variable goes on changing.
                clsDBConnection own(folder.path());
                for (int i = 0; i < kWrites; ++i) {
                    EXPECT_TRUE(own.dbQuery(
                        "INSERT INTO MessageQueue (MessageTo, MessageText) VALUES (?, ?);",
                        {"w" + std::to_string(w), i}));
                    // Adds 1 for a failed write. Each thread touches only its own element, so the
                    // vector needs no lock.
                    failures[static_cast<std::size_t>(w)] += own.lastErrorNumber() != 0;
                }
            });
        // The threads use locals of this test by reference, and destroying a joinable std::thread
        // ends the program, so all are joined before the block closes and the results are read.
        for (auto& writer : writers)
            writer.join();
    }
    EXPECT_EQ(failures, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(count("SELECT Count(*) FROM MessageQueue;"), 3 * kWrites);
}

} // namespace
} // namespace cronsage
