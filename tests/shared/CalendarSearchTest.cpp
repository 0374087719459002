/*
 * Checks the search for the next moment of a calendar expression, row by row, against fixed lists
 * of instants. NextMoments drives the search as a chain, handing each result back as the next
 * base, and renders it as UTC text so that it compares directly with the split table column. One
 * table holds results that agree with systemd, a second holds the clock-change cases that differ
 * from it. Two single tests pin the strict lower bound and the choice of time zone.
 */
#include "shared/CalendarSearch.h"

#include "tests/support/RowName.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

namespace cronsage {
namespace {

// Reads text with a Z or a numeric offset, so a row can name either pass of a repeated hour. The
// check is an EXPECT because GoogleTest's ASSERT macros return without a value and do not fit a
// function that returns one; a mistyped moment is reported with its text and the test goes on.
QDateTime At(const char* iso) {
    QDateTime moment = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    EXPECT_TRUE(moment.isValid()) << iso;
    return moment;
}

// The next moments of an expression after a base moment, read in the
// machine's zone. Normalized forms and moments are what
// `TZ=zone systemd-analyze calendar --base-time=... --iterations=N` printed.
struct SearchCase {
    const char* what; // the expression
    // Stands in for the machine's zone. It applies only when the expression names no zone itself.
    const char* zone;
    // Exclusive: a moment equal to the base does not count as the next one.
    const char* base;
    const char* normalized;
    const char* moments; // blank-separated, in UTC; empty: never
};

void PrintTo(const SearchCase& row, std::ostream* os) {
    *os << row.what << " in " << row.zone;
}

// A weekday and a date must both match: "Fri *-*~07/1" takes the last seven days of a month and
// keeps the Friday, giving December 25 and then January 29. An impossible date such as *-02-30
// still parses but has no moments. The Berlin rows cross a clock change: daily goes from 23:00Z on
// March 27 to 22:00Z on March 28, a day of 23 hours, and hourly steps from 01:00 local time
// straight to 03:00, which is 01:00Z.
const SearchCase kSystemd[] = {
    {"Mon..Fri 09:00", "UTC", "2026-12-17T10:15:00Z", "Mon..Fri *-*-* 09:00:00",
     "2026-12-18T09:00:00Z 2026-12-21T09:00:00Z 2026-12-22T09:00:00Z 2026-12-23T09:00:00Z "
     "2026-12-24T09:00:00Z"},
    {"Mon,Wed,Fri 08,12,18:00", "UTC", "2026-12-17T10:15:00Z", "Mon,Wed,Fri *-*-* 08,12,18:00:00",
     "2026-12-18T08:00:00Z 2026-12-18T12:00:00Z 2026-12-18T18:00:00Z 2026-12-21T08:00:00Z "
     "2026-12-21T12:00:00Z"},
    {"Sat,Sun", "UTC", "2026-12-17T10:15:00Z", "Sat,Sun *-*-* 00:00:00",
     "2026-12-19T00:00:00Z 2026-12-20T00:00:00Z 2026-12-26T00:00:00Z"},
    {"*-*-01", "UTC", "2026-12-17T10:15:00Z", "*-*-01 00:00:00",
     "2027-01-01T00:00:00Z 2027-02-01T00:00:00Z 2027-03-01T00:00:00Z"},
    {"*-1/3-1", "UTC", "2026-12-17T10:15:00Z", "*-01/3-01 00:00:00",
     "2027-01-01T00:00:00Z 2027-04-01T00:00:00Z 2027-07-01T00:00:00Z"},
    {"*-12-24,31", "UTC", "2026-12-17T10:15:00Z", "*-12-24,31 00:00:00",
     "2026-12-24T00:00:00Z 2026-12-31T00:00:00Z 2027-12-24T00:00:00Z"},
    {"*-02-29", "UTC", "2026-12-17T10:15:00Z", "*-02-29 00:00:00",
     "2028-02-29T00:00:00Z 2032-02-29T00:00:00Z"},
    {"*-*~01 23:00", "UTC", "2026-12-17T10:15:00Z", "*-*~01 23:00:00",
     "2026-12-31T23:00:00Z 2027-01-31T23:00:00Z 2027-02-28T23:00:00Z"},
    {"Fri *-*~07/1", "UTC", "2026-12-17T10:15:00Z", "Fri *-*~07/1 00:00:00",
     "2026-12-25T00:00:00Z 2027-01-29T00:00:00Z 2027-02-26T00:00:00Z 2027-03-26T00:00:00Z"},
    {"Mon *-*-01..07 10:00", "UTC", "2026-12-17T10:15:00Z", "Mon *-*-01..07 10:00:00",
     "2027-01-04T10:00:00Z 2027-02-01T10:00:00Z 2027-03-01T10:00:00Z"},
    {"Fri *-*-13", "UTC", "2026-12-17T10:15:00Z", "Fri *-*-13 00:00:00",
     "2027-08-13T00:00:00Z 2028-10-13T00:00:00Z 2029-04-13T00:00:00Z"},
    {"*-*~1..7", "UTC", "2026-12-17T10:15:00Z", "*-*~01..07 00:00:00",
     "2026-12-25T00:00:00Z 2026-12-26T00:00:00Z 2026-12-27T00:00:00Z"},
    {"*:0/15", "UTC", "2026-12-17T10:14:59Z", "*-*-* *:00/15:00",
     "2026-12-17T10:15:00Z 2026-12-17T10:30:00Z 2026-12-17T10:45:00Z 2026-12-17T11:00:00Z "
     "2026-12-17T11:15:00Z"},
    {"00/4:00", "UTC", "2026-12-17T10:15:00Z", "*-*-* 00/4:00:00",
     "2026-12-17T12:00:00Z 2026-12-17T16:00:00Z 2026-12-17T20:00:00Z 2026-12-18T00:00:00Z"},
    {"8..18/2:00", "UTC", "2026-12-17T10:15:00Z", "*-*-* 08..18/2:00:00",
     "2026-12-17T12:00:00Z 2026-12-17T14:00:00Z 2026-12-17T16:00:00Z 2026-12-17T18:00:00Z"},
    {"*-*-* *:*:30", "UTC", "2026-12-17T10:15:00Z", "*-*-* *:*:30",
     "2026-12-17T10:15:30Z 2026-12-17T10:16:30Z 2026-12-17T10:17:30Z"},
    {"*:*:0/20", "UTC", "2026-12-17T10:15:00Z", "*-*-* *:*:00/20",
     "2026-12-17T10:15:20Z 2026-12-17T10:15:40Z 2026-12-17T10:16:00Z"},
    {"minutely", "UTC", "2026-12-17T10:15:00Z", "*-*-* *:*:00",
     "2026-12-17T10:16:00Z 2026-12-17T10:17:00Z"},
    {"hourly", "UTC", "2026-12-17T10:15:00Z", "*-*-* *:00:00",
     "2026-12-17T11:00:00Z 2026-12-17T12:00:00Z"},
    {"daily", "UTC", "2026-12-17T10:15:00Z", "*-*-* 00:00:00",
     "2026-12-18T00:00:00Z 2026-12-19T00:00:00Z"},
    {"weekly", "UTC", "2026-12-17T10:15:00Z", "Mon *-*-* 00:00:00",
     "2026-12-21T00:00:00Z 2026-12-28T00:00:00Z"},
    {"monthly", "UTC", "2026-12-17T10:15:00Z", "*-*-01 00:00:00",
     "2027-01-01T00:00:00Z 2027-02-01T00:00:00Z"},
    {"yearly", "UTC", "2026-12-17T10:15:00Z", "*-01-01 00:00:00",
     "2027-01-01T00:00:00Z 2028-01-01T00:00:00Z"},
    {"quarterly", "UTC", "2026-12-17T10:15:00Z", "*-01,04,07,10-01 00:00:00",
     "2027-01-01T00:00:00Z 2027-04-01T00:00:00Z 2027-07-01T00:00:00Z"},
    {"semiannually", "UTC", "2026-12-17T10:15:00Z", "*-01,07-01 00:00:00",
     "2027-01-01T00:00:00Z 2027-07-01T00:00:00Z 2028-01-01T00:00:00Z"},
    {"2027-06-15 14:00", "UTC", "2026-12-17T10:15:00Z", "2027-06-15 14:00:00",
     "2027-06-15T14:00:00Z"},
    {"2025-06-15 14:00", "UTC", "2026-12-17T10:15:00Z", "2025-06-15 14:00:00", ""},
    {"*-02-30", "UTC", "2026-12-17T10:15:00Z", "*-02-30 00:00:00", ""},
    {"27,28-02-28..29", "UTC", "2026-12-17T10:15:00Z", "2027,2028-02-28..29 00:00:00",
     "2027-02-28T00:00:00Z 2028-02-28T00:00:00Z 2028-02-29T00:00:00Z"},
    {"2027..2040/5-01-01", "UTC", "2026-12-17T10:15:00Z", "2027..2037/5-01-01 00:00:00",
     "2027-01-01T00:00:00Z 2032-01-01T00:00:00Z 2037-01-01T00:00:00Z"},
    {"Mon..Fri 09:00 Europe/Berlin", "UTC", "2026-12-17T10:15:00Z",
     "Mon..Fri *-*-* 09:00:00 Europe/Berlin",
     "2026-12-18T08:00:00Z 2026-12-21T08:00:00Z 2026-12-22T08:00:00Z"},
    {"*-*-* 09:00 America/New_York", "UTC", "2026-12-17T10:15:00Z",
     "*-*-* 09:00:00 America/New_York",
     "2026-12-17T14:00:00Z 2026-12-18T14:00:00Z 2026-12-19T14:00:00Z"},
    {"@1800000000", "UTC", "2026-12-17T10:15:00Z", "2027-01-15 08:00:00 UTC",
     "2027-01-15T08:00:00Z"},
    {"Mon..Fri 09:00", "Europe/Berlin", "2027-03-25T00:00:00Z", "Mon..Fri *-*-* 09:00:00",
     "2027-03-25T08:00:00Z 2027-03-26T08:00:00Z 2027-03-29T07:00:00Z 2027-03-30T07:00:00Z "
     "2027-03-31T07:00:00Z"},
    {"daily", "Europe/Berlin", "2027-03-25T00:00:00Z", "*-*-* 00:00:00",
     "2027-03-25T23:00:00Z 2027-03-26T23:00:00Z 2027-03-27T23:00:00Z 2027-03-28T22:00:00Z "
     "2027-03-29T22:00:00Z"},
    {"*-*~01 23:00", "Europe/Berlin", "2027-03-25T00:00:00Z", "*-*~01 23:00:00",
     "2027-03-31T21:00:00Z 2027-04-30T21:00:00Z 2027-05-31T21:00:00Z"},
    {"hourly", "Europe/Berlin", "2027-03-28T00:10:00Z", "*-*-* *:00:00",
     "2027-03-28T01:00:00Z 2027-03-28T02:00:00Z 2027-03-28T03:00:00Z 2027-03-28T04:00:00Z"},
    {"*:0/30", "Europe/Berlin", "2027-03-28T00:10:00Z", "*-*-* *:00/30:00",
     "2027-03-28T00:30:00Z 2027-03-28T01:00:00Z 2027-03-28T01:30:00Z 2027-03-28T02:00:00Z"},
    {"*-*-* 09:00", "Europe/Berlin", "2027-10-30T12:00:00Z", "*-*-* 09:00:00",
     "2027-10-31T08:00:00Z 2027-11-01T08:00:00Z 2027-11-02T08:00:00Z"},
    {"Sun 12:00 UTC", "Europe/Berlin", "2027-10-30T12:00:00Z", "Sun *-*-* 12:00:00 UTC",
     "2027-10-31T12:00:00Z 2027-11-07T12:00:00Z 2027-11-14T12:00:00Z"},
    {"quarterly", "Europe/Berlin", "2027-10-30T12:00:00Z", "*-01,04,07,10-01 00:00:00",
     "2027-12-31T23:00:00Z 2028-03-31T22:00:00Z 2028-06-30T22:00:00Z"},
    {"Mon *-*-01..07 10:00", "Europe/Berlin", "2027-06-01T00:00:00Z", "Mon *-*-01..07 10:00:00",
     "2027-06-07T08:00:00Z 2027-07-05T08:00:00Z 2027-08-02T08:00:00Z"},
};

// Takes `from` by value because it serves as the cursor of the chain. The loop advances because
// the search returns moments strictly after its base; if it could return the base itself, the list
// would repeat one moment. An expression that runs out gives a shorter list, which then fails the
// comparison with a longer expected one.
std::vector<std::string> NextMoments(const CalendarEvent& event, QDateTime from,
                                     const QTimeZone& zone, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        const auto next = NextCalendarMoment(event, from, zone);
        if (!next) break;
        // Converting to UTC first gives text ending in Z whatever zone the result carries, the
        // same form as in the systemd table.
        out.push_back(next->toUTC().toString(Qt::ISODate).toStdString());
        from = *next;
    }
    return out;
}

// Skipping empty parts makes an empty string give an empty list rather than a list with one empty
// entry. That is how a row says that the expression never comes due. It also tolerates doubled or
// trailing blanks where the table joins string pieces.
std::vector<std::string> Split(const char* text) {
    std::vector<std::string> out;
    for (const QString& part : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts))
        out.push_back(part.toStdString());
    return out;
}

