#pragma once

// The "Type" and "Schedule" cells of an operation in the list, from its
// stored schedule fields.

#include <cstdint>
#include <optional>
#include <string>

namespace cronsage {

struct ScheduleText {
    std::string type;     // "Manual Schedule", "Increment Schedule", "Set Schedule",
                          // "Calendar Schedule" or ""
    std::string schedule; // the description, or ""
    friend bool operator==(const ScheduleText&, const ScheduleText&) = default;
};

// Date and time appear exactly as stored, joined by one space; a calendar
// schedule is said in words (modCalendarText). A schedule type outside 0 to 3
// (or missing) gives two empty cells; an increment schedule whose increment
// type is outside 0 to 2 (or missing) an empty description.
ScheduleText ScheduleTexts(std::optional<std::int64_t> scheduleType,
                           std::optional<std::int64_t> incrementType,
                           std::int64_t incrementInterval, const std::string& executeDate,
                           const std::string& executeTime, const std::string& calendar = {});

} // namespace cronsage
