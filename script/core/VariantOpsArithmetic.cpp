// The arithmetic operators and concatenation with their result subtypes,
// overflow and Null rules.

#include "script/core/Dispatch.h"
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

// ---- Arithmetic ------------------------------------------------------------------

namespace {

// The higher rank decides the result subtype in commonType, and a subtype not listed here ranks
// with Integer. opDiv tests these numbers against 4 and intOperands against 2, so renumbering
// changes those two as well.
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
    // An exception to the ranking: a float holds only 24 significant bits, too few for every Long
    // (16777217 would become 16777216), so the pair moves up to Double.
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
    // Results only widen, so t is the floor. Byte 200 + 100 gives Integer 300, Byte 5 - 10 gives
    // Integer -5, Integer 32767 + 1 gives Long 32768, and Long 2147483647 + 1 gives a Double. A
    // small Long result stays Long.
    if (t == VarType::Byte && v >= 0 && v <= 255) return Variant::byte(static_cast<uint8_t>(v));
    if ((t == VarType::Byte || t == VarType::Integer) && v >= -32768 && v <= 32767)
        return Variant::integer(static_cast<int16_t>(v));
    if (v >= INT32_MIN && v <= INT32_MAX) return Variant::long_(static_cast<int32_t>(v));
    return Variant::double_(static_cast<double>(v));
}

// The common last step for floating results: infinity and NaN become overflow, and out is written
// only on success.
ScriptError finishFloat(double r, VarType t, Variant& out) {
    if (!std::isfinite(r)) return ScriptError(autoErr::kOverflow);
    if (t == VarType::Single) {
        // Past the largest float the value stays a Double, because the cast below could not
        // represent it.
        if (std::fabs(r) > 3.402823466e38)
            out = Variant::double_(r);
        else
            out = Variant::single(static_cast<float>(r));
    } else if (t == VarType::Date) {
        // A Date does not widen the way a Single does; a result below 1/1/100 is an overflow.
        if (r < kMinDate || r > kMaxDate + 1) return ScriptError(autoErr::kOverflow);
        out = Variant::date(r);
    } else {
        out = Variant::double_(r);
    }
    return {};
}

// Takes an amount already multiplied by 10,000 and rounds it to a whole unit in the current
// floating-point rounding mode, which is half to even by default.
ScriptError finishCurrency(long double scaled, Variant& out) {
    scaled = std::nearbyint(scaled);
    // The range test is negated so that NaN fails it too. The upper end is exclusive because 2^63
    // does not fit int64_t.
    if (!(scaled >= -9.2233720368547758e18L && scaled < 9.2233720368547758e18L))
        return ScriptError(autoErr::kOverflow);
    out = Variant::currency(static_cast<int64_t>(scaled));
    return {};
}

enum class Arith { Add, Sub, Mul };

// The general path for + - *. Both operands are reduced to Num, a Null on either side makes the
// result Null, and the common subtype then selects 64-bit integer, scaled Currency or floating
// arithmetic. A conversion error in a is reported before one in b, and both come before the Null
// rule.
ScriptError arith(Arith op, const Variant& a, const Variant& b, Variant& r) {
    Num x, y;
    bool nx, ny;
    if (ScriptError e = toNum(a, x, nx)) return e;
    if (ScriptError e = toNum(b, y, ny)) return e;
    if (nx || ny) {
        r = Variant::null();
        return {};
    }
    VarType t = commonType(x.t, y.t);
    // The difference of two dates is a number of days, not a point in time, so it leaves as a
    // Double. Date plus or minus a number stays a Date.
    if (op == Arith::Sub && x.t == VarType::Date && y.t == VarType::Date) t = VarType::Double;
    if (op == Arith::Mul && t == VarType::Date) t = VarType::Double;
    if (isIntType(t)) {
        // For operands within Long the 64-bit result cannot overflow, since the largest product is
        // 2^31 * 2^31 = 2^62. fitInteger then picks the subtype: Long 100000 * 100000 gives the
        // Double 10000000000.
        int64_t v = op == Arith::Add ? x.i + y.i : op == Arith::Sub ? x.i - y.i : x.i * y.i;
        r = fitInteger(v, t);
        return {};
    }
    if (t == VarType::Currency) {
        // A Currency's integer is already scaled, while any other operand is multiplied by 10,000
        // here, so both sides share one unit before they combine.
        auto scaled = [](const Num& n) -> long double {
            return n.t == VarType::Currency ? static_cast<long double>(n.i)
                                            : static_cast<long double>(n.value()) * 10000.0L;
        };
        long double p = scaled(x), q = scaled(y);
        // A product of two scaled amounts carries the factor 10,000 twice, so one is divided out:
        // 1.5 * 2 is 15000 * 20000 / 10000 = 30000, which reads as 3. Sums and differences need no
        // correction.
        long double v = op == Arith::Add ? p + q : op == Arith::Sub ? p - q : p * q / 10000.0L;
        return finishCurrency(v, r);
    }
    const double p = x.value(), q = y.value();
    double v;
    if (t == VarType::Single) {
        const float fp = static_cast<float>(p), fq = static_cast<float>(q);
        // Sums are rounded at float precision. A product is formed in double, where two 24-bit
        // significands multiply exactly, and finishFloat narrows it once.
        v = op == Arith::Add   ? static_cast<double>(fp + fq)
            : op == Arith::Sub ? static_cast<double>(fp - fq)
                               : static_cast<double>(fp) * static_cast<double>(fq);
        // A Single result that outgrows float is computed again from the doubles and becomes a
        // Double: 3E38 + 3E38 gives 6E+38. Without this, finishFloat would see the float infinity
        // and report overflow.
        if (!std::isfinite(v) || std::fabs(v) > 3.402823466e38) {
            v = op == Arith::Add ? p + q : op == Arith::Sub ? p - q : p * q;
            t = VarType::Double;
        }
    } else {
        v = op == Arith::Add ? p + q : op == Arith::Sub ? p - q : p * q;
    }
    return finishFloat(v, t, r);
}

} // namespace

