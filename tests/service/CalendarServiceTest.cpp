// A calendar operation in the service, pass by pass under a fake clock: it is
// armed in the same queue as the others and runs on its expression's moments.
#include "service/WindowsService.h"
#include "service/clsOperationList.h"
#include "shared/clsDBConnection.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempAppFolder.h"

#include <QDateTime>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// The trailing Z makes the result UTC, so the moments don't depend on the time zone of the
// machine. Fractions of a second are kept, which the check just before nine o'clock needs.
QDateTime At(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

class CalendarServiceTest : public ::testing::Test {
protected:
    // Stores the script that the operations call. Probe appends its tag as one line to probe.txt,
    // so the file's lines are the runs in their order.
    void SetUp() override {
        EXPECT_TRUE(
            db.dbQuery("UPDATE Settings SET Language = 'JScript', JScriptText = ? WHERE ID = 1;",
                       {"function Probe(tag) { var f = new ActiveXObject("
                        "\"Scripting.FileSystemObject\").OpenTextFile(\"" +
                        folder.path() + "probe.txt\", 8, true); f.WriteLine(tag); f.Close(); }"}));
    }

    // Adds an enabled operation that calls Probe with the tag as its one parameter, and returns
    // its row id. The test adds its rows before InitializeService.
    std::int64_t AddCalendar(const std::string& tag, const std::string& expression) {
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, Enabled, Calendar) VALUES (?, 'Probe', 3, 0, 0, 1, ?);",
                       {tag, expression}));
        // Read before the next insert, which would replace it with the parameter row's id.
        const auto id = db.lastInsertRowId();
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                       "VALUES (?, 1, 3, ?);",
                       {id, tag}));
        return id;
    }

    // Makes one pass by hand. The clock moves first, so that CheckDue sees the new time;
    // ProcessMessages follows, so that a run that came due has written its line before the test
    // reads the file.
    void AdvanceTo(const char* iso) {
        clock.Set(At(iso));
        service.Operations()->Schedule().CheckDue();
        service.ProcessMessages();
    }

    // Before the first run there is no file; the stream then yields no lines and the result is
    // empty.
    std::vector<std::string> probes() const {
        std::ifstream in(folder.path() + "probe.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The order of these members matters: the database and the service take the folder's path, and
    // the service takes the clock, so they are built after them and destroyed before them.
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    FakeClock clock{At("2030-01-15T08:59:30Z")}; // a Tuesday
    WindowsService service{folder.path(), clock};
};

TEST_F(CalendarServiceTest, RunsOnItsMomentsAndNotBetween) {
    const auto id = AddCalendar("cal", "Tue *-*-* 09:00,30 UTC");
    // "Funday" is no weekday; this row must not keep the other from being armed.
    AddCalendar("wrong", "Funday 09:00");
    ASSERT_FALSE(service.InitializeService());
    // With the service's own timer off, only AdvanceTo makes passes, and real time can't add a
    // run.
    service.ServiceTimer.SetEnabled(false);
    const auto armed = service.Operations()->Schedule().NextDue(id);
    ASSERT_TRUE(armed);
    EXPECT_EQ(*armed, At("2030-01-15T09:00:00Z"));

    // One millisecond early is still too early.
    AdvanceTo("2030-01-15T08:59:59.999Z");
    EXPECT_TRUE(probes().empty());
    AdvanceTo("2030-01-15T09:00:00Z");
    EXPECT_EQ(probes(), std::vector<std::string>{"cal"});
    // One second before the second moment: the first run must not be repeated.
    AdvanceTo("2030-01-15T09:29:59Z");
    EXPECT_EQ(probes().size(), 1u);
    AdvanceTo("2030-01-15T09:30:00Z");
    EXPECT_EQ(probes(), (std::vector<std::string>{"cal", "cal"}));
    // Next Tuesday, not the days between.
    EXPECT_EQ(*service.Operations()->Schedule().NextDue(id), At("2030-01-22T09:00:00Z"));
}

} // namespace
} // namespace cronsage
