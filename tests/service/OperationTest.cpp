// Operations and the operation list in-process: schedules driven by a fake
// clock, loading from a fresh database, and what a run executes.
#include "service/clsOperation.h"
#include "service/clsOperationList.h"
#include "shared/ScheduleQueue.h"
#include "shared/ScriptLanguage.h"
#include "shared/clsDBConnection.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RowName.h"
#include "tests/support/TempAppFolder.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// The service around the operations, recorded.
struct Recorder {
    // What an operation announces and what it executes are kept apart, so a test can tell a due
    // schedule, which posts "startoperation:7", from a run, which yields a statement such as "Proc
    // 1".
    std::vector<std::string> posted;
    std::vector<std::string> ran;
    // Parsed anew at each request from the host, so a test can switch the language after
    // operations have been built.
    std::string language = "VBScript";
    // The lambdas capture this, so a copied Recorder would still write into the original. Share it
    // by reference and keep it alive as long as the operations that use its host.
    OperationHost host{
        [this](const std::string& m) { posted.push_back(m); },
        [this] { return ParseScriptLanguage(language); },
        [this](std::int64_t, const OperationCall& call) { ran.push_back(call.statement); },
        nullptr,
    };
};

const QDateTime kStart(QDate(2030, 1, 15), QTime(9, 0));

// One operation on its own schedule queue, posting through the recorder.
struct Scheduled {
    Recorder& rec;
    // Declared before the queue, which is built on it and reads the time from it.
    FakeClock clock;
    ScheduleQueue queue{clock};
    clsOperation op{rec.host};

    Scheduled(Recorder& recorder, const QDateTime& now) : rec(recorder), clock(now) {
        // The key can be ignored because this queue holds a single operation.
        queue.ScheduledEvent = [this](ScheduleQueue::Key) { op.ScheduledEvent(); };
    }
    // Hands the operation's ID, schedule and enabled state to the queue, so call it after the
    // setters. Before that the queue knows nothing of the operation.
    void Arm() { queue.Set(op.OperationID, op.Schedule(), op.Enabled()); }
    // Moves the clock and lets the queue look, as its wait would end.
    void AdvanceTo(const QDateTime& when) {
        clock.Set(when);
        queue.CheckDue();
    }
};

TEST(clsOperation, IncrementScheduleFiresOnTimeAndAgain) {
    Recorder rec;
    Scheduled s(rec, kStart.addSecs(-30));
    clsOperation& op = s.op;
    op.OperationID = 7;
    op.SetScheduleType(1);
    // Type 0 with an interval of 1 means one minute: the second firing is absent 59 seconds after
    // the first and present at 60.
    op.SetIncrementType(0);
    ASSERT_TRUE(op.SetIncrementInterval(1));
    op.SetExecuteDate("1/15/2030");
    op.SetExecuteTime("9:00 AM");
    op.SetEnabled(true);
    s.Arm();

    // One millisecond early must not fire, which pins the start to the exact moment.
    s.AdvanceTo(kStart.addMSecs(-1));
    EXPECT_TRUE(rec.posted.empty());
    s.AdvanceTo(kStart);
    EXPECT_EQ(rec.posted, std::vector<std::string>{"startoperation:7"});
    s.AdvanceTo(kStart.addSecs(59));
    EXPECT_EQ(rec.posted.size(), 1u);
    s.AdvanceTo(kStart.addSecs(60));
    EXPECT_EQ(rec.posted.size(), 2u);
    EXPECT_TRUE(rec.ran.empty()) << "a due schedule only posts; the run comes from the queue";
}

class clsOperationSetSchedule : public ::testing::TestWithParam<bool> {};

TEST_P(clsOperationSetSchedule, FiresOnceWhenEnabledAndNeverWhenDisabled) {
    const bool enabled = GetParam();
    Recorder rec;
    Scheduled s(rec, kStart.addSecs(-5));
    clsOperation& op = s.op;
    op.OperationID = 3;
    op.Procedure = "Nightly";
    // Unlike type 1 above, type 2 does not repeat: the clock visits the start and the two
    // following minutes, and one message is expected in all.
    op.SetScheduleType(2);
    op.SetExecuteDate("1/15/2030");
    op.SetExecuteTime("9:00 AM");
    op.SetEnabled(enabled);
    s.Arm();
    for (int minute = 0; minute < 3; ++minute)
        s.AdvanceTo(kStart.addSecs(60 * minute));
    EXPECT_EQ(rec.posted.size(), enabled ? 1u : 0u);
    // Called directly, past the queue, to show that a disabled operation also refuses a start
    // request that reaches it some other way.
    op.StartOperation();
    EXPECT_EQ(rec.ran.size(), enabled ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(States, clsOperationSetSchedule, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "enabled" : "disabled");
                         });

