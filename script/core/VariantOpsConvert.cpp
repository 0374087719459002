// Conversions between subtypes (the C* functions' rules), the default value
// of objects, VarType and TypeName.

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

// Halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and -2.5 gives -2.
// nearbyint follows the current rounding mode, so code that changes the mode must restore it
// before a conversion runs. NaN and infinities come back unchanged, which is why callers test the
// range themselves.
double roundHalfEven(double d) noexcept {
    // The default floating-point rounding mode rounds halves to even.
    return std::nearbyint(d);
}

// ---- Objects ----------------------------------------------------------------

ScriptError defaultValue(const Variant& v, Variant& out) {
    // A non-object is its own default value, so callers may pass any Variant here without testing
    // the type first.
    if (v.type() != VarType::Object) {
        out = v;
        return {};
    }
    Dispatch* obj = v.asObject();
    if (!obj) return ScriptError(autoErr::kObjectNotSet);
    Variant value;
    // The default value is the property with id kDispIdValue, read without arguments. This runs
    // code of the object, so it can fail with an error of its own.
    ScriptError err = obj->invoke(kDispIdValue, InvokeKind::PropertyGet, {}, value);
    if (err) {
        // A default property that insists on arguments is no use as a plain value, so it is
        // reported the same way as having no default property. Other errors go to the caller
        // unchanged.
        if (err.number == autoErr::kNoSuchMember || err.number == autoErr::kWrongArgCount)
            return ScriptError(autoErr::kNoSuchMember);
        return err;
    }
    // A default value that is itself an object is refused, not followed. The conversions that call
    // themselves again with the result rely on this: they recurse one level at most and cannot
    // loop.
    if (value.type() == VarType::Object) return ScriptError(autoErr::kTypeMismatch);
    out = std::move(value);
    return {};
}

// ---- Conversions ----------------------------------------------------------------

namespace {

// Null is no error here. It is reported through isNull, and out is written in that case too, so
// the caller has to look at isNull before using the number.
ScriptError toDoubleAllowNull(const Variant& v, double& out, bool& isNull) {
    Num n;
    if (ScriptError e = toNum(v, n, isNull)) return e;
    out = n.value();
    return {};
}

// Common path of the integer conversions: gives a whole number within lo and hi, both inclusive,
// or an error. Rounding comes before the range test, so with hi = 32767 the value 32767.4 passes
// as 32767 while 32767.5 becomes 32768 and overflows. The callers cast the result straight to
// their type and depend on this guarantee.
ScriptError integral(const Variant& v, double lo, double hi, double& out) {
    bool isNull;
    double d;
    if (v.type() == VarType::LongLong || v.type() == VarType::ULongLong) {
        // exact: a 64-bit value past 2^53 would round into range as a Double
        const bool big = v.type() == VarType::ULongLong && v.asUInt64() > INT64_MAX;
        const int64_t x = v.asInt64();
        // big has to be tested first: an unsigned value above INT64_MAX has no signed counterpart,
        // so x says nothing useful about its size.
        if (big || x < static_cast<int64_t>(lo) || x > static_cast<int64_t>(hi))
            return ScriptError(autoErr::kOverflow);
        out = static_cast<double>(x);
        return {};
    }
    if (v.type() == VarType::Currency) {
        // exact: Currency carries four decimals
        const int64_t c = v.asCurrency();
        // Division truncates toward zero and the remainder keeps the sign of c, hence the two
        // mirrored branches. 2.5 is stored as 25000: q = 2, r = 5000, q is even and stays 2. 3.5
        // gives q = 3, which is odd and moves to 4. -2.5001 gives q = -2, r = -5001 and moves to
        // -3.
        int64_t q = c / 10000, r = c % 10000;
        if (r > 5000 || (r == 5000 && (q & 1)))
            ++q;
        else if (r < -5000 || (r == -5000 && (q & 1)))
            --q;
        d = static_cast<double>(q);
    } else {
        if (ScriptError e = toDoubleAllowNull(v, d, isNull)) return e;
        if (isNull) return ScriptError(autoErr::kInvalidUseOfNull);
        // NaN compares false with both bounds below, so without this test it would pass the range
        // check and reach the caller's integer cast, which is undefined for it. Infinities need no
        // such test because the bounds catch them.
        if (std::isnan(d)) return ScriptError(autoErr::kOverflow);
        d = roundHalfEven(d);
    }
    if (d < lo || d > hi) return ScriptError(autoErr::kOverflow);
    out = d;
    return {};
}

} // namespace

