// The "Type" and "Schedule" cells of the operation list.
#include "operations/modScheduleText.h"

#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

// The schedule and increment types are optional because the stored row may lack either; an absent
// value has to give a text too, not an error.
struct ScheduleCase {
    const char* name;
    std::optional<std::int64_t> scheduleType;
    std::optional<std::int64_t> incrementType;
    std::int64_t interval;
    // Both cells together, type first and schedule second. They are compared as one value, so a
    // row also fixes which cell stays empty.
    ScheduleText expected;
};

class ScheduleTextsTest : public ::testing::TestWithParam<ScheduleCase> {};

// The date and time are the same for all rows, so the rows differ only in type, increment and
// interval.
TEST_P(ScheduleTextsTest, DescribesTheStoredSchedule) {
    const ScheduleCase& c = GetParam();
    EXPECT_EQ(ScheduleTexts(c.scheduleType, c.incrementType, c.interval, "3/9/2025", "9:05 AM"),
              c.expected);
}

// A std::string, not a literal, so that a row can append it with +; two string literals cannot be
// added. It has to match the date and time the test passes in.
const std::string kAt = " starting at 3/9/2025 9:05 AM";

// Schedule types 0, 1 and 2 are manual, increment and set; increment types 0, 1 and 2 are minutes,
// hours and days. Only an interval of exactly 1 drops the number and takes the singular, so 0 and
// -3 read "0 minutes" and "-3 hours". An increment type that is absent or out of range empties the
// schedule but keeps the type cell. A set schedule ignores both increment fields, here 7 and 99.
// An unknown or absent schedule type empties both cells.
INSTANTIATE_TEST_SUITE_P(
    Schedules, ScheduleTextsTest,
    ::testing::Values(
        ScheduleCase{"Manual", 0, 1, 15, {"Manual Schedule", ""}},
        ScheduleCase{"ManualWithoutIncrementType", 0, std::nullopt, 0, {"Manual Schedule", ""}},
        ScheduleCase{"EveryMinute", 1, 0, 1, {"Increment Schedule", "Execute every minute" + kAt}},
        ScheduleCase{
            "EveryFiveMinutes", 1, 0, 5, {"Increment Schedule", "Execute every 5 minutes" + kAt}},
        ScheduleCase{"EveryHour", 1, 1, 1, {"Increment Schedule", "Execute every hour" + kAt}},
        ScheduleCase{
            "EveryFifteenHours", 1, 1, 15, {"Increment Schedule", "Execute every 15 hours" + kAt}},
        ScheduleCase{"EveryDay", 1, 2, 1, {"Increment Schedule", "Execute every day" + kAt}},
        ScheduleCase{"EveryTwoDays", 1, 2, 2, {"Increment Schedule", "Execute every 2 days" + kAt}},
        ScheduleCase{"ZeroIntervalIsPlural",
                     1,
                     0,
                     0,
                     {"Increment Schedule", "Execute every 0 minutes" + kAt}},
        ScheduleCase{"NegativeIntervalAsStored",
                     1,
                     1,
                     -3,
                     {"Increment Schedule", "Execute every -3 hours" + kAt}},
        ScheduleCase{
            "UnknownIncrementTypeLeavesTheScheduleEmpty", 1, 3, 1, {"Increment Schedule", ""}},
        ScheduleCase{
            "NegativeIncrementTypeLeavesTheScheduleEmpty", 1, -1, 5, {"Increment Schedule", ""}},
        ScheduleCase{"MissingIncrementTypeLeavesTheScheduleEmpty",
                     1,
                     std::nullopt,
                     5,
                     {"Increment Schedule", ""}},
        ScheduleCase{"Set", 2, 7, 99, {"Set Schedule", "Execute at 3/9/2025 9:05 AM"}},
        ScheduleCase{"UnknownScheduleType", 4, 0, 1, {"", ""}},
        ScheduleCase{"MissingScheduleType", std::nullopt, 0, 1, {"", ""}}),
    [](const auto& row) { return std::string(row.param.name); });

