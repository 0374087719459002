/*
 * Exercises the life of an encrypted database handle against real files: opening, creating,
 * running SQL, moving and closing. Failures have to come back as DbStatus values, so tests read
 * ok(), the code and the message instead of catching exceptions. Tests about opening build their
 * own folder, while the others start from the handle and table T that the ScratchDatabase base
 * provides. Several go on using a handle after it was closed or moved from, because such a handle
 * must stay callable and can be opened again.
 */
#include "shared/Database.h"

#include "shared/Statement.h"
#include "shared/Transaction.h"
#include "shared/modConfig.h"
#include "tests/shared/ScratchDatabase.h"
#include "tests/support/TempAppFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>

namespace cronsage {
namespace {

// The scratch members are inherited as protected, so the classes TEST_F derives from this one can
// use db, path and number directly.
class DatabaseTest : public ::testing::Test, protected ScratchDatabase {};

// The text given to the folder holds both kinds of quote, a semicolon and a comment start, so it
// would break a statement that it entered unescaped. Reading the row count matters as much as
// open(), because a wrong key may show only at the first statement.
TEST(DatabaseOpenTest, TheFoldersKeyOpensItsDatabase) {
    TempAppFolder folder(true, "it's \"odd\"; DROP TABLE Settings;--");
    Database db;
    ASSERT_TRUE(db.open(folder.databasePath(), DatabasePassword(folder.path())).ok());
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(ScratchDatabase::number(db, "SELECT count(*) FROM Settings"), 1);
}

// Each way of not getting at a database: the open itself fails, or the key
// shows as wrong at the first statement. Either way a value, never a crash.
struct OpenFailure {
    const char* name;
    bool makeDatabase;       // a real database under the folder's key
    const char* fileContent; // written instead when there is no database; nullptr: no file
    bool openFails;          // else the first statement fails
    int primaryCode;         // of whichever call fails
};

void PrintTo(const OpenFailure& c, std::ostream* out) {
    *out << c.name;
}

class DatabaseOpenFailureTest : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(DatabaseOpenFailureTest, FailsAsAValue) {
    const OpenFailure& c = GetParam();
    TempAppFolder folder(c.makeDatabase);
    // An empty string is not the same as nullptr here: it creates a file of zero bytes. The
    // temporary stream closes at the end of this statement, so the content is on disk before the
    // open below.
    if (c.fileContent != nullptr)
        std::ofstream(folder.databasePath(), std::ios::binary) << c.fileContent;
    Database db;
    const DbStatus opened = db.open(folder.databasePath(), "not-the-key");
    EXPECT_EQ(opened.ok(), !c.openFails);
    EXPECT_EQ(db.isOpen(), !c.openFails);
    // Picks the call that is meant to fail. When the open already failed its own status is judged,
    // and no statement is run.
    const DbStatus first = c.openFails ? opened : db.exec("SELECT count(*) FROM sqlite_master");
    EXPECT_FALSE(first.ok());
    // SQLite's extended result codes keep the primary code in the low byte, so the mask makes the
    // row hold whichever of the two is reported.
    EXPECT_EQ(first.code() & 0xff, c.primaryCode);
    EXPECT_FALSE(first.message().empty());
    // The failed attempt may neither create a missing file nor remove an existing one.
    EXPECT_EQ(std::filesystem::exists(folder.databasePath()),
              c.makeDatabase || c.fileContent != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseOpenFailureTest,
    ::testing::Values(OpenFailure{"MissingFileIsNotCreated", false, nullptr, true, 14},
                      OpenFailure{"WrongKey", true, nullptr, false, 26},
                      OpenFailure{"EmptyFileIsNotTakenForANewOne", false, "", true, 26},
                      OpenFailure{"TextFile", false, "just some text, long enough to be read",
                                  false, 26}),
    [](const auto& row) { return std::string(row.param.name); });

// Creating needs the explicit mode. The second open uses the default mode, so it succeeds only if
// the first left a real file behind, and the count of 0 shows that the table was stored, since a
// missing table would be an error.
TEST(DatabaseOpenTest, CreateModeMakesTheFile) {
    TempAppFolder folder(false);
    const std::string path = folder.path() + "new.db";
    Database db;
    ASSERT_TRUE(db.open(path, "k", Database::OpenMode::Create).ok());
    ASSERT_TRUE(db.exec("CREATE TABLE X (A)").ok());
    ASSERT_TRUE(db.close().ok());
    ASSERT_TRUE(db.open(path, "k").ok());
    EXPECT_EQ(ScratchDatabase::number(db, "SELECT count(*) FROM X"), 0);
}

// The text is not one unit: the insert before the failure stays in the table, as exec() does not
// undo it. Callers that need all or nothing have to open a transaction themselves.
TEST_F(DatabaseTest, ExecRunsEachStatementAndStopsAtTheFirstFailure) {
    const DbStatus status = db.exec("INSERT INTO T (A) VALUES (1); -- first\n"
                                    "INSERT INTO Missing VALUES (2);"
                                    "INSERT INTO T (A) VALUES (3);");
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find("no such table: Missing"), std::string::npos);
    EXPECT_EQ(number(db, "SELECT group_concat(A) FROM T"), 1);
    // Text that holds no statement at all counts as success.
    EXPECT_TRUE(db.exec("  -- nothing but a comment\n ;").ok());
}

TEST_F(DatabaseTest, ClosedHandleFailsEveryCallAsAValue) {
    ASSERT_TRUE(db.close().ok());
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(db.close().ok()); // closing twice is harmless
    EXPECT_FALSE(db.exec("SELECT 1").ok());
    EXPECT_FALSE(db.begin(TransactionMode::Immediate).ok());
    EXPECT_FALSE(db.commit().ok());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.lastInsertRowId(), 0);
    Statement statement;
    EXPECT_FALSE(statement.prepare(db, "SELECT 1").ok());
    EXPECT_FALSE(statement.isPrepared());
}

TEST_F(DatabaseTest, MoveHandsTheOpenFileOverWithItsStatements) {
    Statement insert;
    ASSERT_TRUE(insert.prepare(db, "INSERT INTO T (A) VALUES (?)").ok());
    // The prepared statement belongs to the SQLite connection, not to the Database object, so it
    // stays usable when the connection changes its owner.
    Database moved(std::move(db));
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(db.exec("SELECT 1").ok());
    ASSERT_TRUE(moved.isOpen());
    ASSERT_TRUE(insert.bind(1, 5).ok());
    ASSERT_TRUE(insert.exec().ok()); // prepared before the move, runs after it
    EXPECT_EQ(moved.lastInsertRowId(), 1);
    EXPECT_EQ(number(moved, "SELECT A FROM T"), 5);

    Database assigned;
    assigned = std::move(moved);
    EXPECT_FALSE(moved.isOpen());
    EXPECT_EQ(number(assigned, "SELECT count(*) FROM T"), 1);
}

TEST_F(DatabaseTest, MoveAssignmentClosesTheHandleItReplaces) {
    ASSERT_TRUE(db.begin(TransactionMode::Immediate).ok());
    ASSERT_TRUE(db.exec("INSERT INTO T (A) VALUES (1)").ok());
    // A second connection to the same file, needed to see the lock from outside: a connection is
    // not blocked by its own transaction.
    Database second = other();
    EXPECT_TRUE(second.exec("INSERT INTO T (A) VALUES (2)").isBusy()); // the unit holds the lock

    db = Database(); // closes: the unit rolls back and the lock goes
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(second.exec("INSERT INTO T (A) VALUES (2)").ok());
    // Only the 2 remains, which shows that the 1 was rolled back and not committed when the handle
    // was replaced.
    EXPECT_EQ(number(second, "SELECT group_concat(A) FROM T"), 2);
}

// The handle counts as closed at once, although the close reports an error. The connection
// underneath lingers until its last statement is finalized, so a caller must not take the failed
// status as a sign that the handle is still open.
TEST_F(DatabaseTest, CloseWithALiveStatementReportsItAndStillLetsGo) {
    Statement live;
    ASSERT_TRUE(live.prepare(db, "SELECT A FROM T").ok());
    const DbStatus closed = db.close();
    EXPECT_FALSE(closed.ok());
    EXPECT_EQ(closed.code() & 0xff, 5); // busy: a statement is unfinalized
    EXPECT_FALSE(db.isOpen());
    live.finalize(); // the file closes now
    EXPECT_TRUE(db.open(path, kKey).ok());
    EXPECT_EQ(rows(), 0);
}

} // namespace
} // namespace cronsage