// Replaces the extra integer widths by a subtype that covers their range; other values pass
// through unchanged. An unsigned 16-bit value such as 65535 does not fit Integer, so it becomes
// Long, and an unsigned 32-bit one can exceed Long, so it becomes Double. 64-bit values past 2^53
// lose their last digits here: 9007199254740993 turns into 9007199254740992.
Variant toOwnSubtype(const Variant& v) {
    switch (v.type()) {
    case VarType::SByte:
        return Variant::integer(static_cast<int16_t>(v.asInt64()));
    case VarType::UInteger:
        return Variant::long_(static_cast<int32_t>(v.asInt64()));
    case VarType::ULong:
    case VarType::LongLong:
        return Variant::double_(static_cast<double>(v.asInt64()));
    case VarType::ULongLong:
        // Read as unsigned, because a signed reading would not represent values above INT64_MAX.
        return Variant::double_(static_cast<double>(v.asUInt64()));
    default:
        return v;
    }
}

// An Integer is copied as it is; other types go through integral, so 2.5 gives 2, 3.5 gives 4 and
// 40000 is an overflow. out is left alone on failure.
ScriptError toInteger(const Variant& v, int16_t& out) {
    if (v.type() == VarType::Integer) {
        out = v.asInteger();
        return {};
    }
    double d;
    if (ScriptError e = integral(v, -32768, 32767, d)) return e;
    out = static_cast<int16_t>(d);
    return {};
}

// Long and Integer always fit and skip the detour through Double. For the rest, both bounds are
// exactly representable as Double, so the range test in integral is exact.
ScriptError toLong(const Variant& v, int32_t& out) {
    switch (v.type()) {
    case VarType::Long:
        out = v.asLong();
        return {};
    case VarType::Integer:
        out = v.asInteger();
        return {};
    default:
        break;
    }
    double d;
    if (ScriptError e = integral(v, -2147483648.0, 2147483647.0, d)) return e;
    out = static_cast<int32_t>(d);
    return {};
}

ScriptError toByte(const Variant& v, uint8_t& out) {
    // True is all bits set: CByte(True) is 255.
    if (v.type() == VarType::Boolean) {
        out = v.asBoolean() ? 255 : 0;
        return {};
    }
    double d;
    // The range is tested after rounding: -0.5 becomes zero and is accepted, -0.6 becomes -1 and
    // overflows, 255.5 becomes 256 and overflows.
    if (ScriptError e = integral(v, 0, 255, d)) return e;
    out = static_cast<uint8_t>(d);
    return {};
}

ScriptError toDouble(const Variant& v, double& out) {
    if (v.type() == VarType::Double) {
        out = v.asDouble();
        return {};
    }
    bool isNull;
    if (ScriptError e = toDoubleAllowNull(v, out, isNull)) return e;
    if (isNull) return ScriptError(autoErr::kInvalidUseOfNull);
    return {};
}

ScriptError toSingle(const Variant& v, float& out) {
    double d;
    if (ScriptError e = toDouble(v, d)) return e;
    // Tested before the cast, since converting a Double beyond the range of float is undefined in
    // C++. The magnitude is compared, so one limit serves both signs and both infinities.
    if (std::fabs(d) > 3.402823466e38) return ScriptError(autoErr::kOverflow);
    out = static_cast<float>(d);
    return {};
}

