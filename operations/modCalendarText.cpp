/*
 * Turns a parsed calendar event into a short English sentence, or gives up. CalendarWords asks
 * TimeWords for the time of day and DayWords for the date, and joins the two only when both found
 * wording; each helper returns none for a shape it has no words for. CalendarScheduleText parses
 * the stored expression first and answers such a refusal with the expression itself.
 */
#include "operations/modCalendarText.h"

#include <array>
#include <vector>

namespace cronsage {

namespace {

constexpr std::size_t kMaxWords = 80; // longer is harder to read than the expression
// The start of a seconds component counts microseconds, so second 30 is held as 30000000.
constexpr int kUsecPerSec = 1000000;

constexpr std::array<const char*, 7> kWeekdays{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                               "Friday", "Saturday", "Sunday"};
constexpr std::array<const char*, 12> kMonths{"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
constexpr std::array<const char*, 4> kNth{"first", "second", "third", "fourth"};

// A negative stop means the component has no range end, and a repeat of zero means it has no step;
// only then is start the whole meaning.
bool IsValue(const CalendarComponent& c) {
    return c.stop < 0 && c.repeat == 0;
}

// The plain values of a chain; none when it holds a range or repetition.
std::optional<std::vector<int>> Values(const CalendarChain& chain) {
    // An empty chain yields an empty list, not none. Callers rely on the difference: empty means
    // the field is unrestricted, none means it cannot be listed as plain numbers.
    std::vector<int> out;
    for (const CalendarComponent& c : chain) {
        if (!IsValue(c)) return std::nullopt;
        out.push_back(c.start);
    }
    return out;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Only the last item is preceded by "and": three items give "a, b and c", two give "a and
        // b", and a single item stands alone.
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

std::string Ordinal(int n) {
    const char* suffix = "th";
    // Numbers ending in 11, 12 or 13 keep "th" whatever their last digit, so 12 gives "12th" while
    // 22 gives "22nd".
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1)
            suffix = "st";
        else if (n % 10 == 2)
            suffix = "nd";
        else if (n % 10 == 3)
            suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

std::string Clock12(int hour, int minute, int second) {
    // Hours 0 and 12 both show as 12 and differ only in the AM or PM: 0:05 gives "12:05 AM", 12:05
    // gives "12:05 PM", and 13:05 gives "1:05 PM".
    std::string out = std::to_string(hour % 12 == 0 ? 12 : hour % 12) + ":" +
                      (minute < 10 ? "0" : "") + std::to_string(minute);
    if (second != 0) out += std::string(":") + (second < 10 ? "0" : "") + std::to_string(second);
    return out + (hour < 12 ? " AM" : " PM");
}

std::optional<std::string> TimeWords(const CalendarEvent& e) {
    const auto seconds = Values(e.second);
    // A time with several seconds, a range of them or a fraction of a second gets no words.
    if (!seconds || seconds->size() != 1 || (*seconds)[0] % kUsecPerSec != 0) return std::nullopt;
    const int second = (*seconds)[0] / kUsecPerSec;
    // Without an hour the event recurs within every hour. If the second is not zero the code falls
    // through, and the empty hour list is then refused below.
    if (e.hour.empty() && second == 0) {
        if (e.minute.empty()) return "every minute";
        if (e.minute.size() == 1 && e.minute[0].stop < 0) {
            const CalendarComponent& m = e.minute[0];
            if (m.start == 0 && m.repeat == 0) return "every hour";
            // The step must divide 60, or the gap across the hour would differ from the rest: 15
            // runs at 0, 15, 30 and 45, but 25 runs at 0, 25 and 50 and then waits only 10
            // minutes.
            if (m.start == 0 && m.repeat > 0 && 60 % m.repeat == 0)
                return "every " + std::to_string(m.repeat) + " minutes";
        }
        return std::nullopt;
    }
    const auto hours = Values(e.hour);
    const auto minutes = Values(e.minute);
    if (!hours || !minutes || hours->empty() || minutes->empty() ||
        hours->size() * minutes->size() > 4)
        return std::nullopt;
    std::vector<std::string> times;
    // Each hour is paired with each minute, hours outermost: hours 9 and 17 with minutes 0 and 30
    // make four times, the most that the check above lets through.
    for (const int h : *hours)
        for (const int m : *minutes)
            times.push_back(Clock12(h, m, second));
    return "at " + Joined(times);
}

// Monday to Friday, or Monday, Wednesday and Friday.
std::string WeekdayWords(std::uint8_t bits) {
    // Bit 0 stands for Monday and bit 6 for Sunday, matching the order of kWeekdays.
    std::vector<int> days;
    for (int d = 0; d < 7; ++d)
        if (bits & (1u << d)) days.push_back(d);
    // The days are unbroken when their span equals their count: Monday to Friday spans 4 - 0 + 1 =
    // 5 for five days, while Monday, Wednesday and Friday span 5 for three and are listed by name.
    if (days.size() >= 3 && days.back() - days.front() + 1 == static_cast<int>(days.size()))
        return std::string(kWeekdays[static_cast<std::size_t>(days.front())]) + " to " +
               kWeekdays[static_cast<std::size_t>(days.back())];
    if (days.size() == 1)
        return std::string("every ") + kWeekdays[static_cast<std::size_t>(days[0])];
    std::vector<std::string> names;
    for (const int d : days)
        names.emplace_back(kWeekdays[static_cast<std::size_t>(d)]);
    return "on " + Joined(names);
}

// The single weekday of bits, or -1.
int OnlyWeekday(std::uint8_t bits) {
    for (int d = 0; d < 7; ++d)
        if (bits == (1u << d)) return d;
    return -1;
}

std::optional<std::string> DayWords(const CalendarEvent& e) {
    const bool anyDate = e.year.empty() && e.month.empty() && e.day.empty();
    if (anyDate) return e.weekdays == 0 ? std::string("every day") : WeekdayWords(e.weekdays);
    if (!e.year.empty() || !e.month.empty()) {
        // One date a year, or one date once.
        const auto months = Values(e.month);
        const auto days = Values(e.day);
        const auto years = Values(e.year);
        // An event with a year but no month or day ends here too, because its month list is empty
        // rather than a single value.
        if (e.weekdays != 0 || e.endOfMonth || !months || !days || !years || months->size() != 1 ||
            days->size() != 1 || years->size() > 1)
            return std::nullopt;
        const std::string date = std::string(kMonths[static_cast<std::size_t>((*months)[0] - 1)]) +
                                 " " + std::to_string((*days)[0]);
        if (years->empty()) return "every year on " + date;
        return "once on " + date + ", " + std::to_string((*years)[0]);
    }
    // Days of every month.
    if (e.day.size() != 1) return std::nullopt;
    const CalendarComponent& d = e.day[0];
    const int weekday = OnlyWeekday(e.weekdays);
    if (e.weekdays == 0 && IsValue(d)) {
        // The day counts back from the end of the month, so 1 is the last day. Other counts return
        // an empty text, which CalendarWords treats as a refusal.
        if (e.endOfMonth)
            return d.start == 1 ? std::string("on the last day of every month") : std::string();
        return "on the " + Ordinal(d.start) + " of every month";
    }
    if (weekday < 0) return std::nullopt;
    // Integer division picks the word from kNth: starts 1, 8, 15 and 22 divided by 7 give 0, 1, 2
    // and 3, so days 8..14 on Tuesday read "on the second Tuesday".
    const std::string name = kWeekdays[static_cast<std::size_t>(weekday)];
    // The nth weekday: days 1..7, 8..14, ...; the last: 7 days back from the end.
    if (!e.endOfMonth && d.repeat == 1 && d.stop == d.start + 6 && (d.start - 1) % 7 == 0 &&
        d.start <= 22)
        return "on the " + std::string(kNth[static_cast<std::size_t>(d.start / 7)]) + " " + name +
               " of every month";
    if (e.endOfMonth && ((d.start == 7 && d.stop < 0 && d.repeat == 1) ||
                         (d.start == 1 && d.stop == 7 && d.repeat == 1)))
        return "on the last " + name + " of every month";
    return std::nullopt;
}

} // namespace

std::optional<std::string> CalendarWords(const CalendarEvent& event) {
    const auto time = TimeWords(event);
    const auto day = DayWords(event);
    if (!time || !day || day->empty()) return std::nullopt;
    std::string words = "Execute ";
    // "every day every 15 minutes" reads better without its day.
    if (*day == "every day" && time->starts_with("every "))
        words += *time;
    else
        words += *day + " " + *time;
    // UTC takes precedence over a named zone. The suffix is added before the length check and so
    // counts towards the limit.
    if (event.utc)
        words += " UTC";
    else if (!event.zone.empty())
        words += " (" + event.zone + ")";
    if (words.size() > kMaxWords) return std::nullopt;
    return words;
}

std::string CalendarScheduleText(const std::string& expression) {
    const CalendarParse parsed = ParseCalendarEvent(expression);
    if (!parsed.event) return "Cannot read " + expression + ": " + parsed.error.message;
    if (auto words = CalendarWords(*parsed.event)) return *words;
    return "Execute on calendar " + expression;
}

} // namespace cronsage
