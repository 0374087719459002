// Conversions, texts and operators with VBScript's rules.
#include "script/core/VariantOps.h"

#include "script/core/Dispatch.h"

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace cronsage {

namespace {

// Widens byte by byte, so the input has to be NUL-terminated ASCII. The step through unsigned char
// keeps a byte of 0x80 or more from being sign-extended to a code unit such as 0xFFxx.
std::u16string asciiToU16(const char* s) {
    std::u16string r;
    while (*s)
        r.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s++)));
    return r;
}

// The no-break space 0xA0 counts as blank too, so texts that carry one around a number or between
// the parts of a date still parse.
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0;
}

// Returns a view into the caller's text and copies nothing, so the result is valid only while that
// text lives. Text made up of blanks gives an empty view.
std::u16string_view trimBlanks(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

// 2.5 gives 2 and 3.5 gives 4. The result follows the thread's current rounding mode, so code that
// changes the mode with fesetround would change the script's conversions as well.
double roundHalfEven(double d) noexcept {
    // The default floating-point rounding mode rounds halves to even.
    return std::nearbyint(d);
}

// ---- Objects ----------------------------------------------------------------

ScriptError defaultValue(const Variant& v, Variant& out) {
    // Anything that is not an object passes through as a copy, so callers can hand over an operand
    // without testing its type first. An empty ScriptError means success.
    if (v.type() != VarType::Object) {
        out = v;
        return {};
    }
    Dispatch* obj = v.asObject();
    if (!obj) return ScriptError(autoErr::kObjectNotSet);
    Variant value;
    ScriptError err = obj->invoke(kDispIdValue, InvokeKind::PropertyGet, {}, value);
    if (err) {
        // An object with no default member and one whose default member needs arguments look the
        // same to a script: neither has a plain value to read.
        if (err.number == autoErr::kNoSuchMember || err.number == autoErr::kWrongArgCount)
            return ScriptError(autoErr::kNoSuchMember);
        return err;
    }
    // Just one level of default member is followed. This is what ends the recursion in toNum,
    // toDate, toBoolean, toString and the others that call themselves with the result: it can
    // never be an object again.
    if (value.type() == VarType::Object) return ScriptError(autoErr::kTypeMismatch);
    out = std::move(value);
    return {};
}

// ---- Parsing numbers ----------------------------------------------------------

bool parseNumber(std::u16string_view text, double& out) {
    // Reads a whole text as a number; `out` is written only when true is returned. There are two
    // forms: &H or &O followed by hex or octal digits, and a decimal with optional sign, thousands
    // separators and exponent.
    std::u16string_view s = trimBlanks(text);
    if (s.empty()) return false;
    if (s.size() > 2 && s[0] == u'&' &&
        (s[1] == u'H' || s[1] == u'h' || s[1] == u'O' || s[1] == u'o')) {
        const bool hex = s[1] == u'H' || s[1] == u'h';
        uint64_t v = 0;
        size_t digits = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            char16_t c = s[i];
            int d;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            else
                return false;
            if (!hex && d > 7) return false;
            v = v * (hex ? 16 : 8) + static_cast<uint64_t>(d);
            // Testing after each digit keeps v below 2^32 before the next multiplication, so the
            // 64-bit accumulator cannot wrap however long the text is.
            if (v > 0xFFFFFFFFull) return false;
            // Leading zeros count as digits and can change the value: &HFFFF has four digits and
            // reads as the 16-bit pattern -1, while &H0FFFF has five and reads as 65535.
            // &HFFFFFFFF is -1 as a 32-bit pattern.
            ++digits;
        }
        // Up to 16 bits reads as an Integer, up to 32 as a Long, as literals do.
        if (v <= 0xFFFF && (hex ? digits <= 4 : v <= 0xFFFF))
            out = static_cast<int16_t>(static_cast<uint16_t>(v));
        else
            out = static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    }
    // The number is rebuilt in plain ASCII for strtod, leaving out the sign and the separators.
    // The sign is kept in `neg` and applied at the end, which lets blanks stand between it and the
    // digits: "- 5" is -5.
    std::string buf;
    buf.reserve(s.size());
    size_t i = 0;
    bool neg = false;
    if (s[i] == u'+' || s[i] == u'-') {
        neg = s[i] == u'-';
        ++i;
        while (i < s.size() && isBlank(s[i]))
            ++i;
    }
    // Commas are dropped once a digit has been seen and until the decimal point; the size of the
    // groups is not checked, so "1,234.5" and "12,34.5" both give 1234.5. A second point stops the
    // loop and is then rejected as leftover text.
    bool anyDigit = false, dot = false;
    for (; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c >= u'0' && c <= u'9') {
            buf.push_back(static_cast<char>(c));
            anyDigit = true;
        } else if (c == u'.' && !dot) {
            buf.push_back('.');
            dot = true;
        } else if (c == u',' && anyDigit && !dot) {
            // thousands separator
        } else {
            break;
        }
    }
    if (!anyDigit) return false;
    // The exponent letter may be E or D, and both are passed on as e: "1D3" becomes "1e3", which
    // is 1000.
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exp.push_back(static_cast<char>(s[j++]));
        size_t start = j;
        while (j < s.size() && s[j] >= u'0' && s[j] <= u'9')
            exp.push_back(static_cast<char>(s[j++]));
        // A letter with no digits after it, as in "1E" or "1E+", makes the whole text invalid
        // rather than being ignored.
        if (j == start) return false;
        buf += exp;
        i = j;
    }
    // The entire text has to be used up, so "12abc" and "1.2.3" are not numbers.
    if (i != s.size()) return false;
    char* end = nullptr;
    double v = std::strtod(buf.c_str(), &end);
    // An exponent too large for a Double makes strtod return infinity, so "1E999" is treated as
    // not numeric.
    if (!std::isfinite(v)) return false;
    out = neg ? -v : v;
    return true;
}

// ---- Dates ------------------------------------------------------------------

namespace {

// Days since 12/30/1899 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is taken to begin in March, so January and February belong to the year before. That
    // puts the leap day at the very end, where it shifts no other month.
    y -= m <= 2;
    // An era is 400 years, or 146,097 days, after which the calendar repeats. Subtracting 399
    // first makes the division round down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // (153 * month + 2) / 5 is the number of days before a month counted from March = 0. April is
    // 1 and gives 155 / 5 = 31, the length of March.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting 719468 moves the origin from March 1 of year 0 to 1970-01-01, and adding 25569
    // moves it on to the OLE epoch.
    return era * 146097 + doe - 719468 + 25569; // 1970-01-01 is day 25569
}

// The inverse of daysFromCivil, with the same years starting in March. Day 0 becomes 693899 days
// since March 1 of year 0: era 4, year 299 of the era, day 304 of that year, month index 9. That
// is 12/30/1899.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z -= 25569;
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // A plain division by 365 would drift because of the leap days, so the leap days passed so far
    // are taken out first: one for each 1,460 days, with corrections for the century years and for
    // the last day of the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Month index 0 is March, so 10 and 11 are January and February. Those two fall in the next
    // calendar year, hence the extra 1 added to y below.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The sign of an OLE date belongs to the day, while the fraction counts forward from midnight. 6
// AM on 12/29/1899 is therefore -1.25, not -0.75. splitDate reads dates back by the same rule.
double combineDayTime(double day, double frac) {
    return day < 0 ? day - frac : day + frac;
}

} // namespace

// Month and day may lie outside their normal ranges and carry over. Month 13 of 2026 is January
// 2027, month 0 is December of the year before, and day 0 is the last day of the previous month.
// Callers that must reject such input, as parseDate does, have to check it beforehand.
bool makeDate(int year, int month, int day, double& out) noexcept {
    int64_t y = year;
    int64_t m = month - 1;
    // C++ division truncates toward zero, so for negative months 11 is subtracted first to round
    // down. Month 0 gives m = -1, and (-1 - 11) / 12 = -1 steps back one year.
    y += (m >= 0 ? m : m - 11) / 12;
    m = ((m % 12) + 12) % 12;
    // Counting from the first of the month and then adding day - 1 is what lets days run past the
    // end of a month, or before its start, without special cases.
    int64_t days = daysFromCivil(y, m + 1, 1) + day - 1;
    if (days < static_cast<int64_t>(kMinDate) || days > static_cast<int64_t>(kMaxDate))
        return false;
    out = static_cast<double>(days);
    return true;
}