// out is the amount scaled by 10000, the form asCurrency returns: 1.5 becomes 15000. Callers must
// not take it for whole units.
ScriptError toCurrency(const Variant& v, int64_t& out) {
    if (v.type() == VarType::Currency) {
        out = v.asCurrency();
        return {};
    }
    if (v.type() == VarType::LongLong || v.type() == VarType::ULongLong) {
        // exact: scaling through a Double would round the last digits
        constexpr int64_t kMaxWhole = INT64_MAX / 10000;
        const bool big = v.type() == VarType::ULongLong && v.asUInt64() > INT64_MAX;
        const int64_t x = v.asInt64();
        // kMaxWhole is 922337203685477, the largest whole amount whose product with 10000 still
        // fits 64 bits. The test must come before the multiplication, because signed overflow is
        // undefined.
        if (big || x > kMaxWhole || x < -kMaxWhole) return ScriptError(autoErr::kOverflow);
        out = x * 10000;
        return {};
    }
    double d;
    if (ScriptError e = toDouble(v, d)) return e;
    // Decimals past the fourth are rounded half to even: 0.03125 scales to 312.5 and is stored as
    // 312, that is 0.0312.
    const double scaled = roundHalfEven(d * 10000.0);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // constant equals 2^63 as a Double. The lower bound is included because int64_t holds -2^63,
    // the upper one is excluded because it does not hold 2^63.
    if (!(scaled >= -9.2233720368547758e18 && scaled < 9.2233720368547758e18))
        return ScriptError(autoErr::kOverflow);
    out = static_cast<int64_t>(scaled);
    return {};
}

ScriptError toDate(const Variant& v, double& out) {
    switch (v.type()) {
    case VarType::Date:
        out = v.asDate();
        return {};
    case VarType::String: {
        // The date reading goes first and the plain number is the fallback, so "2/3" is a day and
        // month while "2" is a serial.
        if (parseDate(v.asString(), out)) return {};
        // A number in text is a date serial: CDate("2") is 1/1/1900.
        double serial;
        if (!parseNumber(v.asString(), serial)) return ScriptError(autoErr::kTypeMismatch);
        // The extra day above kMaxDate leaves room for a time of day on the last date. Text that
        // is neither date nor number is a type mismatch; a number outside the calendar is an
        // overflow.
        if (serial < kMinDate || serial > kMaxDate + 1) return ScriptError(autoErr::kOverflow);
        out = serial;
        return {};
    }
    case VarType::Object: {
        Variant dv;
        // defaultValue never yields an object, so the second call ends in one of the other cases.
        if (ScriptError e = defaultValue(v, dv)) return e;
        return toDate(dv, out);
    }
    default:
        break;
    }
    double d;
    if (ScriptError e = toDouble(v, d)) return e;
    if (d < kMinDate || d > kMaxDate + 1) return ScriptError(autoErr::kOverflow);
    out = d;
    return {};
}

ScriptError toBoolean(const Variant& v, bool& out) {
    switch (v.type()) {
    case VarType::Boolean:
        out = v.asBoolean();
        return {};
    case VarType::Empty:
        out = false;
        return {};
    case VarType::Null:
        // Null has no truth value for a conversion. toCondition differs on purpose of use: there a
        // Null counts as False.
        return ScriptError(autoErr::kInvalidUseOfNull);
    case VarType::String: {
        // The words are matched first, without regard to case or surrounding blanks; other text
        // has to be a number.
        std::u16string_view s = trimBlanks(v.asString());
        if (equalsNoCase(s, u"True") || equalsNoCase(s, u"#TRUE#")) {
            out = true;
            return {};
        }
        if (equalsNoCase(s, u"False") || equalsNoCase(s, u"#FALSE#")) {
            out = false;
            return {};
        }
        double d;
        if (!parseNumber(s, d)) return ScriptError(autoErr::kTypeMismatch);
        out = d != 0;
        return {};
    }
    case VarType::Object: {
        Variant dv;
        if (ScriptError e = defaultValue(v, dv)) return e;
        return toBoolean(dv, out);
    }
    default: {
        double d;
        if (ScriptError e = toDouble(v, d)) return e;
        // There is no rounding before the comparison, so 0.4 is True although toInteger makes it
        // 0.
        out = d != 0;
        return {};
    }
    }
}