struct StatementCase {
    const char* what;
    const char* language;
    const char* parameters;
    const char* statement; // empty: nothing runs
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's label instead
// of a dump of the struct's bytes.
void PrintTo(const StatementCase& row, std::ostream* os) {
    *os << row.what;
}

class clsOperationStatement : public ::testing::TestWithParam<StatementCase> {};

// VBScript puts the list after the name and a blank, so an empty list leaves "Proc " with the
// blank at its end. JScript wraps the list in parentheses and adds a semicolon. A language that
// cannot be parsed yields no statement at all.
TEST_P(clsOperationStatement, FollowsTheLanguage) {
    const StatementCase& c = GetParam();
    Recorder rec;
    rec.language = c.language;
    clsOperation op(rec.host);
    op.Procedure = "Proc";
    op.Parameters = c.parameters;
    op.SetEnabled(true);
    op.StartOperation();
    if (*c.statement)
        EXPECT_EQ(rec.ran, std::vector<std::string>{c.statement});
    else
        EXPECT_TRUE(rec.ran.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, clsOperationStatement,
    ::testing::Values(StatementCase{"VBScript call", "VBScript", "1, \"a\"", "Proc 1, \"a\""},
                      StatementCase{"VBScript without arguments", "VBScript", "", "Proc "},
                      StatementCase{"JScript call", "JScript", "1, \"a\"", "Proc(1, \"a\");"},
                      StatementCase{"JScript without arguments", "JScript", "", "Proc();"},
                      StatementCase{"language name in any case", "vbscript", "1", "Proc 1"},
                      StatementCase{"unknown language", "Python", "1", ""}),
    RowNameOfWhat());

TEST(clsOperation, IntervalBeyondSixteenBitsIsRefused) {
    Recorder rec;
    clsOperation op(rec.host);
    // 32767 is the largest signed 16-bit value. The refused 32768 must leave it in place, neither
    // wrapped to a negative number nor cut to the limit.
    EXPECT_TRUE(op.SetIncrementInterval(32767));
    EXPECT_FALSE(op.SetIncrementInterval(32768));
    EXPECT_EQ(op.Schedule().incrementInterval, 32767);
}

class OperationListTest : public ::testing::Test {
protected:
    // Stores an operation due at kStart, 60 seconds after the fixture's clock, with its parameters
    // numbered from 1 in the order given. Returns the new row's ID, which the database picks.
    std::int64_t AddOperation(const std::string& proc, int scheduleType, bool enabled,
                              const std::vector<std::pair<int, std::string>>& params = {}) {
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "(?, ?, ?, 0, 1, '1/15/2030', '9:00 AM', ?);",
                       {"op " + proc, proc, scheduleType, enabled}));
        // Taken before the loop, because each parameter INSERT changes the last row ID.
        const auto id = db.lastInsertRowId();
        int num = 1;
        for (const auto& [type, value] : params)
            EXPECT_TRUE(db.dbQuery(
                "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                "VALUES (?, ?, ?, ?);",
                {id, num++, type, value}));
        return id;
    }

    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    Recorder rec;
    FakeClock clock{kStart.addSecs(-60)};
    // Comes last because it is built from the three members before it; it is also destroyed first,
    // while they still exist.
    clsOperationList list{db, rec.host, clock};
};

TEST_F(OperationListTest, LoadsEveryOperationOnceAndReloadsInPlace) {
    const auto a = AddOperation("A", 1, true, {{2, "5"}, {3, "it's"}});
    const auto b = AddOperation("B", 0, false);
    ASSERT_TRUE(list.LoadOperations(-1).ok);
    // The second full load must find the operations already present instead of adding them again,
    // so the count stays at two.
    ASSERT_TRUE(list.LoadOperations(-1).ok);
    ASSERT_EQ(list.Count(), 2);
    // The pointer is kept across the reload below to prove that the same object is reconfigured.
    clsOperation* first = list.Item((a));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parameters, "5, \"it's\"");
    EXPECT_TRUE(first->Enabled());
    EXPECT_FALSE(list.Item((b))->Enabled());

    EXPECT_TRUE(
        db.dbQuery("UPDATE Operations SET ProcName = 'A2', Enabled = 0 WHERE ID = ?;", {a}));
    // The parameter rows stay as they are; the new argument list comes from the language alone,
    // with "it's" now written as "it\'s".
    rec.language = "JScript";
    ASSERT_TRUE(list.LoadOperations((a)).ok);
    EXPECT_EQ(list.Item((a)), first) << "reconfigured, not re-added";
    EXPECT_EQ(first->Procedure, "A2");
    EXPECT_EQ(first->Parameters, "5, \"it\\'s\"");
    EXPECT_FALSE(first->Enabled());
    EXPECT_EQ(list.Items().front().get(), first) << "keeps its place";
}