// Gives the time as a fraction of a day: 6 PM is 64800 / 86400 = 0.75. Nothing is range-checked,
// so hour 25 gives a value above 1. The 64-bit sum keeps large arguments from overflowing.
double makeTime(int hour, int minute, int second) noexcept {
    const int64_t secs =
        static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    return static_cast<double>(secs) / 86400.0;
}

DateParts splitDate(double d) noexcept {
    DateParts p;
    // Outside the calendar the language knows there are no parts to give.
    if (!(d >= kMinDate - 1 && d <= kMaxDate + 1)) return p;
    // The day is the truncated value and the time is the size of the fraction whatever the sign,
    // so -1.25 is 6 AM on 12/29/1899.
    double ip = std::trunc(d);
    double frac = std::fabs(d - ip);
    // Rounding to whole seconds hides the error of binary fractions, without which 10:30:00 could
    // come out as 10:29:59. It can also round up to a full day: 1.999999 gives 86,400 seconds,
    // which must become midnight of day 2 rather than hour 24.
    int64_t secs = std::llround(frac * 86400.0);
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
    // Going through splitDate rather than truncating gives the weekday of the date a script would
    // see printed, including a time that rounds up to the next midnight.
    DateParts p = splitDate(d);
    double day;
    makeDate(p.year, p.month, p.day, day);
    // 12/30/1899 was a Saturday (7).
    int64_t n = static_cast<int64_t>(day);
    // Sunday is 1 and Saturday is 7. Day 0 gives 6 % 7 + 1 = 7 and day 1 gives 0 + 1 = 1. The
    // extra + 7 and % 7 keep the remainder from being negative for days before the epoch: day -1
    // gives 6, a Friday.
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
    // The date is handed to mktime as a day of January 1970, and mktime normalizes it to the real
    // month and year. The fields are read as local time: 25570.5 becomes January 2, 1970 at 12:00
    // local time.
    tm.tm_year = 70;
    tm.tm_mon = 0;
    tm.tm_mday = 1 + static_cast<int>(days - kOleEpochOffsetDays);
    tm.tm_hour = static_cast<int>(totalSeconds / 3600);
    tm.tm_min = static_cast<int>((totalSeconds / 60) % 60);
    tm.tm_sec = static_cast<int>(totalSeconds % 60);
    // A negative tm_isdst lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // Times were rounded to whole seconds above, so the result is a multiple of 1000 ms.
    return static_cast<double>(t) * 1000.0;
}

double oleDateFromUnixMs(double ms) {
    // NaN and infinity have no calendar date, and converting them to time_t would be undefined;
    // they give date 0 instead.
    if (!std::isfinite(ms)) return 0.0;
    // floor rather than truncation keeps moments before 1970 in the right second: -1 ms belongs to
    // second -1, not to second 0. Milliseconds are dropped.
    auto t = static_cast<std::time_t>(std::floor(ms / 1000.0));
    std::tm tm{};
    localtime_r(&t, &tm);
    // Days from the local calendar date, time of day as the fraction.
    std::tm day = tm;
    day.tm_hour = 12; // noon avoids daylight-saving edges
    day.tm_min = day.tm_sec = 0;
    // timegm reads the local calendar date as if it were UTC, so dividing by 86400 counts calendar
    // days without any zone offset. Using localtime's seconds directly would put late or early
    // hours on the wrong day.
    std::time_t utcNoon = timegm(&day);
    double days = std::floor(static_cast<double>(utcNoon) / 86400.0) + kOleEpochOffsetDays;
    double frac = (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
    // The same sign rule as combineDayTime: before the epoch the time of day is subtracted.
    return days >= 0 ? days + frac : days - frac;
}

namespace {

const char* const kMonthNames[] = {"january",   "february", "march",    "april",
                                   "may",       "june",     "july",     "august",
                                   "september", "october",  "november", "december"};

// Returns 1 to 12, or 0 when the word is no month. A prefix of at least three letters is enough,
// so "Dec" and "Decem" both give 12. Shorter ones would be ambiguous, as "ma" fits March and May.
// Characters outside ASCII turn into '?' and so never match.
int monthFromWord(std::u16string_view w) {
    if (w.size() < 3) return 0;
    std::string lw;
    for (char16_t c : w)
        lw.push_back(static_cast<char>(c < 0x80 ? foldChar(c) : '?'));
    for (int i = 0; i < 12; ++i) {
        const std::string full = kMonthNames[i];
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

// A year typed with one or two digits falls between 1930 and 2029: 29 is 2029 and 30 is 1930. The
// number of digits typed matters, so "0029" stays year 29, which parseDate then refuses.
int expandYear(int y, size_t digits) {
    if (digits <= 2 && y < 100) return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

} // namespace

bool parseDate(std::u16string_view text, double& out) {
    // Works in three steps: split the text into tokens, take out the tokens that form a time, then
    // read what remains as month, day and year. `out` is written only on success.
    std::u16string_view s = trimBlanks(text);
    if (s.empty()) return false;
    // `digits` remembers how the number was typed, since 26 and 0026 mean different years. For a
    // Sep token `value` holds the separator character itself. `word` points into the caller's
    // text.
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
                // The cap keeps v well within an int, whatever the number of digits. No day, year
                // or time field that is accepted later comes near it.
                if (v > 100000) return false;
                ++j;
            }
            toks.push_back({Tok::Num, static_cast<int>(v), j - i, {}});
            i = j;
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            size_t j = i;
            while (j < s.size() &&
                   ((s[j] >= u'a' && s[j] <= u'z') || (s[j] >= u'A' && s[j] <= u'Z')))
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
        } else {
            // A single character outside letters, digits and the known separators rejects the
            // text.
            return false;
        }
    }
    // Time: h:mm[:ss] [AM|PM], or h AM|PM.
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0;
    std::vector<Tok> dateToks;
    // A time may stand before or after the date. Its tokens are skipped here, and the others are
    // kept for the date step in their order.
    for (size_t i = 0; i < toks.size(); ++i) {
        const Tok& t = toks[i];
        auto nextNonBlank = [&](size_t k) {
            while (k < toks.size() && toks[k].kind == Tok::Sep && toks[k].value == u' ')
                ++k;
            return k;
        };
        // Applies an AM or PM marker found at k to the hour and returns the index after it;
        // without a marker it returns k and leaves the hour alone. 12 AM becomes 0, 12 PM stays 12
        // and 3 PM becomes 15. An hour above 12 with a marker, as in "13:00 PM", returns SIZE_MAX
        // for failure.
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
            // A text can hold one time only; a second one makes it invalid rather than replacing
            // the first.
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
            // One less than the next token, because the loop's own increment follows.
            i = after - 1;
            continue;
        }
        if (t.kind == Tok::Num) {
            // An hour without minutes is a time only if AM or PM follows, otherwise the number
            // belongs to the date: "3 PM" is 15:00:00. The short markers A and P are accepted
            // after h:mm but not here.
            size_t a = nextNonBlank(i + 1);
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
    // Checked after AM and PM have been applied. "24:00" and "10:60" are refused rather than
    // carried into the next day or hour, though makeTime itself would carry them.
    if (hasTime && (hour > 23 || minute > 59 || second > 59)) return false;

    // The pointers refer to elements of dateToks, which must not change from here on. Separators
    // fall through the loop below unused, so 12/15/2026 and 12-15-2026 read alike.
    std::vector<const Tok*> nums;
    int monthWord = 0;
    for (const Tok& t : dateToks) {
        if (t.kind == Tok::Num) {
            nums.push_back(&t);
        } else if (t.kind == Tok::Word) {
            int m = monthFromWord(t.word);
            if (!m || monthWord) {
                // weekday names may lead a date ("Tue, Dec 15, 2026")
                static const char16_t* const days[] = {u"sun", u"mon", u"tue", u"wed",
                                                       u"thu", u"fri", u"sat"};
                // Gets here for a word that is no month, or for a second month word, which always
                // fails. A weekday is recognized by its first three letters and then ignored; it
                // is not compared with the date.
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
    // A text with only a time keeps day 0, so "6:00 PM" gives 0.75. Text with neither numbers nor
    // a month word nor a time, such as "/", is refused below.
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
            // After this the day is in a and the year in b, so "15 Dec 2026", "Dec 15, 2026" and
            // "2026 Dec 15" all take the same path. With no recognizable year the order stays as
            // typed: "Dec 15 26" is day 15 of 2026.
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
                d = a->value;
                y = expandYear(b->value, b->digits);
            }
        } else if (nums.size() == 2) {
            // With two numbers, a year on either side leaves out the day, which then becomes the
            // first of the month. If neither can be a year they are month and day.
            if (isYear(nums[1])) { // "12/2026"
                m = nums[0]->value;
                d = 1;
                y = nums[1]->value;
            } else if (isYear(nums[0])) { // "2026/12"
                y = nums[0]->value;
                m = nums[1]->value;
                d = 1;
            } else { // "12/15": this year
                m = nums[0]->value;
                d = nums[1]->value;
                y = currentYear();
                // Month first is the normal reading. The two are exchanged only when that is
                // impossible and the other order works: "15/12" is December 15, while "5/6" is May
                // 6.
                if (m > 12 && d <= 12) std::swap(m, d);
            }
        } else {
            if (nums.size() != 3) return false;
            if (isYear(nums[0])) {
                y = nums[0]->value;
                m = nums[1]->value;
                d = nums[2]->value;
            } else {
                m = nums[0]->value;
                d = nums[1]->value;
                y = expandYear(nums[2]->value, nums[2]->digits);
                // The same exchange as for two numbers: "25/12/2026" is December 25. It does not
                // apply to the form with the year first, which is always year, month, day.
                if (m > 12 && d <= 12) std::swap(m, d);
            }
        }
        if (m < 1 || m > 12 || d < 1 || y < 100 || y > 9999) return false;
        static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // makeDate would carry February 30 into March, so impossible days have to be stopped here.
        // The table allows 29 days for February, and the next line drops the 29th outside leap
        // years: 1900 had none, 2000 did.
        if (d > mdays[m - 1]) return false;
        if (m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return false;
        if (!makeDate(y, m, d, day)) return false;
    }
    out = combineDayTime(day, hasTime ? makeTime(hour, minute, second) : 0.0);
    return true;
}

// ---- Texts ------------------------------------------------------------------

std::u16string doubleToText(double d) {
    // Also catches negative zero, which snprintf would print as "-0".
    if (d == 0) return u"0";
    char buf[40];
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3. The G format
    // changes to an exponent for very large and very small values, so 1E+15 prints that way.
    std::snprintf(buf, sizeof buf, "%.15G", d);
    return asciiToU16(buf);
}

std::u16string singleToText(float f) {
    if (f == 0) return u"0";
    char buf[40];
    // A Single has about seven good digits. Printing more would show its binary error: 0.1 would
    // appear as 0.100000001490116.
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(f));
    return asciiToU16(buf);
}

std::u16string currencyToText(int64_t scaled) {
    const bool neg = scaled < 0;
    // The magnitude is taken in unsigned arithmetic because INT64_MIN has no positive counterpart
    // as an int64_t.
    uint64_t mag = neg ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    std::string s = std::to_string(mag / 10000);
    unsigned frac = static_cast<unsigned>(mag % 10000);
    // The fraction is padded to four places and then stripped of zeros at the end. 12500 gives
    // "1.25"; -500 gives 0 and ".0500", so "-0.05". Whole amounts get no decimal point.
    if (frac) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%04u", frac);
        std::string f = buf;
        while (f.back() == '0')
            f.pop_back();
        s += f;
    }
    if (neg) s.insert(0, "-");
    return asciiToU16(s.c_str());
}

std::u16string dateToText(double d) {
    DateParts p = splitDate(d);
    char buf[64];
    std::string out;
    const double ip = std::trunc(d);
    const bool hasTime = p.hour || p.minute || p.second;
    // Day zero (12/30/1899) prints as its time only, midnight included.
    if (ip != 0 || (!hasTime && d != 0)) {
        // The second half of the condition also covers a time on day zero that rounds up to
        // midnight: 0.999999 has ip 0 and no time left, and prints as 12/31/1899.
        std::snprintf(buf, sizeof buf, "%d/%d/%d", p.month, p.day, p.year);
        out = buf;
    }
    if (hasTime || out.empty()) {
        // Hours 0 and 12 both show as 12 on a 12-hour clock. A date at exactly midnight does not
        // get here unless it is day zero.
        int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, p.minute, p.second,
                      p.hour < 12 ? "AM" : "PM");
        if (!out.empty()) out.push_back(' ');
        out += buf;
    }
    return asciiToU16(out.c_str());
}

