// Comparison and the logical operators, and binaryOp, which dispatches every
// binary operator.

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

// ---- Comparison ------------------------------------------------------------------

namespace {

// An integer of any subtype: `big` marks an unsigned 64-bit value past the
// signed range, held in `u`; any other value is `s`.
struct ExactInteger {
    bool big = false;
    int64_t s = 0;
    uint64_t u = 0;
};

// Returns false for a value that is not an integer, and the caller then compares through toNum.
// Most cases write only s, so out must arrive freshly initialised.
bool exactInteger(const Variant& v, ExactInteger& out) {
    switch (v.type()) {
    case VarType::Empty:
        out = {};
        return true;
    case VarType::Boolean:
        out.s = v.asBoolean() ? -1 : 0;
        return true;
    case VarType::Byte:
        out.s = v.asByte();
        return true;
    case VarType::Integer:
        out.s = v.asInteger();
        return true;
    case VarType::Long:
        out.s = v.asLong();
        return true;
    case VarType::SByte:
    case VarType::UInteger:
    case VarType::ULong:
    case VarType::LongLong:
        out.s = v.asInt64();
        return true;
    case VarType::ULongLong:
        // An unsigned value that fits the signed range goes into s as well, so 5 compares directly
        // with a signed 5. From 2^63 up, big is set and only u counts.
        out.big = v.asUInt64() > static_cast<uint64_t>(INT64_MAX);
        out.u = v.asUInt64();
        out.s = out.big ? 0 : v.asInt64();
        return true;
    default:
        return false;
    }
}

// The language's own number subtypes (not Boolean or Date, which keep their
// text when they meet a string).
bool isPlainNumber(VarType t) {
    return t == VarType::Integer || t == VarType::Long || t == VarType::Single ||
           t == VarType::Double || t == VarType::Currency || t == VarType::Byte;
}

int compareExact(const ExactInteger& x, const ExactInteger& y) {
    if (x.big || y.big) {
        if (x.big && y.big) return (x.u > y.u) - (x.u < y.u);
        // A big value is above everything s can hold, so with only one big side no digits need
        // comparing.
        return x.big ? 1 : -1;
    }
    return (x.s > y.s) - (x.s < y.s);
}

} // namespace

