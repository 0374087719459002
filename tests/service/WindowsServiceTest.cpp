// The run cycle in-process, pass by pass: schedules under a fake clock reach
// the script engine only through the service's own queue; a pass takes every
// waiting message, each exactly once.
#include "service/WindowsService.h"

#include "service/clsOperationList.h"
#include "shared/MessageVocabulary.h"
#include "shared/MessageWake.h"
#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempAppFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

const QDateTime kDue(QDate(2030, 1, 15), QTime(9, 0));

// Runs the event loop until done() or the time is up; whether done().
template <typename Done> bool RunUntil(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

class WindowsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        EXPECT_TRUE(
            db.dbQuery("UPDATE Settings SET Language = 'JScript', JScriptText = ? WHERE ID = 1;",
                       {"function Probe(tag) { var f = new ActiveXObject("
                        "\"Scripting.FileSystemObject\").OpenTextFile(\"" +
                        folder.path() + "probe.txt\", 8, true); f.WriteLine(tag); f.Close(); }"}));
    }

    std::int64_t AddOperation(const std::string& tag, int scheduleType,
                              std::optional<std::int64_t> withId = std::nullopt) {
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (ID, Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "(?, ?, 'Probe', ?, 0, 1, '1/15/2030', '9:00 AM', 1);",
                       {withId ? DbValue(*withId) : DbValue(), tag, scheduleType}));
        const auto id = db.lastInsertRowId();
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                       "VALUES (?, 1, 3, ?);",
                       {id, tag}));
        return id;
    }

    // Starts the service with its tick left to the test.
    void Start() {
        ASSERT_FALSE(service.InitializeService());
        service.ServiceTimer.SetEnabled(false);
    }

    // The clock reaches `when` and the schedule queue looks, as its wait
    // would end.
    void AdvanceTo(const QDateTime& when) {
        clock.Set(when);
        service.Operations()->Schedule().CheckDue();
    }

    std::vector<std::string> probes() const {
        std::ifstream in(folder.path() + "probe.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    int waiting() {
        Recordset rs;
        db.rsQuery(rs, "SELECT COUNT(*) FROM MessageQueue WHERE MessageTo = ?;",
                   {kServiceReceiver});
        return static_cast<int>(rs.field(0)->toInt64());
    }

    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};
    FakeClock clock{kDue.addSecs(-30)};
    WindowsService service{folder.path(), clock};
};

TEST_F(WindowsServiceTest, ScheduleRunsOnTimeAndAgainThroughTheQueue) {
    AddOperation("every", 1);
    AddOperation("once", 2);
    Start();

    AdvanceTo(kDue);
    EXPECT_EQ(waiting(), 2) << "due operations post; nothing runs yet";
    EXPECT_TRUE(probes().empty());
    service.ProcessMessages();
    EXPECT_EQ(probes(), (std::vector<std::string>{"every", "once"})) << "one pass, both runs";
    service.ProcessMessages();
    EXPECT_EQ(probes().size(), 2u);

    AdvanceTo(kDue.addSecs(60));
    service.ProcessMessages();
    AdvanceTo(kDue.addSecs(120));
    service.ProcessMessages();
    EXPECT_EQ(probes(), (std::vector<std::string>{"every", "once", "every", "every"}));
}

// A post to the service's own queue asks for a pass at once, through the
// event loop: no tick is waited for.
TEST_F(WindowsServiceTest, DueRunStartsWithoutWaitingForATick) {
    AddOperation("every", 1);
    Start();
    AdvanceTo(kDue);
    EXPECT_TRUE(probes().empty()) << "never inside the timer's event";
    QCoreApplication::processEvents();
    EXPECT_EQ(probes(), std::vector<std::string>{"every"});
    EXPECT_EQ(waiting(), 0);
}

TEST_F(WindowsServiceTest, APassTakesEveryMessageAndPauseLeavesNothingArmed) {
    // Three operations: requests for one that waits already are only
    // recorded (RunPolicyTest).
    const auto id = AddOperation("manual", 0);
    const auto second = AddOperation("second", 0);
    const auto third = AddOperation("third", 0);
    Start();
    for (const auto each : {id, second, third})
        EXPECT_TRUE(settings.Message(kServiceReceiver, "startoperation:" + std::to_string(each)));
    service.ProcessMessages();
    EXPECT_EQ(probes().size(), 3u);
    EXPECT_EQ(waiting(), 0);

    ASSERT_TRUE(service.PauseService());
    EXPECT_EQ(service.Operations()->Count(), 0);
    EXPECT_TRUE(settings.Message(kServiceReceiver, "updateoperation:" + std::to_string(id)));
    service.ProcessMessages();
    EXPECT_EQ(service.Operations()->Count(), 0) << "a paused service arms nothing";

    ASSERT_TRUE(service.ContinueService());
    EXPECT_EQ(service.Operations()->Count(), 3);
    service.StopService();
    EXPECT_FALSE(service.Running());
}