ScriptError toString(const Variant& v, std::u16string& out) {
    switch (v.type()) {
    case VarType::String:
        out = v.asString();
        return {};
    case VarType::Empty:
        out.clear();
        return {};
    case VarType::Null:
        return ScriptError(autoErr::kInvalidUseOfNull);
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::SByte:
    case VarType::UInteger:
    case VarType::ULong:
    case VarType::LongLong:
    case VarType::ULongLong: {
        // Digits by hand: numbers joined into text is a hot path of scripts.
        // Every digit of a 64-bit value, which a Double would round.
        const int64_t n = v.type() == VarType::Integer ? v.asInteger()
                          : v.type() == VarType::Long  ? v.asLong()
                          : v.type() == VarType::Byte  ? v.asByte()
                                                       : v.asInt64();
        // A large ULongLong can show up as a negative n, so the sign counts only for the other
        // types. The cast to uint64_t below then recovers its true magnitude.
        const bool neg = n < 0 && v.type() != VarType::ULongLong;
        // Enough for the longest results: 20 digits for 18446744073709551615, or a minus sign and
        // 19 digits. The text is written from the end backwards and copied by range, so no
        // terminator is needed.
        char16_t buf[21];
        char16_t* p = buf + 21;
        // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose
        // magnitude 9223372036854775808 has no signed form.
        uint64_t mag = neg ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
        // The body runs before the test so that zero still produces one digit. 405 is written as
        // 5, then 0, then 4, each in front of the last.
        do {
            *--p = static_cast<char16_t>(u'0' + mag % 10);
            mag /= 10;
        } while (mag);
        if (neg) *--p = u'-';
        out.assign(p, buf + 21);
        return {};
    }
    case VarType::Single:
        out = singleToText(v.asSingle());
        return {};
    case VarType::Double:
        out = doubleToText(v.asDouble());
        return {};
    case VarType::Currency:
        out = currencyToText(v.asCurrency());
        return {};
    case VarType::Date:
        out = dateToText(v.asDate());
        return {};
    case VarType::Boolean:
        // These words are fixed and do not follow the locale; toBoolean accepts the same two.
        out = v.asBoolean() ? u"True" : u"False";
        return {};
    case VarType::Object: {
        Variant dv;
        if (ScriptError e = defaultValue(v, dv)) return e;
        return toString(dv, out);
    }
    default:
        // Arrays and Error values end here, as they have no text form.
        return ScriptError(autoErr::kTypeMismatch);
    }
}

// Picks the typed conversion for target and wraps its result. Each case converts into a local
// first, so out keeps its old value on failure, and v and out may be the same Variant.
ScriptError convertTo(const Variant& v, VarType target, Variant& out) {
    switch (target) {
    case VarType::Integer: {
        int16_t x;
        if (ScriptError e = toInteger(v, x)) return e;
        out = Variant::integer(x);
        return {};
    }
    case VarType::Long: {
        int32_t x;
        if (ScriptError e = toLong(v, x)) return e;
        out = Variant::long_(x);
        return {};
    }
    case VarType::Byte: {
        uint8_t x;
        if (ScriptError e = toByte(v, x)) return e;
        out = Variant::byte(x);
        return {};
    }
    case VarType::Single: {
        float x;
        if (ScriptError e = toSingle(v, x)) return e;
        out = Variant::single(x);
        return {};
    }
    case VarType::Double: {
        double x;
        if (ScriptError e = toDouble(v, x)) return e;
        out = Variant::double_(x);
        return {};
    }
    case VarType::Currency: {
        int64_t x;
        if (ScriptError e = toCurrency(v, x)) return e;
        out = Variant::currency(x);
        return {};
    }
    case VarType::Date: {
        double x;
        if (ScriptError e = toDate(v, x)) return e;
        out = Variant::date(x);
        return {};
    }
    case VarType::Boolean: {
        bool x;
        if (ScriptError e = toBoolean(v, x)) return e;
        out = Variant::boolean(x);
        return {};
    }
    case VarType::String: {
        std::u16string x;
        if (ScriptError e = toString(v, x)) return e;
        out = Variant::string(std::move(x));
        return {};
    }
    default:
        // Empty, Null, Object, arrays and the extra integer widths are not valid targets, even
        // when v already has that type.
        return ScriptError(autoErr::kTypeMismatch);
    }
}

