#pragma once

// The operation wizard's rules as pure functions: how times are shown and
// stepped, how the interval box is read, which parameter values count as
// numbers, how stored parameter values are shown and turned back into their
// stored form, and which moments a schedule will run at.

#include "operations/KeyedCollection.h"
#include "operations/clsEnumerator.h"
#include "shared/ParamType.h"
#include "shared/modSchedule.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

// The shown texts of a Boolean parameter.
inline constexpr std::string_view kYesEnabled = "Yes (Enabled)";
inline constexpr std::string_view kNoDisabled = "No (Disabled)";

// The largest interval the schedule timer can hold (a 16-bit quantity).
inline constexpr std::int32_t kMaxIncrementInterval = 32767;

// "12:00 AM", "9:05 AM", "1:15 PM": hour without a leading zero, two-digit
// minutes, the AM/PM suffix.
QString FormatTime12(const QTime& time);

// base moved by delta minutes on a 24-hour clock that wraps at midnight.
QTime SpinTime(const QTime& base, int deltaMinutes);

// Where a new schedule starts: an hour ahead on the nearest full hour (30 to
// 90 minutes away), so the moment has not passed by the time it is saved.
QDateTime NewScheduleStart(const QDateTime& now);

// A date as month/day/year without leading zeros ("1/5/2015"): the form in
// which dates are stored, whatever the system's date order.
std::string MonthFirstDate(const QDate& date);

// The stored form of a start date as typed or loaded: read the way the
// service reads it, then written month first. None when it cannot be read.
std::optional<std::string> StoredScheduleDate(std::string_view text, int referenceYear);

// Whether a parameter value is a number the service can paste into a script
// call as it stands: optional sign, digits, optional fraction, optional
// exponent, blanks around ignored. No thousands separators, no hexadecimal.
bool IsNumericValue(std::string_view text);
// Whether text can still become such a number as more is typed after it: a
// number already, or one that a digit more would make ("", "-", "1.", "2E").
bool IsNumericPrefix(std::string_view text);
// The value without the blanks and line breaks around it.
std::string TrimmedValue(std::string_view text);

// The interval box read as a number of units.
struct IntervalReading {
    std::int32_t value = 2; // what is stored
    bool tooLarge = false;  // above kMaxIncrementInterval: refuse, do not store
    friend bool operator==(const IntervalReading&, const IntervalReading&) = default;
};
// A text that is not numeric, or a number that rounds below 2, reads as 2;
// halves round to the even neighbour.
IntervalReading ReadIncrementInterval(std::string_view text);

// What kind of editor and stored code a parameter's type word stands for.
enum class ParamKind { Boolean, Numeric, Text, Browse, Enumeration };
ParamKind ParamKindOf(std::string_view typeWord);

// A parameter's row text: its written name with every "_" shown as " ".
std::string ParamRowText(std::string_view paramName);

// The shown value of a stored Boolean: "Yes (Enabled)" for every spelling the
// service runs as true, "No (Disabled)" otherwise.
std::string BooleanShownValue(std::string_view stored);

// How a stored enumeration value is shown. A value that names no member of
// the enumeration (or an enumeration that is not declared) is shown as
// stored and kept, so saving without a change writes it back unchanged.
struct EnumShown {
    std::string shown;
    std::optional<std::string> kept;
    friend bool operator==(const EnumShown&, const EnumShown&) = default;
};
EnumShown EnumShownValue(const clsEnumerator* enumerator, std::string_view stored);

// One parameter in its stored form: OperationParams' ParamType and ParamValue.
struct StoredParam {
    ParamType type = ParamType::Text;
    std::string value;
    friend bool operator==(const StoredParam&, const StoredParam&) = default;
};

struct StoredParamResult {
    std::optional<StoredParam> param;
    std::string error; // why the row cannot be stored; empty when it can
};

// A parameter row's stored form from its type word and shown value; kept is
// the loaded value an enumeration row shows unchanged. paramShown names the
// parameter in the error texts.
StoredParamResult StoredParamForm(std::string_view typeWord, std::string_view shown,
                                  const std::optional<std::string>& kept,
                                  std::string_view paramShown,
                                  const KeyedCollection<clsEnumerator>& enumerators);

// The moments an operation will run at next, or the sentence that says why
// it will not run; computed with the service's own next-due function.
struct ScheduleOutlook {
    std::vector<QDateTime> moments;
    std::string sentence; // empty when moments are listed
};
ScheduleOutlook NextMoments(bool enabled, const ScheduleFields& fields, const QDateTime& now,
                            const QTimeZone& zone, int count = 3);

// The simple controls of a calendar schedule.
struct CalendarChoice {
    std::array<bool, 7> weekdays{}; // Monday first; none or all: any day of the week
    // 0 any day, 1..31 that day, kLastDay the last day, kWeek1..kLastWeek
    // days 1-7 .. 22-28 and the last seven (with a weekday: its nth in the month).
    int monthDay = 0;
    std::string times = "9:00"; // times of day, "8:00, 12:00" or "6:00 PM"
    static constexpr int kLastDay = 32;
    static constexpr int kWeek1 = 33;
    static constexpr int kLastWeek = 37;
};

struct CalendarWriting {
    std::string expression; // empty when error is set
    std::string error;
};

// The calendar expression the controls describe: "Mon..Fri 09:00",
// "*-*~01 23:00", "Mon *-*-01..07 10:00". Several times must share their
// minutes or their hour, as one expression can only say that.
CalendarWriting CalendarExpression(const CalendarChoice& choice);

} // namespace cronsage
