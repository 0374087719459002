// The run cycle in-process, tick by tick: schedules under a fake clock reach
// the script engine only through the service's own queue, one message per
// tick.
#include "service/WindowsService.h"

#include "tests/support/FakeClock.h"
#include "shared/MessageVocabulary.h"
#include "tests/support/TempAppFolder.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "service/clsOperationList.h"

#include <QDateTime>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

const QDateTime kDue(QDate(2030, 1, 15), QTime(9, 0));

class WindowsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.dbQuery("UPDATE Settings SET Language = 'JScript', JScriptText = ? WHERE ID = 1;",
                   {"function Probe(tag) { var f = new ActiveXObject("
                    "\"Scripting.FileSystemObject\").OpenTextFile(\"" +
                    folder.path() + "probe.txt\", 8, true); f.WriteLine(tag); f.Close(); }"});
    }

    std::int32_t AddOperation(const std::string& tag, int scheduleType) {
        db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                   "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                   "(?, 'Probe', ?, 0, 1, '1/15/2030', '9:00 AM', 1);",
                   {tag, scheduleType});
        const auto id = static_cast<std::int32_t>(db.lastInsertRowId());
        db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                   "VALUES (?, 1, 3, ?);",
                   {id, tag});
        return id;
    }

    // Starts the service with its tick left to the test.
    void Start() {
        ASSERT_FALSE(service.InitializeService());
        service.ServiceTimer.SetEnabled(false);
    }

    // The clock reaches `when` and every timer looks, as its wait would end.
    void AdvanceTo(const QDateTime& when) {
        clock.Set(when);
        for (const auto& op : service.Operations()->Items())
            op->rmTimer.CheckDue();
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
    EXPECT_EQ(probes().size(), 1u);
    service.ProcessMessages();
    EXPECT_EQ(probes(), (std::vector<std::string>{"every", "once"}));

    AdvanceTo(kDue.addSecs(60));
    service.ProcessMessages();
    AdvanceTo(kDue.addSecs(120));
    service.ProcessMessages();
    service.ProcessMessages();
    EXPECT_EQ(probes(), (std::vector<std::string>{"every", "once", "every", "every"}));
}

TEST_F(WindowsServiceTest, OneMessagePerTickAndPauseLeavesNothingArmed) {
    const auto id = AddOperation("manual", 0);
    Start();
    for (int i = 0; i < 3; ++i)
        settings.Message(kServiceReceiver, "startoperation:" + std::to_string(id));
    for (int tick = 1; tick <= 3; ++tick) {
        service.ProcessMessages();
        EXPECT_EQ(probes().size(), static_cast<size_t>(tick));
        EXPECT_EQ(waiting(), 3 - tick);
    }

    ASSERT_TRUE(service.PauseService());
    EXPECT_EQ(service.Operations()->Count(), 0);
    settings.Message(kServiceReceiver, "updateoperation:" + std::to_string(id));
    service.ProcessMessages();
    EXPECT_EQ(service.Operations()->Count(), 0) << "a paused service arms nothing";

    ASSERT_TRUE(service.ContinueService());
    EXPECT_EQ(service.Operations()->Count(), 1);
    service.StopService();
    EXPECT_FALSE(service.Running());
}

TEST_F(WindowsServiceTest, ManyUnarmableRowsGiveAFewLinesAndASummary) {
    for (int i = 0; i < 200; ++i)
        AddOperation("bad date " + std::to_string(i), 2);
    db.dbQuery("UPDATE Operations SET ExecuteDate = 'not a date';");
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

} // namespace
} // namespace cronsage
