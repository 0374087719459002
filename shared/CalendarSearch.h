#pragma once

// When a calendar event is next due: a pure function of the event, a moment
// and the zone the event is read in when it names none.
//
// The search walks the wall clock as systemd does, with one difference at
// the changes of summer time: a wall-clock time the spring change skips
// runs at the end of the gap, as the other schedules do, and a time the
// autumn change shows twice runs once, at its first occurrence.

#include "shared/CalendarEvent.h"

#include <QDateTime>
#include <QTimeZone>
#include <optional>

namespace cronsage {

// The zone the event's fields are read in: UTC, the zone it names, or
// machineZone (UTC when that is not valid).
QTimeZone CalendarZone(const CalendarEvent& event, const QTimeZone& machineZone);

// The first moment of the event strictly after `after`, in the event's zone;
// none when the event is never due again (nothing before the year 10000).
// A moment with a fraction of a millisecond is rounded up to the next.
std::optional<QDateTime> NextCalendarMoment(const CalendarEvent& event, const QDateTime& after,
                                            const QTimeZone& machineZone);

} // namespace cronsage