// Sets cmp to -1, 0 or 1, or to 2 for Null, which callers must test before reading a sign. After
// the fast pairs, the order is default values, Null, arrays and errors, strings, 64-bit integers,
// then other numbers. textCompare matters only where two texts are compared.
ScriptError compareValues(const Variant& a0, const Variant& b0, int& cmp, bool textCompare,
                          Operand aKind, Operand bKind) {
    // Fast paths for the common scalar pairs.
    const VarType ta0 = a0.type(), tb0 = b0.type();
    if (ta0 == VarType::Integer && tb0 == VarType::Integer) {
        cmp = (a0.asInteger() > b0.asInteger()) - (a0.asInteger() < b0.asInteger());
        return {};
    }
    if (ta0 == VarType::Long && tb0 == VarType::Long) {
        cmp = (a0.asLong() > b0.asLong()) - (a0.asLong() < b0.asLong());
        return {};
    }
    if (ta0 == VarType::String && tb0 == VarType::String) {
        cmp = compareText(a0.asString(), b0.asString(), textCompare);
        return {};
    }
    if (ta0 == VarType::Double && tb0 == VarType::Double) {
        const double x = a0.asDouble(), y = b0.asDouble();
        cmp = (x > y) - (x < y);
        return {};
    }
    Variant av, bv;
    if (ScriptError e = defaultValue(a0, av)) return e;
    if (ScriptError e = defaultValue(b0, bv)) return e;
    const Variant& a = av;
    const Variant& b = bv;
    const VarType ta = a.type(), tb = b.type();
    // Null is tested before arrays and errors, so Null against an array yields 2 rather than a
    // type mismatch.
    if (ta == VarType::Null || tb == VarType::Null) {
        cmp = 2;
        return {};
    }
    if (ta == VarType::Array || tb == VarType::Array || ta == VarType::Error ||
        tb == VarType::Error)
        return ScriptError(autoErr::kTypeMismatch);
    // Needed again after the fast path, because an object's default value may have turned out to
    // be a string.
    if (ta == VarType::String && tb == VarType::String) {
        cmp = compareText(a.asString(), b.asString(), textCompare);
        return {};
    }
    if (ta == VarType::String || tb == VarType::String) {
        // From here c is always the string compared with the other value, whichever side it stood
        // on; the sign is turned back at the end.
        const bool strFirst = ta == VarType::String;
        const Variant& s = strFirst ? a : b;
        const Variant& o = strFirst ? b : a;
        const Operand oKind = strFirst ? bKind : aKind;
        const Operand sKind = strFirst ? aKind : bKind;
        int c;
        if (isComponentInteger(o.type())) {
            // The language has no rule for a component's own integer subtypes.
            return ScriptError(autoErr::kUnsupportedAutomationType);
        } else if (o.isEmpty()) {
            // Empty equals "" and is less than any other text.
            c = s.asString().empty() ? 0 : 1;
        } else if (o.type() == VarType::Boolean) {
            c = compareText(s.asString(), o.asBoolean() ? u"True" : u"False", textCompare);
        } else if (oKind == Operand::NumericLiteral) {
            // Beside a numeric literal the text is compared as a number, so "10" is greater than 9
            // although it sorts before "9" as text. Text that is not a number is an error, not an
            // inequality.
            double sv;
            if (!parseNumber(s.asString(), sv)) return ScriptError(autoErr::kTypeMismatch);
            Num n;
            bool isNull;
            toNum(o, n, isNull);
            const double ov = n.value();
            c = (sv > ov) - (sv < ov);
        } else if (sKind != Operand::StringLiteral && isPlainNumber(o.type())) {
            // neither written as a literal: a number is less than any string
            c = 1;
        } else {
            // a number meets a string literal as its own text
            std::u16string ot;
            if (ScriptError e = toString(o, ot)) return e;
            c = compareText(s.asString(), ot, textCompare);
        }
        // For 5 < "abc" with the number in a variable, c is 1 for the string and becomes -1 for
        // the number on the left, so the test is True.
        cmp = strFirst ? c : -c;
        return {};
    }
    if (ta == VarType::LongLong || ta == VarType::ULongLong || tb == VarType::LongLong ||
        tb == VarType::ULongLong) {
        // 64-bit values compare exactly with every integer; a Double would round them.
        ExactInteger x, y;
        // Both sides must be integers. A 64-bit value against a Double or Currency falls through
        // to the general numeric comparison below.
        if (exactInteger(a, x) && exactInteger(b, y)) {
            cmp = compareExact(x, y);
            return {};
        }
    }
    Num x, y;
    bool nx, ny;
    if (ScriptError e = toNum(a, x, nx)) return e;
    if (ScriptError e = toNum(b, y, ny)) return e;
    // Two Currency amounts share the same scale, so their integers compare exactly without passing
    // through a Double.
    if (x.t == VarType::Currency && y.t == VarType::Currency) {
        cmp = (x.i > y.i) - (x.i < y.i);
        return {};
    }
    if (isIntType(x.t) && isIntType(y.t)) {
        cmp = (x.i > y.i) - (x.i < y.i);
        return {};
    }
    double p = x.value(), q = y.value();
    // Both sides are narrowed, even a Long: CSng(16777216) equals the Long 16777217, which rounds
    // to the same float.
    if (x.t == VarType::Single || y.t == VarType::Single) {
        // A Single compares at its own precision, so CSng(0.1) = 0.1.
        p = static_cast<float>(p);
        q = static_cast<float>(q);
    }
    cmp = (p > q) - (p < q);
    return {};
}

