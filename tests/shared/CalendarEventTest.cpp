/*
 * Checks the calendar parser from two sides with tables of expressions: accepted text must print
 * in one normalized form, and refused text must give an exact message and column. Each row becomes
 * its own test through ValuesIn, with PrintTo and NumberedRow deciding how it shows in the output.
 * Accepted rows make a round trip: parse, print, compare, parse the printed text again and compare
 * the two events. No state passes between rows, so a new case needs just a new table line.
 */
#include "shared/CalendarEvent.h"

#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <ostream>

namespace cronsage {
namespace {

// Expressions and the normalized form `systemd-analyze calendar` prints.
struct NormalCase {
    const char* what;
    const char* normalized;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// row type. A failing row then shows its expression instead of raw bytes.
void PrintTo(const NormalCase& row, std::ostream* os) {
    *os << row.what;
}

// Expressions are mostly punctuation: the row's number keeps names apart.
struct NumberedRow {
    // A template because both tables use it: a row type needs just a `what` member. Test names
    // must be unique within a suite, and the index guarantees that even if two expressions reduce
    // to the same letters.
    template <typename Info> std::string operator()(const Info& row) const {
        return "row" + std::to_string(row.index) + "_" + RowName(row.param.what);
    }
};

// Lists come out sorted and without duplicates: 8,8,7 gives 07,08. A range with a step ends at the
// last value it reaches: 1..10/4 hits 1, 5 and 9, so it prints as 01..09/4, and 1..3/5 hits 1
// alone, so range and step vanish. Three weekdays in a row become a range, two stay a list, and a
// full week is dropped.
const NormalCase kNormal[] = {
    {"Mon-Fri", "Mon..Fri *-*-* 00:00:00"},
    {"mon,tue", "Mon,Tue *-*-* 00:00:00"},
    {"Mon,Tue,Wed,Fri", "Mon..Wed,Fri *-*-* 00:00:00"},
    {"Mon..Fri,Sun", "Mon..Fri,Sun *-*-* 00:00:00"},
    {"Mon,Wed,Thu,Sat,Sun", "Mon,Wed,Thu,Sat,Sun *-*-* 00:00:00"},
    {"Mon..Sun", "*-*-* 00:00:00"},
    {"Monday..Wednesday 9:00", "Mon..Wed *-*-* 09:00:00"},
    {"1..10/4:00", "*-*-* 01..09/4:00:00"},
    {"1..3/5:00", "*-*-* 01:00:00"},
    {"8,8,7:00", "*-*-* 07,08:00:00"},
    {"*:*:5.25", "*-*-* *:*:05.250000"},
    {"00:00:00.5/1.25", "*-*-* 00:00:00.500000/1.250000"},
    {"23-1-1", "2023-01-01 00:00:00"},
    {"daily utc", "*-*-* 00:00:00 UTC"},
    {"*~01", "*-*~01 00:00:00"},
    {"Mon, 9:00", "Mon *-*-* 09:00:00"},
    {"*-*", "*-*-* 00:00:00"},
    {"annually", "*-01-01 00:00:00"},
    {"9:00:05", "*-*-* 09:00:05"},
    {"*-*-* *:*:*", "*-*-* *:*:*"},
    {"12-24", "*-12-24 00:00:00"},
    {"*:0/15 Etc/UTC", "*-*-* *:00/15:00 Etc/UTC"},
    {"2027-06-15 14:00 UTC", "2027-06-15 14:00:00 UTC"},
    {"Sat,Sun 10..12:00,30", "Sat,Sun *-*-* 10..12:00,30:00"},
    {"*-*-1,15,8 00:00", "*-*-01,08,15 00:00:00"},
    {"Mon   09:00", "Mon *-*-* 09:00:00"},
    {"  Mon 09:00  ", "Mon *-*-* 09:00:00"},
    {"@1800000000", "2027-01-15 08:00:00 UTC"},
};

class CalendarEventNormal : public ::testing::TestWithParam<NormalCase> {};

TEST_P(CalendarEventNormal, PrintsAsSystemdDoes) {
    const CalendarParse parsed = ParseCalendarEvent(GetParam().what);
    // Stops the test here on a failed parse, because the next lines dereference the event.
    ASSERT_TRUE(parsed.event) << parsed.error.message;
    EXPECT_EQ(NormalizedCalendar(*parsed.event), GetParam().normalized);
    // The normalized form reads back as the same event.
    const CalendarParse again = ParseCalendarEvent(NormalizedCalendar(*parsed.event));
    ASSERT_TRUE(again.event) << again.error.message;
    EXPECT_EQ(*again.event, *parsed.event);
}

INSTANTIATE_TEST_SUITE_P(Expressions, CalendarEventNormal, ::testing::ValuesIn(kNormal),
                         NumberedRow());

// Expressions systemd refuses too, with what we say and where.
struct FaultCase {
    const char* what;
    const char* message;
    // Counted from 1 and pointing at the faulty part, not at the start of the expression: in
    // "Mon,Funday 9:00" the bad name starts at column 5.
    int column;
};

void PrintTo(const FaultCase& row, std::ostream* os) {
    *os << row.what;
}

const FaultCase kFaults[] = {
    {"", "the expression is empty", 1},
    {"Funday 9:00", "'Funday' is not a weekday", 1},
    {"Mon,Funday 9:00", "'Funday' is not a weekday", 5},
    {"Funday", "'Funday' is neither a weekday nor a shorthand such as daily", 1},
    {"Sat..Mon", "weekday range 'Sat..Mon' ends before it starts", 1},
    {"Mon.. 9:00", "weekday range 'Mon..' has no end", 1},
    {"Mon..Wed..Fri", "'Mon..Wed..Fri' holds two ranges in a row", 1},
    {"*:*/15", "'*/15' has no start value: write 0/15 (or 1/15 for days and months)", 3},
    {"5..1:00", "hour 05..01 ends before it starts", 1},
    {"*:0/60", "minute 00/60: the step may be at most 59", 3},
    {"*-13-01", "month 13 is out of range (01..12)", 3},
    {"*-*~29", "day from the month's end 29 is out of range (01..28)", 5},
    {"25:00", "hour 25 is out of range (00..23)", 1},
    {"12:5.5", "'5.5': only seconds may have a fraction", 4},
    {"*:0:60", "second 60 is out of range (00..59.999999)", 5},
    {"9", "the time '9' needs minutes, as in 9:00", 1},
    {"*", "the time '*' needs minutes, as in *:00", 1},
    {"Mon 9:00 Europe/Berln", "'Europe/Berln' is not a known time zone", 10},
    {"*~01-05", "'~' may only stand between the month and the day", 5},
    {"2200-01-01", "year 2200 is out of range (1970..2199)", 1},
    {"*:0/0", "'0/0' repeats every 0", 3},
    {"9:00:00:00", "unexpected ':00'", 8},
    {"Mon 9:00x", "unexpected 'x'", 9},
    {"*:*:0.5..0.7", "'0.5..0.7' spans less than its one-second step", 5},
    {"Mon 9:a0", "'a0' is not a number", 7},
    {"99999999999:00", "'99999999999' is too large", 1},
};

class CalendarEventFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CalendarEventFault, SaysWhatAndWhere) {
    const CalendarParse parsed = ParseCalendarEvent(GetParam().what);
    // The streamed text is evaluated only when the assertion fails, which is exactly when an event
    // exists, so the dereference is valid there.
    ASSERT_FALSE(parsed.event) << NormalizedCalendar(*parsed.event);
    EXPECT_EQ(parsed.error.message, GetParam().message);
    EXPECT_EQ(parsed.error.column, GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(Expressions, CalendarEventFault, ::testing::ValuesIn(kFaults),
                         NumberedRow());

// Leading blanks are skipped by the parser but still count: three blanks put the F at column 4,
// while the same word without them is reported at column 1 in the table above.
TEST(CalendarEvent, ColumnCountsFromTheTextAsGiven) {
    EXPECT_EQ(ParseCalendarEvent("   Funday").error.column, 4);
}

} // namespace
} // namespace cronsage