// ---- Conversions ----------------------------------------------------------------

namespace {

// A scalar reduced to a number: the subtype it acts as in arithmetic and its
// value (integers and Currency in i, the rest in d).
struct Num {
    // The tag decides which of the other two members holds the value, so code that works on i
    // directly has to check t first. value() makes that choice and undoes the scale of Currency.
    VarType t;
    int64_t i;
    double d;
    double value() const {
        switch (t) {
        case VarType::Single:
        case VarType::Double:
        case VarType::Date:
            return d;
        case VarType::Currency:
            return static_cast<double>(i) / 10000.0;
        default:
            return static_cast<double>(i);
        }
    }
};

// Null is reported through `isNull` rather than as an error, so operators can
// propagate it. Strings convert to Double (13 when not numeric); `stringAsDate`
// accepts date texts too.
ScriptError toNum(const Variant& in, Num& n, bool& isNull) {
    isNull = false;
    switch (in.type()) {
    case VarType::Empty:
        // Empty acts as the Integer 0 in arithmetic.
        n = {VarType::Integer, 0, 0};
        return {};
    case VarType::Null:
        isNull = true;
        // The number is set even for Null, so reading it is defined, but callers have to test
        // isNull before they use it.
        n = {VarType::Integer, 0, 0};
        return {};
    case VarType::Integer:
        n = {VarType::Integer, in.asInteger(), 0};
        return {};
    case VarType::Boolean:
        // True is -1, with all bits set, so True + 1 is 0.
        n = {VarType::Integer, in.asBoolean() ? -1 : 0, 0};
        return {};
    case VarType::Byte:
        n = {VarType::Byte, in.asByte(), 0};
        return {};
    case VarType::Long:
        n = {VarType::Long, in.asLong(), 0};
        return {};
    case VarType::Single:
        n = {VarType::Single, 0, in.asSingle()};
        return {};
    case VarType::Double:
        n = {VarType::Double, 0, in.asDouble()};
        return {};
    case VarType::Date:
        n = {VarType::Date, 0, in.asDate()};
        return {};
    case VarType::Currency:
        n = {VarType::Currency, in.asCurrency(), 0};
        return {};
    case VarType::String: {
        double v;
        if (!parseNumber(in.asString(), v)) return ScriptError(autoErr::kTypeMismatch);
        n = {VarType::Double, 0, v};
        return {};
    }
    case VarType::Object: {
        Variant dv;
        if (ScriptError e = defaultValue(in, dv)) return e;
        // Runs at most once more, since defaultValue does not hand back an object. A default value
        // of Null still reaches the caller through isNull.
        return toNum(dv, n, isNull);
    }
    default:
        return ScriptError(autoErr::kTypeMismatch);
    }
}

// For Null this succeeds with 0 in `out`; the caller has to look at isNull to tell it from a real
// zero.
ScriptError toDoubleAllowNull(const Variant& v, double& out, bool& isNull) {
    Num n;
    if (ScriptError e = toNum(v, n, isNull)) return e;
    out = n.value();
    return {};
}

ScriptError integral(const Variant& v, double lo, double hi, double& out) {
    bool isNull;
    double d;
    if (v.type() == VarType::Currency) {
        // exact: Currency carries four decimals
        const int64_t c = v.asCurrency();
        // Half-even rounding done on integers. The remainder has the sign of the amount, hence the
        // two mirrored cases. 2.5 is stored as 25000, giving q = 2 and r = 5000; q is even and
        // stays 2. 3.5 has q = 3, which is odd, and becomes 4; -3.5 becomes -4.
        int64_t q = c / 10000, r = c % 10000;
        if (r > 5000 || (r == 5000 && (q & 1)))
            ++q;
        else if (r < -5000 || (r == -5000 && (q & 1)))
            --q;
        d = static_cast<double>(q);
    } else {
        if (ScriptError e = toDoubleAllowNull(v, d, isNull)) return e;
        if (isNull) return ScriptError(autoErr::kInvalidUseOfNull);
        // NaN compares false with both limits, so it would pass the range test below and reach an
        // undefined cast to an integer.
        if (std::isnan(d)) return ScriptError(autoErr::kOverflow);
        d = roundHalfEven(d);
    }
    if (d < lo || d > hi) return ScriptError(autoErr::kOverflow);
    out = d;
    return {};
}

} // namespace