TEST_F(OperationListTest, MissingRowChangesNothingAndBadRowIsSkipped) {
    const auto a = AddOperation("A", 1, true);
    ASSERT_TRUE(list.LoadOperations(-1).ok);
    EXPECT_TRUE(db.dbQuery("DELETE FROM Operations WHERE ID = ?;", {a}));
    // Loading an ID whose row is gone counts as success and leaves the loaded operation alone, so
    // a deleted operation has to be taken out with Remove.
    EXPECT_TRUE(list.LoadOperations((a)).ok);
    EXPECT_TRUE(list.Exists((a)));

    const auto bad = AddOperation("B", 1, true);
    // 40000 does not fit the 16-bit interval. The row lands in skipped while ok stays true, and
    // the operation after it still loads.
    EXPECT_TRUE(db.dbQuery("UPDATE Operations SET IncrementInterval = 40000 WHERE ID = ?;", {bad}));
    const auto good = AddOperation("C", 0, true);
    const auto result = list.LoadOperations(-1);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.skipped.size(), 1u);
    EXPECT_FALSE(list.Exists((bad)));
    EXPECT_TRUE(list.Exists((good)));
}

TEST_F(OperationListTest, RemoveDropsTheTimerAndUnknownIdsAreHarmless) {
    const auto a = AddOperation("A", 1, true);
    ASSERT_TRUE(list.LoadOperations(-1).ok);
    list.Remove(12345);
    list.StartOperation(12345);
    EXPECT_EQ(list.Count(), 1);
    list.Remove((a));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(rec.posted.empty());
}

// The service once cut IDs to 32 bits, so the row 2^32 + 2 took over
// operation 2 and its parameters. Parameter rows of no operation lie between
// them and are passed over.
TEST_F(OperationListTest, WideIdsStayApartAndOrphanParametersAreIgnored) {
    // 4294967298, whose low 32 bits are 2.
    const std::int64_t wide = (std::int64_t{1} << 32) + 2;
    for (const std::int64_t id : {std::int64_t{2}, wide})
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (ID, Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "(?, ?, ?, 0, 0, 0, '', '', 1);",
                       {id, "op " + std::to_string(id), "P" + std::to_string(id)}));
    // The orphans 1, 3 and 2^32 + 3 lie before, between and after the real operations, so matching
    // parameters to operations has to skip rows at each of these places.
    for (const auto& [parent, value] : std::vector<std::pair<std::int64_t, std::string>>{
             {1, "orphan"}, {2, "two"}, {3, "orphan"}, {wide, "wide"}, {wide + 1, "orphan"}})
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                       "VALUES (?, 1, 3, ?);",
                       {parent, value}));

    // First everything is loaded, then the wide ID alone. The second pass must update that
    // operation without touching operation 2 or adding a third.
    for (const std::int64_t load : {std::int64_t{-1}, wide}) {
        ASSERT_TRUE(list.LoadOperations(load).ok);
        ASSERT_EQ(list.Count(), 2);
        ASSERT_NE(list.Item(2), nullptr);
        ASSERT_NE(list.Item(wide), nullptr);
        EXPECT_EQ(list.Item(2)->Procedure, "P2");
        EXPECT_EQ(list.Item(2)->Parameters, "\"two\"");
        EXPECT_EQ(list.Item(wide)->OperationID, wide);
        EXPECT_EQ(list.Item(wide)->Procedure, "P" + std::to_string(wide));
        EXPECT_EQ(list.Item(wide)->Parameters, "\"wide\"");
    }
    list.Remove(wide);
    EXPECT_TRUE(list.Exists(2));
}

TEST(OperationListLoad, UnreadableDatabaseIsAFailureNotACrash) {
    TempAppFolder folder(false);
    clsDBConnection db(folder.path());
    Recorder rec;
    FakeClock clock(kStart);
    clsOperationList list(db, rec.host, clock);
    // The failure comes back in the result, as ok and a text in error. An exception leaving
    // LoadOperations would fail the test.
    const auto result = list.LoadOperations(-1);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
}

} // namespace
} // namespace cronsage