class CalendarSearchSystemd : public ::testing::TestWithParam<SearchCase> {};

TEST_P(CalendarSearchSystemd, AgreesMomentForMoment) {
    const SearchCase& c = GetParam();
    const CalendarParse parsed = ParseCalendarEvent(c.what);
    ASSERT_TRUE(parsed.event) << parsed.error.message;
    EXPECT_EQ(NormalizedCalendar(*parsed.event), c.normalized);
    const std::vector<std::string> expected = Split(c.moments);
    // Asks at least once even when no moment is expected. With a count of 0 the search would not
    // be called, and rows such as "2025-06-15 14:00" would pass without testing anything. For
    // other rows the count equals the list, so moments after the last listed one are not examined.
    const int count = std::max<int>(static_cast<int>(expected.size()), 1);
    EXPECT_EQ(NextMoments(*parsed.event, At(c.base), QTimeZone(c.zone), count), expected);
}

// The zone is part of the name because some expressions, such as "quarterly" and "hourly", appear
// under both UTC and Europe/Berlin. The index in front still carries the uniqueness.
std::string RowOfSearch(const ::testing::TestParamInfo<SearchCase>& info) {
    return "row" + std::to_string(info.index) + "_" +
           RowName(std::string(info.param.what) + " " + info.param.zone);
}