ScriptError toInteger(const Variant& v, int16_t& out) {
    if (v.type() == VarType::Integer) {
        out = v.asInteger();
        return {};
    }
    double d;
    if (ScriptError e = integral(v, -32768, 32767, d)) return e;
    // The cast is exact, because integral has already rounded the value and kept it within the
    // 16-bit range.
    out = static_cast<int16_t>(d);
    return {};
}

ScriptError toLong(const Variant& v, int32_t& out) {
    switch (v.type()) {
    case VarType::Long:
        out = v.asLong();
        return {};
    case VarType::Integer:
        out = v.asInteger();
        return {};
    default:
        break;
    }
    double d;
    if (ScriptError e = integral(v, -2147483648.0, 2147483647.0, d)) return e;
    out = static_cast<int32_t>(d);
    return {};
}

ScriptError toByte(const Variant& v, uint8_t& out) {
    double d;
    // Negative values overflow, and that includes True, which converts as -1.
    if (ScriptError e = integral(v, 0, 255, d)) return e;
    out = static_cast<uint8_t>(d);
    return {};
}

ScriptError toDouble(const Variant& v, double& out) {
    if (v.type() == VarType::Double) {
        out = v.asDouble();
        return {};
    }
    bool isNull;
    if (ScriptError e = toDoubleAllowNull(v, out, isNull)) return e;
    // `out` already holds 0 at this point, so callers may rely on it only when no error comes
    // back.
    if (isNull) return ScriptError(autoErr::kInvalidUseOfNull);
    return {};
}

ScriptError toSingle(const Variant& v, float& out) {
    double d;
    if (ScriptError e = toDouble(v, d)) return e;
    // Above the largest Single the cast would be undefined, so this has to come first.
    if (std::fabs(d) > 3.402823466e38) return ScriptError(autoErr::kOverflow);
    out = static_cast<float>(d);
    return {};
}

ScriptError toCurrency(const Variant& v, int64_t& out) {
    if (v.type() == VarType::Currency) {
        out = v.asCurrency();
        return {};
    }
    double d;
    if (ScriptError e = toDouble(v, d)) return e;
    // Four decimals survive: 1.25 becomes 12500. What lies beyond them is rounded half to even.
    const double scaled = roundHalfEven(d * 10000.0);
    // Written as a negated range so that NaN fails as well. The upper limit is exclusive because
    // it is 2^63, one more than an int64_t can hold.
    if (!(scaled >= -9.2233720368547758e18 && scaled < 9.2233720368547758e18))
        return ScriptError(autoErr::kOverflow);
    out = static_cast<int64_t>(scaled);
    return {};
}

ScriptError toDate(const Variant& v, double& out) {
    switch (v.type()) {
    case VarType::Date:
        out = v.asDate();
        return {};
    case VarType::String:
        if (parseDate(v.asString(), out)) return {};
        return ScriptError(autoErr::kTypeMismatch);
    case VarType::Object: {
        Variant dv;
        if (ScriptError e = defaultValue(v, dv)) return e;
        return toDate(dv, out);
    }
    default:
        break;
    }
    double d;
    if (ScriptError e = toDouble(v, d)) return e;
    // The extra day leaves room for the time of day on the last date.
    if (d < kMinDate || d > kMaxDate + 1) return ScriptError(autoErr::kOverflow);
    out = d;
    return {};
}

ScriptError toBoolean(const Variant& v, bool& out) {
    switch (v.type()) {
    case VarType::Boolean:
        out = v.asBoolean();
        return {};
    case VarType::Empty:
        out = false;
        return {};
    case VarType::Null:
        return ScriptError(autoErr::kInvalidUseOfNull);
    case VarType::String: {
        std::u16string_view s = trimBlanks(v.asString());
        // Besides the plain words, the spelling with # signs is accepted, and case does not
        // matter. Any other text has to be a number, where nonzero is True: "2" is True, "0.0" is
        // False and "yes" is a type mismatch.
        if (equalsNoCase(s, u"True") || equalsNoCase(s, u"#TRUE#")) {
            out = true;
            return {};
        }
        if (equalsNoCase(s, u"False") || equalsNoCase(s, u"#FALSE#")) {
            out = false;
            return {};
        }
        double d;
        if (!parseNumber(s, d)) return ScriptError(autoErr::kTypeMismatch);
        out = d != 0;
        return {};
    }
    case VarType::Object: {
        Variant dv;
        if (ScriptError e = defaultValue(v, dv)) return e;
        return toBoolean(dv, out);
    }
    default: {
        double d;
        if (ScriptError e = toDouble(v, d)) return e;
        out = d != 0;
        return {};
    }
    }
}

ScriptError toString(const Variant& v, std::u16string& out) {
    switch (v.type()) {
    case VarType::String:
        out = v.asString();
        return {};
    case VarType::Empty:
        out.clear();
        return {};
    case VarType::Null:
        return ScriptError(autoErr::kInvalidUseOfNull);
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte: {
        // Digits by hand: numbers joined into text is a hot path of scripts.
        const int64_t n = v.type() == VarType::Integer ? v.asInteger()
                          : v.type() == VarType::Long  ? v.asLong()
                                                       : v.asByte();
        // Twelve units are enough: the longest result, -2147483648, takes eleven. The digits are
        // filled in from the end of the buffer, lowest first.
        char16_t buf[12];
        char16_t* p = buf + 12;
        uint64_t mag = n < 0 ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
        // A do loop, so that zero still produces one digit.
        do {
            *--p = static_cast<char16_t>(u'0' + mag % 10);
            mag /= 10;
        } while (mag);
        if (n < 0) *--p = u'-';
        out.assign(p, buf + 12);
        return {};
    }
    case VarType::Single:
        out = singleToText(v.asSingle());
        return {};
    case VarType::Double:
        out = doubleToText(v.asDouble());
        return {};
    case VarType::Currency:
        out = currencyToText(v.asCurrency());
        return {};
    case VarType::Date:
        out = dateToText(v.asDate());
        return {};
    case VarType::Boolean:
        out = v.asBoolean() ? u"True" : u"False";
        return {};
    case VarType::Object: {
        Variant dv;
        // The text of an object is the text of its default value; one without a default member
        // passes on that error, and a default value of Null is an invalid use of Null.
        if (ScriptError e = defaultValue(v, dv)) return e;
        return toString(dv, out);
    }
    default:
        return ScriptError(autoErr::kTypeMismatch);
    }
}

ScriptError convertTo(const Variant& v, VarType target, Variant& out) {
    // Each case converts into a local and assigns `out` afterwards, so a failed conversion leaves
    // `out` as it was, and `out` may be the same variable as `v`.
    switch (target) {
    case VarType::Integer: {
        int16_t x;
        if (ScriptError e = toInteger(v, x)) return e;
        out = Variant::integer(x);
        return {};
    }
    case VarType::Long: {
        int32_t x;
        if (ScriptError e = toLong(v, x)) return e;
        out = Variant::long_(x);
        return {};
    }
    case VarType::Byte: {
        uint8_t x;
        if (ScriptError e = toByte(v, x)) return e;
        out = Variant::byte(x);
        return {};
    }
    case VarType::Single: {
        float x;
        if (ScriptError e = toSingle(v, x)) return e;
        out = Variant::single(x);
        return {};
    }
    case VarType::Double: {
        double x;
        if (ScriptError e = toDouble(v, x)) return e;
        out = Variant::double_(x);
        return {};
    }
    case VarType::Currency: {
        int64_t x;
        if (ScriptError e = toCurrency(v, x)) return e;
        out = Variant::currency(x);
        return {};
    }
    case VarType::Date: {
        double x;
        if (ScriptError e = toDate(v, x)) return e;
        out = Variant::date(x);
        return {};
    }
    case VarType::Boolean: {
        bool x;
        if (ScriptError e = toBoolean(v, x)) return e;
        out = Variant::boolean(x);
        return {};
    }
    case VarType::String: {
        std::u16string x;
        if (ScriptError e = toString(v, x)) return e;
        out = Variant::string(std::move(x));
        return {};
    }
    // Object, Array and the other subtypes are no targets for conversion.
    default:
        return ScriptError(autoErr::kTypeMismatch);
    }
}

ScriptError toCondition(const Variant& v, bool& out) {
    switch (v.type()) {
    case VarType::Boolean:
        out = v.asBoolean();
        return {};
    case VarType::Null:
        // The difference from toBoolean: a Null condition counts as False instead of raising an
        // error, so a test that yields Null simply does not hold.
        out = false;
        return {};
    case VarType::Integer:
        out = v.asInteger() != 0;
        return {};
    case VarType::Long:
        out = v.asLong() != 0;
        return {};
    default:
        return toBoolean(v, out);
    }
}

