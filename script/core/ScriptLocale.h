#pragma once

// The regional forms VBScript's conversions and format functions follow after
// SetLocale: separators of numbers, the short and long date and time forms,
// the currency and its placement, month and day names. Our own table of the
// locales scripts ask for, so the script room needs no locale library; en-us
// is the default and what every engine starts with.

#include "script/core/VariantOps.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cronsage {

// Month and day names of one language, Sunday first.
struct LocaleNames {
    std::array<std::u16string_view, 12> months;
    std::array<std::u16string_view, 12> monthsShort;
    std::array<std::u16string_view, 7> days;
    std::array<std::u16string_view, 7> daysShort;
};

struct ScriptLocale {
    int32_t lcid;
    // The short strings SetLocale takes for it ("de-de", "de"), lower case.
    std::array<std::u16string_view, 2> tags;
    char16_t decimal;
    char16_t group;
    // Date and time patterns: d dd ddd dddd, M MM MMM MMMM, yy yyyy, h hh
    // (12-hour), H HH, mm, ss, tt (the AM/PM designator), 'quoted literal'.
    std::u16string_view shortDate;
    std::u16string_view longDate;
    std::u16string_view longTime;
    std::u16string_view am;
    std::u16string_view pm;
    std::u16string_view currency;
    // Where the symbol goes: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    uint8_t currencyPositive;
    // The negative currency form, numbered as the platform numbers them:
    // 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$",
    // 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1",
    // 13 "1- $", 14 "($ 1)", 15 "(1 $)".
    uint8_t currencyNegative;
    uint8_t currencyDigits;
    const LocaleNames* names;
};

enum class DateOrder : uint8_t { MonthDayYear, DayMonthYear, YearMonthDay };

// en-us.
const ScriptLocale& defaultLocale() noexcept;
std::span<const ScriptLocale> allLocales() noexcept;
// nullptr when the locale is not in the table.
const ScriptLocale* findLocale(int32_t lcid) noexcept;
// A short string ("de-de", case-insensitive), or an id written as decimal
// ("1031") or hex ("0x0407", "&H407") digits; nullptr when unknown.
const ScriptLocale* findLocale(std::u16string_view name) noexcept;

DateOrder dateOrder(const ScriptLocale& loc) noexcept;
// The month (1..12) a full or abbreviated name of the locale stands for; 0
// when it is none.
int localMonthFromName(const ScriptLocale& loc, std::u16string_view word) noexcept;

// A date laid out in one of the patterns above.
std::u16string formatDatePattern(std::u16string_view pattern, double oleDate,
                                 const ScriptLocale& loc);

} // namespace cronsage
