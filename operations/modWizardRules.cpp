/*
 * Converts between an operation's stored values and what the wizard shows, and works out previews
 * and calendar expressions. A stored parameter value is turned into shown text on loading, and
 * StoredParamForm turns the row back into a type and value on saving. NextMoments lists coming
 * runs or explains their absence, while CalendarExpression writes the day and time controls as one
 * expression. The functions share no state and report bad input in their results.
 */
#include "operations/modWizardRules.h"

#include "base/modText.h"
#include "operations/modScript.h"
#include "shared/CalendarEvent.h"

#include <QLocale>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace cronsage {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString ToQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Strips the blank character alone, so tabs and line breaks stay, unlike in TrimmedValue. A text
// of blanks gives an empty string.
std::string TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

} // namespace

QString FormatTime12(const QTime& time) {
    const int h = time.hour();
    // Hours 0 and 12 both leave remainder 0 and are shown as 12: 0:05 is "12:05 AM", 12:05 is
    // "12:05 PM", 13:05 is "1:05 PM".
    const int hour12 = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// Adds 90 minutes and cuts to the hour: 10:29 gives 11:59, so 11:00; 10:30 gives 12:00. Date and
// hour both come from the moved moment, so 23:10 leads to 00:00 of the next day.
QDateTime NewScheduleStart(const QDateTime& now) {
    const QDateTime ahead = now.addSecs(3600 + 1800);
    return QDateTime(ahead.date(), QTime(ahead.time().hour(), 0), ahead.timeZone());
}

QTime SpinTime(const QTime& base, int deltaMinutes) {
    // Seconds are dropped before stepping, so the result is on a full minute. 00:05 moved by -10
    // gives 23:55.
    const QTime minute(base.hour(), base.minute());
    return minute.addSecs(deltaMinutes * 60); // addSecs wraps around midnight
}

std::string MonthFirstDate(const QDate& date) {
    return std::to_string(date.month()) + "/" + std::to_string(date.day()) + "/" +
           std::to_string(date.year());
}

std::optional<std::string> StoredScheduleDate(std::string_view text, int referenceYear) {
    const auto date = ParseScheduleDate(text, referenceYear);
    if (!date) return std::nullopt;
    return MonthFirstDate(*date);
}

std::string TrimmedValue(std::string_view text) {
    return ToQ(text).trimmed().toStdString();
}

bool IsNumericValue(std::string_view text) {
    // The service checks stored numbers by the same rule before a run.
    return IsNumberText(TrimmedValue(text));
}

// The first test is needed for a text such as "5 ", which is a number once trimmed, while "5 0" is
// not.
bool IsNumericPrefix(std::string_view text) {
    // Every place the rule waits for more (after a sign, a point, an E) takes
    // a digit, so one digit more tells.
    return IsNumericValue(text) || IsNumericValue(std::string(text) + "0");
}

IntervalReading ReadIncrementInterval(std::string_view text) {
    IntervalReading reading;
    if (!IsNumericValue(text)) return reading;
    bool ok = false;
    const double number = QLocale::c().toDouble(ToQ(text).trimmed(), &ok);
    if (!ok || std::isnan(number)) return reading;
    // 2.5 becomes 2 and 3.5 becomes 4. The limits below apply to the rounded number, so 1.5 passes
    // as 2 and 32767.5 is too large.
    const double rounded = std::nearbyint(number); // halves to even in the default mode
    if (rounded < 2) return reading;
    // This has to come before the cast, since converting a double that does not fit the integer
    // type is undefined. The value stays at its default of 2, so callers must look at tooLarge.
    if (rounded > kMaxIncrementInterval) {
        reading.tooLarge = true;
        return reading;
    }
    reading.value = static_cast<std::int32_t>(rounded);
    return reading;
}

ParamKind ParamKindOf(std::string_view typeWord) {
    const std::string word = Lower(TrimSpaces(typeWord));
    if (word == "boolean") return ParamKind::Boolean;
    if (word == "numeric" || word == "integer" || word == "long" || word == "byte" || word == "num")
        return ParamKind::Numeric;
    if (word == "string") return ParamKind::Text;
    if (word == "browse") return ParamKind::Browse;
    // Any other word is taken as the name of an enumeration; whether it is declared only shows
    // when StoredParamForm looks it up.
    return ParamKind::Enumeration;
}

// Differs from DisplayName: a double underscore becomes two blanks here, not a dash.
std::string ParamRowText(std::string_view paramName) {
    std::string text(paramName);
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// StoredParamForm writes "True" or "False"; lower-casing lets that "True" match the list here.
std::string BooleanShownValue(std::string_view stored) {
    // The service's reading: these spellings, any case, blanks around ignored.
    const std::string word = Lower(TrimSpaces(stored));
    for (const char* yes : {"-1", "1", "yes", "true", "on"})
        if (word == yes) return std::string(kYesEnabled);
    return std::string(kNoDisabled);
}

// Only a value without a matching member sets kept. An empty stored value shows as empty with
// nothing kept, and StoredParamForm then stores the enumeration's first member for it.
EnumShown EnumShownValue(const clsEnumerator* enumerator, std::string_view stored) {
    EnumShown result;
    if (stored.empty()) return result;
    if (enumerator != nullptr) {
        const clsEnumValue* match = nullptr;
        // The comparison is exact, case included. There is no early exit, so of several names with
        // the same value the last declared is shown.
        for (const auto& value : enumerator->EnumValues)
            if (value->EnumValue == stored) match = value.get(); // the last one wins
        if (match != nullptr) {
            result.shown = DisplayName(match->EnumName);
            return result;
        }
    }
    result.shown = std::string(stored);
    result.kept = std::string(stored);
    return result;
}

// Exactly one of param and error is filled on every path. The kinds other than enumerations return
// from the switch; enumerations go on below it.
StoredParamResult StoredParamForm(std::string_view typeWord, std::string_view shown,
                                  const std::optional<std::string>& kept,
                                  std::string_view paramShown,
                                  const KeyedCollection<clsEnumerator>& enumerators) {
    StoredParamResult result;
    switch (ParamKindOf(typeWord)) {
    case ParamKind::Boolean: {
        // Only the first three letters count, in any case, so "Yes (Enabled)" and "yes" are both
        // stored as "True" and everything else as "False".
        const bool yes = shown.size() >= 3 && Lower(shown.substr(0, 3)) == "yes";
        result.param = StoredParam{ParamType::Boolean, yes ? "True" : "False"};
        return result;
    }
    case ParamKind::Numeric:
        if (!IsNumericValue(shown)) {
            result.error = "The value of \"" + std::string(paramShown) +
                           "\" must be a number: digits with an optional sign, decimal point "
                           "and exponent, such as 42, -1.5 or 2E3.";
            return result;
        }
        result.param = StoredParam{ParamType::Number, TrimmedValue(shown)};
        return result;
    case ParamKind::Text:
    case ParamKind::Browse:
        // Text is stored exactly as shown, with the blanks around it, whereas numbers are trimmed.
        result.param = StoredParam{ParamType::Text, std::string(shown)};
        return result;
    case ParamKind::Enumeration:
        break;
    }
    // Must come before the lookup: an unchanged value can then be saved even if its enumeration is
    // no longer declared or lacks that member.
    if (kept && shown == *kept) {
        result.param = StoredParam{ParamType::EnumMember, *kept};
        return result;
    }
    const clsEnumerator* enumerator = enumerators.Item(TrimSpaces(typeWord));
    if (enumerator == nullptr) {
        result.error = "Enumerator not found: " + std::string(typeWord);
        return result;
    }
    if (shown.empty()) {
        // Positions count from 1; the size_t asks for a position, not a name.
        const clsEnumValue* first = enumerator->EnumValues.Item(std::size_t{1});
        if (first == nullptr) {
            result.error = "The enumeration " + enumerator->EnumeratorName + " has no values.";
            return result;
        }
        result.param = StoredParam{ParamType::EnumMember, first->EnumValue};
        return result;
    }
    // The row shows the display form, so it is turned back into the written name first: "Copy -
    // All" is looked up as "Copy__All".
    const clsEnumValue* member = enumerator->EnumValues.Item(KeyName(shown));
    if (member == nullptr) {
        result.error = "The enumeration " + enumerator->EnumeratorName + " has no value named \"" +
                       std::string(shown) + "\" (parameter \"" + std::string(paramShown) + "\").";
        return result;
    }
    result.param = StoredParam{ParamType::EnumMember, member->EnumValue};
    return result;
}

// Manual is tested before enabled, so a disabled manual operation gets the manual sentence. The
// result holds either moments or a sentence; fewer moments than count is a normal result, with no
// sentence.
ScheduleOutlook NextMoments(bool enabled, const ScheduleFields& fields, const QDateTime& now,
                            const QTimeZone& zone, int count) {
    ScheduleOutlook outlook;
    if (fields.scheduleType == stManual) {
        outlook.sentence = "Manual schedule: the operation runs only when it is started by hand.";
        return outlook;
    }
    if (!enabled) {
        outlook.sentence = "The operation is disabled: it will not run on its schedule.";
        return outlook;
    }
    QDateTime from = now;
    // Parsed here first so that the sentence can give the column of the error, and so that a blank
    // expression gets a hint instead of an error.
    if (fields.scheduleType == stCalendar) {
        const CalendarParse parsed = ParseCalendarEvent(fields.calendar);
        if (!parsed.event) {
            outlook.sentence = fields.calendar.find_first_not_of(' ') == std::string::npos
                                   ? "Write a calendar expression, such as Mon..Fri 09:00."
                                   : "The expression cannot be read: " + parsed.error.message +
                                         " (column " + std::to_string(parsed.error.column) + ").";
            return outlook;
        }
    }
    for (int i = 0; i < count; ++i) {
        const NextDue next = NextDueMoment(fields, from, zone);
        if (!next.problem.empty()) {
            outlook.sentence = "The operation will not run: " + next.problem + ".";
            // A problem can turn up after some moments were found; they are dropped so that the
            // sentence stands alone.
            outlook.moments.clear();
            return outlook;
        }
        if (!next.when) break;
        outlook.moments.push_back(*next.when);
        // One millisecond past the found moment, so that the next turn searches for a later one.
        from = next.when->addMSecs(1);
    }
    if (outlook.moments.empty())
        outlook.sentence = fields.scheduleType == stCalendar
                               ? "The expression has no moment to come: the operation will not run."
                               : "The set moment has passed: the operation will not run.";
    return outlook;
}

namespace {

constexpr std::array<const char*, 7> kDayNames{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Runs of three or more as ranges: "Mon..Fri", "Mon,Wed,Fri", "Sat,Sun".
std::string WeekdayList(const std::array<bool, 7>& days) {
    std::string out;
    for (int d = 0; d < 7;) {
        if (!days[static_cast<std::size_t>(d)]) {
            ++d;
            continue;
        }
        // Finds the last day of an unbroken run. Monday, Tuesday, Wednesday and Friday give
        // "Mon..Wed,Fri". Runs do not wrap past Sunday: Saturday to Monday is written
        // "Mon,Sat,Sun".
        int end = d;
        while (end + 1 < 7 && days[static_cast<std::size_t>(end + 1)])
            ++end;
        if (!out.empty()) out += ',';
        out += kDayNames[static_cast<std::size_t>(d)];
        // Two neighbouring days are listed with a comma, as in "Sat,Sun"; only three or more
        // become a range.
        if (end - d >= 2) {
            out += std::string("..") + kDayNames[static_cast<std::size_t>(end)];
        } else if (end > d) {
            out += std::string(",") + kDayNames[static_cast<std::size_t>(end)];
        }
        d = end + 1;
    }
    return out;
}

} // namespace

// Reads and checks the times, writes them as one time part, then puts the weekdays and the date in
// front. The expression is set only at the end, so every error return leaves it empty.
CalendarWriting CalendarExpression(const CalendarChoice& choice) {
    CalendarWriting written;
    std::vector<QTime> times;
    for (const QString& part :
         QString::fromStdString(choice.times).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty()) continue;
        const auto time = ParseScheduleTime(part.trimmed().toStdString());
        if (!time) {
            written.error = "\"" + part.trimmed().toStdString() + "\" is not a time of day.";
            return written;
        }
        // Repeats are dropped, so "9:00, 09:00" counts as one time.
        if (std::find(times.begin(), times.end(), *time) == times.end()) times.push_back(*time);
    }
    if (times.empty()) {
        written.error = "Enter a time of day, such as 9:00.";
        return written;
    }
    // Puts the hours or minutes in rising order however they were typed, and makes front() the
    // earliest time.
    std::sort(times.begin(), times.end());
    const auto same = [&](auto part) {
        return std::all_of(times.begin(), times.end(),
                           [&](const QTime& t) { return part(t) == part(times.front()); });
    };
    // Seconds belong to this comparison: 8:00:00 and 12:00:30 do not share their minute. A single
    // time passes both tests and is written by the first branch of the loop.
    const bool sameMinute = same([](const QTime& t) { return t.minute() * 60 + t.second(); });
    const bool sameHour = same([](const QTime& t) { return t.hour(); });
    if (!sameMinute && !sameHour) {
        written.error = "Times of day in one calendar schedule must share their minutes (8:00, "
                        "12:00) or their hour (9:00, 9:30).";
        return written;
    }
    std::string hours, minutes;
    std::string seconds =
        times.front().second() != 0 ? ":" + TwoDigits(times.front().second()) : std::string();
    for (const QTime& t : times) {
        const std::string h = TwoDigits(t.hour());
        const std::string m = TwoDigits(t.minute());
        // Shared minutes collect the hours, so 8:00 and 12:00 give "08,12:00"; a shared hour
        // collects the minutes, so 9:00 and 9:30 give "09:00,30".
        if (sameMinute) {
            if (!hours.empty()) hours += ',';
            hours += h;
            minutes = m;
        } else {
            hours = h;
            if (!minutes.empty()) minutes += ',';
            minutes += m;
            // Only times that share just their hour can fail here, such as 9:00:00 and 9:30:15,
            // because sameMinute already covers the seconds.
            if (t.second() != times.front().second()) {
                written.error = "Times of day in one calendar schedule must share their seconds.";
                return written;
            }
        }
    }
    const std::string time = hours + ":" + minutes + seconds;

    // All seven days restrict as little as none, so both leave the weekday part out.
    const bool anyWeekday =
        std::all_of(choice.weekdays.begin(), choice.weekdays.end(), [](bool on) { return on; }) ||
        std::none_of(choice.weekdays.begin(), choice.weekdays.end(), [](bool on) { return on; });
    // Stays empty for day 0 and for any number outside the ranges below, which leaves the date
    // part out.
    std::string date;
    const int day = choice.monthDay;
    if (day >= 1 && day <= 31) {
        date = "*-*-" + TwoDigits(day);
    } else if (day == CalendarChoice::kLastDay) {
        // The tilde counts days back from the end of the month, so 01 is the last day whatever the
        // month's length.
        date = "*-*~01";
    } else if (day >= CalendarChoice::kWeek1 && day < CalendarChoice::kLastWeek) {
        // Each choice covers seven days: kWeek1 (33) gives 01..07, 34 gives 08..14 and 36 gives
        // 22..28. Since every weekday falls once in such a span, adding Mon to the first means the
        // first Monday.
        const int first = (day - CalendarChoice::kWeek1) * 7 + 1;
        date = "*-*-" + TwoDigits(first) + ".." + TwoDigits(first + 6);
    } else if (day == CalendarChoice::kLastWeek) {
        // Starts at the seventh day from the end and goes on day by day to the last.
        date = "*-*~07/1";
    }
    // Each part brings its own trailing blank, so leaving one out leaves no gap: weekdays, then
    // date, then time, as in "Mon *-*-01..07 10:00".
    std::string expression = anyWeekday ? std::string() : WeekdayList(choice.weekdays) + " ";
    if (!date.empty()) expression += date + " ";
    written.expression = expression + time;
    return written;
}

} // namespace cronsage