INSTANTIATE_TEST_SUITE_P(Expressions, CalendarSearchSystemd, ::testing::ValuesIn(kSystemd),
                         RowOfSearch);

// Where we differ from systemd on purpose: a skipped wall-clock time runs at
// the end of the gap, a repeated one once, at its first occurrence. Berlin
// 2027 skips 02:00-03:00 on March 28 and shows 02:00-03:00 twice on
// October 31.
const SearchCase kSummerTime[] = {
    {"*-*-* 02:30", "Europe/Berlin", "2027-03-27T12:00:00+01:00", "*-*-* 02:30:00",
     "2027-03-28T03:00:00+02:00 2027-03-29T02:30:00+02:00"},
    {"*-*-* 02:00,15,30,45", "Europe/Berlin", "2027-03-28T01:50:00+01:00",
     "*-*-* 02:00,15,30,45:00", "2027-03-28T03:00:00+02:00 2027-03-29T02:00:00+02:00"},
    {"*-*-* 02:30", "Europe/Berlin", "2027-10-30T12:00:00+02:00", "*-*-* 02:30:00",
     "2027-10-31T02:30:00+02:00 2027-11-01T02:30:00+01:00"},
    {"*:0/30", "Europe/Berlin", "2027-10-31T01:45:00+02:00", "*-*-* *:00/30:00",
     "2027-10-31T02:00:00+02:00 2027-10-31T02:30:00+02:00 2027-10-31T03:00:00+01:00"},
    {"*:0/15", "Europe/Berlin", "2027-10-31T02:10:00+01:00", "*-*-* *:00/15:00",
     "2027-10-31T03:00:00+01:00 2027-10-31T03:15:00+01:00"},
    {"Sun 02:30 America/New_York", "UTC", "2027-03-13T00:00:00Z",
     "Sun *-*-* 02:30:00 America/New_York", "2027-03-14T03:00:00-04:00 2027-03-21T02:30:00-04:00"},
};