// Another program holds the write lock past the busy timeout: the message
// stays queued and runs once when the lock is free, not on every pass.
TEST_F(WindowsServiceTest, LockedQueueRunsEachMessageOnce) {
    const auto id = AddOperation("once", 0);
    service.SetBusyTimeoutMs(50);
    Start();
    EXPECT_TRUE(settings.Message(kServiceReceiver, "startoperation:" + std::to_string(id)));
    Transaction held(db.database());
    ASSERT_TRUE(held.begin(TransactionMode::Immediate));
    for (int pass = 0; pass < 3; ++pass)
        service.ProcessMessages();
    EXPECT_TRUE(probes().empty());
    ASSERT_TRUE(held.rollback());
    EXPECT_EQ(waiting(), 1);
    for (int pass = 0; pass < 3; ++pass)
        service.ProcessMessages();
    EXPECT_EQ(probes(), std::vector<std::string>{"once"});
}

// A run falls due while another program holds the write lock past the busy
// timeout: it waits in order, is said to wait, and runs once the lock is free.
TEST_F(WindowsServiceTest, DueRunUnderALockWaitsAndRuns) {
    AddOperation("first", 2);
    AddOperation("second", 2);
    service.SetBusyTimeoutMs(50);
    Start();
    Transaction held(db.database());
    ASSERT_TRUE(held.begin(TransactionMode::Immediate));
    ::testing::internal::CaptureStderr();
    AdvanceTo(kDue);
    service.ProcessMessages();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("waits: it cannot be queued"), std::string::npos) << log;
    EXPECT_TRUE(probes().empty());
    ASSERT_TRUE(held.rollback());
    service.ProcessMessages();
    EXPECT_EQ(probes(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(waiting(), 0);
}

// IDs are 64-bit: operation 2^32 + 2 is not operation 2.
TEST_F(WindowsServiceTest, WideOperationIdIsItsOwnOperation) {
    const std::int64_t wide = (std::int64_t{1} << 32) + 2;
    AddOperation("two", 0, 2);
    AddOperation("wide", 0, wide);
    Start();
    EXPECT_TRUE(settings.Message(kServiceReceiver, "startoperation:" + std::to_string(wide)));
    EXPECT_TRUE(settings.Message(kServiceReceiver, "startoperation:2"));
    EXPECT_TRUE(settings.Message(kServiceReceiver, "removeoperation:" + std::to_string(wide)));
    service.ProcessMessages();
    EXPECT_EQ(probes(), (std::vector<std::string>{"wide", "two"}));
    EXPECT_TRUE(service.Operations()->Exists(2));
    EXPECT_FALSE(service.Operations()->Exists(wide));
}

TEST_F(WindowsServiceTest, ManyUnarmableRowsGiveAFewLinesAndASummary) {
    for (int i = 0; i < 200; ++i)
        AddOperation("bad date " + std::to_string(i), 2);
    EXPECT_TRUE(db.dbQuery("UPDATE Operations SET ExecuteDate = 'not a date';"));
    ::testing::internal::CaptureStderr();
    Start();
    const std::string log = ::testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (char c : log)
        lines += c == '\n' ? 1 : 0;
    EXPECT_LT(lines, 10u) << log;
    EXPECT_NE(log.find("195 more operations could not be loaded or armed"), std::string::npos)
        << log;
}

// A flood of malformed messages: a few lines as they are and one count, not
// a line each.
TEST_F(WindowsServiceTest, MalformedMessagesGiveAFewLinesAndACount) {
    Start();
    Transaction held(db.database());
    ASSERT_TRUE(held.begin(TransactionMode::Immediate));
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(
            settings.Message(kServiceReceiver, i % 2 == 0 ? "startoperation:x" : "no such verb"));
    ASSERT_TRUE(held.commit());
    ::testing::internal::CaptureStderr();
    service.ProcessMessages();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6) << log;
    EXPECT_NE(log.find("995 more messages ignored"), std::string::npos) << log;
    EXPECT_EQ(waiting(), 0);
}

// The test's connection is another program's: its message is run with the
// tick off, and the run's own writes (taking the message, the history) end
// in one look each, not in a loop.
TEST_F(WindowsServiceTest, MessageOfAnotherProgramRunsWithoutATick) {
    const auto id = AddOperation("manual", 0);
    Start();
    ASSERT_TRUE(service.Wake()->Watching());
    EXPECT_FALSE(service.ServiceTimer.Enabled());
    EXPECT_TRUE(settings.Message(kServiceReceiver, "startoperation:" + std::to_string(id)));
    ASSERT_TRUE(RunUntil([&] { return !probes().empty(); }, std::chrono::seconds(5)));
    RunUntil([] { return false; }, std::chrono::milliseconds(300));
    const auto settled = service.Wake()->Looks();
    RunUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(service.Wake()->Looks(), settled);
    EXPECT_LE(settled, 4u);
    EXPECT_EQ(probes(), std::vector<std::string>{"manual"});
}

TEST_F(WindowsServiceTest, UnwatchedFolderStillGetsMessagesOnTheTick) {
    const auto id = AddOperation("manual", 0);
    service.SetMessageWatch(false);
    ::testing::internal::CaptureStderr();
    ASSERT_FALSE(service.InitializeService());
    EXPECT_FALSE(service.Wake()->Watching());
    EXPECT_TRUE(service.ServiceTimer.Enabled());
    EXPECT_TRUE(settings.Message(kServiceReceiver, "startoperation:" + std::to_string(id)));
    EXPECT_TRUE(RunUntil([&] { return !probes().empty(); }, std::chrono::seconds(5)));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("messages are looked for on a timer"), std::string::npos) << log;
}

} // namespace
} // namespace cronsage