// Turns the three-way result into a Boolean. Strings are compared by code unit here, so "a" = "A"
// is False.
ScriptError opCompare(BinaryOp op, const Variant& a, const Variant& b, Variant& result,
                      Operand aKind, Operand bKind) {
    int c;
    if (ScriptError e = compareValues(a, b, c, false, aKind, bKind)) return e;
    // Must come before the switch, where 2 would pass as greater. Null = Null is therefore Null,
    // not True.
    if (c == 2) {
        result = Variant::null();
        return {};
    }
    bool v;
    switch (op) {
    case BinaryOp::Eq:
        v = c == 0;
        break;
    case BinaryOp::Ne:
        v = c != 0;
        break;
    case BinaryOp::Lt:
        v = c < 0;
        break;
    case BinaryOp::Gt:
        v = c > 0;
        break;
    case BinaryOp::Le:
        v = c <= 0;
        break;
    case BinaryOp::Ge:
        v = c >= 0;
        break;
    default:
        return ScriptError(autoErr::kTypeMismatch);
    }
    result = Variant::boolean(v);
    return {};
}

// ---- Logical ---------------------------------------------------------------------

namespace {

struct Logic {
    // When set, t and v keep their defaults and carry no meaning.
    bool isNull = false;
    VarType t = VarType::Integer; // Boolean, Byte, Integer or Long
    // Sign-extended to 64 bits, so True and an Integer or Long -1 all have every bit set and
    // operands of different widths combine directly.
    int64_t v = 0;
};

ScriptError toLogic(const Variant& in, Logic& out) {
    switch (in.type()) {
    case VarType::Null:
        out.isNull = true;
        return {};
    case VarType::Empty:
        // Empty takes part as a Long: TypeName(Empty Or 0) is "Long".
        out = {false, VarType::Long, 0};
        return {};
    case VarType::Boolean:
        out = {false, VarType::Boolean, in.asBoolean() ? -1 : 0};
        return {};
    case VarType::Byte:
        out = {false, VarType::Byte, in.asByte()};
        return {};
    case VarType::Integer:
        out = {false, VarType::Integer, in.asInteger()};
        return {};
    case VarType::SByte:
        out = {false, VarType::Integer, in.asInt64()};
        return {};
    case VarType::Long:
        out = {false, VarType::Long, in.asLong()};
        return {};
    case VarType::String: {
        // Only the words for True and False make a Boolean. Any other text goes on to toLong, so
        // "5" takes part as the Long 5 and text that is no number fails.
        std::u16string_view s = trimBlanks(in.asString());
        const bool isTrue = equalsNoCase(s, u"True") || equalsNoCase(s, u"#TRUE#");
        if (isTrue || equalsNoCase(s, u"False") || equalsNoCase(s, u"#FALSE#")) {
            out = {false, VarType::Boolean, isTrue ? -1 : 0};
            return {};
        }
        [[fallthrough]];
    }
    default: {
        if (in.type() == VarType::Object) {
            Variant dv;
            if (ScriptError e = defaultValue(in, dv)) return e;
            return toLogic(dv, out);
        }
        // The remaining numeric subtypes take part as a Long after banker's rounding, so 2.5 Or 0
        // is 2. A value outside the Long range is an error.
        int32_t l;
        if (ScriptError e = toLong(in, l)) return e;
        out = {false, VarType::Long, l};
        return {};
    }
    }
}

// Every bit set, in the operand's own width (a Byte's True is 255).
bool allOnes(const Logic& l) {
    return l.v == -1 || (l.t == VarType::Byte && l.v == 255);
}

// Two Booleans stay Boolean and two Bytes stay Byte; other pairs give Integer, or Long if either
// side is Long. True And the Integer 3 is the Integer 3. The casts keep the low bits, which brings
// a complement back into the operand's width.
Variant makeLogic(int64_t v, VarType a, VarType b) {
    if (a == VarType::Boolean && b == VarType::Boolean) return Variant::boolean(v != 0);
    if (a == VarType::Byte && b == VarType::Byte) return Variant::byte(static_cast<uint8_t>(v));
    if (a != VarType::Long && b != VarType::Long) return Variant::integer(static_cast<int16_t>(v));
    return Variant::long_(static_cast<int32_t>(v));
}

} // namespace

ScriptError opNot(const Variant& a, Variant& r) {
    Logic x;
    if (ScriptError e = toLogic(a, x)) return e;
    if (x.isNull) {
        r = Variant::null();
        return {};
    }
    // Passing the subtype twice keeps it: Not True is ~-1 = 0, False; Not 5 is -6; and Not of a
    // Byte 5 is 250, the low eight bits of -6.
    r = makeLogic(~x.v, x.t, x.t);
    return {};
}

