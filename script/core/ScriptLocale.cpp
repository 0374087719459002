/*
 * Looks up regional forms in a constant table, by id or by tag, and lays out dates by a pattern.
 * Both findLocale() forms return a pointer into that table, so a result stays valid for the whole
 * run and must not be freed. The date functions take such an entry and read its patterns and its
 * name lists; entries of the same language can share one list. The table is fixed at compile time
 * and the functions keep no state between calls.
 */
#include "script/core/ScriptLocale.h"

#include <cmath>
#include <iterator>

namespace cronsage {

namespace {

constexpr LocaleNames kEnglish{
    {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September",
     u"October", u"November", u"December"},
    {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov",
     u"Dec"},
    {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
    {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"},
};

constexpr LocaleNames kGerman{
    {u"Januar", u"Februar", u"März", u"April", u"Mai", u"Juni", u"Juli", u"August", u"September",
     u"Oktober", u"November", u"Dezember"},
    {u"Jan", u"Feb", u"Mär", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov",
     u"Dez"},
    {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"},
    {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"},
};

// Differs from kGerman only in the long and short names of January.
constexpr LocaleNames kGermanAustria{
    {u"Jänner", u"Februar", u"März", u"April", u"Mai", u"Juni", u"Juli", u"August", u"September",
     u"Oktober", u"November", u"Dezember"},
    {u"Jän", u"Feb", u"Mär", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov",
     u"Dez"},
    {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"},
    {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"},
};

// The dots belong to the printed short names; localMonthFromName() leaves them out when it
// compares.
constexpr LocaleNames kFrench{
    {u"janvier", u"février", u"mars", u"avril", u"mai", u"juin", u"juillet", u"août", u"septembre",
     u"octobre", u"novembre", u"décembre"},
    {u"janv.", u"févr.", u"mars", u"avr.", u"mai", u"juin", u"juil.", u"août", u"sept.", u"oct.",
     u"nov.", u"déc."},
    {u"dimanche", u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi"},
    {u"dim.", u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam."},
};

constexpr LocaleNames kDutch{
    {u"januari", u"februari", u"maart", u"april", u"mei", u"juni", u"juli", u"augustus",
     u"september", u"oktober", u"november", u"december"},
    {u"jan", u"feb", u"mrt", u"apr", u"mei", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov",
     u"dec"},
    {u"zondag", u"maandag", u"dinsdag", u"woensdag", u"donderdag", u"vrijdag", u"zaterdag"},
    {u"zo", u"ma", u"di", u"wo", u"do", u"vr", u"za"},
};

constexpr LocaleNames kSpanish{
    {u"enero", u"febrero", u"marzo", u"abril", u"mayo", u"junio", u"julio", u"agosto",
     u"septiembre", u"octubre", u"noviembre", u"diciembre"},
    {u"ene.", u"feb.", u"mar.", u"abr.", u"may.", u"jun.", u"jul.", u"ago.", u"sept.", u"oct.",
     u"nov.", u"dic."},
    {u"domingo", u"lunes", u"martes", u"miércoles", u"jueves", u"viernes", u"sábado"},
    {u"dom.", u"lun.", u"mar.", u"mié.", u"jue.", u"vie.", u"sáb."},
};

constexpr LocaleNames kItalian{
    {u"gennaio", u"febbraio", u"marzo", u"aprile", u"maggio", u"giugno", u"luglio", u"agosto",
     u"settembre", u"ottobre", u"novembre", u"dicembre"},
    {u"gen", u"feb", u"mar", u"apr", u"mag", u"giu", u"lug", u"ago", u"set", u"ott", u"nov",
     u"dic"},
    {u"domenica", u"lunedì", u"martedì", u"mercoledì", u"giovedì", u"venerdì", u"sabato"},
    {u"dom", u"lun", u"mar", u"mer", u"gio", u"ven", u"sab"},
};

constexpr LocaleNames kPortuguese{
    {u"janeiro", u"fevereiro", u"março", u"abril", u"maio", u"junho", u"julho", u"agosto",
     u"setembro", u"outubro", u"novembro", u"dezembro"},
    {u"jan", u"fev", u"mar", u"abr", u"mai", u"jun", u"jul", u"ago", u"set", u"out", u"nov",
     u"dez"},
    {u"domingo", u"segunda-feira", u"terça-feira", u"quarta-feira", u"quinta-feira", u"sexta-feira",
     u"sábado"},
    {u"dom", u"seg", u"ter", u"qua", u"qui", u"sex", u"sáb"},
};

constexpr LocaleNames kSwedish{
    {u"januari", u"februari", u"mars", u"april", u"maj", u"juni", u"juli", u"augusti", u"september",
     u"oktober", u"november", u"december"},
    {u"jan", u"feb", u"mar", u"apr", u"maj", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov",
     u"dec"},
    {u"söndag", u"måndag", u"tisdag", u"onsdag", u"torsdag", u"fredag", u"lördag"},
    {u"sön", u"mån", u"tis", u"ons", u"tor", u"fre", u"lör"},
};

// The short month names are bare numbers, so MMM prints "3" for March, and localMonthFromName()
// accepts the word "3" as that month.
constexpr LocaleNames kJapanese{
    {u"1月", u"2月", u"3月", u"4月", u"5月", u"6月", u"7月", u"8月", u"9月", u"10月", u"11月",
     u"12月"},
    {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12"},
    {u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日"},
    {u"日", u"月", u"火", u"水", u"木", u"金", u"土"},
};

// The no-break space groups digits in some rows of the table; unlike a plain space, it keeps a
// number such as 1 234 from being split at a line end.
constexpr char16_t kNbsp = 0xA0;

// clang-format off
constexpr ScriptLocale kLocales[] = {
    // lcid  tags              dec   group  short date     long date                            long time     am       pm       currency negative digits
    {1033, {u"en-us", u"en"}, u'.', u',',  u"M/d/yyyy",   u"dddd, MMMM d, yyyy",               u"h:mm:ss tt", u"AM",   u"PM",   u"$",   0, 0,  2, &kEnglish},
    {2057, {u"en-gb", {}},    u'.', u',',  u"dd/MM/yyyy", u"dd MMMM yyyy",                     u"HH:mm:ss",   u"AM",   u"PM",   u"£",   0, 1,  2, &kEnglish},
    {3081, {u"en-au", {}},    u'.', u',',  u"d/MM/yyyy",  u"dddd, d MMMM yyyy",                u"h:mm:ss tt", u"AM",   u"PM",   u"$",   0, 1,  2, &kEnglish},
    {1031, {u"de-de", u"de"}, u',', u'.',  u"dd.MM.yyyy", u"dddd, d. MMMM yyyy",               u"HH:mm:ss",   {},      {},      u"€",   3, 8,  2, &kGerman},
    {2055, {u"de-ch", {}},    u'.', u'\'', u"dd.MM.yyyy", u"dddd, d. MMMM yyyy",               u"HH:mm:ss",   {},      {},      u"CHF", 2, 12, 2, &kGerman},
    {3079, {u"de-at", {}},    u',', u'.',  u"dd.MM.yyyy", u"dddd, d. MMMM yyyy",               u"HH:mm:ss",   {},      {},      u"€",   2, 9,  2, &kGermanAustria},
    {1036, {u"fr-fr", u"fr"}, u',', kNbsp, u"dd/MM/yyyy", u"dddd d MMMM yyyy",                 u"HH:mm:ss",   {},      {},      u"€",   3, 8,  2, &kFrench},
    {4108, {u"fr-ch", {}},    u'.', u'\'', u"dd.MM.yyyy", u"dddd, d MMMM yyyy",                u"HH:mm:ss",   {},      {},      u"CHF", 2, 12, 2, &kFrench},
    {1043, {u"nl-nl", u"nl"}, u',', u'.',  u"d-M-yyyy",   u"dddd d MMMM yyyy",                 u"HH:mm:ss",   {},      {},      u"€",   2, 12, 2, &kDutch},
    {1034, {u"es-es", u"es"}, u',', u'.',  u"dd/MM/yyyy", u"dddd, d' de 'MMMM' de 'yyyy",      u"H:mm:ss",    {},      {},      u"€",   3, 8,  2, &kSpanish},
    {3082, {},                u',', u'.',  u"dd/MM/yyyy", u"dddd, d' de 'MMMM' de 'yyyy",      u"H:mm:ss",    {},      {},      u"€",   3, 8,  2, &kSpanish},
    {1040, {u"it-it", u"it"}, u',', u'.',  u"dd/MM/yyyy", u"dddd d MMMM yyyy",                 u"HH:mm:ss",   {},      {},      u"€",   3, 8,  2, &kItalian},
    {2064, {u"it-ch", {}},    u'.', u'\'', u"dd.MM.yyyy", u"dddd, d MMMM yyyy",                u"HH:mm:ss",   {},      {},      u"CHF", 2, 12, 2, &kItalian},
    {1046, {u"pt-br", u"pt"}, u',', u'.',  u"dd/MM/yyyy", u"dddd, d' de 'MMMM' de 'yyyy",      u"HH:mm:ss",   {},      {},      u"R$",  2, 9,  2, &kPortuguese},
    {2070, {u"pt-pt", {}},    u',', kNbsp, u"dd/MM/yyyy", u"dddd, d' de 'MMMM' de 'yyyy",      u"HH:mm:ss",   {},      {},      u"€",   3, 8,  2, &kPortuguese},
    {1053, {u"sv-se", u"sv"}, u',', kNbsp, u"yyyy-MM-dd", u"'den 'd MMMM yyyy",                u"HH:mm:ss",   {},      {},      u"kr",  3, 8,  2, &kSwedish},
    {1041, {u"ja-jp", u"ja"}, u'.', u',',  u"yyyy/MM/dd", u"yyyy'年'M'月'd'日'",               u"H:mm:ss",    u"午前", u"午後", u"¥",   0, 1,  0, &kJapanese},
};
// clang-format on

bool sameTag(std::u16string_view a, std::u16string_view b) noexcept {
    // Only the first argument is folded, so the second must already be lower case with hyphens, as
    // the tags in the table are. "DE_de" is read as "de-de" and matches that tag. Letters outside
    // A to Z are compared unchanged.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t c = a[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c == u'_') c = u'-';
        if (c != b[i]) return false;
    }
    return true;
}

// Digits of a locale id in a string: "1031", "0x0407", "&H407".
bool lcidFromDigits(std::u16string_view s, int32_t& out) noexcept {
    unsigned base = 10;
    // A prefix counts only with at least one character after it. A bare "0x" stays in base 10 and
    // fails at the x.
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (s.size() > 2 && s[0] == u'&' && (s[1] == u'h' || s[1] == u'H')) {
        base = 16;
        s.remove_prefix(2);
    }
    // At most eight digits keep the sum far inside 64 bits: the largest, FFFFFFFF, is 4294967295.
    // The range check after the loop then refuses what does not fit an int32_t. Leading zeros
    // count towards the eight.
    if (s.empty() || s.size() > 8) return false;
    int64_t v = 0;
    // For "0x0407" the value goes through 0, 4, 64 and 1031, the id of the de-de row. Letters are
    // digits only in base 16, so a tag such as "de" is refused here.
    for (char16_t c : s) {
        unsigned d;
        if (c >= u'0' && c <= u'9')
            d = static_cast<unsigned>(c - u'0');
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = static_cast<unsigned>(c - u'a' + 10);
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = static_cast<unsigned>(c - u'A' + 10);
        else
            return false;
        v = v * base + d;
    }
    if (v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

void appendNumber(std::u16string& out, int v, int width) {
    // The digits come lowest first and are put in at the front; the loop body runs at least once,
    // so 0 prints as "0". The width is a minimum: 7 with width 2 gives "07", while 2024 with width
    // 1 stays whole. The value must not be negative, because the remainder would then be negative
    // too and give no digit character.
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v);
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<size_t>(width) - digits.size(), u'0');
    out += digits;
}

} // namespace

const ScriptLocale& defaultLocale() noexcept {
    // The default is chosen by position, so the en-us row has to stay first in the table.
    return kLocales[0];
}

std::span<const ScriptLocale> allLocales() noexcept {
    return {kLocales, std::size(kLocales)};
}

const ScriptLocale* findLocale(int32_t lcid) noexcept {
    // The ids in the table are unique, so the order of the rows does not matter here.
    for (const ScriptLocale& l : kLocales)
        if (l.lcid == lcid) return &l;
    return nullptr;
}

const ScriptLocale* findLocale(std::u16string_view name) noexcept {
    int32_t id;
    // The id form is tried first, and a well-formed number that is not in the table ends the
    // search with nullptr. That hides no tag, since the tags in the table are made of letters and
    // hyphens.
    if (lcidFromDigits(name, id)) return findLocale(id);
    // Empty tag slots are skipped, because an empty name would otherwise equal them and pick some
    // unrelated row. A row without tags, such as 3082, can be found by its id alone.
    for (const ScriptLocale& l : kLocales)
        for (std::u16string_view t : l.tags)
            if (!t.empty() && sameTag(name, t)) return &l;
    return nullptr;
}

DateOrder dateOrder(const ScriptLocale& loc) noexcept {
    // The first of the three letters in the short date pattern decides: "d/MM/yyyy" gives
    // DayMonthYear and "yyyy-MM-dd" gives YearMonthDay. Case matters, since a capital M is the
    // month and a small m the minute.
    for (char16_t c : loc.shortDate) {
        if (c == u'M') return DateOrder::MonthDayYear;
        if (c == u'd') return DateOrder::DayMonthYear;
        if (c == u'y') return DateOrder::YearMonthDay;
    }
    // A pattern with none of these letters falls back to the order of en-us.
    return DateOrder::MonthDayYear;
}

int localMonthFromName(const ScriptLocale& loc, std::u16string_view word) noexcept {
    if (word.empty()) return 0;
    for (int i = 0; i < 12; ++i) {
        std::u16string_view full = loc.names->months[static_cast<size_t>(i)];
        std::u16string_view abbr = loc.names->monthsShort[static_cast<size_t>(i)];
        // The comparison uses the abbreviation without its last dot, so the word "févr" finds the
        // French "févr." and returns 2.
        if (!abbr.empty() && abbr.back() == u'.') abbr.remove_suffix(1);
        if (equalsNoCase(word, full) || equalsNoCase(word, abbr)) return i + 1;
    }
    return 0;
}

// Walks the pattern in runs of one repeated character; the letter chooses the field and the length
// of the run its form. With the de-de names, "dddd, d. MMMM yyyy" for 5 March 2024 gives
// "Dienstag, 5. März 2024". The locale supplies only names and the AM/PM texts, so the pattern
// need not be one of its own.
std::u16string formatDatePattern(std::u16string_view pattern, double oleDate,
                                 const ScriptLocale& loc) {
    const DateParts p = splitDate(oleDate);
    std::u16string out;
    for (size_t i = 0; i < pattern.size();) {
        const char16_t c = pattern[i];
        // Quoted text is copied unread; otherwise the d in ' de ' would print as the day. Without
        // a closing quote the rest of the pattern is literal, and i then lands past the end, which
        // finishes the loop. Two quotes in a row add nothing.
        if (c == u'\'') {
            size_t end = pattern.find(u'\'', i + 1);
            if (end == std::u16string_view::npos) end = pattern.size();
            out += pattern.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        size_t n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c)
            ++n;
        // One letter prints a number without padding, two or more pad it to two digits. The year
        // does not use this width.
        const int width = n >= 2 ? 2 : 1;
        switch (c) {
        // Three or more letters print the weekday, not the day of the month. The name lists start
        // with Sunday at index 0, so the weekday number is used as 1 for Sunday and lowered by
        // one.
        case u'd':
            if (n >= 4)
                out += loc.names->days[static_cast<size_t>(weekdayOf(oleDate) - 1)];
            else if (n == 3)
                out += loc.names->daysShort[static_cast<size_t>(weekdayOf(oleDate) - 1)];
            else
                appendNumber(out, p.day, width);
            break;
        case u'M':
            // The month runs from 1 to 12 and the name arrays from 0, hence the minus one. For
            // March, M gives "3", MM "03", MMM the short name and MMMM the full one.
            if (n >= 4)
                out += loc.names->months[static_cast<size_t>(p.month - 1)];
            else if (n == 3)
                out += loc.names->monthsShort[static_cast<size_t>(p.month - 1)];
            else
                appendNumber(out, p.month, width);
            break;
        // One or two letters print the last two digits, padded in both cases: 2005 gives "05".
        // Three or more print the whole year.
        case u'y':
            // Years before 1000 print without leading zeros, as they always have.
            if (n <= 2)
                appendNumber(out, p.year % 100, 2);
            else
                appendNumber(out, p.year, 1);
            break;
        case u'h':
            // Hours 0 and 12 both leave the remainder 0 and have to show as 12 on a 12-hour clock;
            // 13 shows as 1.
            appendNumber(out, p.hour % 12 == 0 ? 12 : p.hour % 12, width);
            break;
        case u'H':
            appendNumber(out, p.hour, width);
            break;
        case u'm':
            appendNumber(out, p.minute, width);
            break;
        case u's':
            appendNumber(out, p.second, width);
            break;
        case u't': {
            // Noon itself counts as pm. A single t prints only the first character of the
            // designator, "A" or "P" in en-us. Locales without designators hold empty views, where
            // taking the first character is still valid and prints nothing.
            std::u16string_view d = p.hour < 12 ? loc.am : loc.pm;
            out += n >= 2 ? d : d.substr(0, 1);
            break;
        }
        default:
            // Separators, spaces and letters with no meaning are copied as a whole run, because i
            // moves past all n characters at once.
            out.append(n, c);
            break;
        }
        i += n;
    }
    return out;
}

} // namespace cronsage
