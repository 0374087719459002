// Numeric texts: parsing them as VBScript accepts them, and the texts numbers
// and dates print as.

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

// ---- Parsing numbers ----------------------------------------------------------

bool parseNumber(std::u16string_view text, double& out) {
    return parseNumber(text, out, currentLocale());
}

bool parseNumber(std::u16string_view text, double& out, const ScriptLocale& loc) {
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
            if (v > 0xFFFFFFFFull) return false;
            ++digits;
        }
        // Up to 16 bits reads as an Integer, up to 32 as a Long, as literals do.
        if (v <= 0xFFFF && (hex ? digits <= 4 : v <= 0xFFFF))
            out = static_cast<int16_t>(static_cast<uint16_t>(v));
        else
            out = static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    }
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
    bool anyDigit = false, dot = false;
    for (; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c >= u'0' && c <= u'9') {
            buf.push_back(static_cast<char>(c));
            anyDigit = true;
        } else if (c == loc.decimal && !dot) {
            buf.push_back('.');
            dot = true;
        } else if ((c == loc.group || (loc.group == 0xA0 && c == u' ')) && anyDigit && !dot) {
            // thousands separator (a no-break space also as a plain one)
        } else {
            break;
        }
    }
    if (!anyDigit) return false;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exp.push_back(static_cast<char>(s[j++]));
        size_t start = j;
        while (j < s.size() && s[j] >= u'0' && s[j] <= u'9')
            exp.push_back(static_cast<char>(s[j++]));
        if (j == start) return false;
        buf += exp;
        i = j;
    }
    if (i != s.size()) return false;
    char* end = nullptr;
    double v = std::strtod(buf.c_str(), &end);
    if (!std::isfinite(v)) return false;
    out = neg ? -v : v;
    return true;
}

// ---- Texts ------------------------------------------------------------------

namespace {

// Printed digits with the locale's decimal separator.
std::u16string localDigits(const char* text) {
    std::u16string s = asciiToU16(text);
    const char16_t dec = currentLocale().decimal;
    if (dec != u'.')
        for (char16_t& c : s)
            if (c == u'.') c = dec;
    return s;
}

} // namespace

std::u16string doubleToText(double d) {
    if (d == 0) return u"0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", d);
    return localDigits(buf);
}

std::u16string singleToText(float f) {
    if (f == 0) return u"0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(f));
    return localDigits(buf);
}

std::u16string currencyToText(int64_t scaled) {
    const bool neg = scaled < 0;
    uint64_t mag = neg ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    // The sign goes first rather than inserted after: GCC's -O2 flow analysis
    // misreads an insert at 0 as an overlapping copy.
    std::string s = neg ? "-" : "";
    s += std::to_string(mag / 10000);
    unsigned frac = static_cast<unsigned>(mag % 10000);
    if (frac) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%04u", frac);
        std::string f = buf;
        while (f.back() == '0')
            f.pop_back();
        s += f;
    }
    return localDigits(s.c_str());
}

std::u16string dateToText(double d) {
    return dateToText(d, currentLocale());
}

// The short date and the long time of the locale; day zero (12/30/1899)
// prints as its time only, midnight included, and midnight of any other day
// as its date only.
std::u16string dateToText(double d, const ScriptLocale& loc) {
    DateParts p = splitDate(d);
    std::u16string out;
    const double ip = std::trunc(d);
    const bool hasTime = p.hour || p.minute || p.second;
    if (ip != 0 || (!hasTime && d != 0)) out = formatDatePattern(loc.shortDate, d, loc);
    if (hasTime || out.empty()) {
        if (!out.empty()) out.push_back(u' ');
        out += formatDatePattern(loc.longTime, d, loc);
    }
    return out;
}

} // namespace cronsage
