#pragma once

// A calendar schedule in the calendar-event language of systemd timers
// (systemd.time(7)): "Mon..Fri 09:00", "*-*~01 23:00", "quarterly",
// "*:0/15 Europe/Berlin". Reading an expression gives its parts or the
// reason it cannot be read; the parts print back in the normalized form
// systemd prints. When an event is next due is CalendarSearch's matter.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

// One element of a list: a value, a range start..stop, a repetition
// start/repeat or both. Seconds count in microseconds, so they may carry a
// fraction.
struct CalendarComponent {
    int start = 0;
    int stop = -1;  // -1: no range
    int repeat = 0; // 0: no repetition
    friend bool operator==(const CalendarComponent&, const CalendarComponent&) = default;
};

// An empty list matches every value ("*").
using CalendarChain = std::vector<CalendarComponent>;

struct CalendarEvent {
    std::uint8_t weekdays = 0; // bit 0 Monday .. bit 6 Sunday; 0: every day
    CalendarChain year;
    CalendarChain month;
    CalendarChain day;
    bool endOfMonth = false; // day counts back from the month's end: 1 is the last day
    CalendarChain hour;
    CalendarChain minute;
    CalendarChain second; // microseconds
    bool utc = false;
    std::string zone; // IANA zone named by the expression; empty: the caller's zone
    friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;
};

// Why an expression cannot be read, and where: column is the 1-based
// character position of the offending text in the expression as given.
struct CalendarError {
    std::string message;
    int column = 0;
};

struct CalendarParse {
    std::optional<CalendarEvent> event;
    CalendarError error; // set when event is empty
};

// Reads an expression; surrounding blanks are ignored. Names of weekdays
// and the shorthands are read in any case.
CalendarParse ParseCalendarEvent(std::string_view text);

// The event in systemd's normalized form: "Mon..Fri *-*-* 09:00:00".
std::string NormalizedCalendar(const CalendarEvent& event);

} // namespace cronsage
