/*
 * Turns a schedule's stored texts and codes into moments in time. NextDueMoment reads the start
 * date and time with the two parsers, has ResolveLocal place them in the zone, and then looks for
 * the first due moment by schedule type; calendar expressions go to the calendar search instead.
 * MomentsBetween builds on NextDueMoment, so both follow the same rules. No state is kept between
 * calls, and unusable fields come back as text in NextDue::problem rather than as an exception
 * raised here.
 */
#include "shared/modSchedule.h"

#include "shared/CalendarSearch.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace cronsage {

namespace {

constexpr qint64 kMsPerSecond = 1000;
// A fixed 24 hours, good for sampling zone offsets; day schedules step by calendar date instead,
// because a local day can be 23 or 25 hours long.
constexpr qint64 kMsPerDay = 86400 * kMsPerSecond;

QString Trimmed(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
}

// A two-digit year of the short date form lands in the century around the
// reference year, not in the 1900s.
int WindowedYear(int year, int referenceYear) {
    // The result lies from referenceYear - 50 to referenceYear + 49. With 2025 as reference, 99
    // first gives 2099, which is past 2074 and so becomes 1999, while 30 stays 2030.
    int candidate = referenceYear - referenceYear % 100 + year % 100;
    if (candidate > referenceYear + 49) candidate -= 100;
    if (candidate < referenceYear - 50) candidate += 100;
    return candidate;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

} // namespace

// The forms are tried in a fixed order and the first valid date wins, so "3/9/2025" is March 9
// even where the system writes the day first.
std::optional<QDate> ParseScheduleDate(std::string_view text, int referenceYear) {
    const QString s = Trimmed(text);
    if (s.isEmpty()) return std::nullopt;

    static const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    if (const auto m = mdy.match(s); m.hasMatch()) {
        const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
        // An impossible month or day is not refused yet: "25/3/2025" fails here but can still be
        // read by a day-first system form below.
        if (date.isValid()) return date;
    }

    const QLocale locale = QLocale::system();
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    if (QDate date = locale.toDate(s, format); date.isValid()) {
        // "yyyy" also contains "yy", so the four-digit form has to be ruled out first; otherwise a
        // fully written year would be moved into the window too.
        if (!format.contains(QStringLiteral("yyyy")) && format.contains(QStringLiteral("yy")))
            date = QDate(WindowedYear(date.year(), referenceYear), date.month(), date.day());
        if (date.isValid()) return date;
    }

    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    if (const auto m = iso.match(s); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (date.isValid()) return date;
    }
    return std::nullopt;
}

std::optional<QTime> ParseScheduleTime(std::string_view text) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?$"));
    const QString s = Trimmed(text);
    const auto m = form.match(s);
    // Only text of another shape reaches the system's form. Text that fits the pattern but is out
    // of range, such as "25:00", is refused further down without a second attempt.
    if (!m.hasMatch()) {
        // The schedule page's default is the current time in the system's form.
        const QLocale locale = QLocale::system();
        const QTime time = locale.toTime(s, locale.timeFormat(QLocale::ShortFormat));
        if (time.isValid() && !s.isEmpty()) return time;
        return std::nullopt;
    }
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString half = m.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: 12:05 AM becomes 0:05, 12:05
        // PM stays 12:05 and 9:05 PM becomes 21:05.
        hour = hour % 12 + (half == QStringLiteral("PM") ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return QTime(hour, minute, second);
}

QDateTime ResolveLocal(const QDate& date, const QTime& time, const QTimeZone& zone) {
    const QTimeZone tz = zone.isValid() ? zone : QTimeZone::utc();
    // The wall-clock reading is taken as if it were UTC, which gives a plain number; subtracting a
    // zone offset from it yields the real moment.
    const qint64 wall = QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
    const auto offsetAt = [&](qint64 ms) {
        return qint64(tz.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()))) *
               kMsPerSecond;
    };
    // The offsets in force a day either side; the wall-clock time belongs to
    // whichever of them maps back onto it.
    std::array<qint64, 2> offsets{offsetAt(wall - kMsPerDay), offsetAt(wall + kMsPerDay)};
    if (offsets[0] < offsets[1]) std::swap(offsets[0], offsets[1]); // larger offset: earlier moment
    for (const qint64 offset : offsets) {
        const qint64 moment = wall - offset;
        // An offset counts only if it is in force at the moment it produces. When a reading occurs
        // twice both offsets pass, and the larger one, tried first, gives the earlier occurrence.
        if (offsetAt(moment) == offset) return QDateTime::fromMSecsSinceEpoch(moment, tz);
    }
    // Neither fits: the time falls into a gap, which ends at the transition.
    const qint64 earliest = wall - offsets[0];
    // For 02:30 in New York on 2025-03-09, the offsets -4 h and -5 h give 06:30 and 07:30 UTC, and
    // neither maps back. The search from 06:30 finds the change at 07:00 UTC, which is 03:00 local
    // time. The millisecond taken off keeps a change exactly at the earliest moment in reach.
    const QTimeZone::OffsetData next =
        tz.nextTransition(QDateTime::fromMSecsSinceEpoch(earliest - 1, QTimeZone::utc()));
    if (next.atUtc.isValid()) return next.atUtc.toTimeZone(tz);
    return QDateTime::fromMSecsSinceEpoch(earliest, tz);
}

