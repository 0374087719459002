// FormatNumber, FormatCurrency, FormatPercent and FormatDateTime in the forms
// of the engine's locale: its separators, currency and date patterns.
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
    int digits = 2; // the locale's currency digits for FormatCurrency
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

// The digits of |v| in the style with the locale's separators; `isZero` when
// they round to zero.
std::u16string digitsText(double v, const NumberStyle& st, const ScriptLocale& loc, bool& isZero) {
    std::string t = fixedText(v, st.digits, isZero);
    size_t dot = t.find('.');
    std::u16string ip = utf8ToUtf16(t.substr(0, dot));
    std::u16string rest = dot == std::string::npos ? u"" : utf8ToUtf16(t.substr(dot + 1));
    if (!st.leadingDigit && ip == u"0" && !rest.empty()) ip.clear();
    if (st.group && ip.size() > 3)
        for (int i = static_cast<int>(ip.size()) - 3; i > 0; i -= 3)
            ip.insert(static_cast<size_t>(i), 1, loc.group);
    return rest.empty() ? ip : ip + loc.decimal + rest;
}

// A number or percentage: the sign before it, or parentheses around it.
std::u16string layout(double v, const NumberStyle& st, const ScriptLocale& loc,
                      std::u16string_view suffix) {
    bool isZero;
    std::u16string body = digitsText(v, st, loc, isZero) + std::u16string(suffix);
    if (v < 0 && !isZero) body = st.parens ? u"(" + body + u")" : u"-" + body;
    return body;
}

// Fills a currency form: '$' is the symbol, 'n' the digits.
std::u16string fillCurrency(std::u16string_view form, std::u16string_view digits,
                            const ScriptLocale& loc) {
    std::u16string out;
    for (char16_t c : form) {
        if (c == u'$')
            out += loc.currency;
        else if (c == u'n')
            out += digits;
        else
            out.push_back(c);
    }
    return out;
}

bool parenthesizedForm(uint8_t negative) {
    return negative == 0 || negative == 4 || negative == 14 || negative == 15;
}

// An amount in the locale's currency form. Asked for parentheses, a negative
// amount gets them around its positive form (the locale's own parenthesised
// form where it has one); asked for none, a locale whose form has them puts a
// minus before the positive form instead.
std::u16string currencyLayout(double v, const NumberStyle& st, const ScriptLocale& loc) {
    static constexpr std::u16string_view kPositive[] = {u"$n", u"n$", u"$ n", u"n $"};
    static constexpr std::u16string_view kNegative[] = {
        u"($n)", u"-$n",  u"$-n",  u"$n-",  u"(n$)", u"-n$",  u"n-$",   u"n$-",
        u"-n $", u"-$ n", u"n $-", u"$ n-", u"$ -n", u"n- $", u"($ n)", u"(n $)"};
    bool isZero;
    const std::u16string digits = digitsText(v, st, loc, isZero);
    const std::u16string positive = fillCurrency(kPositive[loc.currencyPositive % 4], digits, loc);
    if (v >= 0 || isZero) return positive;
    const bool localParens = parenthesizedForm(loc.currencyNegative);
    if (st.parens == localParens)
        return fillCurrency(kNegative[loc.currencyNegative % 16], digits, loc);
    return st.parens ? u"(" + positive + u")" : u"-" + positive;
}

// The Format functions take no Null: FormatNumber(Null) is a type mismatch.
ScriptError numberArg(const Variant& in, double& v) {
    if (in.isNull()) return ScriptError(vbsErr::kTypeMismatch);
    return doubleArg(in, v);
}

ScriptError fnFormatNumber(BuiltinContext& ctx, Args a, Variant& r) {
    double v;
    if (ScriptError e = numberArg(a[0], v)) return e;
    NumberStyle st;
    if (ScriptError e = readStyle(a, st, false)) return e;
    r = Variant::string(layout(v, st, *ctx.state.locale, u""));
    return {};
}

ScriptError fnFormatCurrency(BuiltinContext& ctx, Args a, Variant& r) {
    double v;
    if (ScriptError e = numberArg(a[0], v)) return e;
    const ScriptLocale& loc = *ctx.state.locale;
    NumberStyle st;
    st.digits = loc.currencyDigits;
    if (ScriptError e = readStyle(a, st, parenthesizedForm(loc.currencyNegative))) return e;
    r = Variant::string(currencyLayout(v, st, loc));
    return {};
}

ScriptError fnFormatPercent(BuiltinContext& ctx, Args a, Variant& r) {
    double v;
    if (ScriptError e = numberArg(a[0], v)) return e;
    NumberStyle st;
    if (ScriptError e = readStyle(a, st, false)) return e;
    r = Variant::string(layout(v * 100.0, st, *ctx.state.locale, u"%"));
    return {};
}

ScriptError fnFormatDateTime(BuiltinContext& ctx, Args a, Variant& r) {
    double d;
    if (ScriptError e = dateArg(a[0], d)) return e;
    int32_t fmt = 0;
    if (given(a, 1))
        if (ScriptError e = longArg(a[1], fmt)) return e;
    const ScriptLocale& loc = *ctx.state.locale;
    switch (fmt) {
    case 0:
        r = Variant::string(dateToText(d, loc));
        return {};
    case 1:
        r = Variant::string(formatDatePattern(loc.longDate, d, loc));
        return {};
    case 2:
        r = Variant::string(formatDatePattern(loc.shortDate, d, loc));
        return {};
    case 3:
        r = Variant::string(formatDatePattern(loc.longTime, d, loc));
        return {};
    case 4:
        // The short time is the 24-hour clock in every locale.
        r = Variant::string(formatDatePattern(u"HH:mm", d, loc));
        return {};
    default:
        return ScriptError(vbsErr::kInvalidCall);
    }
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
