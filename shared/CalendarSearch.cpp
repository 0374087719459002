#include "shared/CalendarSearch.h"

#include "shared/modSchedule.h"

namespace cronsage {

namespace {

constexpr qint64 kUsecPerSec = 1000000;
constexpr qint64 kUsecPerMinute = 60 * kUsecPerSec;
constexpr int kLastYear = 9999;
// A bound on the walk, far above what any expression needs before 9999.
constexpr int kMaxSteps = 1000000;

// A wall-clock reading; the fields may run over until Normalize carries them.
struct Civil {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
    qint64 usec = 0; // within the minute
};

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Civil CivilFromUsec(qint64 usec) {
    qint64 days = usec / (86400 * kUsecPerSec);
    qint64 rest = usec % (86400 * kUsecPerSec);
    if (rest < 0) {
        rest += 86400 * kUsecPerSec;
        --days;
    }
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    Civil c;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2));
    c.hour = static_cast<int>(rest / (3600 * kUsecPerSec));
    c.minute = static_cast<int>(rest / kUsecPerMinute % 60);
    c.usec = rest % kUsecPerMinute;
    return c;
}

// 0 Monday .. 6 Sunday.
int Weekday(const Civil& c) {
    const qint64 days = DaysFromCivil(c.year, c.month, c.day); // 1970-01-01 was a Thursday
    return static_cast<int>(((days + 3) % 7 + 7) % 7);
}

void Normalize(Civil& c) {
    c.minute += static_cast<int>(c.usec / kUsecPerMinute);
    c.usec %= kUsecPerMinute;
    c.hour += c.minute / 60;
    c.minute %= 60;
    c.day += c.hour / 24;
    c.hour %= 24;
    c.year += (c.month - 1) / 12;
    c.month = (c.month - 1) % 12 + 1;
    while (c.day > DaysIn(c.year, c.month)) {
        c.day -= DaysIn(c.year, c.month);
        if (++c.month > 12) {
            c.month = 1;
            ++c.year;
        }
    }
}

bool OutOfBounds(const Civil& c) {
    return c.month > 12 || c.day > DaysIn(c.year, c.month) || c.hour > 23 || c.minute > 59 ||
           c.usec >= kUsecPerMinute;
}

// Counted back from the month's end: 1 is the last day; -1 for no value.
int FromMonthEnd(const Civil& c, int day) {
    return day < 1 ? -1 : DaysIn(c.year, c.month) + 1 - day;
}

// The least value of the chain not below value: -1 when there is none,
// 0 when value itself matches, 1 when value moved.
int Match(const CalendarChain& chain, qint64& value, const Civil* monthEnd = nullptr) {
    if (chain.empty()) return 0;
    qint64 best = -1;
    for (const CalendarComponent& c : chain) {
        qint64 start = c.start;
        qint64 stop = c.stop;
        if (monthEnd) {
            start = FromMonthEnd(*monthEnd, c.start);
            stop = FromMonthEnd(*monthEnd, c.stop);
            if (stop > 0) std::swap(start, stop);
        }
        qint64 candidate = -1;
        if (start >= value) {
            candidate = start;
        } else if (c.repeat > 0) {
            const qint64 k = start + c.repeat * ((value - start + c.repeat - 1) / c.repeat);
            if (stop < 0 || k <= stop) candidate = k;
        }
        if (candidate >= 0 && (best < 0 || candidate < best)) best = candidate;
    }
    if (best < 0) return -1;
    const int moved = best != value ? 1 : 0;
    value = best;
    return moved;
}

template <typename Field>
int MatchField(const CalendarChain& chain, Field& field, const Civil* monthEnd = nullptr) {
    qint64 value = field;
    const int r = Match(chain, value, monthEnd);
    field = static_cast<Field>(value);
    return r;
}

