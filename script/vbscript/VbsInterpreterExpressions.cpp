// VbsInterpreter: evaluating expressions, with fast paths for the common
// Integer, Long, Double and String operands.

#include "script/vbscript/VbsInterpreter.h"

namespace cronsage {

namespace {

// The six comparisons of the numeric fast paths, for both integer and Double
// operands; false for any other operator.
template <class T> bool compareFast(BinaryOp op, T x, T y, Variant& out) {
    switch (op) {
    case BinaryOp::Eq:
        out = Variant::boolean(x == y);
        return true;
    case BinaryOp::Ne:
        out = Variant::boolean(x != y);
        return true;
    case BinaryOp::Lt:
        out = Variant::boolean(x < y);
        return true;
    case BinaryOp::Gt:
        out = Variant::boolean(x > y);
        return true;
    case BinaryOp::Le:
        out = Variant::boolean(x <= y);
        return true;
    case BinaryOp::Ge:
        out = Variant::boolean(x >= y);
        return true;
    default:
        // out is left untouched here, so the caller can pass the same operands on: 1 & 2 fails
        // this switch and ends up in binaryGeneral().
        return false;
    }
}

} // namespace

// Walks the expression tree recursively and leaves the value in out. A false return means an error
// has been raised and is pending; callers pass it up at once and must not use out.
bool VbsInterpreter::eval(Expr& e, VbsFrame& f, Variant& out) {
    switch (e.kind) {
    case ExprKind::Literal:
        out = e.value;
        return true;
    case ExprKind::Binary:
        return binary(e, f, out);
    case ExprKind::Ident:
        // The final false marks a value read, not a call statement: a variable holding an object
        // then yields the object itself, unless parentheses or arguments follow the name.
        return ident(e, f, out, false);
    case ExprKind::Paren:
        // Parentheses do not turn an object into its default value here; the inner result is
        // passed on unchanged.
        return eval(*e.left, f, out);
    case ExprKind::Unary: {
        Variant v;
        if (!eval(*e.left, f, v)) return false;
        switch (e.unOp) {
        case UnaryOp::Neg:
            // Negating -32768 gives 32768, which does not fit an int16_t, so the cast would spoil
            // it. That one value goes to opNeg() instead.
            if (v.type() == VarType::Integer && v.asInteger() != INT16_MIN) {
                out = Variant::integer(static_cast<int16_t>(-v.asInteger()));
                return true;
            }
            if (v.type() == VarType::Double) {
                out = Variant::double_(-v.asDouble());
                return true;
            }
            if (v.isObject() && !toScalar(v, e)) return false;
            return check(opNeg(v, out), &e);
        case UnaryOp::Plus:
            // Unary plus changes nothing, not even an object into its value.
            out = std::move(v);
            return true;
        case UnaryOp::Not:
            if (v.type() == VarType::Boolean) {
                out = Variant::boolean(!v.asBoolean());
                return true;
            }
            if (v.isObject() && !toScalar(v, e)) return false;
            return check(opNot(v, out), &e);
        }
        return true;
    }
    case ExprKind::Member:
        return member(e, f, out, false);
    case ExprKind::Apply: {
        Variant base;
        if (!eval(*e.left, f, base)) return false;
        return applyArgs(base, e, f, out, false);
    }
    case ExprKind::Is: {
        Variant a, b;
        if (!eval(*e.left, f, a) || !eval(*e.right, f, b)) return false;
        // Nothing passes this test, as it is an object Variant with a null pointer; Empty, numbers
        // and strings do not.
        if (!a.isObject() || !b.isObject()) return raise(vbsErr::kObjectRequired, &e);
        // Identity is decided by the pointers, without running a default member. Nothing Is
        // Nothing compares two null pointers and gives True.
        out = Variant::boolean(a.asObject() == b.asObject());
        return true;
    }
    case ExprKind::New:
        return newObject(e, out);
    case ExprKind::Me:
        if (f.me) {
            out = Variant::object(f.me);
            return true;
        }
        // Outside a class, Me is the script's global scope.
        if (!globalObject_)
            globalObject_ = Ref<VbsGlobalObject>(new VbsGlobalObject(this, alive_, &globals_));
        // The object is created on first use and kept in globalObject_, so repeated uses of Me
        // yield the same pointer and compare equal with Is.
        out = Variant::object(globalObject_.get());
        return true;
    }
    return true;
}

// Replaces an object in v by its default value, reporting a failure at the given expression. The
// separate d keeps the source intact while defaultValue() works, and v stays unchanged if that
// fails.
bool VbsInterpreter::toScalar(Variant& v, const Expr& at) {
    Variant d;
    if (!check(defaultValue(v, d), &at)) return false;
    v = std::move(d);
    return true;
}

// Joins two values for the & operator and for the Append statement's fallback. Two strings are
// joined directly; otherwise objects are first reduced to their default values and opConcat()
// converts the rest.
bool VbsInterpreter::concat(const Variant& a, const Variant& b, Variant& r, const Expr* at) {
    if (a.isString() && b.isString()) {
        const auto& x = a.asString();
        const auto& y = b.asString();
        // The length is tested before reserve(), so an oversized result becomes a script error
        // without the memory being requested.
        if (x.size() + y.size() > kMaxStringLength) return raise(vbsErr::kOutOfMemory, at);
        std::u16string s;
        s.reserve(x.size() + y.size());
        s.append(x).append(y);
        r = Variant::string(std::move(s));
        return true;
    }
    // ca and cb are filled just for object operands. pa and pb point at either the original or its
    // default value, which saves copying a long string.
    Variant ca, cb;
    const Variant* pa = &a;
    const Variant* pb = &b;
    if (a.isObject()) {
        if (!check(defaultValue(a, ca), at)) return false;
        pa = &ca;
    }
    if (b.isObject()) {
        if (!check(defaultValue(b, cb), at)) return false;
        pb = &cb;
    }
    // Both can be strings here only if at least one began as an object, since two plain strings
    // returned above. The limit therefore has to be tested again on the default values.
    if (pa->isString() && pb->isString() &&
        pa->asString().size() + pb->asString().size() > kMaxStringLength)
        return raise(vbsErr::kOutOfMemory, at);
    return check(opConcat(*pa, *pb, r), at);
}

// Gets both operands with as few copies as possible while keeping left-to-right evaluation. If x
// is 1 and Bump() sets x to 5 and returns 10, x + Bump() must give 11, not 15, so x is copied
// before the call.
bool VbsInterpreter::binary(Expr& e, VbsFrame& f, Variant& out) {
    // Operands read in place (variables, literals, elements) need no copies.
    const Variant* pa = plainValue(*e.left, f);
    if (pa)
        if (const Variant* pb = plainValue(*e.right, f)) return binaryValues(e, *pa, *pb, out);
    Variant ta0, tb0;
    // The in-place reads below rely on isSimple() being false for a right operand that could
    // change the left one's variable; widening it without regard to that would leave pa pointing
    // at a changed value.
    if (!isSimple(*e.right)) {
        // The right operand may run code that changes the left one's
        // variable: hold the left value.
        if (pa)
            ta0 = *pa;
        else if (!eval(*e.left, f, ta0))
            return false;
        pa = &ta0;
    } else if (!pa) {
        pa = peek(*e.left, f, ta0);
        if (!pa) return false;
    }
    // The right operand is read last and used at once, so pb may point straight into a variable;
    // tb0 is there for a value that has to be computed.
    const Variant* pb = peek(*e.right, f, tb0);
    if (!pb) return false;
    return binaryValues(e, *pa, *pb, out);
}

// The operator on its two values: Integer, Long, Double and String operands
// here, anything else through binaryGeneral().
bool VbsInterpreter::binaryValues(Expr& e, const Variant& a, const Variant& b, Variant& out) {
    VarType ta = a.type(), tb = b.type();
    if (isIntLike(ta) && isIntLike(tb)) {
        // Working in 64 bits leaves room for the exact result: even -2147483648 * -2147483648 is
        // 2^62. intResult() then picks the type, so Integer 30000 + 10000 = 40000 grows to Long.
        int64_t x = intOf(a), y = intOf(b);
        bool bothInt = ta == VarType::Integer && tb == VarType::Integer;
        switch (e.binOp) {
        case BinaryOp::Add:
            out = intResult(x + y, bothInt);
            return true;
        case BinaryOp::Sub:
            out = intResult(x - y, bothInt);
            return true;
        case BinaryOp::Mul:
            out = intResult(x * y, bothInt);
            return true;
        case BinaryOp::Mod:
            if (y == 0) return raise(vbsErr::kDivisionByZero, &e);
            // C++ remainder takes the sign of the left operand: -7 Mod 3 gives -1. The zero test
            // has to come first, as % by zero is undefined.
            out = intResult(x % y, bothInt);
            return true;
        case BinaryOp::IntDiv:
            if (y == 0) return raise(vbsErr::kDivisionByZero, &e);
            out = intResult(x / y, bothInt);
            return true;
        default:
            if (compareFast(e.binOp, x, y, out)) return true;
            break;
        }
    } else if ((ta == VarType::Double || isIntLike(ta)) &&
               (tb == VarType::Double || isIntLike(tb))) {
        // At least one operand is a Double here, as integer pairs took the branch above. A 32-bit
        // integer converts to double exactly, so the mixed comparison loses nothing.
        double x = ta == VarType::Double ? a.asDouble() : static_cast<double>(intOf(a));
        double y = tb == VarType::Double ? b.asDouble() : static_cast<double>(intOf(b));
        switch (e.binOp) {
        case BinaryOp::Add:
            // When finite() turns the sum down, the break leads to binaryGeneral(), which works on
            // the original operands and settles the value or the error.
            if (!finite(out, x + y)) break;
            return true;
        case BinaryOp::Sub:
            if (!finite(out, x - y)) break;
            return true;
        case BinaryOp::Mul:
            if (!finite(out, x * y)) break;
            return true;
        default:
            if (compareFast(e.binOp, x, y, out)) return true;
            break;
        }
    } else if (e.binOp == BinaryOp::Concat) {
        // Reached when at least one operand is not a number, as in "a" & 1. Objects arrive
        // unconverted, and concat() fetches their default values.
        return concat(a, b, out, &e);
    }
    return binaryGeneral(e, a, b, out);
}

// The slow path for what binaryValues() did not settle. Objects are reduced to their default
// values, the left one first, and binaryOp() does the conversions and the operator itself.
bool VbsInterpreter::binaryGeneral(Expr& e, const Variant& a, const Variant& b, Variant& out) {
    const Variant* pa = &a;
    const Variant* pb = &b;
    Variant sa, sb;
    if (a.isObject() || b.isObject()) {
        // The operands may be read in place, and a default member runs code
        // that may resize the array or change the variable they live in.
        sa = a;
        // Both operands are copied even if just one is an object, because the default member of
        // one can change the variable holding the other.
        sb = b;
        pa = &sa;
        pb = &sb;
        if (sa.isObject() && !toScalar(sa, *e.left)) return false;
        if (sb.isObject() && !toScalar(sb, *e.right)) return false;
    }
    // operandOf() looks at the expressions, not the values, since a comparison can treat a literal
    // differently from a variable holding the same value.
    const Operand ka = operandOf(*e.left);
    const Operand kb = operandOf(*e.right);
    // The result is built apart from out, which stays as it was if the operator fails.
    Variant r;
    if (!check(binaryOp(e.binOp, *pa, *pb, r, ka, kb), &e)) return false;
    out = std::move(r);
    return true;
}

} // namespace cronsage