bool isNumericValue(const Variant& v) {
    // Empty and Boolean count as numeric; Date and Null do not, although toNum accepts both. Text
    // counts if parseNumber can read it.
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte:
    case VarType::Boolean:
        return true;
    case VarType::String: {
        double d;
        return parseNumber(v.asString(), d);
    }
    case VarType::Object: {
        Variant dv;
        // Asking about an object reads its default member, so this runs the object's own code. Any
        // error there just means "not numeric".
        if (v.isNothing() || defaultValue(v, dv)) return false;
        return isNumericValue(dv);
    }
    default:
        return false;
    }
}

bool isDateValue(const Variant& v) {
    // Plain numbers are not dates here, even though toDate would convert them.
    switch (v.type()) {
    case VarType::Date:
        return true;
    case VarType::String: {
        double d;
        return parseDate(v.asString(), d);
    }
    case VarType::Object: {
        Variant dv;
        if (v.isNothing() || defaultValue(v, dv)) return false;
        return isDateValue(dv);
    }
    default:
        return false;
    }
}

// ---- VarType / TypeName ----------------------------------------------------------

int varTypeOf(const Variant& v) {
    if (v.isArray()) {
        const SafeArray* a = v.asArray();
        // The flag plus the element type: 8204 for an ordinary array of Variant, 8192 + 17 = 8209
        // for an array of bytes. A missing array counts as one of Variant.
        return 8192 + static_cast<int>(a ? a->elementType : VarType::Variant);
    }
    return static_cast<int>(v.type());
}

std::u16string typeNameOf(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty:
        return u"Empty";
    case VarType::Null:
        return u"Null";
    case VarType::Integer:
        return u"Integer";
    case VarType::Long:
        return u"Long";
    case VarType::Single:
        return u"Single";
    case VarType::Double:
        return u"Double";
    case VarType::Currency:
        return u"Currency";
    case VarType::Date:
        return u"Date";
    case VarType::String:
        return u"String";
    case VarType::Boolean:
        return u"Boolean";
    case VarType::Byte:
        return u"Byte";
    case VarType::Error:
        return u"Error";
    case VarType::Object:
        // An object names its own type; a null object reference is Nothing.
        return v.asObject() ? v.asObject()->typeName() : u"Nothing";
    case VarType::Array: {
        const SafeArray* a = v.asArray();
        VarType et = a ? a->elementType : VarType::Variant;
        if (et == VarType::Variant) return u"Variant()";
        switch (et) {
        case VarType::Byte:
            return u"Byte()";
        case VarType::String:
            return u"String()";
        case VarType::Integer:
            return u"Integer()";
        case VarType::Long:
            return u"Long()";
        case VarType::Double:
            return u"Double()";
        case VarType::Object:
            return u"Object()";
        default:
            return u"Variant()";
        }
    }
    default:
        return u"Unknown";
    }
}

// ---- Arithmetic ------------------------------------------------------------------

namespace {

// Orders the number subtypes so that commonType can pick the wider of two. Currency stands above
// Single and below Double, so a Single with a Currency gives Currency.
int rankOf(VarType t) {
    switch (t) {
    case VarType::Byte:
        return 1;
    case VarType::Integer:
        return 2;
    case VarType::Long:
        return 3;
    case VarType::Single:
        return 4;
    case VarType::Currency:
        return 5;
    case VarType::Double:
        return 6;
    case VarType::Date:
        return 7;
    default:
        return 2;
    }
}

// The subtype two numbers combine into for + - *.
VarType commonType(VarType a, VarType b) {
    if (a == VarType::Date || b == VarType::Date) return VarType::Date;
    // A Single has 24 bits of precision and cannot hold every Long exactly, so the pair moves up
    // to Double. An Integer fits, so Integer with Single stays Single.
    if ((a == VarType::Long && b == VarType::Single) ||
        (a == VarType::Single && b == VarType::Long))
        return VarType::Double;
    if ((a == VarType::Currency && b == VarType::Double) ||
        (a == VarType::Double && b == VarType::Currency))
        return VarType::Double;
    return rankOf(a) >= rankOf(b) ? a : b;
}

// An integer result in the narrowest subtype at or above `t` that holds it.
Variant fitInteger(int64_t v, VarType t) {
    // Results widen instead of overflowing. Byte 200 + 100 becomes Integer 300, Integer 32767 + 1
    // becomes Long 32768, and a Long result beyond 32 bits becomes a Double. A small result is not
    // narrowed: Long 2 + 3 stays a Long.
    if (t == VarType::Byte && v >= 0 && v <= 255) return Variant::byte(static_cast<uint8_t>(v));
    if ((t == VarType::Byte || t == VarType::Integer) && v >= -32768 && v <= 32767)
        return Variant::integer(static_cast<int16_t>(v));
    if (v >= INT32_MIN && v <= INT32_MAX) return Variant::long_(static_cast<int32_t>(v));
    return Variant::double_(static_cast<double>(v));
}

ScriptError finishFloat(double r, VarType t, Variant& out) {
    // Catches NaN as well as infinity, so a result that went beyond the range of a Double becomes
    // an overflow error and not a value scripts could go on using.
    if (!std::isfinite(r)) return ScriptError(autoErr::kOverflow);
    if (t == VarType::Single) {
        // A result too large for a Single moves up to Double, in the spirit of fitInteger. A date
        // outside the calendar, in contrast, is an error.
        if (std::fabs(r) > 3.402823466e38)
            out = Variant::double_(r);
        else
            out = Variant::single(static_cast<float>(r));
    } else if (t == VarType::Date) {
        if (r < kMinDate || r > kMaxDate + 1) return ScriptError(autoErr::kOverflow);
        out = Variant::date(r);
    } else {
        out = Variant::double_(r);
    }
    return {};
}

ScriptError finishCurrency(long double scaled, Variant& out) {
    // The input is already scaled by 10,000, so rounding to a whole number here rounds the amount
    // to four decimals. The negated range test below also refuses NaN.
    scaled = std::nearbyint(scaled);
    if (!(scaled >= -9.2233720368547758e18L && scaled < 9.2233720368547758e18L))
        return ScriptError(autoErr::kOverflow);
    out = Variant::currency(static_cast<int64_t>(scaled));
    return {};
}

bool isIntType(VarType t) {
    return t == VarType::Byte || t == VarType::Integer || t == VarType::Long;
}

enum class Arith { Add, Sub, Mul };

ScriptError arith(Arith op, const Variant& a, const Variant& b, Variant& r) {
    Num x, y;
    bool nx, ny;
    if (ScriptError e = toNum(a, x, nx)) return e;
    if (ScriptError e = toNum(b, y, ny)) return e;
    // Comes after both conversions, so an operand that cannot be a number wins over Null: Null *
    // "abc" is a type mismatch, not Null.
    if (nx || ny) {
        r = Variant::null();
        return {};
    }
    VarType t = commonType(x.t, y.t);
    // Two dates subtracted give a number of days, not a date. A product with a date is no date
    // either. A date plus or minus a number stays a date.
    if (op == Arith::Sub && x.t == VarType::Date && y.t == VarType::Date) t = VarType::Double;
    if (op == Arith::Mul && t == VarType::Date) t = VarType::Double;
    if (isIntType(t)) {
        // Operands have at most 32 bits, so even their product fits in 64 bits and fitInteger sees
        // the exact result.
        int64_t v = op == Arith::Add ? x.i + y.i : op == Arith::Sub ? x.i - y.i : x.i * y.i;
        r = fitInteger(v, t);
        return {};
    }
    if (t == VarType::Currency) {
        auto scaled = [](const Num& n) -> long double {
            return n.t == VarType::Currency ? static_cast<long double>(n.i)
                                            : static_cast<long double>(n.value()) * 10000.0L;
        };
        long double p = scaled(x), q = scaled(y);
        // Two scaled amounts multiplied carry the scale twice, so one factor of 10,000 is divided
        // out: 1.5 * 2 is 15000 * 20000 / 10000 = 30000, or 3.
        long double v = op == Arith::Add ? p + q : op == Arith::Sub ? p - q : p * q / 10000.0L;
        return finishCurrency(v, r);
    }
    const double p = x.value(), q = y.value();
    double v;
    if (t == VarType::Single) {
        const float fp = static_cast<float>(p), fq = static_cast<float>(q);
        // Sums and differences are computed in Single precision; the product is formed in double
        // and narrowed by finishFloat.
        v = op == Arith::Add   ? static_cast<double>(fp + fq)
            : op == Arith::Sub ? static_cast<double>(fp - fq)
                               : static_cast<double>(fp) * static_cast<double>(fq);
        if (!std::isfinite(v) || std::fabs(v) > 3.402823466e38) {
            // If the Single result is out of range the operation is repeated in double, and the
            // result keeps that type.
            v = op == Arith::Add ? p + q : op == Arith::Sub ? p - q : p * q;
            t = VarType::Double;
        }
    } else {
        v = op == Arith::Add ? p + q : op == Arith::Sub ? p - q : p * q;
    }
    return finishFloat(v, t, r);
}

} // namespace

