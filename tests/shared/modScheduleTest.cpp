/*
 * Checks the schedule arithmetic: the next due moment for a set of fields, the moments within a
 * stretch of time, and the reading of date and time text. Most tests pass the current moment and
 * the zone in, so their results do not depend on when or where they run. Moments are written as
 * ISO text with an offset, which fixes the instant even in an hour that the clocks repeat. The
 * exceptions are the TZ test, which changes the process environment and restores it, and the round
 * trips, which use the system locale.
 */
#include "shared/modSchedule.h"

#include "tests/support/RowName.h"

#include <QLocale>
#include <ctime>
#include <gtest/gtest.h>
#include <ostream>

namespace cronsage {
namespace {

// A bad literal fails the test with its text, but the invalid moment is still returned, since
// ASSERT cannot be used here.
QDateTime At(const char* iso) {
    QDateTime moment = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    EXPECT_TRUE(moment.isValid()) << iso;
    return moment;
}

// One row of the table: the fields, the zone they are read in, the current moment and the expected
// answer.
struct DueCase {
    const char* what;
    const char* zone;
    ScheduleFields fields;
    const char* now;      // ISO 8601 with offset
    const char* expected; // ISO 8601 with offset; nullptr: nothing due
    // Kept apart from expected because nothing due is not always a problem: a set moment in the
    // past and a manual schedule give neither a moment nor a message.
    bool problem = false;
};

// GoogleTest finds this by argument type and prints the row's description instead of its raw
// bytes.
void PrintTo(const DueCase& row, std::ostream* os) {
    *os << row.what;
}

// The unit and the interval of 0 are only fillers: a set schedule is due without them, while an
// increment with interval 0 is a problem.
ScheduleFields Set(const char* date, const char* time) {
    return {stSet, itMinutes, 0, date, time};
}
// The interval comes first here but after the unit in the fields. Its 16-bit type sets the largest
// case in the table, 32767.
ScheduleFields Every(std::int16_t n, int unit, const char* date, const char* time) {
    return {stIncrement, unit, n, date, time};
}

constexpr const char* NY = "America/New_York";
constexpr const char* BER = "Europe/Berlin";

// New York 2024: clocks skip 2:00-3:00 on March 10 and repeat 1:00-2:00 on
// November 3. Berlin 2024: skip 2:00-3:00 on March 31, repeat 2:00-3:00 on
// October 27.
const DueCase kCases[] = {
    {"set, ahead", NY, Set("6/1/2024", "9:05 PM"), "2024-06-01T12:00:00-04:00",
     "2024-06-01T21:05:00-04:00"},
    {"set, exactly now", NY, Set("6/1/2024", "9:05 AM"), "2024-06-01T09:05:00-04:00",
     "2024-06-01T09:05:00-04:00"},
    {"set, past", NY, Set("6/1/2024", "9:05 AM"), "2024-06-01T09:05:00.001-04:00", nullptr},
    {"set, skipped hour runs at its end", NY, Set("3/10/2024", "2:30 AM"),
     "2024-03-09T12:00:00-05:00", "2024-03-10T03:00:00-04:00"},
    {"set, repeated hour runs at first occurrence", NY, Set("11/3/2024", "1:30 AM"),
     "2024-11-02T12:00:00-04:00", "2024-11-03T01:30:00-04:00"},
    {"set, skipped hour Berlin", BER, Set("3/31/2024", "2:30 AM"), "2024-03-30T12:00:00+01:00",
     "2024-03-31T03:00:00+02:00"},
    {"set, repeated hour Berlin", BER, Set("10/27/2024", "2:30 AM"), "2024-10-26T12:00:00+02:00",
     "2024-10-27T02:30:00+02:00"},
    {"ISO date, 24-hour time", BER, Set("2024-07-01", "14:05"), "2024-06-01T00:00:00+02:00",
     "2024-07-01T14:05:00+02:00"},
    {"leading zeros, seconds", NY, Set("07/04/2024", "09:00:30 pm"), "2024-06-01T00:00:00-04:00",
     "2024-07-04T21:00:30-04:00"},
    {"12 AM is midnight", NY, Set("7/4/2024", "12:00 AM"), "2024-06-01T00:00:00-04:00",
     "2024-07-04T00:00:00-04:00"},
    {"12 PM is noon", NY, Set("7/4/2024", "12:00 PM"), "2024-06-01T00:00:00-04:00",
     "2024-07-04T12:00:00-04:00"},

    {"increment, start ahead", NY, Every(5, itMinutes, "6/1/2024", "9:00 AM"),
     "2024-06-01T08:00:00-04:00", "2024-06-01T09:00:00-04:00"},
    {"minutes after a long gap: next on the grid, no catch-up", NY,
     Every(8, itMinutes, "6/1/2024", "9:00 AM"), "2024-06-03T10:00:00-04:00",
     "2024-06-03T10:04:00-04:00"}, // 2940 minutes later; the grid's next is +2944
    {"on the grid is due now", NY, Every(15, itMinutes, "6/1/2024", "9:00 AM"),
     "2024-06-01T10:30:00-04:00", "2024-06-01T10:30:00-04:00"},
    {"hours are exact across the skipped hour", NY, Every(1, itHours, "3/10/2024", "1:00 AM"),
     "2024-03-10T01:30:00-05:00", "2024-03-10T03:00:00-04:00"},
    {"minutes are exact across the repeated hour", NY,
     Every(30, itMinutes, "11/3/2024", "12:30 AM"), "2024-11-03T01:45:00-04:00",
     "2024-11-03T01:00:00-05:00"},
    {"hours are exact across the repeated hour Berlin", BER,
     Every(1, itHours, "10/27/2024", "1:00 AM"), "2024-10-27T02:30:00+02:00",
     "2024-10-27T02:00:00+01:00"},
    {"days keep the wall-clock time across DST", NY, Every(1, itDays, "3/9/2024", "9:00 AM"),
     "2024-03-10T08:00:00-04:00", "2024-03-10T09:00:00-04:00"},
    {"days keep the wall-clock time Berlin", BER, Every(1, itDays, "10/20/2024", "9:00 AM"),
     "2024-10-28T08:00:00+01:00", "2024-10-28T09:00:00+01:00"},
    {"daily into the skipped hour", NY, Every(1, itDays, "3/9/2024", "2:30 AM"),
     "2024-03-09T12:00:00-05:00", "2024-03-10T03:00:00-04:00"},
    {"daily after the skipped hour", NY, Every(1, itDays, "3/9/2024", "2:30 AM"),
     "2024-03-10T03:00:00.001-04:00", "2024-03-11T02:30:00-04:00"},
    {"daily, repeated hour once", BER, Every(1, itDays, "10/26/2024", "2:30 AM"),
     "2024-10-27T02:30:00.001+02:00", "2024-10-28T02:30:00+01:00"},
    {"weekly after months", NY, Every(7, itDays, "1/1/2024", "9:00 AM"),
     "2024-06-01T00:00:00-04:00", "2024-06-03T09:00:00-04:00"},

    {"32767 minutes", NY, Every(32767, itMinutes, "1/1/2024", "12:00 AM"),
     "2024-01-01T00:00:01-05:00", "2024-01-23T23:07:00Z"},
    {"32767 hours", NY, Every(32767, itHours, "1/1/2024", "12:00 AM"), "2024-01-01T00:00:01-05:00",
     "2027-09-27T12:00:00Z"},
    {"32767 days", NY, Every(32767, itDays, "1/1/2024", "9:00 AM"), "2024-01-01T09:00:01-05:00",
     "2113-09-18T09:00:00-04:00"},
    {"interval 0", NY, Every(0, itMinutes, "1/1/2024", "9:00 AM"), "2024-01-01T00:00:00-05:00",
     nullptr, true},
    {"negative interval", NY, Every(-5, itDays, "1/1/2024", "9:00 AM"), "2024-01-01T00:00:00-05:00",
     nullptr, true},

    {"manual never fires",
     NY,
     {stManual, itMinutes, 5, "1/1/2024", "9:00 AM"},
     "2024-01-01T00:00:00-05:00",
     nullptr},
    {"unknown schedule type",
     NY,
     {7, itMinutes, 5, "1/1/2024", "9:00 AM"},
     "2024-01-01T00:00:00-05:00",
     nullptr,
     true},
    {"unknown increment type", NY, Every(5, 3, "1/1/2025", "9:00 AM"), "2025-06-01T00:00:00-04:00",
     nullptr, true},
    {"no date", NY, Set("", "9:00 AM"), "2024-01-01T00:00:00-05:00", nullptr, true},
    {"no time", NY, Set("1/1/2025", ""), "2024-01-01T00:00:00-05:00", nullptr, true},
    {"month 13", NY, Set("13/1/2025", "9:00 AM"), "2024-01-01T00:00:00-05:00", nullptr, true},
    {"February 30", NY, Set("2/30/2025", "9:00 AM"), "2024-01-01T00:00:00-05:00", nullptr, true},
    {"words", NY, Set("tomorrow", "9:00 AM"), "2024-01-01T00:00:00-05:00", nullptr, true},
    {"hour 25", NY, Set("1/1/2025", "25:00"), "2024-01-01T00:00:00-05:00", nullptr, true},
    {"13 PM", NY, Set("1/1/2025", "13:00 PM"), "2024-01-01T00:00:00-05:00", nullptr, true},
    {"minute 60", NY, Set("1/1/2025", "9:60 AM"), "2024-01-01T00:00:00-05:00", nullptr, true},
    {"one-digit minutes", NY, Set("1/1/2025", "9:5 AM"), "2024-01-01T00:00:00-05:00", nullptr,
     true},
};

// Minutes and hours count elapsed time. From 12:30 AM on November 3 to the first 1:45 AM is 75
// minutes, so a 30-minute schedule is next due at 90, which is 1:00 AM on the second pass. Days
// count calendar days at the same wall-clock time: a daily 2:30 AM moves to 3:00 on the day that
// hour is skipped and is back at 2:30 the day after. Every 7 days from January 1, 2024, the first
// run after June 1 is day 154, June 3.
class modScheduleNextDue : public ::testing::TestWithParam<DueCase> {};

TEST_P(modScheduleNextDue, Moment) {
    const DueCase& c = GetParam();
    const QTimeZone zone(c.zone);
    // The zone rules come from the system's time zone data, so a machine without them fails here
    // and not with a puzzling moment below.
    ASSERT_TRUE(zone.isValid()) << c.zone;
    const NextDue due = NextDueMoment(c.fields, At(c.now), zone);
    // Checked for every row, so a moment that is right still fails if it comes with an unexpected
    // message.
    EXPECT_EQ(!due.problem.empty(), c.problem) << due.problem;
    if (c.expected == nullptr) {
        // The message is evaluated only when the check fails, that is, when there is a value to
        // dereference.
        EXPECT_FALSE(due.when.has_value())
            << "gave " << due.when->toString(Qt::ISODateWithMs).toStdString();
    } else {
        ASSERT_TRUE(due.when.has_value()) << due.problem;
        // Compared as instants, because some rows give the expected moment in UTC and others with
        // a local offset.
        EXPECT_EQ(due.when->toMSecsSinceEpoch(), At(c.expected).toMSecsSinceEpoch())
            << "gave " << due.when->toString(Qt::ISODate).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Schedules, modScheduleNextDue, ::testing::ValuesIn(kCases),
                         RowNameOfWhat());

TEST(modSchedule, ProblemNamesTheText) {
    // 31 is no month, so this text is no date with either the day or the month first.
    const NextDue due = NextDueMoment(Set("31.31.2025", "9:00 AM"), At("2024-01-01T00:00:00Z"),
                                      QTimeZone("Europe/Berlin"));
    EXPECT_NE(due.problem.find("\"31.31.2025\""), std::string::npos) << due.problem;
}

TEST(modSchedule, RunsStayOnTheStartGrid) {
    // However late each look comes, run k is due at start + k x interval.
    const QTimeZone zone("Europe/Berlin");
    const ScheduleFields every = Every(10, itMinutes, "5/1/2024", "8:00 AM");
    // Starts exactly on the first run, which is therefore due at once.
    QDateTime now = At("2024-05-01T08:00:00+02:00");
    for (int run = 0; run < 50; ++run) {
        const NextDue due = NextDueMoment(every, now, zone);
        ASSERT_TRUE(due.when);
        EXPECT_EQ(due.when->toMSecsSinceEpoch(),
                  At("2024-05-01T08:00:00+02:00").addSecs(600 * run).toMSecsSinceEpoch());
        // At least 1 ms has to be added, since a moment equal to now is still due and would come
        // back again. The delay grows from 1 ms to 49.001 s over the loop, well under the 600 s
        // interval, so no run is skipped. If due times were counted from the late look, the drift
        // would show from the second run on.
        now = due.when->addMSecs(1 + run * 1000); // each run late by a little more
    }
}

TEST(modSchedule, SystemZoneFollowsTZ) {
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so both states can be put back.
    const QByteArray saved = qgetenv("TZ");
    const ScheduleFields fields = Set("7/1/2024", "9:00 AM");
    const QDateTime now = At("2024-06-01T00:00:00Z");
    // The C library keeps the zone it read earlier, so each change of TZ is followed by tzset.
    qputenv("TZ", "America/New_York");
    ::tzset();
    // Without a zone argument, NextDueMoment uses the system's.
    const auto ny = NextDueMoment(fields, now).when;
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    const auto berlin = NextDueMoment(fields, now).when;
    // Restored before the assertion below, which would leave the test on failure and pass the
    // changed zone on to later tests.
    if (saved.isNull()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", saved);
    }
    ::tzset();
    ASSERT_TRUE(ny && berlin);
    // 9:00 AM on that day is 13:00 UTC in New York and 07:00 UTC in Berlin, so a zone kept from
    // the first call would be six hours off.
    EXPECT_EQ(ny->toMSecsSinceEpoch(), At("2024-07-01T09:00:00-04:00").toMSecsSinceEpoch());
    EXPECT_EQ(berlin->toMSecsSinceEpoch(), At("2024-07-01T09:00:00+02:00").toMSecsSinceEpoch());
}

// What the schedule page shows by default is the system's short date and time.
class modScheduleShortDate : public ::testing::TestWithParam<QDate> {};

TEST_P(modScheduleShortDate, RoundTrips) {
    const QDate date = GetParam();
    const QString text = QLocale::system().toString(date, QLocale::ShortFormat);
    // A locale whose short date has a two-digit year writes 2060 as 60, and that must still come
    // back as 2060.
    const auto read = ParseScheduleDate(text.toStdString(), 2024);
    ASSERT_TRUE(read) << text.toStdString();
    EXPECT_EQ(*read, date) << text.toStdString();
}

// The days 25, 31 and 28 cannot be months, so a swapped day and month gives no valid date.
INSTANTIATE_TEST_SUITE_P(Dates, modScheduleShortDate,
                         ::testing::Values(QDate(2024, 3, 25), QDate(2031, 12, 31),
                                           QDate(2060, 1, 28)),
                         [](const ::testing::TestParamInfo<QDate>& row) {
                             // Test names may hold only letters, digits and underscores, so the
                             // usual hyphens are not possible.
                             return row.param.toString(QStringLiteral("yyyy_MM_dd")).toStdString();
                         });

TEST(modSchedule, ShortTimeRoundTrips) {
    // An evening hour shows up a lost PM, and there are no seconds because the short format drops
    // them.
    const QTime time(21, 5);
    const QString text = QLocale::system().toString(time, QLocale::ShortFormat);
    const auto read = ParseScheduleTime(text.toStdString());
    ASSERT_TRUE(read) << text.toStdString();
    EXPECT_EQ(*read, time);
}

// The moments within a stretch, as the service counts those it missed.
struct MomentsRow {
    const char* name;
    ScheduleFields fields;
    // The stretch includes this moment and excludes the one in before, so adjoining stretches
    // count no moment twice.
    const char* from;
    const char* before;
    int count;
    const char* first; // "" when none
    const char* last;
    // True when counting stopped at the cap; count is then only a lower bound, and last is the
    // last moment counted.
    bool more;
    int cap;
};

class modScheduleMoments : public ::testing::TestWithParam<MomentsRow> {};

TEST_P(modScheduleMoments, CountsFirstAndLast) {
    const MomentsRow& row = GetParam();
    const QTimeZone utc = QTimeZone::utc();
    const auto at = [](const char* iso) {
        return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    };
    const MomentsFound found =
        MomentsBetween(row.fields, at(row.from), at(row.before), utc, row.cap);
    EXPECT_EQ(found.count, row.count);
    EXPECT_EQ(found.more, row.more);
    // With no moments there is no first or last to compare; the row marks this with empty text.
    if (*row.first) {
        EXPECT_EQ(found.first, at(row.first));
        EXPECT_EQ(found.last, at(row.last));
    }
}

// Hourly from 9:00 to 11:30 gives 9:00, 10:00 and 11:00. Starting 1 ms later and ending at 11:00
// leaves only 10:00. Every five minutes for a day gives 24 x 60 / 5 = 288, the last at 8:55,
// because 9:00 the next day is excluded. January 1, 2027 is a Friday, so the weekday calendar
// gives that day and January 4 to 8, six in all. With a cap of 10, a one-minute schedule stops at
// 9:09.
INSTANTIATE_TEST_SUITE_P(
    Stretches, modScheduleMoments,
    ::testing::Values(MomentsRow{"HourlyFromIncluded",
                                 {stIncrement, itHours, 1, "2027-01-04", "09:00"},
                                 "2027-01-04T09:00:00Z",
                                 "2027-01-04T11:30:00Z",
                                 3,
                                 "2027-01-04T09:00:00Z",
                                 "2027-01-04T11:00:00Z",
                                 false,
                                 kMomentsCountCap},
                      MomentsRow{"BeforeExcluded",
                                 {stIncrement, itHours, 1, "2027-01-04", "09:00"},
                                 "2027-01-04T09:00:00.001Z",
                                 "2027-01-04T11:00:00Z",
                                 1,
                                 "2027-01-04T10:00:00Z",
                                 "2027-01-04T10:00:00Z",
                                 false,
                                 kMomentsCountCap},
                      MomentsRow{"SetMomentOnce",
                                 {stSet, itMinutes, 0, "2027-01-04", "09:00"},
                                 "2027-01-01T00:00:00Z",
                                 "2027-02-01T00:00:00Z",
                                 1,
                                 "2027-01-04T09:00:00Z",
                                 "2027-01-04T09:00:00Z",
                                 false,
                                 kMomentsCountCap},
                      MomentsRow{"ManualNever",
                                 {stManual, itMinutes, 0, "", ""},
                                 "2027-01-01T00:00:00Z",
                                 "2027-02-01T00:00:00Z",
                                 0,
                                 "",
                                 "",
                                 false,
                                 kMomentsCountCap},
                      MomentsRow{"EveryFiveMinutesForADay",
                                 {stIncrement, itMinutes, 5, "2027-01-04", "09:00"},
                                 "2027-01-04T08:00:00Z",
                                 "2027-01-05T09:00:00Z",
                                 288,
                                 "2027-01-04T09:00:00Z",
                                 "2027-01-05T08:55:00Z",
                                 false,
                                 kMomentsCountCap},
                      MomentsRow{"Calendar",
                                 {stCalendar, itMinutes, 0, "", "", "Mon..Fri 09:00 UTC"},
                                 "2027-01-01T00:00:00Z",
                                 "2027-01-11T00:00:00Z",
                                 6,
                                 "2027-01-01T09:00:00Z",
                                 "2027-01-08T09:00:00Z",
                                 false,
                                 kMomentsCountCap},
                      MomentsRow{"StopsAtTheCap",
                                 {stIncrement, itMinutes, 1, "2027-01-04", "09:00"},
                                 "2027-01-04T09:00:00Z",
                                 "2027-01-05T09:00:00Z",
                                 10,
                                 "2027-01-04T09:00:00Z",
                                 "2027-01-04T09:09:00Z",
                                 true,
                                 10}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace cronsage