ScriptError toCondition(const Variant& v, bool& out) {
    switch (v.type()) {
    case VarType::Boolean:
        out = v.asBoolean();
        return {};
    case VarType::Null:
        // A Null condition takes the False branch instead of raising an error. This covers a
        // direct Null; an object whose default value is Null goes through toBoolean and fails
        // there.
        out = false;
        return {};
    case VarType::Integer:
        out = v.asInteger() != 0;
        return {};
    case VarType::Long:
        out = v.asLong() != 0;
        return {};
    default:
        return toBoolean(v, out);
    }
}

// Tells by subtype whether a value counts as a number. Empty and Boolean do; Null, Date, Error and
// arrays do not. Text counts when parseNumber can read it.
bool isNumericValue(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte:
    case VarType::Boolean:
    case VarType::SByte:
    case VarType::UInteger:
    case VarType::ULong:
    case VarType::LongLong:
    case VarType::ULongLong:
        return true;
    case VarType::String: {
        double d;
        return parseNumber(v.asString(), d);
    }
    case VarType::Object: {
        Variant dv;
        // A ScriptError tests true when it holds an error, so a failing default property means
        // "not numeric" and the error itself is dropped. Asking about an object still runs its
        // default property.
        if (v.isNothing() || defaultValue(v, dv)) return false;
        return isNumericValue(dv);
    }
    default:
        return false;
    }
}

// Stricter than toDate: numbers and numeric text such as "2" are not dates here, though toDate
// accepts them as serials. A false result therefore does not mean that toDate would fail.
bool isDateValue(const Variant& v) {
    switch (v.type()) {
    case VarType::Date:
        return true;
    case VarType::String: {
        double d;
        return parseDate(v.asString(), d);
    }
    case VarType::Object: {
        Variant dv;
        if (v.isNothing() || defaultValue(v, dv)) return false;
        return isDateValue(dv);
    }
    default:
        return false;
    }
}

// ---- VarType / TypeName ----------------------------------------------------------

int varTypeOf(const Variant& v) {
    if (v.isArray()) {
        const SafeArray* a = v.asArray();
        // An array reports 8192 plus the number of its element type, and one without a SafeArray
        // counts as an array of Variant. The enum's numeric values are returned as they are, so
        // renumbering VarType changes the results.
        return 8192 + static_cast<int>(a ? a->elementType : VarType::Variant);
    }
    return static_cast<int>(v.type());
}

std::u16string typeNameOf(const Variant& v) {
    switch (v.type()) {
    case VarType::Empty:
        return u"Empty";
    case VarType::Null:
        return u"Null";
    case VarType::Integer:
        return u"Integer";
    case VarType::Long:
        return u"Long";
    case VarType::Single:
        return u"Single";
    case VarType::Double:
        return u"Double";
    case VarType::Currency:
        return u"Currency";
    case VarType::Date:
        return u"Date";
    case VarType::String:
        return u"String";
    case VarType::Boolean:
        return u"Boolean";
    case VarType::Byte:
        return u"Byte";
    case VarType::Error:
        return u"Error";
    // The language names no type of these; they are named after its own
    // widths (Integer 16 bits, Long 32, LongLong 64).
    case VarType::SByte:
        return u"SByte";
    case VarType::UInteger:
        return u"UInteger";
    case VarType::ULong:
        return u"ULong";
    case VarType::LongLong:
        return u"LongLong";
    case VarType::ULongLong:
        return u"ULongLong";
    case VarType::Object:
        // An object supplies its own type name; a null object pointer is Nothing.
        return v.asObject() ? v.asObject()->typeName() : u"Nothing";
    case VarType::Array: {
        const SafeArray* a = v.asArray();
        VarType et = a ? a->elementType : VarType::Variant;
        if (et == VarType::Variant) return u"Variant()";
        switch (et) {
        case VarType::Byte:
            return u"Byte()";
        case VarType::String:
            return u"String()";
        case VarType::Integer:
            return u"Integer()";
        case VarType::Long:
            return u"Long()";
        case VarType::Double:
            return u"Double()";
        case VarType::Object:
            return u"Object()";
        default:
            // Element types without a case of their own share the name of a Variant array, while
            // varTypeOf still returns their own number.
            return u"Variant()";
        }
    }
    default:
        return u"Unknown";
    }
}

} // namespace cronsage