ScriptError opAdd(const Variant& a, const Variant& b, Variant& r) {
    const VarType ta = a.type(), tb = b.type();
    // The common pairs of equal types skip the conversion through Num. The widening still goes
    // through fitInteger, so they give the same results as arith.
    if (ta == VarType::Integer && tb == VarType::Integer) {
        r = fitInteger(static_cast<int64_t>(a.asInteger()) + b.asInteger(), VarType::Integer);
        return {};
    }
    if (ta == VarType::Long && tb == VarType::Long) {
        r = fitInteger(static_cast<int64_t>(a.asLong()) + b.asLong(), VarType::Long);
        return {};
    }
    if (ta == VarType::Double && tb == VarType::Double) {
        return finishFloat(a.asDouble() + b.asDouble(), VarType::Double, r);
    }
    if (ta == VarType::String || tb == VarType::String) {
        // Two strings are joined even when both look like numbers: "1" + "2" is "12". A string
        // with a number goes on to arith instead, so "1" + 2 is 3 as a Double.
        if (ta == VarType::String && tb == VarType::String) return opConcat(a, b, r);
        if (ta == VarType::Null || tb == VarType::Null) {
            r = Variant::null();
            return {};
        }
        if (ta == VarType::Empty || tb == VarType::Empty) {
            // Empty adds nothing to a string, so the string comes back unchanged, numeric or not.
            r = ta == VarType::String ? a : b;
            return {};
        }
    }
    if (ta == VarType::Object || tb == VarType::Object) {
        // Objects are replaced by their default values and the rules start again, because a
        // default value that is a string has to follow the string rules above. arith alone would
        // turn it into a number.
        Variant x, y;
        if (ScriptError e = defaultValue(a, x)) return e;
        if (ScriptError e = defaultValue(b, y)) return e;
        return opAdd(x, y, r);
    }
    if (ta == VarType::Empty && tb == VarType::Empty) {
        r = Variant::integer(0);
        return {};
    }
    return arith(Arith::Add, a, b, r);
}

ScriptError opSub(const Variant& a, const Variant& b, Variant& r) {
    if (a.type() == VarType::Integer && b.type() == VarType::Integer) {
        r = fitInteger(static_cast<int64_t>(a.asInteger()) - b.asInteger(), VarType::Integer);
        return {};
    }
    if (a.type() == VarType::Long && b.type() == VarType::Long) {
        r = fitInteger(static_cast<int64_t>(a.asLong()) - b.asLong(), VarType::Long);
        return {};
    }
    if (a.type() == VarType::Double && b.type() == VarType::Double)
        return finishFloat(a.asDouble() - b.asDouble(), VarType::Double, r);
    // Strings have no special meaning for subtraction, so "5" - "2" is converted and gives 3 as a
    // Double.
    return arith(Arith::Sub, a, b, r);
}

ScriptError opMul(const Variant& a, const Variant& b, Variant& r) {
    if (a.type() == VarType::Integer && b.type() == VarType::Integer) {
        // The product is formed in 64 bits and then widened as needed: 300 * 200 is 60000, too
        // large for an Integer, and becomes a Long.
        r = fitInteger(static_cast<int64_t>(a.asInteger()) * b.asInteger(), VarType::Integer);
        return {};
    }
    if (a.type() == VarType::Long && b.type() == VarType::Long) {
        r = fitInteger(static_cast<int64_t>(a.asLong()) * b.asLong(), VarType::Long);
        return {};
    }
    if (a.type() == VarType::Double && b.type() == VarType::Double)
        return finishFloat(a.asDouble() * b.asDouble(), VarType::Double, r);
    return arith(Arith::Mul, a, b, r);
}

ScriptError opDiv(const Variant& a, const Variant& b, Variant& r) {
    Num x, y;
    bool nx, ny;
    if (ScriptError e = toNum(a, x, nx)) return e;
    if (ScriptError e = toNum(b, y, ny)) return e;
    if (nx || ny) {
        r = Variant::null();
        return {};
    }
    const double p = x.value(), q = y.value();
    // Zero divided by zero is reported as an overflow, any other number divided by zero as a
    // division by zero.
    if (q == 0) return ScriptError(p == 0 ? autoErr::kOverflow : autoErr::kDivisionByZero);
    // The result is a Single only when a Single meets a Single, Integer or Byte. Long ranks below
    // Single and would pass the rank test, so it is excluded by name. Everything else gives a
    // Double, even 4 / 2.
    const bool single = (x.t == VarType::Single || y.t == VarType::Single) && rankOf(x.t) <= 4 &&
                        rankOf(y.t) <= 4 && x.t != VarType::Long && y.t != VarType::Long;
    return finishFloat(p / q, single ? VarType::Single : VarType::Double, r);
}

namespace {

// Operands of \ and Mod: rounded to whole numbers, in the subtype of the
// result (Byte, Integer or Long).
ScriptError intOperands(const Variant& a, const Variant& b, int64_t& x, int64_t& y, VarType& t,
                        bool& isNull) {
    Num p, q;
    bool np, nq;
    if (ScriptError e = toNum(a, p, np)) return e;
    if (ScriptError e = toNum(b, q, nq)) return e;
    isNull = np || nq;
    // x, y and t are not set in this case, so callers have to test isNull before touching them.
    if (isNull) return {};
    auto whole = [](const Num& n, int64_t& out) -> ScriptError {
        if (isIntType(n.t)) {
            out = n.i;
            return {};
        }
        double d;
        if (n.t == VarType::Currency) {
            // Currency takes the route through toLong for the exact half-even rounding on its
            // scaled integer, and for the Long range check.
            Variant c = Variant::currency(n.i);
            int32_t l;
            if (ScriptError e = toLong(c, l)) return e;
            out = l;
            return {};
        }
        d = roundHalfEven(n.value());
        if (!(d >= -2147483648.0 && d <= 2147483647.0)) return ScriptError(autoErr::kOverflow);
        out = static_cast<int64_t>(d);
        return {};
    };
    if (ScriptError e = whole(p, x)) return e;
    if (ScriptError e = whole(q, y)) return e;
    // Two Bytes stay Byte, anything up to Integer gives Integer, and all else gives Long,
    // including operands that came from strings or floating-point numbers.
    if (p.t == VarType::Byte && q.t == VarType::Byte)
        t = VarType::Byte;
    else if (rankOf(p.t) <= 2 && rankOf(q.t) <= 2)
        t = VarType::Integer;
    else
        t = VarType::Long;
    return {};
}

} // namespace

ScriptError opIntDiv(const Variant& a, const Variant& b, Variant& r) {
    int64_t x, y;
    VarType t;
    bool isNull;
    if (ScriptError e = intOperands(a, b, x, y, t, isNull)) return e;
    if (isNull) {
        r = Variant::null();
        return {};
    }
    if (y == 0) return ScriptError(autoErr::kDivisionByZero);
    const int64_t q = x / y;
    if (t == VarType::Long && (q > INT32_MAX || q < INT32_MIN))
        return ScriptError(autoErr::kOverflow);
    r = fitInteger(q, t);
    return {};
}

ScriptError opMod(const Variant& a, const Variant& b, Variant& r) {
    int64_t x, y;
    VarType t;
    bool isNull;
    if (ScriptError e = intOperands(a, b, x, y, t, isNull)) return e;
    if (isNull) {
        r = Variant::null();
        return {};
    }
    if (y == 0) return ScriptError(autoErr::kDivisionByZero);
    // The remainder takes the sign of the left operand: -7 Mod 3 is -1. Both operands are 64 bits
    // wide here, so the lowest Long with -1 gives 0 without overflowing.
    r = fitInteger(x % y, t);
    return {};
}

