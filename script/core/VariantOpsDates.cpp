// Dates: OLE dates from and to calendar parts, parsing date texts, and the
// conversion to and from Unix time.

#include "script/core/Dispatch.h"
#include "script/core/ScriptLocaleScope.h"
#include "script/core/VariantOps.h"
#include "script/core/VariantOpsInternal.h"

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace cronsage {

using namespace variantops;

// ---- Dates ------------------------------------------------------------------

namespace {

// Days since 12/30/1899 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is counted from March, so January and February belong to the year before. That puts
    // the leap day at the very end, where it cannot shift the months in front of it.
    y -= m <= 2;
    // An era is a 400-year cycle of 146097 days. Subtracting 399 from negative years makes the
    // truncating division round down, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // 153 is the length of five months from March on (31+30+31+30+31), and the integer division
    // spreads the 30s and 31s correctly. March 1 gives day 0, January 1 gives (153 * 10 + 2) / 5 =
    // 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For January 1, 2000: y = 1999, era = 4, yoe = 399, doy = 306 and doe = 146037. That gives
    // 584388 + 146037 - 719468 + 25569 = 36526. The 719468 moves the zero point from March 1 of
    // year 0 to January 1, 1970.
    return era * 146097 + doe - 719468 + 25569; // 1970-01-01 is day 25569
}

// Exact inverse of daysFromCivil, with z being whole days since 12/30/1899. Serial 36526 gives era
// 4, doe 146037, yoe 399, doy 306 and mp 10, hence January 1, 2000.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z -= 25569;
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The leap days passed so far are taken out before dividing by 365. Without these corrections
    // the last days of a cycle would land in the following year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the March-based year before, so the calendar year is
    // one higher for them.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// In an OLE date the fraction is a time of day that always counts forward, even when the day is
// negative. Day -1 at 6:00 is therefore -1.25; plain addition would give -0.75, which reads as day
// 0 at 18:00.
double combineDayTime(double day, double frac) {
    return day < 0 ? day - frac : day + frac;
}

} // namespace

// Months and days outside their usual range roll over: month 13 is January of the next year, and
// day 0 is the last day of the month before. Callers that want such input refused must check it
// first, as parseDate does. The year is taken literally, and out is untouched when the result
// leaves the calendar.
bool makeDate(int year, int month, int day, double& out) noexcept {
    int64_t y = year;
    int64_t m = month - 1;
    // Subtracting 11 makes the division round down for negative months. Month 0 gives m = -1 and
    // -12 / 12 = -1, so it is December of the year before.
    y += (m >= 0 ? m : m - 11) / 12;
    m = ((m % 12) + 12) % 12;
    int64_t days = daysFromCivil(y, m + 1, 1) + day - 1;
    if (days < static_cast<int64_t>(kMinDate) || days > static_cast<int64_t>(kMaxDate))
        return false;
    out = static_cast<double>(days);
    return true;
}

double makeTime(int hour, int minute, int second) noexcept {
    // Computed in 64 bits, since a large hour times 3600 would overflow an int. The parts are not
    // limited: 6:00 gives 0.25, and 24 hours give 1.0, a full day.
    const int64_t secs =
        static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    return static_cast<double>(secs) / 86400.0;
}

