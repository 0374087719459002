// The run columns' texts under an injected moment and zone: next runs across
// both daylight-saving changes of a year, results and durations.
#include "manager/modRunColumns.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

// Compares the texts and the mark made from schedules and run records with fixed expectations. The
// moments lie in 2030 and the zone is passed in, so the results depend on neither the machine's
// clock nor its local zone. Next runs are checked around both clock changes; results, start times,
// durations and looks are checked on records built by hand.
const QTimeZone kBerlin("Europe/Berlin"); // 2030: summer time from 31 Mar, back on 27 Oct

struct NextRunCase {
    const char* name;
    ScheduleFields fields;
    bool enabled;
    // The value carries its own zone, and one case gives it in UTC to name a moment that the
    // Berlin clock shows twice.
    QDateTime now; // Berlin wall clock
    const char* text;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// NextRunCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const NextRunCase& c, std::ostream* out) {
    *out << c.name;
}

QDateTime Berlin(int month, int day, int hour, int minute) {
    return QDateTime(QDate(2030, month, day), QTime(hour, minute), kBerlin);
}

class NextRunTextTest : public ::testing::TestWithParam<NextRunCase> {};

// On 31 March the Berlin clock jumps from 02:00 to 03:00. A daily run at 02:30 is therefore shown
// at 03:00 that day and at 02:30 again on 1 April, so the shift must not carry over. The hourly
// run after 01:30 also lands on 03:00, because 02:00 does not exist.
TEST_P(NextRunTextTest, ShowsTheNextDueWallClockMoment) {
    const NextRunCase& c = GetParam();
    EXPECT_EQ(NextRunText(c.fields, c.enabled, c.now, kBerlin), c.text);
}

// In the half-hourly autumn case now is 00:45 UTC, which is 02:45 in summer time. The next step,
// 01:00 UTC, falls after the clock went back and reads 02:00, an earlier wall clock time than now.
// Manual, disabled, past and unreadable schedules all give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Schedules, NextRunTextTest,
    ::testing::Values(NextRunCase{"ManualIsEmpty",
                                  {stManual, itMinutes, 0, "3/30/2030", "2:30 AM"},
                                  true,
                                  Berlin(3, 30, 12, 0),
                                  ""},
                      NextRunCase{"DisabledIsEmpty",
                                  {stIncrement, itDays, 1, "3/30/2030", "2:30 AM"},
                                  false,
                                  Berlin(3, 30, 12, 0),
                                  ""},
                      NextRunCase{"DailyIntoTheSpringGap",
                                  {stIncrement, itDays, 1, "3/30/2030", "2:30 AM"},
                                  true,
                                  Berlin(3, 30, 12, 0),
                                  "2030-03-31 03:00"},
                      NextRunCase{"DailyAfterTheSpringGap",
                                  {stIncrement, itDays, 1, "3/30/2030", "2:30 AM"},
                                  true,
                                  Berlin(3, 31, 12, 0),
                                  "2030-04-01 02:30"},
                      NextRunCase{"HourlyAcrossTheSpringChange",
                                  {stIncrement, itHours, 1, "3/31/2030", "0:00"},
                                  true,
                                  Berlin(3, 31, 1, 30),
                                  "2030-03-31 03:00"},
                      NextRunCase{"SetInTheRepeatedAutumnHour",
                                  {stSet, itMinutes, 0, "10/27/2030", "2:30 AM"},
                                  true,
                                  Berlin(10, 26, 12, 0),
                                  "2030-10-27 02:30"},
                      NextRunCase{"HalfHourlyIntoTheRepeatedHour",
                                  {stIncrement, itMinutes, 30, "10/27/2030", "0:00"},
                                  true,
                                  QDateTime(QDate(2030, 10, 27), QTime(0, 45), QTimeZone::utc()),
                                  "2030-10-27 02:00"},
                      NextRunCase{"SetInThePastIsEmpty",
                                  {stSet, itMinutes, 0, "1/1/2030", "9:00 AM"},
                                  true,
                                  Berlin(3, 30, 12, 0),
                                  ""},
                      NextRunCase{"UnreadableDateIsEmpty",
                                  {stSet, itMinutes, 0, "someday", "9:00 AM"},
                                  true,
                                  Berlin(3, 30, 12, 0),
                                  ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The end is the start plus ms, so a negative ms gives a run that ends before it began. The
// defaults describe a successful run.
RunRecord Ran(qint64 ms, std::int32_t number = 0, std::string description = {}) {
    const QDateTime start(QDate(2030, 7, 1), QTime(10, 0), QTimeZone::utc());
    return {1, start, start.addMSecs(ms), number, std::move(description), "Probe"};
}

TEST(RunColumns, ResultStartAndDuration) {
    EXPECT_EQ(RunResultText(Ran(0)), "OK");
    EXPECT_EQ(RunResultText(Ran(0, 1000, "it broke")), "1000: it broke");
    // Error numbers are signed and are shown with their minus sign.
    EXPECT_EQ(RunResultText(Ran(0, -2147221504, "raised")), "-2147221504: raised");
    // Berlin is two hours ahead of UTC in July, so 10:00 becomes 12:00.
    EXPECT_EQ(RunStartText(Ran(0), kBerlin), "2030-07-01 12:00:00");
    // A default record has no valid start, which gives an empty text instead of a made-up date.
    EXPECT_EQ(RunStartText(RunRecord{}, kBerlin), "");

    // Short runs show hundredths, longer ones whole units: 125,000 ms is 2 x 60 + 5 seconds, and
    // 12,000,000 ms is 200 minutes, or 3 h 20 min. A negative length is shown as zero.
    const std::pair<qint64, const char*> durations[] = {
        {0, "0.00 s"},    {250, "0.25 s"},        {9994, "9.99 s"},
        {59'000, "59 s"}, {125'000, "2 min 5 s"}, {12'000'000, "3 h 20 min"},
        {-5, "0.00 s"}, // a clock set back during the run
    };
    for (const auto& [ms, text] : durations)
        EXPECT_EQ(RunDurationText(Ran(ms)), text) << ms;
}

// The Last Result's mark: worked, failed, or missed by its description.
TEST(RunLookOf, OkFailedOrMissed) {
    // The description outranks the number: "Missed" gives the missed look with number 0 as well as
    // with 1. Otherwise a number other than 0 means failed, whatever the text says.
    const struct {
        std::int32_t number;
        const char* description;
        RunLook look;
    } rows[] = {{0, "", RunLook::Ok},
                {53, "File not found", RunLook::Failed},
                {18, "Interrupted: the service ended during the run", RunLook::Failed},
                {0, "Missed: the service was not running", RunLook::Missed},
                {1, "Missed run", RunLook::Missed}};
    for (const auto& row : rows) {
        RunRecord run;
        run.number = row.number;
        run.description = row.description;
        EXPECT_EQ(RunLookOf(run), row.look) << row.description;
    }
}

} // namespace
} // namespace cronsage
