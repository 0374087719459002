// The run columns' texts under an injected moment and zone: next runs across
// both daylight-saving changes of a year, results and durations.
#include "operations/modRunColumns.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

// Passed to the functions under test, so no result depends on the zone of the machine that runs
// them. Wall clocks from 02:00 to 02:59 do not exist on 31 March and occur twice on 27 October;
// the offset is +1 hour in winter and +2 hours in summer.
const QTimeZone kBerlin("Europe/Berlin"); // 2030: summer time from 31 Mar, back on 27 Oct

// One row is a schedule, the moment it is looked at and the cell text. Rows are brace-initialised
// by position, so a field added or moved here has to be changed in each row as well.
struct NextRunCase {
    const char* name;
    // Filled in the order schedule type, increment type, interval, start date, start time. The
    // date and time are the stored texts, month first.
    ScheduleFields fields;
    bool enabled;
    QDateTime now; // Berlin wall clock
    const char* text;
};

// GoogleTest finds this overload through the argument's namespace and uses it whenever it prints a
// parameter. Without it a failure would show the raw bytes of the struct.
void PrintTo(const NextRunCase& c, std::ostream* out) {
    *out << c.name;
}

// The year is fixed to 2030 to match the change dates of the zone above. Give it only wall clocks
// that occur exactly once: 02:45 on 27 October would be ambiguous, which is why one row builds its
// moment in UTC.
QDateTime Berlin(int month, int day, int hour, int minute) {
    return QDateTime(QDate(2030, month, day), QTime(hour, minute), kBerlin);
}

class NextRunTextTest : public ::testing::TestWithParam<NextRunCase> {};

TEST_P(NextRunTextTest, ShowsTheNextDueWallClockMoment) {
    const NextRunCase& c = GetParam();
    EXPECT_EQ(NextRunText(c.fields, c.enabled, c.now, kBerlin), c.text);
}

// 02:30 on 31 March falls into the gap, so the daily run shows 03:00, the first minute after it,
// and not 03:30. A day later the text is 02:30 again, so the shift is not carried on. The hourly
// run seen at 01:30 has no 02:00 and also goes to 03:00. In autumn 00:45 UTC is 02:45 summer time;
// the next half hour, 01:00 UTC, is 02:00 winter time, so the text shows an earlier wall clock
// than the present one although the moment is later.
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

// Makes a run that started at 10:00 UTC on 1 July 2030 and ended ms later. Left at their defaults,
// number and description describe a run that worked. A negative ms puts the end before the start.
RunRecord Ran(qint64 ms, std::int32_t number = 0, std::string description = {}) {
    const QDateTime start(QDate(2030, 7, 1), QTime(10, 0), QTimeZone::utc());
    // Kind, lateness and tries are not given here; a case that needs them passes the record
    // through Shaped.
    return {1, start, start.addMSecs(ms), number, std::move(description), "Probe"};
}

TEST(RunColumns, ResultStartAndDuration) {
    EXPECT_EQ(RunResultText(Ran(0)), "OK");
    // A number other than 0 turns the text into "number: description". The sign stays, as the next
    // check shows with a value near the lower end of 32 bits.
    EXPECT_EQ(RunResultText(Ran(0, 1000, "it broke")), "1000: it broke");
    EXPECT_EQ(RunResultText(Ran(0, -2147221504, "raised")), "-2147221504: raised");
    // The record holds 10:00 UTC; Berlin is two hours ahead in July, so the column reads 12:00.
    EXPECT_EQ(RunStartText(Ran(0), kBerlin), "2030-07-01 12:00:00");
    // A record without a start gives an empty cell instead of a made-up date.
    EXPECT_EQ(RunStartText(RunRecord{}, kBerlin), "");

    // The unit grows with the length. Short runs show hundredths, and 9,994 ms still rounds to
    // 9.99. Then come whole seconds, then minutes and seconds (125 s = 2 x 60 + 5), then hours and
    // minutes (12,000 s = 3 x 3,600 + 20 x 60).
    const std::pair<qint64, const char*> durations[] = {
        {0, "0.00 s"},    {250, "0.25 s"},        {9994, "9.99 s"},
        {59'000, "59 s"}, {125'000, "2 min 5 s"}, {12'000'000, "3 h 20 min"},
        {-5, "0.00 s"}, // a clock set back during the run
    };
    for (const auto& [ms, text] : durations)
        EXPECT_EQ(RunDurationText(Ran(ms)), text) << ms;
}

