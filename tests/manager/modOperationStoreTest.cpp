// The manager's reads and writes of operations, without widgets.
#include "manager/modOperationStore.h"

#include "shared/clsDBConnection.h"
#include "shared/modRunHistory.h"
#include "tests/support/TempAppFolder.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

// Runs the store's functions against a real database in a temporary folder and checks both what
// they return and what the tables hold afterwards. Add writes rows with plain SQL, so the setup
// does not depend on the functions under test, and Count reads totals back the same way. An empty
// error text stands for success throughout.
class OperationStoreTest : public ::testing::Test {
protected:
    std::int32_t Add(const std::string& name, int scheduleType, int incrementType, int interval,
                     bool enabled, int parameters = 0) {
        db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                   "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                   "(?, 'Popup__Window_Now', ?, ?, ?, '3/9/2025', '9:05 AM', ?);",
                   {name, scheduleType, incrementType, interval, enabled});
        // Read before the parameters are inserted, since each of those inserts changes the last
        // row ID.
        const auto id = static_cast<std::int32_t>(db.lastInsertRowId());
        for (int i = 1; i <= parameters; ++i)
            db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                       "VALUES (?, ?, 3, 'x');",
                       {id, i});
        return id;
    }
    int Count(const std::string& sql) {
        Recordset rs;
        db.rsQuery(rs, sql);
        return static_cast<int>(rs.field(0).value_or(DbValue()).toInt64());
    }

    // Declared before db, which opens its path; members are destroyed in reverse, so the
    // connection goes before the folder.
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
};

// "beta" is inserted before "Alpha", so insertion order alone would fail. The double underscore of
// the stored procedure name is shown as " - " and the single one as a blank.
TEST_F(OperationStoreTest, ListRowsAreOrderedByNameWithTheirCells) {
    const auto b = Add("beta", 1, 1, 15, false);
    const auto a = Add("Alpha", 0, 0, 0, true);
    const auto c = Add("beta", 7, 0, 0, true);
    const OperationListRead read = ReadOperationList(db);
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0],
              (OperationListRow{a, "Alpha", "True", "Popup - Window Now", "Manual Schedule", ""}));
    EXPECT_EQ(read.rows[1],
              (OperationListRow{b, "beta", "False", "Popup - Window Now", "Increment Schedule",
                                "Execute every 15 hours starting at 3/9/2025 9:05 AM"}));
    EXPECT_EQ(read.rows[2].id, c) << "same names keep the store's order";
    // Schedule type 7 has no text, yet the row is still listed.
    EXPECT_EQ(read.rows[2].type, "");
}

TEST_F(OperationStoreTest, UnreadableOperationsAreAnErrorNotAnEmptyList) {
    // A closed connection makes the read fail, and the error text is what tells that apart from an
    // empty table.
    db.dbClose();
    const OperationListRead read = ReadOperationList(db);
    EXPECT_TRUE(read.rows.empty());
    EXPECT_NE(read.error, "");
}

TEST_F(OperationStoreTest, EnabledFlagIsReadAndWrittenByID) {
    const auto id = Add("one", 0, 0, 0, true);
    EXPECT_EQ(StoredEnabled(db, id), true);
    EXPECT_EQ(SetOperationEnabled(db, id, false), "");
    EXPECT_EQ(StoredEnabled(db, id), false);
    // A missing row gives no value at all, which differs from a stored false.
    EXPECT_EQ(StoredEnabled(db, id + 100), std::nullopt);
    EXPECT_EQ(SetOperationEnabled(db, id + 100, true), "the operation no longer exists");
}

// The differing parameter counts, 3 and 2, show whose parameters went.
TEST_F(OperationStoreTest, DeleteRemovesTheOperationWithItsParametersOnly) {
    const auto gone = Add("gone", 0, 0, 0, true, 3);
    const auto kept = Add("kept", 0, 0, 0, true, 2);
    EXPECT_EQ(DeleteOperation(db, gone), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Operations;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OperationParams WHERE ParentID = " +
                    std::to_string(gone) + ";"),
              0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OperationParams WHERE ParentID = " +
                    std::to_string(kept) + ";"),
              2);
}

TEST_F(OperationStoreTest, DeleteTakesTheOperationsRunsAlong) {
    const auto gone = Add("gone", 0, 0, 0, true, 1);
    const auto kept = Add("kept", 0, 0, 0, true, 1);
    const QDateTime when(QDate(2030, 1, 15), QTime(9, 0), QTimeZone::utc());
    // Two runs go to the deleted operation and one to the kept one.
    for (const auto id : {gone, gone, kept})
        ASSERT_EQ(RecordRun(db, {id, when, when, 0, "", "Probe"}), "");
    EXPECT_EQ(DeleteOperation(db, gone), "");
    EXPECT_TRUE(ReadRunHistory(db, gone).empty());
    EXPECT_EQ(ReadRunHistory(db, kept).size(), 1u);
}

TEST_F(OperationStoreTest, FailedDeleteLeavesBothTablesAsTheyWere) {
    const auto id = Add("guarded", 0, 0, 0, true, 2);
    // SQLite's ABORT undoes just the failing statement and leaves the transaction open. The
    // parameters deleted before it come back only if DeleteOperation itself rolls back.
    db.dbQuery("CREATE TRIGGER Refuse BEFORE DELETE ON Operations "
               "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
    EXPECT_NE(DeleteOperation(db, id).find("refused by the test"), std::string::npos);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Operations;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OperationParams;"), 2) << "the first delete rolled back";
    // SQLite refuses a BEGIN inside an open transaction, so success here proves that the failed
    // delete closed its own.
    EXPECT_TRUE(db.beginTransaction()) << "no transaction left open";
    db.rollback();
}

} // namespace
} // namespace cronsage
