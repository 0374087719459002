// VbsInterpreter: a name read as a value or run as a call statement:
// variables, elements, constants, procedures, Option Explicit late binding.

#include "script/vbscript/VbsInterpreter.h"

namespace cronsage {

// Option Explicit names: bound on first use to a global declared since.
bool VbsInterpreter::bindLate(Expr& e, bool raiseIfMissing) {
    VbsGlobal* g = globals_.find(e.name);
    if (!g) {
        if (raiseIfMissing)
            raise(ScriptError(vbsErr::kUndefinedVariable,
                              std::u16string(vbsErrorMessage(vbsErr::kUndefinedVariable)) + u": '" +
                                  e.name + u"'"),
                  &e);
        return false;
    }
    if (g->kind == VbsGlobal::Kind::Constant) {
        e.ref.kind = RefKind::Constant;
        e.ref.constant = &g->value;
        return true;
    }
    e.ref.kind = RefKind::Global;
    e.ref.global = g;
    return true;
}

// A name as a value (callStmt false) or run as a call statement.
bool VbsInterpreter::ident(Expr& e, VbsFrame& f, Variant& out, bool callStmt) {
    switch (e.ref.kind) {
    case RefKind::Local:
        return container(*f.slots[e.ref.index], e, f, out, callStmt);
    case RefKind::Field:
        if (!f.me) return raise(vbsErr::kObjectRequired, &e);
        return container(f.me->fields[static_cast<size_t>(e.ref.index)], e, f, out, callStmt);
    case RefKind::Global: {
        VbsGlobal* g = e.ref.global;
        switch (g->kind) {
        case VbsGlobal::Kind::Variable:
            return container(g->value, e, f, out, callStmt);
        case VbsGlobal::Kind::Constant:
            if (!e.args.empty()) return raise(vbsErr::kTypeMismatch, &e);
            out = g->value;
            return true;
        case VbsGlobal::Kind::Procedure:
            return callProc(g->proc, nullptr, e.args, f, &out, &e);
        case VbsGlobal::Kind::Class:
            return raise(vbsErr::kTypeMismatch, &e);
        }
        return true;
    }
    case RefKind::MeMember: {
        if (!f.me) return raise(vbsErr::kObjectRequired, &e);
        VbsMember& m = f.me->cls().members[static_cast<size_t>(e.ref.index)];
        return memberGet(*f.me, m, e.args, f, out, &e);
    }
    case RefKind::Builtin:
        return builtin(e, f, out);
    case RefKind::Intrinsic:
        return intrinsic(e, f, out);
    case RefKind::Constant:
        if (!e.ref.constant) return raise(vbsErr::kTypeMismatch, &e);
        out = *e.ref.constant;
        return true;
    case RefKind::Late:
        if (!bindLate(e, true)) return false;
        return ident(e, f, out, callStmt);
    case RefKind::Unresolved:
        return raise(vbsErr::kTypeMismatch, &e);
    }
    return true;
}

// A variable used with or without arguments: the value, an element, or the
// default member of the object it holds.
bool VbsInterpreter::container(Variant& v, Expr& e, VbsFrame& f, Variant& out, bool callStmt) {
    if (e.args.empty()) {
        // `x()` on an object calls its default member, as a call statement
        // does.
        if ((callStmt || e.hasParens) && v.isObject()) return applyArgs(v, e, f, out, callStmt);
        if (e.hasParens && !v.isArray() && !v.isObject()) callStmt = true; // x() on a scalar
        if (callStmt)
            return raise(ScriptError(vbsErr::kTypeMismatch,
                                     std::u16string(vbsErrorMessage(vbsErr::kTypeMismatch)) +
                                         u": '" + e.name + u"'"),
                         &e);
        out = v;
        return true;
    }
    if (v.isArray()) {
        Variant* el = element(v, e.args, f, e);
        if (!el) return false;
        out = *el;
        return true;
    }
    if (v.isObject()) {
        Variant obj = v;
        return applyArgs(obj, e, f, out, callStmt);
    }
    return raise(
        ScriptError(vbsErr::kTypeMismatch, std::u16string(vbsErrorMessage(vbsErr::kTypeMismatch)) +
                                               u": '" + e.name + u"'"),
        &e);
}

} // namespace cronsage