// Takes an OLE date apart, rounded to the nearest second. The range test is a negated one so that
// NaN fails it too; such input returns the DateParts as constructed. The one-day margins admit
// times on the first and last day, as the time of a negative day lies below its whole number.
DateParts splitDate(double d) noexcept {
    DateParts p;
    // Outside the calendar the language knows there are no parts to give.
    if (!(d >= kMinDate - 1 && d <= kMaxDate + 1)) return p;
    // Truncation, not floor, separates day and time under the sign convention of combineDayTime:
    // -1.25 is day -1 at 6:00.
    double ip = std::trunc(d);
    double frac = std::fabs(d - ip);
    int64_t secs = std::llround(frac * 86400.0);
    // Rounding can reach a full day: a fraction of 0.999999 is 86399.9 seconds and becomes 86400.
    // Without the carry the hour would come out as 24.
    if (secs >= 86400) {
        secs -= 86400;
        ip += d < 0 ? -1 : 1;
    }
    civilFromDays(static_cast<int64_t>(ip), p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

int weekdayOf(double d) noexcept {
    // Going through splitDate and back drops the time but keeps its rounding, so a value a
    // fraction of a second before midnight counts as the next day, the same as in its parts.
    DateParts p = splitDate(d);
    double day;
    makeDate(p.year, p.month, p.day, day);
    // 12/30/1899 was a Saturday (7).
    int64_t n = static_cast<int64_t>(day);
    // Sunday is 1 and Saturday 7. Day 0 gives 6 + 1 = 7 and day 1 gives 0 + 1 = 1. The second + 7
    // and % 7 matter for days before the epoch, where the C++ remainder is negative: day -8 gives
    // -2, then 5, then 6, a Friday.
    return static_cast<int>(((n + 6) % 7 + 7) % 7) + 1;
}

namespace {
constexpr double kOleEpochOffsetDays = 25569.0; // 12/30/1899 to 1/1/1970
} // namespace

double unixMsFromOleDate(double oleDate) {
    // The whole days count from the epoch; the fraction is the time of day
    // even for dates before 1899 (OLE's sign convention).
    double days = std::trunc(oleDate);
    double frac = std::fabs(oleDate - days);
    long long totalSeconds = std::llround(frac * 86400.0);
    std::tm tm{};
    tm.tm_year = 70;
    tm.tm_mon = 0;
    // The day is handed over as a day of January 1970, however large or negative, and mktime
    // normalizes it into the real month and year. Serial 25570 gives tm_mday = 2. An hour of 24
    // from rounding is carried over in the same way.
    tm.tm_mday = 1 + static_cast<int>(days - kOleEpochOffsetDays);
    tm.tm_hour = static_cast<int>(totalSeconds / 3600);
    tm.tm_min = static_cast<int>((totalSeconds / 60) % 60);
    tm.tm_sec = static_cast<int>(totalSeconds % 60);
    // Lets mktime decide whether daylight-saving time applies on that date. The date is read as
    // local time, as oleDateFromUnixMs writes it.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // The time was rounded to seconds above, so the result is a whole multiple of 1000 and
    // milliseconds do not survive a round trip.
    return static_cast<double>(t) * 1000.0;
}

double oleDateFromUnixMs(double ms) {
    if (!std::isfinite(ms)) return 0.0;
    // Floor keeps times before 1970 in the right second: -1 ms belongs to second -1, while
    // truncation would put it in second 0.
    auto t = static_cast<std::time_t>(std::floor(ms / 1000.0));
    std::tm tm{};
    localtime_r(&t, &tm);
    // Days from the local calendar date, time of day as the fraction.
    std::tm day = tm;
    day.tm_hour = 12; // noon avoids daylight-saving edges
    day.tm_min = day.tm_sec = 0;
    // timegm reads the local calendar fields as if they were UTC. The day count then follows the
    // local date without the zone's offset. Noon lies half a day past the boundary, so the floor
    // below yields exactly that date.
    std::time_t utcNoon = timegm(&day);
    double days = std::floor(static_cast<double>(utcNoon) / 86400.0) + kOleEpochOffsetDays;
    double frac = (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
    // Same sign rule as combineDayTime: before day 0 the time is subtracted.
    return days >= 0 ? days + frac : days - frac;
}

namespace {

// English names, lower case because monthFromWord folds the word before comparing. The position
// gives the month number, so the order matters.
const char* const kMonthNames[] = {"january",   "february", "march",    "april",
                                   "may",       "june",     "july",     "august",
                                   "september", "october",  "november", "december"};

// Letters of month and day names, the accented ones of the locales' names
// included.
bool isWordChar(char16_t c) {
    // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented Latin
    // letters.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x250);
}

bool isDayName(const ScriptLocale& loc, std::u16string_view w) {
    for (size_t i = 0; i < 7; ++i) {
        std::u16string_view abbr = loc.names->daysShort[i];
        // The tokenizer in parseDate drops a dot after a word, so an abbreviation stored as "lun."
        // has to lose its dot to match.
        if (!abbr.empty() && abbr.back() == u'.') abbr.remove_suffix(1);
        if (equalsNoCase(w, loc.names->days[i]) || equalsNoCase(w, abbr)) return true;
    }
    return false;
}

// A word the locale's long date puts between its parts ("de", "den").
bool isLongDateWord(const ScriptLocale& loc, std::u16string_view w) {
    // Literal text stands between single quotes in the pattern. From d 'de' MMMM 'de' yyyy the
    // word "de" is accepted. A quote without a partner ends the search.
    std::u16string_view pattern = loc.longDate;
    for (size_t open = pattern.find(u'\''); open != std::u16string_view::npos;) {
        const size_t close = pattern.find(u'\'', open + 1);
        if (close == std::u16string_view::npos) break;
        std::u16string_view literal = pattern.substr(open + 1, close - open - 1);
        for (size_t i = 0; i < literal.size();) {
            size_t j = i;
            while (j < literal.size() && isWordChar(literal[j]))
                ++j;
            if (j > i && equalsNoCase(w, literal.substr(i, j - i))) return true;
            // A character that is no letter must still advance the index, or the loop would not
            // end.
            i = j == i ? i + 1 : j;
        }
        open = pattern.find(u'\'', close + 1);
    }
    return false;
}

int monthFromWord(std::u16string_view w, const ScriptLocale& loc) {
    // The locale's names come first and the English ones are the fallback, so "Dec" is understood
    // under other locales too. The result is 1 to 12, or 0 for no month.
    if (int m = localMonthFromName(loc, w)) return m;
    if (w.size() < 3) return 0;
    std::string lw;
    for (char16_t c : w)
        lw.push_back(static_cast<char>(c < 0x80 ? foldChar(c) : '?'));
    for (int i = 0; i < 12; ++i) {
        const std::string full = kMonthNames[i];
        // Any prefix from three letters on is accepted, such as "sep" or "septem". Three letters
        // are enough to tell the twelve names apart.
        if (lw == full || (lw.size() >= 3 && full.compare(0, lw.size(), lw) == 0)) return i + 1;
        if (lw == "sept" && i == 8) return 9;
    }
    return 0;
}

// The year a date text without one falls in.
int currentYear() {
    const time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

// Two-digit years fall in 1930 to 2029: 29 gives 2029 and 30 gives 1930. The number of digits
// typed counts as well, so "0029" stays 29 and is later refused by parseDate.
int expandYear(int y, size_t digits) {
    if (digits <= 2 && y < 100) return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

} // namespace

bool parseDate(std::u16string_view text, double& out) {
    return parseDate(text, out, currentLocale());
}

// Works in three passes: split the text into tokens, take out the time, then read the remaining
// numbers and names as a date. A character no token accepts fails the whole text. out is written
// only on success.
bool parseDate(std::u16string_view text, double& out, const ScriptLocale& loc) {
    std::u16string_view s = trimBlanks(text);
    if (s.empty()) return false;
    // value holds the number of a Num or the character of a Sep. digits keeps the typed length,
    // which tells "03" from "0003". word points into the caller's text, so tokens must not outlive
    // it.
    struct Tok {
        enum Kind { Num, Word, Colon, Sep } kind;
        int value = 0;
        size_t digits = 0;
        std::u16string_view word;
    };
    std::vector<Tok> toks;
    for (size_t i = 0; i < s.size();) {
        char16_t c = s[i];
        if (c >= u'0' && c <= u'9') {
            size_t j = i;
            int64_t v = 0;
            while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') {
                v = v * 10 + (s[j] - u'0');
                // Checked after each digit, so a long run of digits is refused well before v can
                // overflow or be cut short by the cast to int.
                if (v > 100000) return false;
                ++j;
            }
            toks.push_back({Tok::Num, static_cast<int>(v), j - i, {}});
            i = j;
        } else if (isWordChar(c)) {
            size_t j = i;
            // A hyphen between letters joins one name ("segunda-feira").
            while (j < s.size() &&
                   (isWordChar(s[j]) || (s[j] == u'-' && j + 1 < s.size() && isWordChar(s[j + 1]))))
                ++j;
            toks.push_back({Tok::Word, 0, 0, s.substr(i, j - i)});
            i = j;
            if (i < s.size() && s[i] == u'.') ++i; // "Dec."
        } else if (c == u':') {
            toks.push_back({Tok::Colon, 0, 0, {}});
            ++i;
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u',' || isBlank(c)) {
            toks.push_back({Tok::Sep, static_cast<int>(c), 0, {}});
            ++i;
        } else if (c == u'年' || c == u'月' || c == u'日') {
            // The Japanese long date ends year, month and day with these.
            toks.push_back({Tok::Sep, u' ', 0, {}});
            ++i;
        } else {
            return false;
        }
    }
    // Time: h:mm[:ss] [AM|PM], or h AM|PM.
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0;
    std::vector<Tok> dateToks;
    for (size_t i = 0; i < toks.size(); ++i) {
        const Tok& t = toks[i];
        // Steps over spaces, so "3 PM" and "3PM" are read alike. The result may be the end of
        // toks, and callers check for that.
        auto nextNonBlank = [&](size_t k) {
            while (k < toks.size() && toks[k].kind == Tok::Sep && toks[k].value == u' ')
                ++k;
            return k;
        };
        // Applies an AM/PM marker to h and returns the index after it, k itself if there is none,
        // or SIZE_MAX if h is above 12. 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
        auto ampm = [&](size_t k, int& h) -> size_t {
            size_t a = nextNonBlank(k);
            if (a < toks.size() && toks[a].kind == Tok::Word) {
                if (equalsNoCase(toks[a].word, u"AM") || equalsNoCase(toks[a].word, u"A")) {
                    if (h > 12) return SIZE_MAX;
                    if (h == 12) h = 0;
                    return a + 1;
                }
                if (equalsNoCase(toks[a].word, u"PM") || equalsNoCase(toks[a].word, u"P")) {
                    if (h > 12) return SIZE_MAX;
                    if (h < 12) h += 12;
                    return a + 1;
                }
            }
            return k;
        };
        if (t.kind == Tok::Num && i + 2 < toks.size() && toks[i + 1].kind == Tok::Colon &&
            toks[i + 2].kind == Tok::Num) {
            // A second time in the same text makes it invalid.
            if (hasTime) return false;
            hasTime = true;
            hour = t.value;
            minute = toks[i + 2].value;
            size_t k = i + 3;
            if (k + 1 < toks.size() && toks[k].kind == Tok::Colon && toks[k + 1].kind == Tok::Num) {
                second = toks[k + 1].value;
                k += 2;
            }
            // fractions of a second are ignored
            if (k + 1 < toks.size() && toks[k].kind == Tok::Sep && toks[k].value == u'.' &&
                toks[k + 1].kind == Tok::Num)
                k += 2;
            size_t after = ampm(k, hour);
            if (after == SIZE_MAX) return false;
            // The loop's ++i then lands on the first token after the time.
            i = after - 1;
            continue;
        }
        if (t.kind == Tok::Num) {
            size_t a = nextNonBlank(i + 1);
            // A number without a colon needs the full AM or PM. The single letters A and P count
            // only after h:mm.
            if (a < toks.size() && toks[a].kind == Tok::Word &&
                (equalsNoCase(toks[a].word, u"AM") || equalsNoCase(toks[a].word, u"PM"))) {
                if (hasTime) return false;
                hasTime = true;
                hour = t.value;
                size_t after = ampm(i + 1, hour);
                if (after == SIZE_MAX) return false;
                i = after - 1;
                continue;
            }
        }
        dateToks.push_back(t);
    }
    // Tokens carry no sign, so only the upper limits need testing. 24:00 is refused.
    if (hasTime && (hour > 23 || minute > 59 || second > 59)) return false;

    // These pointers refer into dateToks, which must not change from here on. Separators are
    // skipped in this pass, so "12/15/2026", "12-15-2026" and "12 15 2026" mean the same.
    std::vector<const Tok*> nums;
    int monthWord = 0;
    for (const Tok& t : dateToks) {
        if (t.kind == Tok::Num) {
            nums.push_back(&t);
        } else if (t.kind == Tok::Word) {
            int m = monthFromWord(t.word, loc);
            // Reached by a word that is no month and by a second month. Weekday names and the
            // filler words of the long date are passed over; a second month makes the text
            // invalid.
            if (!m || monthWord) {
                if (!m && (isDayName(loc, t.word) || isLongDateWord(loc, t.word))) continue;
                // weekday names may lead a date ("Tue, Dec 15, 2026")
                static const char16_t* const days[] = {u"sun", u"mon", u"tue", u"wed",
                                                       u"thu", u"fri", u"sat"};
                bool isDay = false;
                for (auto* dn : days)
                    if (t.word.size() >= 3 && equalsNoCase(t.word.substr(0, 3), dn)) isDay = true;
                if (!isDay || m) return false;
                continue;
            }
            monthWord = m;
        } else if (t.kind == Tok::Colon) {
            return false;
        }
    }
    const DateOrder order = dateOrder(loc);
    // Stays 0 when the text has only a time, so "6:00" gives 0.25. Text with neither numbers,
    // month nor time is refused just below.
    double day = 0;
    if (nums.empty() && !monthWord) {
        if (!hasTime) return false;
    } else {
        int y, m, d;
        // A number with three or more digits, or above 31, can only be a year.
        auto isYear = [](const Tok* t) { return t->digits >= 3 || t->value > 31; };
        if (monthWord) {
            if (nums.empty() || nums.size() > 2) return false;
            m = monthWord;
            const Tok* a = nums[0];
            const Tok* b = nums.size() == 2 ? nums[1] : nullptr;
            if (b && isYear(a)) std::swap(a, b); // "2026 Dec 15"
            if (!b) {
                // "Dec 15" is this year's; "Dec 2026" the first of the month
                if (isYear(a)) {
                    d = 1;
                    y = a->value;
                } else {
                    d = a->value;
                    y = currentYear();
                }
            } else {
                // With no clear year among the two numbers, the first is the day: "Dec 15 26" is
                // December 15, 2026.
                d = a->value;
                y = expandYear(b->value, b->digits);
            }
        } else if (nums.size() == 2) {
            if (isYear(nums[1])) { // "12/2026"
                m = nums[0]->value;
                d = 1;
                y = nums[1]->value;
            } else if (isYear(nums[0])) { // "2026/12"
                y = nums[0]->value;
                m = nums[1]->value;
                d = 1;
            } else { // "12/15": this year, in the locale's order of day and month
                m = nums[0]->value;
                d = nums[1]->value;
                if (order == DateOrder::DayMonthYear) std::swap(m, d);
                y = currentYear();
                // If the locale's order gives an impossible month, the other order is tried:
                // "15/12" under a month-first locale is still December 15.
                if (m > 12 && d <= 12) std::swap(m, d);
            }
        } else {
            if (nums.size() != 3) return false;
            // The year leads if the first number can only be a year, or if the locale puts it
            // first and the last number is not clearly a year. Month and day then keep their
            // order, so "2026/15/12" fails the month check.
            if (isYear(nums[0]) || (order == DateOrder::YearMonthDay && !isYear(nums[2]))) {
                y = isYear(nums[0]) ? nums[0]->value : expandYear(nums[0]->value, nums[0]->digits);
                m = nums[1]->value;
                d = nums[2]->value;
            } else {
                m = nums[0]->value;
                d = nums[1]->value;
                if (order == DateOrder::DayMonthYear) std::swap(m, d);
                y = expandYear(nums[2]->value, nums[2]->digits);
                // "12/15/2026" under a day-first locale is swapped to month 15 above and swapped
                // back here, giving December 15.
                if (m > 12 && d <= 12) std::swap(m, d);
            }
        }
        if (m < 1 || m > 12 || d < 1 || y < 100 || y > 9999) return false;
        static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // These checks must come before makeDate, which would roll February 30 over into March
        // instead of refusing it. The table allows 29 days in February, and the next line limits
        // that to leap years: 2000 is one, 1900 is not.
        if (d > mdays[m - 1]) return false;
        if (m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return false;
        if (!makeDate(y, m, d, day)) return false;
    }
    // The time has to go in through combineDayTime, since for dates before 12/30/1899 it is
    // subtracted, not added.
    out = combineDayTime(day, hasTime ? makeTime(hour, minute, second) : 0.0);
    return true;
}

} // namespace cronsage
