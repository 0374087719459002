#pragma once

// When a stored schedule is next due: a pure function of the schedule's
// fields, the current moment and the time zone its wall-clock texts are read in.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cronsage {

// Schedule codes as stored with an operation.
inline constexpr int stManual = 0;
inline constexpr int stIncrement = 1;
inline constexpr int stSet = 2;
inline constexpr int stCalendar = 3; // a calendar-event expression, see CalendarEvent.h

inline constexpr int itMinutes = 0;
inline constexpr int itHours = 1;
inline constexpr int itDays = 2;

struct ScheduleFields {
    int scheduleType = stManual;
    int incrementType = itMinutes;
    std::int16_t incrementInterval = 0;
    std::string executeDate; // as stored: "3/9/2025", the short date form, or "2025-03-09"
    std::string executeTime; // as stored: "9:05 AM", or "21:05"
    std::string calendar;    // the calendar expression of stCalendar; empty for the others
    friend bool operator==(const ScheduleFields&, const ScheduleFields&) = default;
};

struct NextDue {
    std::optional<QDateTime> when; // the next due moment; none when nothing is due
    std::string problem;           // why the fields cannot be used; empty when they can
};

// Reads a start date: M/D/YYYY first, then the system's short date form, then
// YYYY-MM-DD. Surrounding blanks are ignored. A two-digit year of the short
// form is taken within 50 years of referenceYear.
std::optional<QDate> ParseScheduleDate(std::string_view text,
                                       int referenceYear = QDate::currentDate().year());

// Reads a start time: "h:mm AM/PM" or 24-hour "H:mm", optionally with seconds,
// then the system's short time form.
std::optional<QTime> ParseScheduleTime(std::string_view text);

// The wall-clock time date/time in zone as a moment. A time the clock skips
// (spring) becomes the end of the gap; a time it shows twice (autumn) its
// first occurrence.
QDateTime ResolveLocal(const QDate& date, const QTime& time, const QTimeZone& zone);

// The first due moment not before now. Manual schedules and set schedules
// whose moment has passed are never due. An increment schedule is due at
// start + k x interval: minutes and hours are exact durations, days keep the
// wall-clock time of the start. A calendar schedule is due at the first
// moment of its expression not before now, read in zone unless it names its
// own. Missed runs are not made up.
NextDue NextDueMoment(const ScheduleFields& fields, const QDateTime& now,
                      const QTimeZone& zone = QTimeZone::systemTimeZone());

// The due moments of a schedule within a stretch of time: how many, the
// first and the last. Counting stops at the cap (more is then set and last
// is the last one counted).
struct MomentsFound {
    int count = 0;
    QDateTime first;
    QDateTime last;
    bool more = false;
};
inline constexpr int kMomentsCountCap = 100000;

// The due moments of fields from `from` (included) to `before` (excluded),
// by the rules of NextDueMoment; none for a schedule with a problem.
MomentsFound MomentsBetween(const ScheduleFields& fields, const QDateTime& from,
                            const QDateTime& before,
                            const QTimeZone& zone = QTimeZone::systemTimeZone(),
                            int cap = kMomentsCountCap);

} // namespace cronsage
