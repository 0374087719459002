// Date and time built-ins: the clock, construction, parts, arithmetic.
#include "script/vbscript/BuiltinsCommon.h"

#include <cmath>

namespace cronsage::builtins {

// Implements the script's date functions on OLE dates, doubles whose whole part is a day number
// and whose fraction is the time of day. A typical handler converts its arguments, splits the date
// into calendar fields or into a day and a count of seconds, computes with integers and writes the
// result to r. Failures travel back as a ScriptError, and a Null date usually gives a Null result
// with no error. The table at the end ties script names to handlers and argument counts, and
// handlers read their required arguments without checking that they exist.
std::u16string monthName(const ScriptLocale& loc, int month, bool abbreviate) {
    // The month counts from 1 and must not be lower: 13 wraps to index 0, but 0 would give -1,
    // which the cast turns into a huge index.
    const size_t i = static_cast<size_t>((month - 1) % 12);
    return std::u16string(abbreviate ? loc.names->monthsShort[i] : loc.names->months[i]);
}

std::u16string weekdayName(const ScriptLocale& loc, int weekday, bool abbreviate) {
    const size_t i = static_cast<size_t>((weekday - 1) % 7);
    return std::u16string(abbreviate ? loc.names->daysShort[i] : loc.names->days[i]);
}

namespace {

// Declared ahead because fnTimeSerial needs it before its definition further down.
double fromDaySeconds(int64_t day, int64_t secs);
double dayPart(double d) {
    // Truncates rather than floors, because an OLE date before day zero keeps its day in the whole
    // part: -1.25 is day -1 at 6:00, and floor would give -2.
    return std::trunc(d);
}
double timePart(double d) {
    // The fraction counts forward from midnight even on negative days, so its sign is dropped:
    // -1.25 gives 0.25, which is 6:00.
    return std::fabs(d - std::trunc(d));
}

ScriptError fnNow(BuiltinContext& ctx, Args, Variant& r) {
    // Whole seconds, as the language's clock reports them.
    const double n = ctx.state.now();
    DateParts p = splitDate(n);
    double day;
    makeDate(p.year, p.month, p.day, day);
    // Adding the time to the day is right only for days from zero on, which holds for a
    // present-day clock. Negative days need the subtraction done in fromDaySeconds.
    r = Variant::date(day + makeTime(p.hour, p.minute, p.second));
    return {};
}
ScriptError fnDate(BuiltinContext& ctx, Args, Variant& r) {
    r = Variant::date(std::floor(ctx.state.now()));
    return {};
}
ScriptError fnTime(BuiltinContext& ctx, Args, Variant& r) {
    DateParts p = splitDate(ctx.state.now());
    // With no day added the value lies on day zero, so it is a pure time.
    r = Variant::date(makeTime(p.hour, p.minute, p.second));
    return {};
}
ScriptError fnTimer(BuiltinContext& ctx, Args, Variant& r) {
    const double n = ctx.state.now();
    const double secs = (n - std::floor(n)) * 86400.0;
    // Rounds to hundredths by adding a half before the floor: 1.237 becomes 123.7, then 124, then
    // 1.24. A single still resolves hundredths near the end of the day, where its steps are 1/128
    // of a second.
    r = Variant::single(static_cast<float>(std::floor(secs * 100.0 + 0.5) / 100.0));
    return {};
}

// Two-digit years in DateSerial mean 1930..2029.
int serialYear(int32_t y) {
    // Only 0 to 99 are moved: 29 gives 2029 and 30 gives 1930, while 100 and negative years go on
    // unchanged.
    return y >= 0 && y < 100 ? (y < 30 ? 2000 + y : 1900 + y) : y;
}

ScriptError fnDateSerial(BuiltinContext&, Args a, Variant& r) {
    int32_t y, m, d;
    // Looks for Null in all three arguments before converting one, so a Null day is reported ahead
    // of a year that cannot be converted.
    for (size_t i = 0; i < 3; ++i)
        if (a[i].isNull()) return ScriptError(vbsErr::kInvalidUseOfNull);
    if (ScriptError e = longArg(a[0], y)) return e;
    if (ScriptError e = longArg(a[1], m)) return e;
    if (ScriptError e = longArg(a[2], d)) return e;
    // A coarse bound on the input only. Whether the date can be represented is decided by makeDate
    // below, whose false result gives the same error.
    if (y < -10000 || y > 10000 || m < -120000 || m > 120000)
        return ScriptError(vbsErr::kInvalidCall);
    double out;
    if (!makeDate(serialYear(y), m, d, out)) return ScriptError(vbsErr::kInvalidCall);
    r = Variant::date(out);
    return {};
}

ScriptError fnTimeSerial(BuiltinContext&, Args a, Variant& r) {
    int32_t h, m, s;
    for (size_t i = 0; i < 3; ++i)
        if (a[i].isNull()) return ScriptError(vbsErr::kInvalidUseOfNull);
    if (ScriptError e = longArg(a[0], h)) return e;
    if (ScriptError e = longArg(a[1], m)) return e;
    if (ScriptError e = longArg(a[2], s)) return e;
    // The parts may be negative or beyond their usual range, since only the sum matters: 1 hour
    // and -15 minutes give 2700 seconds, or 0:45. The 64-bit factors keep large hours from
    // overflowing.
    const int64_t total = static_cast<int64_t>(h) * 3600 + static_cast<int64_t>(m) * 60 + s;
    const double v = static_cast<double>(total) / 86400.0;
    if (v < kMinDate || v > kMaxDate) return ScriptError(vbsErr::kInvalidCall);
    // Negative totals land on the days before 12/30/1899, in OLE's form.
    r = Variant::date(v < 0 ? fromDaySeconds(0, total) : v);
    return {};
}

ScriptError fnDateValue(BuiltinContext&, Args a, Variant& r) {
    // When passNull returns true, r already holds the answer, so an empty error is returned to
    // signal success.
    if (passNull(a[0], r)) return {};
    double d;
    if (ScriptError e = dateArg(a[0], d)) return e;
    r = Variant::date(dayPart(d));
    return {};
}

ScriptError fnTimeValue(BuiltinContext&, Args a, Variant& r) {
    if (passNull(a[0], r)) return {};
    double d;
    if (ScriptError e = dateArg(a[0], d)) return e;
    r = Variant::date(timePart(d));
    return {};
}

enum class Part { Year, Month, Day, Hour, Minute, Second };
// The part is a template argument, so each instance is a plain function that the table can point
// to.
template <Part P> ScriptError fnPart(BuiltinContext&, Args a, Variant& r) {
    if (passNull(a[0], r)) return {};
    double d;
    if (ScriptError e = dateArg(a[0], d)) return e;
    DateParts p = splitDate(d);
    int v = P == Part::Year     ? p.year
            : P == Part::Month  ? p.month
            : P == Part::Day    ? p.day
            : P == Part::Hour   ? p.hour
            : P == Part::Minute ? p.minute
                                : p.second;
    r = Variant::integer(static_cast<int16_t>(v));
    return {};
}

ScriptError firstDayArg(Args a, size_t i, int& firstDay) {
    // Set before the early return, so an omitted argument means Sunday. Days run from 1 for Sunday
    // to 7 for Saturday.
    firstDay = 1;
    if (!given(a, i)) return {};
    int32_t v;
    if (ScriptError e = longArg(a[i], v)) return e;
    if (v < 0 || v > 7) return ScriptError(vbsErr::kInvalidCall);
    firstDay = v == 0 ? 1 : v; // the system's first day is Sunday here
    return {};
}

ScriptError firstWeekArg(Args a, size_t i, int& firstWeek) {
    // Rule 1 starts with the week holding January 1, 2 with the first week having four days in the
    // new year, and 3 with the first full week. Both 0 and an omitted argument mean 1.
    firstWeek = 1;
    if (!given(a, i)) return {};
    int32_t v;
    if (ScriptError e = longArg(a[i], v)) return e;
    if (v < 0 || v > 3) return ScriptError(vbsErr::kInvalidCall);
    firstWeek = v == 0 ? 1 : v;
    return {};
}

int weekdayFrom(double d, int firstDay) {
    // Renumbers the weekday so that firstDay becomes 1. With Monday (2) first, Wednesday is (4 - 2
    // + 7) % 7 + 1 = 3 and Sunday is 7; the added 7 keeps the remainder from going negative.
    return (weekdayOf(d) - firstDay + 7) % 7 + 1;
}

ScriptError fnWeekday(BuiltinContext&, Args a, Variant& r) {
    // Only the date passes Null through; the first day is checked before.
    int firstDay;
    if (ScriptError e = firstDayArg(a, 1, firstDay)) return e;
    if (passNull(a[0], r)) return {};
    double d;
    if (ScriptError e = dateArg(a[0], d)) return e;
    r = Variant::integer(static_cast<int16_t>(weekdayFrom(d, firstDay)));
    return {};
}

ScriptError fnMonthName(BuiltinContext& ctx, Args a, Variant& r) {
    int32_t m;
    if (ScriptError e = longArg(a[0], m)) return e;
    // This check also keeps the index computed in monthName within its table.
    if (m < 1 || m > 12) return ScriptError(vbsErr::kInvalidCall);
    bool abbr = false;
    if (given(a, 1))
        if (ScriptError e = boolArg(a[1], abbr)) return e;
    r = Variant::string(monthName(*ctx.state.locale, m, abbr));
    return {};
}

ScriptError fnWeekdayName(BuiltinContext& ctx, Args a, Variant& r) {
    int32_t w;
    if (ScriptError e = longArg(a[0], w)) return e;
    if (w < 1 || w > 7) return ScriptError(vbsErr::kInvalidCall);
    bool abbr = false;
    if (given(a, 1))
        if (ScriptError e = boolArg(a[1], abbr)) return e;
    int firstDay;
    if (ScriptError e = firstDayArg(a, 2, firstDay)) return e;
    // Turns a position in the caller's week back into a Sunday-based number: with Monday first, w
    // = 1 gives 2 (Monday) and w = 7 gives (6 + 1) % 7 + 1 = 1 (Sunday).
    r = Variant::string(weekdayName(*ctx.state.locale, (w - 1 + firstDay - 1) % 7 + 1, abbr));
    return {};
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

ScriptError intervalArg(const Variant& v, Interval& out) {
    std::u16string s;
    if (ScriptError e = stringArg(v, s)) return e;
    static const struct {
        const char16_t* name;
        Interval iv;
    } names[] = {{u"yyyy", Interval::Year},   {u"q", Interval::Quarter}, {u"m", Interval::Month},
                 {u"y", Interval::DayOfYear}, {u"d", Interval::Day},     {u"w", Interval::Weekday},
                 {u"ww", Interval::Week},     {u"h", Interval::Hour},    {u"n", Interval::Minute},
                 {u"s", Interval::Second}};
    // The whole name must match, ignoring case; minutes are "n" because "m" is taken by months. On
    // failure out stays unset, so callers must return the error before using it.
    for (const auto& n : names)
        if (equalsNoCase(s, n.name)) {
            out = n.iv;
            return {};
        }
    return ScriptError(vbsErr::kInvalidCall);
}

// Splits an OLE date into its day number and seconds into that day.
void daySeconds(double d, int64_t& day, int64_t& secs) {
    DateParts p = splitDate(d);
    double dd;
    makeDate(p.year, p.month, p.day, dd);
    day = static_cast<int64_t>(dd);
    // Built from clock fields, so secs counts forward from midnight whatever the sign of the day.
    // fromDaySeconds is the inverse.
    secs = p.hour * 3600 + p.minute * 60 + p.second;
}

double fromDaySeconds(int64_t day, int64_t secs) {
    // Carries whole days out of secs. Division truncates toward zero, so a negative remainder
    // borrows a day: day 10 with -3600 seconds becomes day 9 with 82800.
    day += secs / 86400;
    secs %= 86400;
    if (secs < 0) {
        secs += 86400;
        --day;
    }
    const double frac = static_cast<double>(secs) / 86400.0;
    // On a negative day the fraction grows away from zero: day -1 at 21600 seconds is -1.25.
    // Adding instead would give -0.75, which reads as day zero at 18:00.
    return day < 0 ? static_cast<double>(day) - frac : static_cast<double>(day) + frac;
}

ScriptError fnDateAdd(BuiltinContext&, Args a, Variant& r) {
    Interval iv;
    if (ScriptError e = intervalArg(a[0], iv)) return e;
    // Tested after the interval, so an unknown interval is an error even when the date is Null.
    if (a[1].isNull() || a[2].isNull()) {
        r = Variant::null();
        return {};
    }
    double nd;
    if (ScriptError e = doubleArg(a[1], nd)) return e;
    double d;
    if (ScriptError e = dateArg(a[2], d)) return e;
    // Beyond this no interval stays within 100 .. 9999 (seconds are the smallest).
    if (!(std::fabs(nd) < 1e12)) return ScriptError(vbsErr::kInvalidCall);
    // Drops the fraction toward zero, so 1.9 adds 1 and -1.9 takes 1 away. The negated test above
    // also rejects NaN, and its limit keeps the products below within 64 bits.
    const int64_t n = static_cast<int64_t>(std::trunc(nd));
    int64_t day, secs;
    daySeconds(d, day, secs);
    double out;
    switch (iv) {
    case Interval::Year:
    case Interval::Quarter:
    case Interval::Month: {
        const int64_t months = iv == Interval::Year ? n * 12 : iv == Interval::Quarter ? n * 3 : n;
        DateParts p = splitDate(d);
        // Counts months from year 0 with a zero-based month, so division gives the year and the
        // remainder the month. November 2023 plus 3 is 24289, which is year 2024, remainder 1:
        // February.
        int64_t total = static_cast<int64_t>(p.year) * 12 + (p.month - 1) + months;
        if (total < 100 * 12 || total > 9999 * 12 + 11) return ScriptError(vbsErr::kInvalidCall);
        const int y = static_cast<int>(total / 12), m = static_cast<int>(total % 12) + 1;
        // The day is kept, or clamped to the last day of the target month.
        double first, next;
        makeDate(y, m, 1, first);
        makeDate(y, m + 1, 1, next);
        // Both values are whole day numbers, so their difference is the month's length. For
        // February 2024 it is 29, and January 31 plus one month lands on February 29.
        const int lastDay = static_cast<int>(next - first);
        double nday;
        makeDate(y, m, p.day > lastDay ? lastDay : p.day, nday);
        out = fromDaySeconds(static_cast<int64_t>(nday), secs);
        break;
    }
    // All three add calendar days; "w" does not skip weekends.
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday:
        out = fromDaySeconds(day + n, secs);
        break;
    case Interval::Week:
        out = fromDaySeconds(day + n * 7, secs);
        break;
    case Interval::Hour:
        // The seconds may leave the day, and fromDaySeconds carries them over: 23:00 plus 2 hours
        // is 90000 seconds, or 1:00 the next day.
        out = fromDaySeconds(day, secs + n * 3600);
        break;
    case Interval::Minute:
        out = fromDaySeconds(day, secs + n * 60);
        break;
    case Interval::Second:
    default:
        out = fromDaySeconds(day, secs + n);
        break;
    }
    if (out < kMinDate || out > kMaxDate) return ScriptError(vbsErr::kInvalidCall);
    r = Variant::date(out);
    return {};
}

int64_t floorDiv(int64_t a, int64_t b) {
    // Rounds down where plain division rounds toward zero: -8 by 7 gives -1 and then -2. The
    // divisor must not be zero.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

ScriptError fnDateDiff(BuiltinContext&, Args a, Variant& r) {
    Interval iv;
    if (ScriptError e = intervalArg(a[0], iv)) return e;
    int firstDay, firstWeek;
    if (ScriptError e = firstDayArg(a, 3, firstDay)) return e;
    if (ScriptError e = firstWeekArg(a, 4, firstWeek)) return e;
    if (a[1].isNull() || a[2].isNull()) {
        r = Variant::null();
        return {};
    }
    double d1, d2;
    if (ScriptError e = dateArg(a[1], d1)) return e;
    if (ScriptError e = dateArg(a[2], d2)) return e;
    int64_t day1, s1, day2, s2;
    daySeconds(d1, day1, s1);
    daySeconds(d2, day2, s2);
    DateParts p1 = splitDate(d1), p2 = splitDate(d2);
    int64_t v = 0;
    switch (iv) {
    case Interval::Year:
        // Calendar intervals count boundaries crossed, not time elapsed: December 31 to January 1
        // is already one year, one quarter and one month.
        v = p2.year - p1.year;
        break;
    case Interval::Quarter:
        v = (p2.year * 4 + (p2.month - 1) / 3) - (p1.year * 4 + (p1.month - 1) / 3);
        break;
    case Interval::Month:
        v = (p2.year * 12 + p2.month) - (p1.year * 12 + p1.month);
        break;
    case Interval::DayOfYear:
    case Interval::Day:
        v = day2 - day1;
        break;
    case Interval::Weekday:
        // Counts whole spans of seven days, truncated toward zero, so 13 days give 1 and -13 give
        // -1. The first day of the week plays no part here.
        v = (day2 - day1) / 7;
        break;
    case Interval::Week: {
        // Count the first days of the week crossed; day zero was a Saturday.
        auto weekStart = [&](int64_t day) {
            // Day 0 gives 6 + 1 = 7, Saturday. The second remainder handles negative days: day -8
            // gives -2, then 5, then 6, Friday.
            const int64_t wd = ((day + 6) % 7 + 7) % 7 + 1; // 1 = Sunday
            return day - ((wd - firstDay + 7) % 7);
        };
        // With Sunday first, Saturday (day 0) belongs to the week starting at -6 and Sunday (day
        // 1) to the one starting at 1, so one day apart counts as one week.
        v = floorDiv(weekStart(day2) - weekStart(day1), 7);
        break;
    }
    case Interval::Hour:
        // Counts clock hours crossed, so 10:59 to 11:00 is 1; minutes work the same way.
        v = (day2 * 24 + s2 / 3600) - (day1 * 24 + s1 / 3600);
        break;
    case Interval::Minute:
        v = (day2 * 1440 + s2 / 60) - (day1 * 1440 + s1 / 60);
        break;
    case Interval::Second:
        v = (day2 * 86400 + s2) - (day1 * 86400 + s1);
        break;
    }
    // Seconds pass the 32-bit limit after about 68 years, which is why the difference is kept in
    // 64 bits until this check.
    if (v < INT32_MIN || v > INT32_MAX) return ScriptError(vbsErr::kOverflow);
    r = Variant::long_(static_cast<int32_t>(v));
    return {};
}

// Week number of a date for the given first day of week and first-week rule.
int weekOfYear(double d, int firstDay, int firstWeek) {
    DateParts p = splitDate(d);
    double day;
    // Rebuilds the date without its time, so that the comparison and division below work on whole
    // days.
    makeDate(p.year, p.month, p.day, day);
    auto week1Start = [&](int year) {
        double jan1;
        makeDate(year, 1, 1, jan1);
        const int off = (weekdayOf(jan1) - firstDay + 7) % 7; // days since the week began
        double start = jan1 - off;
        if (firstWeek == 2 && off > 3)
            start += 7; // needs four days in the new year
        else if (firstWeek == 3 && off > 0)
            start += 7; // needs a full week
        return start;
    };
    double start = week1Start(p.year);
    // A date before week 1 belongs to the last week of the previous year. With Monday first and
    // rule 2, week 1 of 2021 starts on January 4, so January 1 is counted from December 30, 2019:
    // 368 / 7 gives 52, plus 1 is week 53.
    if (day < start) start = week1Start(p.year - 1);
    return static_cast<int>((day - start) / 7) + 1;
}

ScriptError fnDatePart(BuiltinContext&, Args a, Variant& r) {
    Interval iv;
    if (ScriptError e = intervalArg(a[0], iv)) return e;
    int firstDay, firstWeek;
    if (ScriptError e = firstDayArg(a, 2, firstDay)) return e;
    if (ScriptError e = firstWeekArg(a, 3, firstWeek)) return e;
    // The options are checked first, so a bad first day or week rule is an error even for a Null
    // date.
    if (passNull(a[1], r)) return {};
    double d;
    if (ScriptError e = dateArg(a[1], d)) return e;
    DateParts p = splitDate(d);
    int v = 0;
    switch (iv) {
    case Interval::Year:
        v = p.year;
        break;
    case Interval::Quarter:
        v = (p.month - 1) / 3 + 1;
        break;
    case Interval::Month:
        v = p.month;
        break;
    case Interval::DayOfYear: {
        double jan1, day;
        makeDate(p.year, 1, 1, jan1);
        makeDate(p.year, p.month, p.day, day);
        v = static_cast<int>(day - jan1) + 1;
        break;
    }
    case Interval::Day:
        v = p.day;
        break;
    case Interval::Weekday:
        v = weekdayFrom(d, firstDay);
        break;
    case Interval::Week:
        v = weekOfYear(d, firstDay, firstWeek);
        break;
    case Interval::Hour:
        v = p.hour;
        break;
    case Interval::Minute:
        v = p.minute;
        break;
    case Interval::Second:
        v = p.second;
        break;
    }
    r = Variant::integer(static_cast<int16_t>(v));
    return {};
}

// Each row gives the script name, the handler and the least and greatest argument counts. Lowering
// a minimum means the handler must first test that argument with given.
const BuiltinInfo kDateBuiltins[] = {
    {u"Date", fnDate, 0, 0},
    {u"DateAdd", fnDateAdd, 3, 3},
    {u"DateDiff", fnDateDiff, 3, 5},
    {u"DatePart", fnDatePart, 2, 4},
    {u"DateSerial", fnDateSerial, 3, 3},
    {u"DateValue", fnDateValue, 1, 1},
    {u"Day", fnPart<Part::Day>, 1, 1},
    {u"Hour", fnPart<Part::Hour>, 1, 1},
    {u"Minute", fnPart<Part::Minute>, 1, 1},
    {u"Month", fnPart<Part::Month>, 1, 1},
    {u"MonthName", fnMonthName, 1, 2},
    {u"Now", fnNow, 0, 0},
    {u"Second", fnPart<Part::Second>, 1, 1},
    {u"Time", fnTime, 0, 0},
    {u"Timer", fnTimer, 0, 0},
    {u"TimeSerial", fnTimeSerial, 3, 3},
    {u"TimeValue", fnTimeValue, 1, 1},
    {u"Weekday", fnWeekday, 1, 2},
    {u"WeekdayName", fnWeekdayName, 1, 3},
    {u"Year", fnPart<Part::Year>, 1, 1},
};

} // namespace

Table dateBuiltins() {
    return {kDateBuiltins, std::size(kDateBuiltins)};
}

} // namespace cronsage::builtins