ScriptError opPow(const Variant& a, const Variant& b, Variant& r) {
    Num x, y;
    bool nx, ny;
    if (ScriptError e = toNum(a, x, nx)) return e;
    if (ScriptError e = toNum(b, y, ny)) return e;
    if (nx || ny) {
        r = Variant::null();
        return {};
    }
    const double p = x.value(), q = y.value();
    // A negative base with a fractional exponent has no real result, and zero with a negative
    // exponent would divide by zero. Both are invalid calls, tested here before std::pow can
    // return NaN or infinity.
    if (p < 0 && q != std::trunc(q)) return ScriptError(autoErr::kInvalidCall);
    if (p == 0 && q < 0) return ScriptError(autoErr::kInvalidCall);
    return finishFloat(std::pow(p, q), VarType::Double, r);
}

ScriptError opNeg(const Variant& a, Variant& r) {
    switch (a.type()) {
    case VarType::Null:
        r = Variant::null();
        return {};
    case VarType::Empty:
        r = Variant::integer(0);
        return {};
    case VarType::Integer:
    case VarType::Boolean:
    case VarType::Byte: {
        const int64_t v = a.type() == VarType::Integer ? a.asInteger()
                          : a.type() == VarType::Byte  ? a.asByte()
                                                       : (a.asBoolean() ? -1 : 0);
        // Byte and Boolean become Integer, as neither can hold the negated value: -True is 1.
        // Negating -32768 widens to the Long 32768.
        r = fitInteger(-v, VarType::Integer);
        return {};
    }
    case VarType::Long:
        // Widened to 64 bits before negating, since -2147483648 has no positive Long; the result
        // is then the Double 2147483648.
        r = fitInteger(-static_cast<int64_t>(a.asLong()), VarType::Long);
        return {};
    case VarType::Single:
        r = Variant::single(-a.asSingle());
        return {};
    case VarType::Double:
        r = Variant::double_(-a.asDouble());
        return {};
    case VarType::Date:
        r = Variant::date(-a.asDate());
        return {};
    case VarType::Currency:
        // The lowest amount has no positive counterpart, and Currency does not widen, so this is
        // an error.
        if (a.asCurrency() == INT64_MIN) return ScriptError(autoErr::kOverflow);
        r = Variant::currency(-a.asCurrency());
        return {};
    case VarType::String: {
        double d;
        if (!parseNumber(a.asString(), d)) return ScriptError(autoErr::kTypeMismatch);
        r = Variant::double_(-d);
        return {};
    }
    case VarType::Object: {
        Variant dv;
        if (ScriptError e = defaultValue(a, dv)) return e;
        return opNeg(dv, r);
    }
    default:
        return ScriptError(autoErr::kTypeMismatch);
    }
}

// ---- Concatenation ---------------------------------------------------------------

namespace {

// Text of one & operand; Null gives "" and sets isNull.
ScriptError concatText(const Variant& v, std::u16string& out, bool& isNull) {
    isNull = v.isNull();
    if (isNull) {
        out.clear();
        return {};
    }
    if (v.isArray()) return ScriptError(autoErr::kTypeMismatch);
    return toString(v, out);
}

} // namespace

ScriptError opConcat(const Variant& a, const Variant& b, Variant& r) {
    if (a.isString() && b.isString()) {
        // The length limit is checked before any memory is reserved.
        if (a.asString().size() + b.asString().size() > kMaxTextLength)
            return ScriptError(autoErr::kOutOfMemory);
        std::u16string s;
        s.reserve(a.asString().size() + b.asString().size());
        s.append(a.asString()).append(b.asString());
        r = Variant::string(std::move(s));
        return {};
    }
    std::u16string x, y;
    bool nx, ny;
    if (ScriptError e = concatText(a, x, nx)) return e;
    if (ScriptError e = concatText(b, y, ny)) return e;
    // Null gives Null only when both sides are Null. With one Null the other side's text is the
    // result: Null & "a" is "a".
    if (nx && ny) {
        r = Variant::null();
        return {};
    }
    if (x.size() + y.size() > kMaxTextLength) return ScriptError(autoErr::kOutOfMemory);
    x += y;
    r = Variant::string(std::move(x));
    return {};
}

ScriptError appendConcat(Variant& target, const Variant& tail) {
    // Has the same result as target = target & tail, but lets appendString extend the existing
    // text. Building a long text in a loop then does not copy all of it on each pass. An Empty
    // target starts out as "".
    if (target.isString() || target.isEmpty()) {
        const size_t have = target.isString() ? target.asString().size() : 0;
        if (tail.isString()) {
            if (have + tail.asString().size() > kMaxTextLength)
                return ScriptError(autoErr::kOutOfMemory);
            target.appendString(tail.asString());
            return {};
        }
        std::u16string y;
        bool ny;
        if (ScriptError e = concatText(tail, y, ny)) return e;
        if (have + y.size() > kMaxTextLength) return ScriptError(autoErr::kOutOfMemory);
        target.appendString(y);
        return {};
    }
    Variant r;
    // Targets that are not text go through the general rule, using a local so that an error leaves
    // the target unchanged.
    if (ScriptError e = opConcat(target, tail, r)) return e;
    target = std::move(r);
    return {};
}

// ---- Comparison ------------------------------------------------------------------

ScriptError compareValues(const Variant& a0, const Variant& b0, int& cmp, bool textCompare,
                          Operand aKind, Operand bKind) {
    // Fast paths for the common scalar pairs.
    const VarType ta0 = a0.type(), tb0 = b0.type();
    if (ta0 == VarType::Integer && tb0 == VarType::Integer) {
        // Gives -1, 0 or 1 without subtracting the operands, which could overflow for large Longs
        // in the next case.
        cmp = (a0.asInteger() > b0.asInteger()) - (a0.asInteger() < b0.asInteger());
        return {};
    }
    if (ta0 == VarType::Long && tb0 == VarType::Long) {
        cmp = (a0.asLong() > b0.asLong()) - (a0.asLong() < b0.asLong());
        return {};
    }
    if (ta0 == VarType::String && tb0 == VarType::String) {
        cmp = compareText(a0.asString(), b0.asString(), textCompare);
        return {};
    }
    if (ta0 == VarType::Double && tb0 == VarType::Double) {
        const double x = a0.asDouble(), y = b0.asDouble();
        cmp = (x > y) - (x < y);
        return {};
    }
    Variant av, bv;
    // From here on objects stand for their default values, so the Null and string cases have to be
    // looked at again on the replaced operands.
    if (ScriptError e = defaultValue(a0, av)) return e;
    if (ScriptError e = defaultValue(b0, bv)) return e;
    const Variant& a = av;
    const Variant& b = bv;
    const VarType ta = a.type(), tb = b.type();
    if (ta == VarType::Null || tb == VarType::Null) {
        // The value 2 is no ordering but marks a comparison with Null. Callers have to test for it
        // before reading the sign, as 2 would pass for "greater".
        cmp = 2;
        return {};
    }
    if (ta == VarType::Array || tb == VarType::Array || ta == VarType::Error ||
        tb == VarType::Error)
        return ScriptError(autoErr::kTypeMismatch);
    if (ta == VarType::String && tb == VarType::String) {
        cmp = compareText(a.asString(), b.asString(), textCompare);
        return {};
    }
    if (ta == VarType::String || tb == VarType::String) {
        // One side is text. The result c is worked out as the text against the other value, and
        // the sign is turned at the end if the text was on the right.
        const bool strFirst = ta == VarType::String;
        const Variant& s = strFirst ? a : b;
        const Variant& o = strFirst ? b : a;
        const Operand oKind = strFirst ? bKind : aKind;
        int c;
        if (o.isEmpty()) {
            // Empty equals "" and sorts before any other text.
            c = s.asString().empty() ? 0 : 1;
        } else if (o.type() == VarType::Boolean) {
            c = compareText(s.asString(), o.asBoolean() ? u"True" : u"False", textCompare);
        } else if (oKind == Operand::NumericLiteral) {
            // A number written as a literal in the script makes the comparison numeric: "10" = 10
            // is true, and text that is no number is an error. If the 10 comes from a variable,
            // the last branch applies and they are not equal.
            double sv;
            if (!parseNumber(s.asString(), sv)) return ScriptError(autoErr::kTypeMismatch);
            Num n;
            bool isNull;
            toNum(o, n, isNull);
            const double ov = n.value();
            c = (sv > ov) - (sv < ov);
        } else {
            c = 1; // a number sorts before any string
        }
        cmp = strFirst ? c : -c;
        return {};
    }
    Num x, y;
    bool nx, ny;
    if (ScriptError e = toNum(a, x, nx)) return e;
    if (ScriptError e = toNum(b, y, ny)) return e;
    if (x.t == VarType::Currency && y.t == VarType::Currency) {
        // Compared as scaled integers, which is exact; a double cannot tell apart all large
        // amounts.
        cmp = (x.i > y.i) - (x.i < y.i);
        return {};
    }
    if (isIntType(x.t) && isIntType(y.t)) {
        cmp = (x.i > y.i) - (x.i < y.i);
        return {};
    }
    double p = x.value(), q = y.value();
    // A Currency 0.1 equals a Single 0.1 because it is narrowed to the same precision. Against a
    // Double the Single is widened as it is, so its binary error shows and 0.1 as Single differs
    // from 0.1 as Double.
    if (x.t == VarType::Single || y.t == VarType::Single) {
        // a Single compares at its own precision
        if (x.t == VarType::Single && y.t != VarType::Double) q = static_cast<float>(q);
        if (y.t == VarType::Single && x.t != VarType::Double) p = static_cast<float>(p);
    }
    cmp = (p > q) - (p < q);
    return {};
}

