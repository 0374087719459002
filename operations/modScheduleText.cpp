/*
 * Builds an operation's two list cells from its stored schedule fields. The schedule type picks
 * the cell pair, and only an increment schedule goes on to read the increment type and interval.
 */
#include "operations/modScheduleText.h"

#include "operations/modCalendarText.h"
#include "shared/modSchedule.h"

namespace cronsage {

namespace {

// "minute" / "15 minutes" and the like.
std::string Every(std::int64_t interval, const char* singular, const char* plural) {
    // Exactly 1 drops the number: 1 gives "every minute", 15 gives "every 15 minutes". Any other
    // value, 0 included, is printed as it stands with the plural.
    if (interval == 1) return std::string("every ") + singular;
    return "every " + std::to_string(interval) + " " + plural;
}

} // namespace

ScheduleText ScheduleTexts(std::optional<std::int64_t> scheduleType,
                           std::optional<std::int64_t> incrementType,
                           std::int64_t incrementInterval, const std::string& executeDate,
                           const std::string& executeTime, const std::string& calendar) {
    const std::string when = executeDate + " " + executeTime;
    if (scheduleType == stManual) return {"Manual Schedule", ""};
    if (scheduleType == stSet) return {"Set Schedule", "Execute at " + when};
    if (scheduleType == stCalendar) return {"Calendar Schedule", CalendarScheduleText(calendar)};
    // An empty optional equals none of the constants, so a missing type passes every test above
    // and leaves here with two empty cells.
    if (scheduleType != stIncrement) return {};

    std::string every;
    if (incrementType == itMinutes)
        every = Every(incrementInterval, "minute", "minutes");
    else if (incrementType == itHours)
        every = Every(incrementInterval, "hour", "hours");
    else if (incrementType == itDays)
        every = Every(incrementInterval, "day", "days");
    else
        return {"Increment Schedule", ""};
    return {"Increment Schedule", "Execute " + every + " starting at " + when};
}

} // namespace cronsage