// Missed, skipped, late and retried runs read apart in the list and the
// history window.
struct ResultCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in its suite.
    const char* name;
    RunRecord run;
    const char* text;
    // Empty for a run that was not made, which differs from the "0.00 s" of a run that ended at
    // once.
    const char* duration;
};

// Works on its own copy and returns it, so a row can wrap Ran(...) in one expression. An attempt
// and attempts of 0 stand for a run without a count of tries, and the result text then has no
// "try" part.
RunRecord Shaped(RunRecord run, RunKind kind, bool late, std::int32_t attempt,
                 std::int32_t attempts) {
    run.kind = kind;
    run.late = late;
    run.attempt = attempt;
    run.attempts = attempts;
    return run;
}

class RunResultCase : public ::testing::TestWithParam<ResultCase> {};

// Both texts are checked on the same record because the kind of run decides both.
TEST_P(RunResultCase, SaysWhatKindOfRunItWas) {
    EXPECT_EQ(RunResultText(GetParam().run), GetParam().text);
    EXPECT_EQ(RunDurationText(GetParam().run), GetParam().duration);
}

// Lateness reads "OK, late" after success but "(late)" after an error text. Try 1 of 3 that failed
// adds "tried again"; try 3 of 3 does not, since no try is left, and neither does a try that
// worked. The missed row spans 7,200,000 ms, two hours, yet has no duration, because that span is
// not a run's time. Missed and skipped rows carry number 0 but show their description alone, never
// "OK".
INSTANTIATE_TEST_SUITE_P(
    Kinds, RunResultCase,
    ::testing::Values(
        ResultCase{"Late", Shaped(Ran(250), RunKind::Run, true, 0, 0), "OK, late", "0.25 s"},
        ResultCase{"LateFailure", Shaped(Ran(250, 53, "File not found"), RunKind::Run, true, 0, 0),
                   "53: File not found (late)", "0.25 s"},
        ResultCase{"TriedAgain", Shaped(Ran(250, 53, "File not found"), RunKind::Run, false, 1, 3),
                   "53: File not found (try 1 of 3; tried again)", "0.25 s"},
        ResultCase{"LastTry", Shaped(Ran(250, 53, "File not found"), RunKind::Run, false, 3, 3),
                   "53: File not found (try 3 of 3)", "0.25 s"},
        ResultCase{"WorkedOnTheSecondTry", Shaped(Ran(250), RunKind::Run, false, 2, 3),
                   "OK (try 2 of 3)", "0.25 s"},
        ResultCase{"Missed",
                   Shaped(Ran(7'200'000, 0,
                              "Missed 3 runs between 2030-07-01 10:00 and 12:00: "
                              "the service was not running"),
                          RunKind::Missed, false, 0, 0),
                   "Missed 3 runs between 2030-07-01 10:00 and 12:00: the service was not running",
                   ""},
        ResultCase{"Skipped",
                   Shaped(Ran(0, 0, "Skipped: still running"), RunKind::Skipped, false, 0, 0),
                   "Skipped: still running", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The Last Result's mark: worked, failed, or not made.
TEST(RunLookOf, OkFailedOrMissed) {
    // For a real run the number alone decides: 0 is Ok, late or not, and 53 or 18 is Failed. For a
    // missed or skipped run the kind decides, although its number is 0 as well; testing the number
    // first would mark it as worked.
    const struct {
        std::int32_t number;
        const char* description;
        RunKind kind;
        bool late;
        RunLook look;
    } rows[] = {
        {0, "", RunKind::Run, false, RunLook::Ok},
        {0, "", RunKind::Run, true, RunLook::Ok},
        {53, "File not found", RunKind::Run, false, RunLook::Failed},
        {18, "Interrupted: the service ended during the run", RunKind::Run, false, RunLook::Failed},
        {0, "Missed 2 runs between 2030-07-01 10:00 and 11:00: the service was not running",
         RunKind::Missed, false, RunLook::Missed},
        {0, "Skipped: still running", RunKind::Skipped, false, RunLook::Missed}};
    for (const auto& row : rows) {
        // A fresh record for each row, so nothing set for one row reaches the next.
        RunRecord run;
        run.number = row.number;
        run.description = row.description;
        run.kind = row.kind;
        run.late = row.late;
        EXPECT_EQ(RunLookOf(run), row.look) << row.description;
    }
}

} // namespace
} // namespace cronsage
