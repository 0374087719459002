// The "Type" and "Schedule" cells of the operation list.
#include "manager/modScheduleText.h"

#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

// Feeds stored schedule values to ScheduleTexts and compares the pair of texts it returns, the
// type and the sentence. The date and time are the same in each table row, so the rows differ only
// in the two type numbers and the interval. A separate test varies the date and time to show that
// they are passed through unchanged.
struct ScheduleCase {
    const char* name;
    // An empty optional stands for a value that is missing, as opposed to one that is unknown.
    std::optional<std::int64_t> scheduleType;
    std::optional<std::int64_t> incrementType;
    std::int64_t interval;
    ScheduleText expected;
};

class ScheduleTextsTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(ScheduleTextsTest, DescribesTheStoredSchedule) {
    const ScheduleCase& c = GetParam();
    EXPECT_EQ(ScheduleTexts(c.scheduleType, c.incrementType, c.interval, "3/9/2025", "9:05 AM"),
              c.expected);
}

// Has to match the date and time that the test passes in.
const std::string kAt = " starting at 3/9/2025 9:05 AM";

// An interval of 1 drops the number and uses the singular; 0 and -3 keep the number and take the
// plural. An unknown or missing increment type empties the sentence but keeps "Increment
// Schedule". Only the increment schedule looks at these fields: the set schedule ignores increment
// type 7 and interval 99.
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
        ScheduleCase{"UnknownScheduleType", 3, 0, 1, {"", ""}},
        ScheduleCase{"MissingScheduleType", std::nullopt, 0, 1, {"", ""}}),
    [](const auto& row) { return std::string(row.param.name); });

// Nothing is trimmed or parsed, so the leading blank of the date doubles the one after "at". With
// both texts empty, the two joining blanks remain at the end.
TEST(ScheduleTexts, DateAndTimeAppearExactlyAsStored) {
    EXPECT_EQ(ScheduleTexts(2, 0, 0, " 2025-03-09", "21:05 ").schedule,
              "Execute at  2025-03-09 21:05 ");
    EXPECT_EQ(ScheduleTexts(1, 2, 1, "", "").schedule, "Execute every day starting at  ");
}

} // namespace
} // namespace cronsage
