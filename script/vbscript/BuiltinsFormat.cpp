// FormatNumber, FormatCurrency, FormatPercent and FormatDateTime in the US
// forms: "," groups thousands, "." separates decimals, "$" is the currency.
#include "base/Utf.h"
#include "script/vbscript/BuiltinsCommon.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cronsage::builtins {
namespace {

// |v| in fixed notation with `digits` decimals, rounded half away from zero on
// its 15 significant decimal digits, as the format functions round.
std::string fixedText(double v, int digits, bool& isZero) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string mant;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') mant.push_back(*p);
    const int exp = std::atoi(p + 1);
    // Digits as integer and fraction with the decimal point after position
    // exp + 1 of mant.
    std::string intPart, frac;
    const int point = exp + 1;
    if (point <= 0) {
        intPart = "0";
        frac = std::string(static_cast<size_t>(-point), '0') + mant;
    } else if (point >= static_cast<int>(mant.size())) {
        intPart = mant + std::string(static_cast<size_t>(point) - mant.size(), '0');
    } else {
        intPart = mant.substr(0, static_cast<size_t>(point));
        frac = mant.substr(static_cast<size_t>(point));
    }
    if (frac.size() < static_cast<size_t>(digits))
        frac.append(static_cast<size_t>(digits) - frac.size(), '0');
    const bool roundUp =
        frac.size() > static_cast<size_t>(digits) && frac[static_cast<size_t>(digits)] >= '5';
    frac.resize(static_cast<size_t>(digits));
    if (roundUp) {
        std::string all = intPart + frac;
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[static_cast<size_t>(i)] == '9') {
                all[static_cast<size_t>(i)] = '0';
            } else {
                ++all[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) all.insert(0, "1");
        intPart = all.substr(0, all.size() - frac.size());
        frac = all.substr(all.size() - frac.size());
    }
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    isZero = intPart == "0" && frac.find_first_not_of('0') == std::string::npos;
    return frac.empty() ? intPart : intPart + "." + frac;
}

// -2 (default), -1/True, 0/False.
ScriptError triState(Args a, size_t i, bool defaultValue, bool& out) {
    out = defaultValue;
    if (!given(a, i)) return {};
    int32_t v;
    Variant s;
    if (ScriptError e = scalarArg(a[i], s)) return e;
    if (s.type() == VarType::Boolean) {
        out = s.asBoolean();
        return {};
    }
    if (ScriptError e = toLong(s, v)) return e;
    if (v == -2) return {};
    if (v != 0 && v != -1) return ScriptError(vbsErr::kInvalidCall);
    out = v == -1;
    return {};
}

struct NumberStyle {
    int digits = 2;
    bool leadingDigit = true;
    bool parens = false;
    bool group = true;
};

ScriptError readStyle(Args a, NumberStyle& st, bool parensDefault) {
    if (given(a, 1)) {
        int32_t d;
        if (ScriptError e = longArg(a[1], d)) return e;
        if (d < -1 || d > 255) return ScriptError(vbsErr::kInvalidCall);
        if (d != -1) st.digits = d;
    }
    if (ScriptError e = triState(a, 2, true, st.leadingDigit)) return e;
    if (ScriptError e = triState(a, 3, parensDefault, st.parens)) return e;
    if (ScriptError e = triState(a, 4, true, st.group)) return e;
    return {};
}

// The number laid out in the style; `prefix` and `suffix` hug the digits
// inside the sign or parentheses.
std::u16string layout(double v, const NumberStyle& st, const char* prefix, const char* suffix) {
    bool isZero;
    std::string t = fixedText(v, st.digits, isZero);
    size_t dot = t.find('.');
    std::string ip = t.substr(0, dot), rest = dot == std::string::npos ? "" : t.substr(dot);
    if (st.group && ip.size() > 3)
        for (int i = static_cast<int>(ip.size()) - 3; i > 0; i -= 3)
            ip.insert(static_cast<size_t>(i), ",");
    if (!st.leadingDigit && ip == "0" && !rest.empty()) ip.clear();
    std::string body = std::string(prefix) + ip + rest + suffix;
    if (v < 0 && !isZero) body = st.parens ? "(" + body + ")" : "-" + body;
    return utf8ToUtf16(body);
}

// The Format functions take no Null: FormatNumber(Null) is a type mismatch.
ScriptError numberArg(const Variant& in, double& v) {
    if (in.isNull()) return ScriptError(vbsErr::kTypeMismatch);
    return doubleArg(in, v);
}

ScriptError fnFormatNumber(BuiltinContext&, Args a, Variant& r) {
    double v;
    if (ScriptError e = numberArg(a[0], v)) return e;
    NumberStyle st;
    if (ScriptError e = readStyle(a, st, false)) return e;
    r = Variant::string(layout(v, st, "", ""));
    return {};
}

ScriptError fnFormatCurrency(BuiltinContext&, Args a, Variant& r) {
    double v;
    if (ScriptError e = numberArg(a[0], v)) return e;
    NumberStyle st;
    if (ScriptError e = readStyle(a, st, true)) return e;
    r = Variant::string(layout(v, st, "$", ""));
    return {};
}

ScriptError fnFormatPercent(BuiltinContext&, Args a, Variant& r) {
    double v;
    if (ScriptError e = numberArg(a[0], v)) return e;
    NumberStyle st;
    if (ScriptError e = readStyle(a, st, false)) return e;
    r = Variant::string(layout(v * 100.0, st, "", "%"));
    return {};
}

ScriptError fnFormatDateTime(BuiltinContext&, Args a, Variant& r) {
    double d;
    if (ScriptError e = dateArg(a[0], d)) return e;
    int32_t fmt = 0;
    if (given(a, 1))
        if (ScriptError e = longArg(a[1], fmt)) return e;
    DateParts p = splitDate(d);
    char buf[96];
    switch (fmt) {
    case 0:
        r = Variant::string(dateToText(d));
        return {};
    case 1: {
        std::string wd = utf16ToUtf8(weekdayName(weekdayOf(d), false));
        std::string mn = utf16ToUtf8(monthName(p.month, false));
        std::snprintf(buf, sizeof buf, "%s, %s %d, %d", wd.c_str(), mn.c_str(), p.day, p.year);
        break;
    }
    case 2:
        std::snprintf(buf, sizeof buf, "%d/%d/%d", p.month, p.day, p.year);
        break;
    case 3:
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", p.hour % 12 == 0 ? 12 : p.hour % 12,
                      p.minute, p.second, p.hour < 12 ? "AM" : "PM");
        break;
    case 4:
        std::snprintf(buf, sizeof buf, "%02d:%02d", p.hour, p.minute);
        break;
    default:
        return ScriptError(vbsErr::kInvalidCall);
    }
    r = Variant::string(utf8ToUtf16(buf));
    return {};
}

const BuiltinInfo kFormatBuiltins[] = {
    {u"FormatCurrency", fnFormatCurrency, 1, 5},
    {u"FormatDateTime", fnFormatDateTime, 1, 2},
    {u"FormatNumber", fnFormatNumber, 1, 5},
    {u"FormatPercent", fnFormatPercent, 1, 5},
};

} // namespace

Table formatBuiltins() {
    return {kFormatBuiltins, std::size(kFormatBuiltins)};
}

} // namespace cronsage::builtins