// The stored texts are joined with one blank and are neither trimmed nor reformatted. The leading
// blank of the date therefore gives two blanks after "at", and the trailing blank of the time
// stays at the end.
TEST(ScheduleTexts, DateAndTimeAppearExactlyAsStored) {
    EXPECT_EQ(ScheduleTexts(2, 0, 0, " 2025-03-09", "21:05 ").schedule,
              "Execute at  2025-03-09 21:05 ");
    // With both texts empty only the joining blanks are left, so the sentence ends in two of them.
    EXPECT_EQ(ScheduleTexts(1, 2, 1, "", "").schedule, "Execute every day starting at  ");
}

// A calendar schedule in words, or its expression where words would be long.
struct CalendarTextCase {
    const char* name;
    // Given as the sixth argument of ScheduleTexts; the date and time stay empty because this
    // schedule type does not use them.
    const char* expression;
    const char* schedule;
};

class CalendarTextTest : public ::testing::TestWithParam<CalendarTextCase> {};

// Schedule type 3 is the calendar type. Its increment type and interval are passed as 0 and leave
// no trace in the text.
TEST_P(CalendarTextTest, SaysItInWords) {
    const CalendarTextCase& c = GetParam();
    EXPECT_EQ(ScheduleTexts(3, 0, 0, "", "", c.expression),
              (ScheduleText{"Calendar Schedule", c.schedule}));
}

// "~" counts from the end of the month: "~01" is the last day, and "~07/1" covers the last seven
// days, which hold exactly one Friday. In the same way days 01..07 hold exactly one Monday, the
// first. "0/15" starts at minute 0 and repeats every 15. An expression that reads but has no short
// wording, such as "8..18:00", is shown as written after "Execute on calendar". One that does not
// read shows the reason in place of a schedule, naming the word that failed. UTC follows the
// sentence bare, other zones in brackets.
INSTANTIATE_TEST_SUITE_P(
    Expressions, CalendarTextTest,
    ::testing::Values(
        CalendarTextCase{"Workdays", "Mon..Fri 9:00", "Execute Monday to Friday at 9:00 AM"},
        CalendarTextCase{"LastDay", "*-*~01 23:00",
                         "Execute on the last day of every month at 11:00 PM"},
        CalendarTextCase{"ThreeTimes", "Mon,Wed,Fri 08,12,18:00",
                         "Execute on Monday, Wednesday and Friday at 8:00 AM, 12:00 PM and "
                         "6:00 PM"},
        CalendarTextCase{"Daily", "daily", "Execute every day at 12:00 AM"},
        CalendarTextCase{"OneWeekday", "Sun 10:30:15", "Execute every Sunday at 10:30:15 AM"},
        CalendarTextCase{"FirstOfMonth", "*-*-01 06:00",
                         "Execute on the 1st of every month at 6:00 AM"},
        CalendarTextCase{"FirstMonday", "Mon *-*-01..07 10:00",
                         "Execute on the first Monday of every month at 10:00 AM"},
        CalendarTextCase{"LastFriday", "Fri *-*~07/1 17:00",
                         "Execute on the last Friday of every month at 5:00 PM"},
        CalendarTextCase{"QuarterHours", "*:0/15", "Execute every 15 minutes"},
        CalendarTextCase{"Hourly", "hourly UTC", "Execute every hour UTC"},
        CalendarTextCase{"Yearly", "12-24 18:00", "Execute every year on December 24 at 6:00 PM"},
        CalendarTextCase{"Once", "2027-06-15 14:00", "Execute once on June 15, 2027 at 2:00 PM"},
        CalendarTextCase{"Zone", "Mon..Fri 09:00 Europe/Berlin",
                         "Execute Monday to Friday at 9:00 AM (Europe/Berlin)"},
        CalendarTextCase{"QuarterlyFallsBack", "quarterly", "Execute on calendar quarterly"},
        CalendarTextCase{"RangeOfHoursFallsBack", "Mon..Fri 8..18:00",
                         "Execute on calendar Mon..Fri 8..18:00"},
        CalendarTextCase{"Unreadable", "Funday 9:00",
                         "Cannot read Funday 9:00: 'Funday' is not a weekday"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace cronsage
