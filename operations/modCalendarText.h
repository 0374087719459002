#pragma once

// A calendar schedule in words for the list's Schedule column: "Execute
// Monday to Friday at 9:00 AM", "Execute on the last day of every month at
// 11:00 PM". Expressions words would not say briefly fall back to the
// expression itself.

#include "shared/CalendarEvent.h"

#include <optional>
#include <string>

namespace cronsage {

// The words for the event, or none when they would be long or unclear.
std::optional<std::string> CalendarWords(const CalendarEvent& event);

// The Schedule cell of a stored expression: its words, else "Execute on
// calendar <expression>"; an expression that cannot be read says so.
std::string CalendarScheduleText(const std::string& expression);

} // namespace cronsage