NextDue NextDueMoment(const ScheduleFields& fields, const QDateTime& now, const QTimeZone& zone) {
    NextDue result;
    if (fields.scheduleType == stManual) return result;
    if (fields.scheduleType == stCalendar) {
        const CalendarParse parsed = ParseCalendarEvent(fields.calendar);
        if (!parsed.event) {
            result.problem = fields.calendar.empty()
                                 ? std::string("no calendar expression")
                                 : "calendar expression " + Quoted(fields.calendar) + ": " +
                                       parsed.error.message;
            return result;
        }
        // Not before now: a moment that is exactly now is due.
        result.when = NextCalendarMoment(*parsed.event, now.addMSecs(-1), zone);
        return result;
    }
    // Unknown types are refused before the texts are read, so the problem names the type and not a
    // date that may be empty.
    if (fields.scheduleType != stIncrement && fields.scheduleType != stSet) {
        result.problem = "unknown schedule type " + std::to_string(fields.scheduleType);
        return result;
    }
    const QTimeZone tz = zone.isValid() ? zone : QTimeZone::utc();
    const auto date = ParseScheduleDate(fields.executeDate, now.toTimeZone(tz).date().year());
    if (!date) {
        result.problem = fields.executeDate.empty()
                             ? std::string("no start date")
                             : "start date " + Quoted(fields.executeDate) + " cannot be read";
        return result;
    }
    const auto time = ParseScheduleTime(fields.executeTime);
    if (!time) {
        result.problem = fields.executeTime.empty()
                             ? std::string("no start time")
                             : "start time " + Quoted(fields.executeTime) + " cannot be read";
        return result;
    }
    const QDateTime start = ResolveLocal(*date, *time, tz);
    const qint64 nowMs = now.toMSecsSinceEpoch();

    if (fields.scheduleType == stSet) {
        // A set moment that has passed leaves both when and problem empty: nothing is due, yet the
        // fields are sound.
        if (start.toMSecsSinceEpoch() >= nowMs) result.when = start;
        return result;
    }

    // Widened to 64 bits because an interval in hours, expressed in milliseconds, soon exceeds 32
    // bits.
    const qint64 interval = fields.incrementInterval;
    if (interval < 1) {
        result.problem = "interval " + std::to_string(interval) + " is not a positive number";
        return result;
    }
    if (start.toMSecsSinceEpoch() >= nowMs) {
        result.when = start;
        return result;
    }
    switch (fields.incrementType) {
    case itMinutes:
    case itHours: {
        // Exact durations counted from the start: run k is due at start + k x step.
        const qint64 step =
            interval * (fields.incrementType == itMinutes ? 60 : 3600) * kMsPerSecond;
        const qint64 elapsed = nowMs - start.toMSecsSinceEpoch();
        // Division rounded up. With a start at 09:00, a step of 15 minutes and now at 09:20, k is
        // 2 and the run is due at 09:30; at exactly 09:30 k is still 2, so that moment counts as
        // due.
        const qint64 k = (elapsed + step - 1) / step;
        result.when = QDateTime::fromMSecsSinceEpoch(start.toMSecsSinceEpoch() + k * step, tz);
        return result;
    }
    case itDays: {
        // Calendar days at the start's wall-clock time; begin a step short of
        // today so a shifted offset cannot make us skip a run.
        const qint64 daysSoFar = date->daysTo(now.toTimeZone(tz).date());
        // Every 3 days from March 1, seen on March 9: 8 / 3 - 1 gives k = 1, and the loop passes
        // March 4 and 7 before it stops at March 10.
        qint64 k = std::max<qint64>(0, daysSoFar / interval - 1);
        for (;; ++k) {
            // Counted from the start date, not from the previous run, so a time moved out of a
            // clock gap on one day returns to its usual reading on the next.
            const QDateTime due = ResolveLocal(date->addDays(k * interval), *time, tz);
            if (due.toMSecsSinceEpoch() >= nowMs) {
                result.when = due;
                return result;
            }
        }
    }
    default:
        result.problem = "unknown increment type " + std::to_string(fields.incrementType);
        return result;
    }
}

MomentsFound MomentsBetween(const ScheduleFields& fields, const QDateTime& from,
                            const QDateTime& before, const QTimeZone& zone, int cap) {
    MomentsFound found;
    // Minutes and hours are exact durations: the moments after the first are
    // counted, not walked, however long the gap.
    if (fields.scheduleType == stIncrement &&
        (fields.incrementType == itMinutes || fields.incrementType == itHours) &&
        fields.incrementInterval > 0 && from < before) {
        const NextDue next = NextDueMoment(fields, from, zone);
        if (!next.problem.empty() || !next.when || *next.when >= before) return found;
        const qint64 step = qint64{fields.incrementInterval} *
                            (fields.incrementType == itMinutes ? 60 : 3600) * 1000;
        const qint64 span = next.when->msecsTo(before) - 1; // before is excluded
        // With the first moment at 09:00, before at 11:00 and hourly steps, the span is one
        // millisecond short of two hours, so 1 + 1 = 2 moments count: 09:00 and 10:00.
        const qint64 all = span / step + 1;
        const qint64 counted = std::min<qint64>(all, cap);
        found.count = static_cast<int>(counted);
        found.more = all > cap;
        found.first = *next.when;
        found.last = next.when->addMSecs((counted - 1) * step);
        return found;
    }
    QDateTime at = from;
    while (at < before) {
        const NextDue next = NextDueMoment(fields, at, zone);
        if (!next.problem.empty() || !next.when || *next.when >= before) break;
        // Tested only once a further moment is known to exist, so exactly cap moments leave more
        // unset.
        if (found.count == cap) {
            found.more = true;
            break;
        }
        if (found.count == 0) found.first = *next.when;
        found.last = *next.when;
        ++found.count;
        // NextDueMoment includes the moment it is given, so without this extra millisecond the
        // same one would be found again.
        at = next.when->addMSecs(1);
    }
    return found;
}

} // namespace cronsage