// The first wall-clock reading not before c that the event matches.
std::optional<Civil> FindNext(const CalendarEvent& e, Civil c) {
    for (int step = 0; step < kMaxSteps; ++step) {
        Normalize(c);
        if (c.year > kLastYear) return std::nullopt;

        int r = MatchField(e.year, c.year);
        if (r < 0) return std::nullopt;
        if (r > 0) c = Civil{c.year, 1, 1, 0, 0, 0};
        if (c.year > kLastYear) return std::nullopt;

        r = MatchField(e.month, c.month);
        if (r > 0) c = Civil{c.year, c.month, 1, 0, 0, 0};
        if (r < 0 || OutOfBounds(c)) {
            c = Civil{c.year + 1, 1, 1, 0, 0, 0};
            continue;
        }

        const Civil month = c;
        r = MatchField(e.day, c.day, e.endOfMonth ? &month : nullptr);
        if (r > 0) c = Civil{c.year, c.month, c.day, 0, 0, 0};
        if (r < 0 || OutOfBounds(c)) {
            c = Civil{c.year, c.month + 1, 1, 0, 0, 0};
            continue;
        }

        if (e.weekdays != 0 && (e.weekdays & (1u << Weekday(c))) == 0) {
            c = Civil{c.year, c.month, c.day + 1, 0, 0, 0};
            continue;
        }

        r = MatchField(e.hour, c.hour);
        if (r > 0) c = Civil{c.year, c.month, c.day, c.hour, 0, 0};
        if (r < 0 || OutOfBounds(c)) {
            c = Civil{c.year, c.month, c.day + 1, 0, 0, 0};
            continue;
        }

        r = MatchField(e.minute, c.minute);
        if (r > 0) c.usec = 0;
        if (r < 0 || OutOfBounds(c)) {
            c = Civil{c.year, c.month, c.day, c.hour + 1, 0, 0};
            continue;
        }

        r = MatchField(e.second, c.usec);
        if (r < 0 || OutOfBounds(c)) {
            c = Civil{c.year, c.month, c.day, c.hour, c.minute + 1, 0};
            continue;
        }
        return c;
    }
    return std::nullopt;
}

qint64 WallUsec(const Civil& c) {
    return (DaysFromCivil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60) *
               kUsecPerSec +
           c.usec;
}

QDateTime ToMoment(const Civil& c, const QTimeZone& zone) {
    const int second = static_cast<int>(c.usec / kUsecPerSec);
    const qint64 fraction = c.usec % kUsecPerSec;
    const QDateTime whole =
        ResolveLocal(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, second), zone);
    return whole.addMSecs((fraction + 999) / 1000);
}

} // namespace

QTimeZone CalendarZone(const CalendarEvent& event, const QTimeZone& machineZone) {
    if (event.utc) return QTimeZone::utc();
    if (!event.zone.empty()) {
        const QTimeZone named(QByteArray::fromStdString(event.zone));
        if (named.isValid()) return named;
    }
    return machineZone.isValid() ? machineZone : QTimeZone::utc();
}

std::optional<QDateTime> NextCalendarMoment(const CalendarEvent& event, const QDateTime& after,
                                            const QTimeZone& machineZone) {
    const QTimeZone zone = CalendarZone(event, machineZone);
    const qint64 afterMs = after.toMSecsSinceEpoch();
    // The wall clock as `after` reads it, and a microsecond on.
    const auto wallAfter = [&](qint64 offsetSeconds) {
        return CivilFromUsec((afterMs + offsetSeconds * 1000) * 1000 + 1);
    };
    const QDateTime afterUtc = QDateTime::fromMSecsSinceEpoch(afterMs, QTimeZone::utc());
    Civil from = wallAfter(zone.offsetFromUtc(afterUtc));
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::optional<Civil> wall = FindNext(event, from);
        if (!wall) return std::nullopt;
        const QDateTime moment = ToMoment(*wall, zone);
        if (moment.toMSecsSinceEpoch() > afterMs) return moment;
        // `after` lies in the second pass of an hour the autumn change shows
        // twice, whose times ran at their first occurrence: go on from the
        // end of that hour.
        Civil next = *wall;
        next.usec += 1;
        const QTimeZone::OffsetData change = zone.nextTransition(moment);
        if (change.atUtc.isValid()) {
            const qint64 foldEnd =
                (change.atUtc.toMSecsSinceEpoch() + qint64(moment.offsetFromUtc()) * 1000) * 1000;
            if (foldEnd > WallUsec(next)) next = CivilFromUsec(foldEnd);
        }
        from = next;
    }
    return std::nullopt;
}

} // namespace cronsage
