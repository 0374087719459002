#include "shared/CalendarEvent.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>

namespace cronsage {

namespace {

constexpr int kUsecPerSec = 1000000;
constexpr int kMinYear = 1970;
constexpr int kMaxYear = 2199;
constexpr std::size_t kMaxListLength = 240; // as many elements as systemd takes in one list

// The messages of the reader, one per fault; %1 and %2 are filled in.
#define CRONSAGE_CALENDAR_ERRORS(X)                                                                \
    X(Empty, "the expression is empty")                                                            \
    X(NotWeekday, "'%1' is not a weekday")                                                         \
    X(NotWeekdayOrShorthand, "'%1' is neither a weekday nor a shorthand such as daily")            \
    X(WeekdayRangeBackward, "weekday range '%1' ends before it starts")                            \
    X(WeekdayRangeOpen, "weekday range '%1' has no end")                                           \
    X(WeekdayRangeTwice, "'%1' holds two ranges in a row")                                         \
    X(NotNumber, "'%1' is not a number")                                                           \
    X(NumberTooLarge, "'%1' is too large")                                                         \
    X(StarRepeat, "'%1' has no start value: write 0/%2 (or 1/%2 for days and months)")             \
    X(FractionNotSeconds, "'%1': only seconds may have a fraction")                                \
    X(RepeatZero, "'%1' repeats every 0")                                                          \
    X(TooManyValues, "a list holds more than 240 values")                                          \
    X(Unexpected, "unexpected '%1'")                                                               \
    X(EndOfMonthPlace, "'~' may only stand between the month and the day")                         \
    X(TimeNeedsMinutes, "the time '%1' needs minutes, as in %1:00")                                \
    X(UnknownZone, "'%1' is not a known time zone")                                                \
    X(OutOfRange, "%1 is out of range (%2)")                                                       \
    X(RangeBackward, "%1 ends before it starts")                                                   \
    X(RangeTooShort, "'%1' spans less than its one-second step")                                   \
    X(RepeatTooLarge, "%1: the step may be at most %2")                                            \
    X(TimestampRange, "'%1' is not a moment from 1970 to 2199")

enum class Fault {
#define CRONSAGE_CALENDAR_ENUM(name, text) name,
    CRONSAGE_CALENDAR_ERRORS(CRONSAGE_CALENDAR_ENUM)
#undef CRONSAGE_CALENDAR_ENUM
};

constexpr std::array kFaultText{
#define CRONSAGE_CALENDAR_TEXT(name, text) text,
    CRONSAGE_CALENDAR_ERRORS(CRONSAGE_CALENDAR_TEXT)
#undef CRONSAGE_CALENDAR_TEXT
};

std::string Message(Fault fault, std::string_view a = {}, std::string_view b = {}) {
    std::string out;
    const std::string_view text = kFaultText[static_cast<std::size_t>(fault)];
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? a : b;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct WeekdayName {
    std::string_view name;
    int number; // 0 Monday .. 6 Sunday
};
constexpr std::array<WeekdayName, 14> kWeekdayNames{{
    {"Monday", 0},
    {"Mon", 0},
    {"Tuesday", 1},
    {"Tue", 1},
    {"Wednesday", 2},
    {"Wed", 2},
    {"Thursday", 3},
    {"Thu", 3},
    {"Friday", 4},
    {"Fri", 4},
    {"Saturday", 5},
    {"Sat", 5},
    {"Sunday", 6},
    {"Sun", 6},
}};
constexpr std::array<std::string_view, 7> kWeekdayShort{"Mon", "Tue", "Wed", "Thu",
                                                        "Fri", "Sat", "Sun"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}
bool EndsWithWord(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           SameWord(text.substr(text.size() - suffix.size()), suffix);
}

std::optional<int> WeekdayNumber(std::string_view word) {
    for (const WeekdayName& day : kWeekdayNames)
        if (SameWord(word, day.name)) return day.number;
    return std::nullopt;
}

// A name systemd would look up as a zone file: letters, digits and
// "/_-+", no empty or dot path element.
bool LooksLikeZoneName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/' || !IsLetter(name.front()))
        return false;
    for (const char c : name)
        if (!IsLetter(c) && !IsDigit(c) && c != '/' && c != '_' && c != '-' && c != '+')
            return false;
    return name.find("//") == std::string_view::npos;
}

bool IsKnownZone(std::string_view name) {
    if (!LooksLikeZoneName(name)) return false;
    // The zone's own data decides: the list of available names leaves out
    // names such as Etc/UTC that the system's zone files have.
    return QTimeZone(QByteArray(name.data(), static_cast<qsizetype>(name.size()))).isValid();
}

CalendarChain Single(int value) {
    return {CalendarComponent{value, -1, 0}};
}

std::string Padded(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

// A component value as written: seconds with their fraction, others padded.
std::string Value(int value, int width, bool usec) {
    if (!usec) return Padded(value, width);
    std::string out = Padded(value / kUsecPerSec, width);
    if (value % kUsecPerSec > 0) out += "." + Padded(value % kUsecPerSec, 6);
    return out;
}

std::string FormatChain(const CalendarChain& chain, int width, bool usec) {
    if (chain.empty()) return "*";
    const int unit = usec ? kUsecPerSec : 1;
    if (usec && chain.size() == 1 && chain[0].start == 0 && chain[0].stop == -1 &&
        chain[0].repeat == unit)
        return "*";
    std::string out;
    for (const CalendarComponent& c : chain) {
        if (!out.empty()) out += ',';
        out += Value(c.start, width, usec);
        if (c.stop > 0) out += ".." + Value(c.stop, width, usec);
        if (c.repeat > 0 && !(c.stop > 0 && c.repeat == unit)) {
            out += "/" + std::to_string(c.repeat / unit);
            if (c.repeat % unit > 0) out += "." + Padded(c.repeat % unit, 6);
        }
    }
    return out;
}

std::string FormatWeekdays(std::uint8_t bits) {
    std::string out;
    int runStart = -1;
    for (int day = 0; day <= 7; ++day) {
        const bool on = day < 7 && (bits & (1u << day)) != 0;
        if (on && runStart < 0) {
            if (!out.empty()) out += ',';
            out += kWeekdayShort[static_cast<std::size_t>(day)];
            runStart = day;
        } else if (!on && runStart >= 0) {
            if (day > runStart + 1) {
                out += day > runStart + 2 ? ".." : ",";
                out += kWeekdayShort[static_cast<std::size_t>(day - 1)];
            }
            runStart = -1;
        }
    }
    return out;
}

// Where each chain began, for the column of a range fault.
struct ChainColumns {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class Reader {
public:
    Reader(std::string_view body, int base) : text_(body), base_(base) {}

    std::optional<CalendarError> read(CalendarEvent& event, ChainColumns& columns) {
        if (auto fault = readWeekdays(event)) return fault;
        if (auto fault = readDate(event, columns)) return fault;
        if (auto fault = readTime(event, columns)) return fault;
        skipBlanks();
        if (pos_ < text_.size()) return failAt(pos_, Fault::Unexpected, token(pos_));
        return std::nullopt;
    }

    int column(std::size_t at) const { return base_ + static_cast<int>(at) + 1; }

private:
    char at(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
    char peek() const { return at(pos_); }
    void skipBlanks() {
        while (peek() == ' ')
            ++pos_;
    }

    // The text a fault names: from i to the next blank.
    std::string token(std::size_t i) const {
        std::size_t end = i;
        while (end < text_.size() && text_[end] != ' ')
            ++end;
        return std::string(text_.substr(i, std::max<std::size_t>(end - i, 1)));
    }

    CalendarError failAt(std::size_t i, Fault fault, std::string_view a = {},
                         std::string_view b = {}) const {
        return {Message(fault, a, b), column(i)};
    }

    std::optional<CalendarError> readWeekdays(CalendarEvent& event) {
        if (!IsLetter(peek())) return std::nullopt;
        int rangeFrom = -1;
        std::size_t rangeAt = 0;
        for (;;) {
            const std::size_t wordAt = pos_;
            while (IsLetter(peek()))
                ++pos_;
            const std::string_view word = text_.substr(wordAt, pos_ - wordAt);
            const auto day = WeekdayNumber(word);
            if (!day) {
                const bool alone = wordAt == 0 && pos_ == text_.size();
                return failAt(wordAt, alone ? Fault::NotWeekdayOrShorthand : Fault::NotWeekday,
                              token(wordAt));
            }
            event.weekdays |= static_cast<std::uint8_t>(1u << *day);
            if (rangeFrom >= 0) {
                if (rangeFrom > *day)
                    return failAt(rangeAt, Fault::WeekdayRangeBackward,
                                  text_.substr(rangeAt, pos_ - rangeAt));
                for (int d = rangeFrom + 1; d < *day; ++d)
                    event.weekdays |= static_cast<std::uint8_t>(1u << d);
            }
            if (peek() == '\0') return std::nullopt;
            if (peek() == ' ') {
                skipBlanks();
                return std::nullopt;
            }
            if (peek() == '.' || peek() == '-') {
                if (rangeFrom >= 0)
                    return failAt(rangeAt, Fault::WeekdayRangeTwice, token(rangeAt));
                if (peek() == '.' && at(pos_ + 1) != '.')
                    return failAt(pos_, Fault::Unexpected, token(pos_));
                rangeFrom = *day;
                rangeAt = wordAt;
                pos_ += peek() == '.' ? 2 : 1;
            } else if (peek() == ',') {
                rangeFrom = -1;
                ++pos_;
            } else {
                return failAt(pos_, Fault::Unexpected, token(pos_));
            }
            if (peek() == '\0' || peek() == ' ') {
                if (rangeFrom >= 0)
                    return failAt(rangeAt, Fault::WeekdayRangeOpen,
                                  text_.substr(rangeAt, pos_ - rangeAt));
                skipBlanks();
                return std::nullopt;
            }
        }
    }

    std::optional<CalendarError> readNumber(bool usec, int& value) {
        const std::size_t from = pos_;
        if (!IsDigit(peek())) return failAt(pos_, Fault::NotNumber, token(pos_));
        long long whole = 0;
        while (IsDigit(peek())) {
            whole = std::min<long long>(whole * 10 + (peek() - '0'), LLONG_MAX / 100);
            ++pos_;
        }
        if (peek() == '.' && at(pos_ + 1) != '.') {
            if (!usec) return failAt(from, Fault::FractionNotSeconds, token(from));
            ++pos_;
            if (!IsDigit(peek())) return failAt(pos_, Fault::NotNumber, token(pos_));
            long long fraction = 0;
            int digits = 0;
            while (IsDigit(peek())) {
                if (digits < 6) {
                    fraction = fraction * 10 + (peek() - '0');
                    ++digits;
                }
                ++pos_;
            }
            for (; digits < 6; ++digits)
                fraction *= 10;
            whole = whole * kUsecPerSec + fraction;
        } else if (usec) {
            whole *= kUsecPerSec;
        }
        if (whole > INT_MAX)
            return failAt(from, Fault::NumberTooLarge, text_.substr(from, pos_ - from));
        value = static_cast<int>(whole);
        return std::nullopt;
    }

    std::optional<CalendarError> readChain(bool usec, CalendarChain& chain) {
        chain.clear();
        if (peek() == '*') {
            ++pos_;
            if (peek() == '/') {
                const std::size_t from = pos_ + 1;
                std::size_t end = from;
                while (IsDigit(at(end)))
                    ++end;
                return failAt(pos_ - 1, Fault::StarRepeat, token(pos_ - 1),
                              text_.substr(from, end - from));
            }
            if (usec) chain = {CalendarComponent{0, -1, kUsecPerSec}};
            return std::nullopt;
        }
        for (;;) {
            if (chain.size() >= kMaxListLength) return failAt(pos_, Fault::TooManyValues);
            const std::size_t from = pos_;
            CalendarComponent c;
            if (auto fault = readNumber(usec, c.start)) return fault;
            if (peek() == '.' && at(pos_ + 1) == '.') {
                pos_ += 2;
                if (auto fault = readNumber(usec, c.stop)) return fault;
                c.repeat = usec ? kUsecPerSec : 1;
            }
            if (peek() == '/') {
                ++pos_;
                if (auto fault = readNumber(usec, c.repeat)) return fault;
                if (c.repeat == 0)
                    return failAt(from, Fault::RepeatZero, text_.substr(from, pos_ - from));
            } else if (usec && c.stop >= 0 && c.start + c.repeat > c.stop) {
                return failAt(from, Fault::RangeTooShort, text_.substr(from, pos_ - from));
            }
            const char next = peek();
            if (next != '\0' && next != ' ' && next != ',' && next != '-' && next != '~' &&
                next != ':')
                return failAt(pos_, Fault::Unexpected, token(pos_));
            chain.push_back(c);
            if (next != ',') return std::nullopt;
            ++pos_;
        }
    }

    std::optional<CalendarError> readDate(CalendarEvent& event, ChainColumns& columns) {
        const std::size_t start = pos_;
        if (peek() == '\0') return std::nullopt;
        CalendarChain first, second, third;
        if (auto fault = readChain(false, first)) return fault;
        if (peek() == '\0' || peek() == ':') {
            pos_ = start; // a time, not a date
            return std::nullopt;
        }
        if (peek() == '~') {
            event.endOfMonth = true;
        } else if (peek() != '-') {
            return failAt(pos_, Fault::Unexpected, token(pos_));
        }
        ++pos_;
        const std::size_t secondAt = pos_;
        if (auto fault = readChain(false, second)) return fault;
        if (peek() == '\0' || peek() == ' ') {
            skipBlanks();
            event.month = std::move(first);
            event.day = std::move(second);
            columns.month = column(start);
            columns.day = column(secondAt);
            return std::nullopt;
        }
        if (event.endOfMonth) return failAt(pos_, Fault::EndOfMonthPlace);
        if (peek() == '~') {
            event.endOfMonth = true;
        } else if (peek() != '-') {
            return failAt(pos_, Fault::Unexpected, token(pos_));
        }
        ++pos_;
        const std::size_t thirdAt = pos_;
        if (auto fault = readChain(false, third)) return fault;
        if (peek() != '\0' && peek() != ' ') return failAt(pos_, Fault::Unexpected, token(pos_));
        skipBlanks();
        event.year = std::move(first);
        event.month = std::move(second);
        event.day = std::move(third);
        columns.year = column(start);
        columns.month = column(secondAt);
        columns.day = column(thirdAt);
        return std::nullopt;
    }

    std::optional<CalendarError> readTime(CalendarEvent& event, ChainColumns& columns) {
        if (peek() == '\0') {
            // No time: midnight.
            event.hour = Single(0);
            event.minute = Single(0);
            event.second = Single(0);
            return std::nullopt;
        }
        const std::size_t hourAt = pos_;
        if (auto fault = readChain(false, event.hour)) return fault;
        if (peek() != ':') {
            if (peek() == '\0' || peek() == ' ')
                return failAt(hourAt, Fault::TimeNeedsMinutes, text_.substr(hourAt, pos_ - hourAt));
            return failAt(pos_, Fault::Unexpected, token(pos_));
        }
        ++pos_;
        const std::size_t minuteAt = pos_;
        if (auto fault = readChain(false, event.minute)) return fault;
        columns.hour = column(hourAt);
        columns.minute = column(minuteAt);
        if (peek() == '\0' || peek() == ' ') {
            event.second = Single(0);
            return std::nullopt;
        }
        if (peek() != ':') return failAt(pos_, Fault::Unexpected, token(pos_));
        ++pos_;
        columns.second = column(pos_);
        if (auto fault = readChain(true, event.second)) return fault;
        return std::nullopt;
    }

    std::string_view text_;
    int base_;
    std::size_t pos_ = 0;
};

void NormalizeChain(CalendarChain& chain) {
    for (CalendarComponent& c : chain) {
        // A range holds whole steps; a repetition that cannot fire twice is a value.
        if (c.stop > c.start && c.repeat > 0) c.stop -= (c.stop - c.start) % c.repeat;
        if ((c.stop > c.start && c.start + c.repeat > c.stop) || c.start == c.stop) {
            c.repeat = 0;
            c.stop = -1;
        }
    }
    std::sort(chain.begin(), chain.end(),
              [](const CalendarComponent& a, const CalendarComponent& b) {
                  if (a.start != b.start) return a.start < b.start;
                  if (a.stop != b.stop) return a.stop < b.stop;
                  return a.repeat < b.repeat;
              });
    chain.erase(std::unique(chain.begin(), chain.end()), chain.end());
}

void FixYears(CalendarChain& chain) {
    // Two digits: 00-69 are 2000-2069, 70-99 are 1970-1999.
    const auto fix = [](int& year) {
        if (year >= 0 && year < 70)
            year += 2000;
        else if (year >= 70 && year < 100)
            year += 1900;
    };
    for (CalendarComponent& c : chain) {
        fix(c.start);
        if (c.stop >= 0) fix(c.stop);
    }
}

std::optional<CalendarError> CheckChain(const CalendarChain& chain, int from, int to,
                                        std::string_view what, int width, bool usec, int column) {
    const auto shown = [&](int v) { return Value(v, width, usec); };
    for (const CalendarComponent& c : chain) {
        const std::string limits = shown(from) + ".." + shown(to);
        if (c.start < from || c.start > to)
            return CalendarError{
                Message(Fault::OutOfRange, std::string(what) + " " + shown(c.start), limits),
                column};
        if (c.stop >= 0 && (c.stop < from || c.stop > to))
            return CalendarError{
                Message(Fault::OutOfRange, std::string(what) + " " + shown(c.stop), limits),
                column};
        const std::string written = std::string(what) + " " + FormatChain({c}, width, usec);
        if (c.repeat > to - from)
            return CalendarError{Message(Fault::RepeatTooLarge, written, shown(to - from)), column};
        if (c.stop >= 0 && c.start + c.repeat > c.stop)
            return CalendarError{Message(Fault::RangeBackward, written), column};
    }
    return std::nullopt;
}

std::optional<CalendarError> Check(const CalendarEvent& e, const ChainColumns& at) {
    if (auto f = CheckChain(e.year, kMinYear, kMaxYear, "year", 4, false, at.year)) return f;
    if (auto f = CheckChain(e.month, 1, 12, "month", 2, false, at.month)) return f;
    if (auto f = CheckChain(e.day, 1, e.endOfMonth ? 28 : 31,
                            e.endOfMonth ? "day from the month's end" : "day", 2, false, at.day))
        return f;
    if (auto f = CheckChain(e.hour, 0, 23, "hour", 2, false, at.hour)) return f;
    if (auto f = CheckChain(e.minute, 0, 59, "minute", 2, false, at.minute)) return f;
    return CheckChain(e.second, 0, 60 * kUsecPerSec - 1, "second", 2, true, at.second);
}

std::optional<CalendarEvent> Shorthand(std::string_view word) {
    CalendarEvent e;
    const auto midnight = [&e] {
        e.hour = Single(0);
        e.minute = Single(0);
        e.second = Single(0);
    };
    if (SameWord(word, "minutely")) {
        e.second = Single(0);
    } else if (SameWord(word, "hourly")) {
        e.minute = Single(0);
        e.second = Single(0);
    } else if (SameWord(word, "daily")) {
        midnight();
    } else if (SameWord(word, "weekly")) {
        e.weekdays = 1;
        midnight();
    } else if (SameWord(word, "monthly")) {
        e.day = Single(1);
        midnight();
    } else if (SameWord(word, "yearly") || SameWord(word, "annually") ||
               SameWord(word, "anually")) {
        e.month = Single(1);
        e.day = Single(1);
        midnight();
    } else if (SameWord(word, "quarterly")) {
        e.month = {{1, -1, 0}, {4, -1, 0}, {7, -1, 0}, {10, -1, 0}};
        e.day = Single(1);
        midnight();
    } else if (SameWord(word, "semiannually") || SameWord(word, "semi-annually") ||
               SameWord(word, "biannually") || SameWord(word, "bi-annually")) {
        e.month = {{1, -1, 0}, {7, -1, 0}};
        e.day = Single(1);
        midnight();
    } else {
        return std::nullopt;
    }
    return e;
}

// "@1234567890": one moment in UTC.
std::optional<CalendarError> ReadTimestamp(std::string_view body, int base, CalendarEvent& e) {
    const std::string_view digits = body.substr(1);
    const auto fail = [&](Fault fault, int at) {
        return CalendarError{Message(fault, body), base + at + 1};
    };
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit))
        return fail(Fault::NotNumber, 0);
    if (digits.size() > 12) return fail(Fault::TimestampRange, 0);
    const qint64 seconds = std::stoll(std::string(digits));
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    if (moment.date().year() > kMaxYear) return fail(Fault::TimestampRange, 0);
    e.year = Single(moment.date().year());
    e.month = Single(moment.date().month());
    e.day = Single(moment.date().day());
    e.hour = Single(moment.time().hour());
    e.minute = Single(moment.time().minute());
    e.second = Single(moment.time().second() * kUsecPerSec);
    e.utc = true;
    return std::nullopt;
}

} // namespace

CalendarParse ParseCalendarEvent(std::string_view text) {
    CalendarParse result;
    std::size_t first = 0;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    std::size_t last = text.size();
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    std::string_view body = text.substr(first, last - first);
    const int base = static_cast<int>(first);
    if (body.empty()) {
        result.error = {Message(Fault::Empty), 1};
        return result;
    }

    CalendarEvent event;
    // A zone comes last: " UTC" in any case, or the name of a zone.
    std::string_view lastWord;
    std::size_t lastWordAt = std::string_view::npos;
    if (const std::size_t space = body.rfind(' '); space != std::string_view::npos) {
        lastWordAt = space + 1;
        lastWord = body.substr(lastWordAt);
    }
    if (!lastWord.empty() && EndsWithWord(body, " UTC")) {
        event.utc = true;
    } else if (!lastWord.empty() && IsKnownZone(lastWord)) {
        if (lastWord == "UTC")
            event.utc = true;
        else
            event.zone = std::string(lastWord);
    }
    if (event.utc || !event.zone.empty()) {
        body = body.substr(0, lastWordAt - 1);
        while (!body.empty() && body.back() == ' ')
            body.remove_suffix(1);
        lastWordAt = std::string_view::npos;
    }

    ChainColumns columns;
    if (const auto shorthand = Shorthand(body)) {
        const bool utc = event.utc;
        std::string zone = std::move(event.zone);
        event = *shorthand;
        event.utc = utc;
        event.zone = std::move(zone);
    } else if (!body.empty() && body.front() == '@') {
        if (event.utc || !event.zone.empty()) {
            result.error = {Message(Fault::Unexpected, lastWord),
                            base + static_cast<int>(body.size()) + 2};
            return result;
        }
        if (auto fault = ReadTimestamp(body, base, event)) {
            result.error = *fault;
            return result;
        }
    } else {
        Reader reader(body, base);
        if (auto fault = reader.read(event, columns)) {
            // A misspelt zone fails where it stands: say so rather than
            // complain about the text as a date or time.
            if (lastWordAt != std::string_view::npos &&
                fault->column >= reader.column(lastWordAt) && IsLetter(lastWord.front()) &&
                !WeekdayNumber(lastWord) && LooksLikeZoneName(lastWord))
                fault =
                    CalendarError{Message(Fault::UnknownZone, lastWord), reader.column(lastWordAt)};
            result.error = *fault;
            return result;
        }
    }

    if (event.weekdays >= 0x7f) event.weekdays = 0;
    if (event.day.empty()) event.endOfMonth = false;
    FixYears(event.year);
    for (CalendarChain* chain :
         {&event.year, &event.month, &event.day, &event.hour, &event.minute, &event.second})
        NormalizeChain(*chain);
    if (auto fault = Check(event, columns)) {
        if (fault->column == 0) fault->column = base + 1;
        result.error = *fault;
        return result;
    }
    result.event = std::move(event);
    return result;
}

std::string NormalizedCalendar(const CalendarEvent& e) {
    std::string out;
    if (e.weekdays != 0 && e.weekdays < 0x7f) out = FormatWeekdays(e.weekdays) + " ";
    out += FormatChain(e.year, 4, false) + "-" + FormatChain(e.month, 2, false) +
           (e.endOfMonth ? "~" : "-") + FormatChain(e.day, 2, false) + " " +
           FormatChain(e.hour, 2, false) + ":" + FormatChain(e.minute, 2, false) + ":" +
           FormatChain(e.second, 2, true);
    if (e.utc)
        out += " UTC";
    else if (!e.zone.empty())
        out += " " + e.zone;
    return out;
}

} // namespace cronsage
