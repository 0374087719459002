// The manager's reads and writes of operations, without widgets.
#include "operations/modOperationStore.h"

#include "operations/modWizardStore.h"
#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"
#include "shared/modRunHistory.h"
#include "tests/support/TempAppFolder.h"

#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace cronsage {
namespace {

// Runs the store functions for listing, loading, saving, enabling and deleting operations against
// a real database in a temporary folder, fresh for each test. Rows are mostly put in with plain
// SQL, so the functions under test don't prepare their own input, and results are read back
// through counts, snapshots or the store's own reads. The parameterized suites below reuse this
// fixture to check IDs wider than 32 bits and stored parameter type codes. Writes report an empty
// string for success and a message for failure.
class OperationStoreTest : public ::testing::Test {
protected:
    // Inserts an operation straight into the table and returns its new ID. The procedure name and
    // start moment are the same for all rows; parameters are numbered from 1 and stored with type
    // code 3, which is Text.
    std::int64_t Add(const std::string& name, int scheduleType, int incrementType, int interval,
                     bool enabled, int parameters = 0) {
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "(?, 'Popup__Window_Now', ?, ?, ?, '3/9/2025', '9:05 AM', ?);",
                       {name, scheduleType, incrementType, interval, enabled}));
        // Must be read before the parameter inserts, which would replace the last row ID with one
        // of their own.
        const auto id = db.lastInsertRowId();
        for (int i = 1; i <= parameters; ++i)
            EXPECT_TRUE(db.dbQuery(
                "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                "VALUES (?, ?, 3, 'x');",
                {id, i}));
        return id;
    }
    // Meant for SELECT COUNT(*) statements, which give one row with one number; an empty field
    // would count as 0.
    int Count(const std::string& sql) {
        Recordset rs;
        db.rsQuery(rs, sql);
        return static_cast<int>(rs.field(0).value_or(DbValue()).toInt64());
    }

    // Declared before db because members are built in order and destroyed in reverse: the
    // connection needs the folder's path at the start and must be gone before the folder is.
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
};

// Inserted as beta, Alpha, beta to show that the order comes from the names and that equal names
// stay in insertion order. Schedule type 7 is unknown and gives an empty type cell rather than an
// error.
TEST_F(OperationStoreTest, ListRowsAreOrderedByNameWithTheirCells) {
    const auto b = Add("beta", 1, 1, 15, false);
    const auto a = Add("Alpha", 0, 0, 0, true);
    const auto c = Add("beta", 7, 0, 0, true);
    const OperationListRead read = ReadOperationList(db);
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.rows.size(), 3u);
    // The procedure name is shown in readable form: in Popup__Window_Now the double underscore
    // becomes " - " and the single one a space. A manual schedule has no timing text, so the last
    // cell is empty.
    EXPECT_EQ(read.rows[0],
              (OperationListRow{a, "Alpha", "True", "Popup - Window Now", "Manual Schedule", ""}));
    EXPECT_EQ(read.rows[1],
              (OperationListRow{b, "beta", "False", "Popup - Window Now", "Increment Schedule",
                                "Execute every 15 hours starting at 3/9/2025 9:05 AM"}));
    EXPECT_EQ(read.rows[2].id, c) << "same names keep the store's order";
    EXPECT_EQ(read.rows[2].type, "");
}

// Closing the connection makes the read fail. The caller must be able to tell that from a store
// with no operations, which would also give no rows.
TEST_F(OperationStoreTest, UnreadableOperationsAreAnErrorNotAnEmptyList) {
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
    // The store holds one operation, so id + 100 names none. A missing row reads as no value,
    // distinct from a stored false, and writing to it is an error rather than a silent success.
    EXPECT_EQ(StoredEnabled(db, id + 100), std::nullopt);
    EXPECT_EQ(SetOperationEnabled(db, id + 100, true), "the operation no longer exists");
}

// The two operations have different parameter counts, 3 and 2, so the last check shows that the
// kept one lost nothing.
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
    // Two runs go to the deleted operation and one to the kept one, so a delete that removed just
    // one run, or every run, would fail the checks below.
    for (const auto id : {gone, gone, kept})
        ASSERT_EQ(RecordRun(db, {id, when, when, 0, "", "Probe"}), "");
    EXPECT_EQ(DeleteOperation(db, gone), "");
    EXPECT_TRUE(ReadRunHistory(db, gone).empty());
    EXPECT_EQ(ReadRunHistory(db, kept).size(), 1u);
}

