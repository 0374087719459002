/*
 * Holds the rules behind the wizard's fields, without widgets: how times and dates are written,
 * which numbers are accepted, how parameter values are shown and stored, and when a schedule runs
 * next. Parameter values make a round trip. ParamKindOf picks the kind from the type word,
 * BooleanShownValue and EnumShownValue turn stored text into shown text, and StoredParamForm turns
 * shown text back or gives an error. Nothing is remembered between calls.
 */
#include "manager/modWizardRules.h"

#include "base/modText.h"
#include "manager/modScript.h"

#include <QLocale>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace cronsage {

namespace {

QString ToQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

} // namespace

QString FormatTime12(const QTime& time) {
    const int h = time.hour();
    // Hours 0 and 12 both show as 12: 00:05 gives "12:05 AM", 12:05 gives "12:05 PM" and 13:05
    // gives "1:05 PM".
    const int hour12 = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QTime SpinTime(const QTime& base, int deltaMinutes) {
    // Drops the seconds of base, so 23:59:40 spun by 1 gives 00:00:00.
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

IntervalReading ReadIncrementInterval(std::string_view text) {
    IntervalReading reading;
    if (!IsNumericValue(text)) return reading;
    bool ok = false;
    const double number = QLocale::c().toDouble(ToQ(text).trimmed(), &ok);
    if (!ok || std::isnan(number)) return reading;
    const double rounded = std::nearbyint(number); // halves to even in the default mode
    // Tested after rounding: 1.5 becomes 2 and is taken, 1.4 becomes 1 and is returned without a
    // value.
    if (rounded < 2) return reading;
    // Must come before the cast, because converting a double that does not fit in 32 bits is
    // undefined.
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
    // Any other word, even an empty one, is taken as the name of an enumeration; whether there is
    // one shows only when it is looked up.
    return ParamKind::Enumeration;
}

std::string ParamRowText(std::string_view paramName) {
    std::string text(paramName);
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

std::string BooleanShownValue(std::string_view stored) {
    // The service's reading: these spellings, any case, blanks around ignored.
    const std::string word = Lower(TrimSpaces(stored));
    for (const char* yes : {"-1", "1", "yes", "true", "on"})
        if (word == yes) return std::string(kYesEnabled);
    // Everything else reads as no, including an empty text and a number such as 2.
    return std::string(kNoDisabled);
}

// Translates a stored value into the display form of its member's name. When no member has the
// value, or there is no enumerator, the value is shown as stored and also put in kept, so that
// StoredParamForm can write it back unchanged.
EnumShown EnumShownValue(const clsEnumerator* enumerator, std::string_view stored) {
    EnumShown result;
    if (stored.empty()) return result;
    if (enumerator != nullptr) {
        const clsEnumValue* match = nullptr;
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

// Turns a shown value into its stored form, a number for the kind with the text: 1 for Boolean, 2
// for numbers, 3 for text and file names, 4 for enumerations. When the value cannot be stored,
// error says why and param is left unset.
StoredParamResult StoredParamForm(std::string_view typeWord, std::string_view shown,
                                  const std::optional<std::string>& kept,
                                  std::string_view paramShown,
                                  const KeyedCollection<clsEnumerator>& enumerators) {
    StoredParamResult result;
    switch (ParamKindOf(typeWord)) {
    case ParamKind::Boolean: {
        // Only the first three letters count, in any case; every other text is stored as False.
        const bool yes = shown.size() >= 3 && Lower(shown.substr(0, 3)) == "yes";
        result.param = StoredParam{1, yes ? "True" : "False"};
        return result;
    }
    case ParamKind::Numeric:
        if (!IsNumericValue(shown)) {
            result.error = "The value of \"" + std::string(paramShown) +
                           "\" must be a number: digits with an optional sign, decimal point "
                           "and exponent, such as 42, -1.5 or 2E3.";
            return result;
        }
        result.param = StoredParam{2, TrimmedValue(shown)};
        return result;
    case ParamKind::Text:
    case ParamKind::Browse:
        result.param = StoredParam{3, std::string(shown)};
        return result;
    case ParamKind::Enumeration:
        break;
    }
    // Must come before the lookups: a kept value has no member to be found by, and its enumerator
    // may be missing altogether.
    if (kept && shown == *kept) {
        result.param = StoredParam{4, *kept};
        return result;
    }
    const clsEnumerator* enumerator = enumerators.Item(TrimSpaces(typeWord));
    if (enumerator == nullptr) {
        result.error = "Enumerator not found: " + std::string(typeWord);
        return result;
    }
    if (shown.empty()) {
        // With nothing chosen the first member is stored; Item is given a position here and a name
        // further down.
        const clsEnumValue* first = enumerator->EnumValues.Item(std::size_t{1});
        if (first == nullptr) {
            result.error = "The enumeration " + enumerator->EnumeratorName + " has no values.";
            return result;
        }
        result.param = StoredParam{4, first->EnumValue};
        return result;
    }
    // The shown text is a display name, so KeyName brings it to the form the members are looked up
    // by.
    const clsEnumValue* member = enumerator->EnumValues.Item(KeyName(shown));
    if (member == nullptr) {
        result.error = "The enumeration " + enumerator->EnumeratorName + " has no value named \"" +
                       std::string(shown) + "\" (parameter \"" + std::string(paramShown) + "\").";
        return result;
    }
    result.param = StoredParam{4, member->EnumValue};
    return result;
}

// Collects up to count coming moments by asking NextDueMoment again from just after each one
// found, or says in a sentence why there are none. The manual type is tested first, so a disabled
// manual operation gets the manual sentence.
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
    for (int i = 0; i < count; ++i) {
        const NextDue next = NextDueMoment(fields, from, zone);
        if (!next.problem.empty()) {
            outlook.sentence = "The operation will not run: " + next.problem + ".";
            // A problem met on a later round also drops the moments found so far, so an outlook
            // never has both moments and a sentence.
            outlook.moments.clear();
            return outlook;
        }
        // A schedule that runs out early gives a shorter list, not a problem.
        if (!next.when) break;
        outlook.moments.push_back(*next.when);
        // One millisecond on, or the next round could find the same moment again.
        from = next.when->addMSecs(1);
    }
    if (outlook.moments.empty())
        outlook.sentence = "The set moment has passed: the operation will not run.";
    return outlook;
}

} // namespace cronsage