ScriptError opCompare(BinaryOp op, const Variant& a, const Variant& b, Variant& result,
                      Operand aKind, Operand bKind) {
    int c;
    if (ScriptError e = compareValues(a, b, c, false, aKind, bKind)) return e;
    // Has to come before the switch: a comparison with Null is neither true nor false but Null.
    if (c == 2) {
        result = Variant::null();
        return {};
    }
    bool v;
    switch (op) {
    case BinaryOp::Eq:
        v = c == 0;
        break;
    case BinaryOp::Ne:
        v = c != 0;
        break;
    case BinaryOp::Lt:
        v = c < 0;
        break;
    case BinaryOp::Gt:
        v = c > 0;
        break;
    case BinaryOp::Le:
        v = c <= 0;
        break;
    case BinaryOp::Ge:
        v = c >= 0;
        break;
    default:
        return ScriptError(autoErr::kTypeMismatch);
    }
    result = Variant::boolean(v);
    return {};
}

// ---- Logical ---------------------------------------------------------------------

namespace {

// One operand of a logical operator as a bit pattern. True is held as -1, all bits set, so a
// single set of bitwise operators serves both truth values and numbers.
struct Logic {
    bool isNull = false;
    VarType t = VarType::Integer; // Boolean, Byte, Integer or Long
    int64_t v = 0;
};

ScriptError toLogic(const Variant& in, Logic& out) {
    switch (in.type()) {
    case VarType::Null:
        out.isNull = true;
        return {};
    case VarType::Empty:
        out = {false, VarType::Integer, 0};
        return {};
    case VarType::Boolean:
        out = {false, VarType::Boolean, in.asBoolean() ? -1 : 0};
        return {};
    case VarType::Byte:
        out = {false, VarType::Byte, in.asByte()};
        return {};
    case VarType::Integer:
        out = {false, VarType::Integer, in.asInteger()};
        return {};
    case VarType::Long:
        out = {false, VarType::Long, in.asLong()};
        return {};
    case VarType::String: {
        std::u16string_view s = trimBlanks(in.asString());
        if (equalsNoCase(s, u"True") || equalsNoCase(s, u"False")) {
            // These two words become a Boolean, so that the result can be a Boolean too. Other
            // strings have to be numbers and end up as a Long.
            out = {false, VarType::Boolean, equalsNoCase(s, u"True") ? -1 : 0};
            return {};
        }
        [[fallthrough]];
    }
    default: {
        if (in.type() == VarType::Object) {
            Variant dv;
            if (ScriptError e = defaultValue(in, dv)) return e;
            return toLogic(dv, out);
        }
        int32_t l;
        // Fractions are rounded half to even on the way, so 2.5 And 3 works on 2 and 3.
        if (ScriptError e = toLong(in, l)) return e;
        out = {false, VarType::Long, l};
        return {};
    }
    }
}

// Picks the result type: Boolean or Byte if both sides have that type, Integer if neither is a
// Long, otherwise Long. A Boolean with a Byte therefore gives an Integer. The Byte cast keeps the
// low eight bits, so Not on the Byte 1 turns -2 into 254.
Variant makeLogic(int64_t v, VarType a, VarType b) {
    if (a == VarType::Boolean && b == VarType::Boolean) return Variant::boolean(v != 0);
    if (a == VarType::Byte && b == VarType::Byte) return Variant::byte(static_cast<uint8_t>(v));
    if (a != VarType::Long && b != VarType::Long) return Variant::integer(static_cast<int16_t>(v));
    return Variant::long_(static_cast<int32_t>(v));
}

} // namespace

ScriptError opNot(const Variant& a, Variant& r) {
    Logic x;
    if (ScriptError e = toLogic(a, x)) return e;
    if (x.isNull) {
        r = Variant::null();
        return {};
    }
    // The complement is bitwise: Not True is False, but Not 5 is -6, which still counts as true in
    // a condition.
    r = makeLogic(~x.v, x.t, x.t);
    return {};
}

namespace {

ScriptError logical(BinaryOp op, const Variant& a, const Variant& b, Variant& r) {
    Logic x, y;
    // Both operands are converted before anything is decided, so an invalid right side is an error
    // even when the left side would settle the result.
    if (ScriptError e = toLogic(a, x)) return e;
    if (ScriptError e = toLogic(b, y)) return e;
    if (x.isNull || y.isNull) {
        // Null propagates unless the other side decides the result alone.
        const Logic& other = x.isNull ? y : x;
        if (x.isNull && y.isNull) {
            r = Variant::null();
            return {};
        }
        switch (op) {
        case BinaryOp::And:
            // Zero And anything is zero, so the Null does not matter. True And Null stays Null.
            if (other.v == 0) {
                r = makeLogic(0, other.t, other.t);
                return {};
            }
            break;
        case BinaryOp::Or:
            // Or is settled when every bit is already set: -1 for the signed types, 255 for a
            // Byte. 5 Or Null stays Null, since its other bits are unknown.
            if (other.v == -1 || (other.t == VarType::Byte && other.v == 255)) {
                r = makeLogic(other.v, other.t, other.t);
                return {};
            }
            break;
        case BinaryOp::Imp:
            // False Imp Null and Null Imp True are True.
            if (!x.isNull && x.v == 0) {
                r = makeLogic(-1, x.t, x.t);
                return {};
            }
            if (!y.isNull && (y.v == -1)) {
                r = makeLogic(-1, y.t, y.t);
                return {};
            }
            break;
        // Xor and Eqv depend on both sides for each bit, so one Null always makes the result Null.
        default:
            break;
        }
        r = Variant::null();
        return {};
    }
    int64_t v;
    switch (op) {
    case BinaryOp::And:
        v = x.v & y.v;
        break;
    case BinaryOp::Or:
        v = x.v | y.v;
        break;
    case BinaryOp::Xor:
        v = x.v ^ y.v;
        break;
    case BinaryOp::Eqv:
        // Sets each bit in which the two sides agree: 5 Eqv 3 is the complement of 6, which is -7.
        v = ~(x.v ^ y.v);
        break;
    case BinaryOp::Imp:
        v = ~x.v | y.v;
        break;
    default:
        return ScriptError(autoErr::kTypeMismatch);
    }
    r = makeLogic(v, x.t, y.t);
    return {};
}

} // namespace

ScriptError binaryOp(BinaryOp op, const Variant& a, const Variant& b, Variant& result,
                     Operand aKind, Operand bKind) {
    // The operand kinds are passed on to the comparisons alone, where a numeric literal changes
    // how text is compared; the other operators look just at the values.
    switch (op) {
    case BinaryOp::Add:
        return opAdd(a, b, result);
    case BinaryOp::Concat:
        return opConcat(a, b, result);
    case BinaryOp::Sub:
        return opSub(a, b, result);
    case BinaryOp::Mul:
        return opMul(a, b, result);
    case BinaryOp::Div:
        return opDiv(a, b, result);
    case BinaryOp::IntDiv:
        return opIntDiv(a, b, result);
    case BinaryOp::Mod:
        return opMod(a, b, result);
    case BinaryOp::Pow:
        return opPow(a, b, result);
    case BinaryOp::Eq:
    case BinaryOp::Ne:
    case BinaryOp::Lt:
    case BinaryOp::Gt:
    case BinaryOp::Le:
    case BinaryOp::Ge:
        return opCompare(op, a, b, result, aKind, bKind);
    case BinaryOp::And:
    case BinaryOp::Or:
    case BinaryOp::Xor:
    case BinaryOp::Eqv:
    case BinaryOp::Imp:
        return logical(op, a, b, result);
    }
    return ScriptError(autoErr::kTypeMismatch);
}

} // namespace cronsage