namespace {

// Both operands are converted before anything is decided, so there is no short circuit: an error
// on the right is reported even for False And x.
ScriptError logical(BinaryOp op, const Variant& a, const Variant& b, Variant& r) {
    Logic x, y;
    if (ScriptError e = toLogic(a, x)) return e;
    if (ScriptError e = toLogic(b, y)) return e;
    if (x.isNull || y.isNull) {
        // Null propagates unless the other side decides the result alone.
        const Logic& other = x.isNull ? y : x;
        if (x.isNull && y.isNull) {
            r = Variant::null();
            return {};
        }
        switch (op) {
        case BinaryOp::And:
            // A zero clears every bit whatever the Null stands for, so 0 And Null is 0, in the
            // subtype of the known side.
            if (other.v == 0) {
                r = makeLogic(0, other.t, other.t);
                return {};
            }
            break;
        case BinaryOp::Or:
            // Only a side with all bits set decides Or: True Or Null is True, but 5 Or Null is
            // Null.
            if (allOnes(other)) {
                r = makeLogic(other.v, other.t, other.t);
                return {};
            }
            break;
        case BinaryOp::Imp:
            // False Imp Null and Null Imp True are True.
            if (!x.isNull && x.v == 0) {
                r = makeLogic(-1, x.t, x.t);
                return {};
            }
            if (!y.isNull && allOnes(y)) {
                r = makeLogic(-1, y.t, y.t);
                return {};
            }
            break;
        // Xor and Eqv depend on both sides in every bit, so one Null always makes them Null.
        default:
            break;
        }
        r = Variant::null();
        return {};
    }
    int64_t v;
    switch (op) {
    case BinaryOp::And:
        v = x.v & y.v;
        break;
    case BinaryOp::Or:
        v = x.v | y.v;
        break;
    case BinaryOp::Xor:
        v = x.v ^ y.v;
        break;
    case BinaryOp::Eqv:
        // Sets the bits in which both sides agree: 5 Eqv 3 is ~(5 Xor 3) = ~6 = -7.
        v = ~(x.v ^ y.v);
        break;
    case BinaryOp::Imp:
        // False only for True Imp False, where ~-1 | 0 is 0. With numbers it works bit by bit.
        v = ~x.v | y.v;
        break;
    default:
        return ScriptError(autoErr::kTypeMismatch);
    }
    r = makeLogic(v, x.t, y.t);
    return {};
}

} // namespace

// The operand kinds reach only the six comparisons; the other operators give the same result for a
// literal as for a variable.
ScriptError binaryOp(BinaryOp op, const Variant& a, const Variant& b, Variant& result,
                     Operand aKind, Operand bKind) {
    switch (op) {
    case BinaryOp::Add:
        return opAdd(a, b, result);
    case BinaryOp::Concat:
        return opConcat(a, b, result);
    case BinaryOp::Sub:
        return opSub(a, b, result);
    case BinaryOp::Mul:
        return opMul(a, b, result);
    case BinaryOp::Div:
        return opDiv(a, b, result);
    case BinaryOp::IntDiv:
        return opIntDiv(a, b, result);
    case BinaryOp::Mod:
        return opMod(a, b, result);
    case BinaryOp::Pow:
        return opPow(a, b, result);
    case BinaryOp::Eq:
    case BinaryOp::Ne:
    case BinaryOp::Lt:
    case BinaryOp::Gt:
    case BinaryOp::Le:
    case BinaryOp::Ge:
        return opCompare(op, a, b, result, aKind, bKind);
    case BinaryOp::And:
    case BinaryOp::Or:
    case BinaryOp::Xor:
    case BinaryOp::Eqv:
    case BinaryOp::Imp:
        return logical(op, a, b, result);
    }
    // Reached only by a value outside the enumeration, as each operator returns from its own case.
    return ScriptError(autoErr::kTypeMismatch);
}

} // namespace cronsage