TEST_F(OperationStoreTest, FailedDeleteLeavesBothTablesAsTheyWere) {
    const auto id = Add("guarded", 0, 0, 0, true, 2);
    // The trigger makes the delete on Operations fail inside the database, after the parameters
    // have already been deleted in the same transaction.
    EXPECT_TRUE(db.dbQuery("CREATE TRIGGER Refuse BEFORE DELETE ON Operations "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;"));
    EXPECT_NE(DeleteOperation(db, id).find("refused by the test"), std::string::npos);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Operations;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OperationParams;"), 2) << "the first delete rolled back";
    // SQLite refuses to begin a transaction inside another on the same connection, so this
    // succeeds only if the failed delete ended its own.
    Transaction next(db.database());
    EXPECT_TRUE(next.begin(TransactionMode::Immediate)) << "no transaction left open";
}

// An operation ID past 32 bits names its own operation: the manager must not
// reach the operation its low half would name.
constexpr std::int64_t kWideId = (std::int64_t{1} << 32) + 2;
// The wide ID is 4294967296 + 2 = 4294967298, and its low 32 bits are 2. Code that narrowed it
// would therefore hit this existing row, and the test would see the damage.
constexpr std::int64_t kNarrowId = 2;

struct WideIdCase {
    const char* name;
    const char* before; // run on both operations first; empty for nothing
    // What the manager does with the wide operation; what it reports.
    std::function<std::string(clsDBConnection&)> act;
    const char* reported;
    const char* wideAfter; // Name|Enabled|ProcName|params|runs, empty when gone
};

// Takes the parameter through WithParamInterface because the base fixture already derives from
// Test; TestWithParam would bring in a second Test base.
class WideIdTest : public OperationStoreTest, public ::testing::WithParamInterface<WideIdCase> {
protected:
    // Sets the ID explicitly instead of letting the database choose, and adds one run besides the
    // parameters, so all three tables hold rows under that ID. It returns void because ASSERT_EQ
    // needs that; a failed assertion leaves this helper, not the calling test.
    void AddWithId(std::int64_t id, const std::string& name, int parameters) {
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (ID, Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "(?, ?, 'Popup__Window_Now', 1, 1, 15, '3/9/2025', '9:05 AM', 1);",
                       {id, name}));
        for (int i = 1; i <= parameters; ++i)
            EXPECT_TRUE(db.dbQuery(
                "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                "VALUES (?, ?, 3, 'x');",
                {id, i}));
        const QDateTime when(QDate(2030, 1, 15), QTime(9, 0), QTimeZone::utc());
        ASSERT_EQ(RecordRun(db, {id, when, when, 0, "", "Probe"}), "");
    }
    // Puts an operation's state into one comparable string, such as
    // wide|True|Popup__Window_Now|2|1 for two parameters and one run. The result is empty once the
    // operation row is gone, whatever the other tables hold.
    std::string Snapshot(std::int64_t id) {
        Recordset rs;
        db.rsQuery(rs, "SELECT Name, Enabled, ProcName FROM Operations WHERE ID = ?;", {id});
        if (rs.eof()) return "";
        const auto text = [&](int i) { return rs.field(i).value_or(DbValue()).toText(); };
        const auto count = [&](const char* table) {
            return std::to_string(Count(std::string("SELECT COUNT(*) FROM ") + table +
                                        " WHERE ParentID = " + std::to_string(id) + ";"));
        };
        // Runs are keyed by OperationID rather than ParentID, so the count lambda above can't
        // serve for them.
        Recordset runs;
        db.rsQuery(runs, "SELECT COUNT(*) FROM RunHistory WHERE OperationID = ?;", {id});
        return text(0) + "|" + text(1) + "|" + text(2) + "|" + count("OperationParams") + "|" +
               std::to_string(runs.field(0).value_or(DbValue()).toInt64());
    }
};

TEST_P(WideIdTest, ActsOnTheWideOperationOnly) {
    AddWithId(kNarrowId, "narrow", 1);
    AddWithId(kWideId, "wide", 2);
    // Tests the first character: an empty string starts with its terminator, so there is no
    // statement to run.
    if (*GetParam().before) {
        ASSERT_TRUE(db.dbQuery(GetParam().before));
    }
    // Taken after the preparing statement, which may change both rows; the comparison at the end
    // must see just what the action did.
    const std::string narrow = Snapshot(kNarrowId);
    // Without this check, a narrow operation that was never stored would give an empty string
    // before and after, and the last comparison would pass while proving nothing.
    ASSERT_NE(narrow, "");
    EXPECT_EQ(GetParam().act(db), GetParam().reported);
    EXPECT_EQ(Snapshot(kWideId), GetParam().wideAfter);
    EXPECT_EQ(Snapshot(kNarrowId), narrow);
}

// Any read error comes first in the text, so a failed read shows up in the comparison instead of
// looking like a short list.
std::string ListedIds(clsDBConnection& db) {
    const OperationListRead read = ReadOperationList(db);
    std::string listed = read.error;
    for (const OperationListRow& row : read.rows)
        listed += std::to_string(row.id) + "=" + row.name + ";";
    return listed;
}

// Reports the ID held in the loaded row, not the one asked for, so an ID cut short on the way out
// is noticed as well.
std::string Loaded(clsDBConnection& db) {
    const LoadedOperation loaded = LoadOperationRecord(db, kWideId);
    return loaded.error + std::to_string(loaded.row.id) + "=" + loaded.row.name + "/" +
           std::to_string(loaded.params.size());
}

// Saves one parameter over the stored two and expects the count to drop to 1, so saving replaces
// the list rather than adding to it. The recorded run survives the edit, and the returned ID must
// still be the wide one.
std::string Edited(clsDBConnection& db) {
    OperationRecord record;
    record.name = "edited";
    record.enabled = false;
    record.procName = "Say_Hello";
    record.params = {{ParamType::Text, "y"}};
    const SaveResult saved = SaveOperationRecord(db, kWideId, record);
    return saved.error + std::to_string(saved.id);
}

// Two cases prepare the flags so that the wrong row can't give the right answer. Enable first
// clears both, since both start enabled. StoredFlag sets Enabled to ID <> 2, which is 0 for the
// narrow row and 1 for the wide one, so reading the narrow row would report False.
INSTANTIATE_TEST_SUITE_P(
    Commands, WideIdTest,
    ::testing::Values(
        WideIdCase{"List", "", ListedIds, "2=narrow;4294967298=wide;",
                   "wide|True|Popup__Window_Now|2|1"},
        WideIdCase{"LoadForEditing", "", Loaded, "4294967298=wide/2",
                   "wide|True|Popup__Window_Now|2|1"},
        WideIdCase{"SaveEdits", "", Edited, "4294967298", "edited|False|Say_Hello|1|1"},
        WideIdCase{"Disable", "",
                   [](clsDBConnection& db) { return SetOperationEnabled(db, kWideId, false); }, "",
                   "wide|False|Popup__Window_Now|2|1"},
        WideIdCase{"Enable", "UPDATE Operations SET Enabled = 0;",
                   [](clsDBConnection& db) { return SetOperationEnabled(db, kWideId, true); }, "",
                   "wide|True|Popup__Window_Now|2|1"},
        WideIdCase{"StoredFlag", "UPDATE Operations SET Enabled = ID <> 2;",
                   [](clsDBConnection& db) {
                       // Three outcomes are kept apart in the text: a stored true, a stored false,
                       // and no such operation.
                       const auto flag = StoredEnabled(db, kWideId);
                       return std::string(flag ? (*flag ? "True" : "False") : "none");
                   },
                   "True", "wide|True|Popup__Window_Now|2|1"},
        WideIdCase{"Remove", "", [](clsDBConnection& db) { return DeleteOperation(db, kWideId); },
                   "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// A stored type code is read into the type once, where the parameters are
// loaded: the four known codes load, any other is a clear error naming the
// parameter, never a guess.
struct StoredTypeCase {
    const char* name;
    std::int64_t code;
    // No value means that loading must refuse the code.
    std::optional<ParamType> type;
};

class StoredTypeTest : public OperationStoreTest,
                       public ::testing::WithParamInterface<StoredTypeCase> {};

TEST_P(StoredTypeTest, LoadsKnownTypesAndRefusesOthers) {
    const auto id = Add("typed", 0, 0, 0, true, 1);
    // Add stores code 3, so the code under test is written over it in plain SQL, which lets values
    // in that no ParamType stands for.
    ASSERT_TRUE(db.dbQuery("UPDATE OperationParams SET ParamType = ? WHERE ParentID = ?;",
                           {GetParam().code, id}));
    const LoadedOperation loaded = LoadOperationRecord(db, id);
    if (GetParam().type) {
        EXPECT_EQ(loaded.error, "");
        // Asserted so that the index below never reaches into an empty list.
        ASSERT_EQ(loaded.params.size(), 1u);
        EXPECT_EQ(loaded.params[0].type, *GetParam().type);
    } else {
        // Looks for part of the message, such as "parameter 1 has the type code 5", leaving the
        // wording around it free to change.
        EXPECT_NE(
            loaded.error.find("parameter 1 has the type code " + std::to_string(GetParam().code)),
            std::string::npos)
            << loaded.error;
    }
}

// Besides the four known codes, 0 and 5 sit just outside the range 1 to 4 and catch a bound that
// is off by one; -3 shows that the sign isn't lost.
INSTANTIATE_TEST_SUITE_P(Codes, StoredTypeTest,
                         ::testing::Values(StoredTypeCase{"Boolean", 1, ParamType::Boolean},
                                           StoredTypeCase{"Number", 2, ParamType::Number},
                                           StoredTypeCase{"Text", 3, ParamType::Text},
                                           StoredTypeCase{"EnumMember", 4, ParamType::EnumMember},
                                           StoredTypeCase{"Zero", 0, std::nullopt},
                                           StoredTypeCase{"Five", 5, std::nullopt},
                                           StoredTypeCase{"Negative", -3, std::nullopt}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace cronsage