// Common same-subtype pairs return early. After them the order matters: string rules first, then
// objects, then arith. Only two strings concatenate; a string beside a number falls through to
// arith and is added as a number.
ScriptError opAdd(const Variant& a, const Variant& b, Variant& r) {
    const VarType ta = a.type(), tb = b.type();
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
        if (ta == VarType::String && tb == VarType::String) return opConcat(a, b, r);
        if (ta == VarType::Null || tb == VarType::Null) {
            r = Variant::null();
            return {};
        }
        // Empty beside a string leaves the string as it is: "5" + Empty is the String "5", not the
        // number 5.
        if (ta == VarType::Empty || tb == VarType::Empty) {
            r = ta == VarType::String ? a : b;
            return {};
        }
    }
    // The default values go through opAdd again rather than straight to arith, so an object whose
    // default is "a" plus the string "b" still concatenates to "ab".
    if (ta == VarType::Object || tb == VarType::Object) {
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

// Unlike opAdd there is no string case: any pair outside the three fast ones goes to arith and is
// subtracted as numbers.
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
    return arith(Arith::Sub, a, b, r);
}

ScriptError opMul(const Variant& a, const Variant& b, Variant& r) {
    if (a.type() == VarType::Integer && b.type() == VarType::Integer) {
        // Widening one factor first keeps the full product for fitInteger: 300 * 300 = 90000 comes
        // out as a Long.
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

// Division is done in floating point even for whole operands, so 6 / 3 is the Double 2. Null is
// tested before the divisor, which makes Null / 0 Null and not an error.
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
    // 0 / 0 reports overflow; any other number over zero reports division by zero.
    if (q == 0) return ScriptError(p == 0 ? autoErr::kOverflow : autoErr::kDivisionByZero);
    // The quotient is a Single only if one side is Single and the other is no wider. Long ranks
    // below Single, so the rank test alone would let it in; it is excluded by name, and Single /
    // Long gives a Double.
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
    // With a Null operand x, y and t are left unset, so callers must test isNull before reading
    // them.
    isNull = np || nq;
    if (isNull) return {};
    auto whole = [](const Num& n, int64_t& out) -> ScriptError {
        if (isIntType(n.t)) {
            out = n.i;
            return {};
        }
        double d;
        // Wrapping the scaled integer in a Variant again lets toLong do the banker's rounding and
        // the range check.
        if (n.t == VarType::Currency) {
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
    // The remainder takes the sign of the dividend: -7 Mod 3 is -1 and 7 Mod -3 is 1. The 64-bit
    // operands keep -2147483648 Mod -1 well defined, at 0.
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
    // A negative base needs a whole exponent. std::pow would give NaN for -8 ^ 0.5, which
    // finishFloat would report as overflow instead of an invalid call. Zero to a negative power is
    // caught below for the same reason, as it would give infinity.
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
        // The smallest result subtype is Integer: -True is 1, a Byte 5 becomes -5, and negating
        // -32768 gives the Long 32768.
        r = fitInteger(-v, VarType::Integer);
        return {};
    }
    case VarType::Long:
        // Negated in 64 bits because 2147483648 does not fit a Long; fitInteger returns it as a
        // Double.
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
        // The lowest Currency has no positive counterpart in int64_t, and negating it would be
        // undefined.
        if (a.asCurrency() == INT64_MIN) return ScriptError(autoErr::kOverflow);
        r = Variant::currency(-a.asCurrency());
        return {};
    // Numeric text gives a Double even when it is whole: -"5" is the Double -5.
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
        if (isComponentInteger(a.type())) return opNeg(toOwnSubtype(a), r);
        return ScriptError(autoErr::kTypeMismatch);
    }
}

// ---- Concatenation ---------------------------------------------------------------

namespace {

// Text of one & operand; Null gives "" and sets isNull.
ScriptError concatText(const Variant& v, std::u16string& out, bool& isNull) {
    isNull = v.isNull();
    // Null is flagged instead of reaching toString, which would fail with error 94, since "a" &
    // Null has to be "a".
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
        // The length is tested before anything is allocated. This path also avoids copying both
        // texts into temporaries first.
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
    // Only Null & Null is Null. A single Null has already become "" and simply adds nothing.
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
    // An Empty target counts as text of length 0. The length limit is tested before each append,
    // so a failure leaves target unchanged.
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
        // The Null flag can be ignored: target is not Null here, so the result cannot be either,
        // and a Null tail appends "".
        if (ScriptError e = concatText(tail, y, ny)) return e;
        if (have + y.size() > kMaxTextLength) return ScriptError(autoErr::kOutOfMemory);
        target.appendString(y);
        return {};
    }
    // Other targets, such as numbers, change subtype, so the result is built apart and moved in
    // only after success.
    Variant r;
    if (ScriptError e = opConcat(target, tail, r)) return e;
    target = std::move(r);
    return {};
}

} // namespace cronsage