class CalendarSearchSummerTime : public ::testing::TestWithParam<SearchCase> {};

// In spring 02:30 does not exist on March 28, so the run moves to 03:00+02:00, and the next day is
// back at 02:30. Four skipped times, 02:00 to 02:45, collapse into that one run instead of four.
// In autumn "*:0/30" gives 02:00 and 02:30 at +02:00 and then 03:00 at +01:00, passing over the
// second 02:00 and 02:30. A base inside the second pass, 02:10+01:00, likewise leads to 03:00.
TEST_P(CalendarSearchSummerTime, RunsOnceAtARealMoment) {
    const SearchCase& c = GetParam();
    const CalendarParse parsed = ParseCalendarEvent(c.what);
    ASSERT_TRUE(parsed.event) << parsed.error.message;
    std::vector<std::string> expected;
    // The table keeps local offsets so that the two passes of a repeated hour can be told apart.
    // They are brought to the text form NextMoments returns: 2027-03-28T03:00:00+02:00 becomes
    // 2027-03-28T01:00:00Z.
    for (const std::string& moment : Split(c.moments))
        expected.push_back(At(moment.c_str()).toUTC().toString(Qt::ISODate).toStdString());
    EXPECT_EQ(NextMoments(*parsed.event, At(c.base), QTimeZone(c.zone),
                          static_cast<int>(expected.size())),
              expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, CalendarSearchSummerTime, ::testing::ValuesIn(kSummerTime),
                         RowOfSearch);

// The base is itself a match, so an inclusive search would return January 4. The result has to be
// the following day; callers that feed a result back as the base depend on this.
TEST(CalendarSearch, StrictlyAfterTheBase) {
    const CalendarParse daily = ParseCalendarEvent("*-*-* 09:00");
    ASSERT_TRUE(daily.event);
    const auto next =
        NextCalendarMoment(*daily.event, At("2027-01-04T09:00:00Z"), QTimeZone::utc());
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, At("2027-01-05T09:00:00Z"));
}

// The two zones give different answers here: 09:00 in New York is 14:00Z on January 4, while 09:00
// in Berlin would be 08:00Z. The base lies before both, so the result shows which zone was used.
TEST(CalendarSearch, MachineZoneUnlessTheExpressionNamesOne) {
    const CalendarParse named = ParseCalendarEvent("09:00 America/New_York");
    ASSERT_TRUE(named.event);
    const auto next =
        NextCalendarMoment(*named.event, At("2027-01-04T00:00:00Z"), QTimeZone("Europe/Berlin"));
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, At("2027-01-04T09:00:00-05:00"));
    // QDateTime equality compares instants, not zones, so the line above would also accept the
    // same moment in UTC. This one requires the result to be expressed in the zone the expression
    // names.
    EXPECT_EQ(next->offsetFromUtc(), -5 * 3600);
}

} // namespace
} // namespace cronsage
