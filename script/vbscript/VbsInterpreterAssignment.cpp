// VbsInterpreter: assignment (Let and Set) to variables, elements, members of
// script class instances and properties of automation objects.

#include "script/vbscript/VbsInterpreter.h"

namespace cronsage {

bool VbsInterpreter::assign(Expr& t, VbsFrame& f, Variant&& v, bool isSet) {
    if (isSet) {
        if (!v.isObject()) return raise(vbsErr::kObjectRequired, &t);
    } else if (v.isObject()) {
        Variant d;
        if (!check(defaultValue(v, d), &t)) return false;
        v = std::move(d);
    }
    switch (t.kind) {
    case ExprKind::Ident:
        return assignIdent(t, f, std::move(v), isSet);
    case ExprKind::Member: {
        Variant obj;
        if (!objectOf(t, f, obj)) return false;
        Dispatch* d = obj.asObject();
        if (auto* vo = dynamic_cast<VbsObject*>(d)) {
            VbsClass& c = vo->cls();
            int32_t id = c.findField(t.name);
            if (id > 0) {
                if (!c.fields[static_cast<size_t>(id - 1)].isPublic && f.me != vo)
                    return raise(noMember(t.name), &t);
                return store(vo->fields[static_cast<size_t>(id - 1)], t, f, std::move(v), isSet);
            }
            id = c.findMember(t.name);
            if (id < 0) return raise(noMember(t.name), &t);
            VbsMember& m = c.members[static_cast<size_t>(id - 1) - c.fields.size()];
            if (!m.isPublic && f.me != vo) return raise(noMember(t.name), &t);
            return memberPut(*vo, m, t, f, std::move(v), isSet);
        }
        DispId id = d->getIdOfName(t.name);
        if (id == kDispIdUnknown) return raise(noMember(t.name), &t);
        return dispatchPut(d, id, t, f, std::move(v), isSet);
    }
    case ExprKind::Apply: {
        Variant base;
        if (!eval(*t.left, f, base)) return false;
        if (!base.isObject() || !base.asObject()) return raise(vbsErr::kObjectRequired, &t);
        return putDefault(base.asObject(), t, f, std::move(v), isSet);
    }
    default:
        return raise(vbsErr::kIllegalAssignment, &t);
    }
}

bool VbsInterpreter::assignIdent(Expr& t, VbsFrame& f, Variant&& v, bool isSet) {
    Variant* slot = nullptr;
    switch (t.ref.kind) {
    case RefKind::Local:
        slot = f.slots[t.ref.index];
        break;
    case RefKind::Field:
        if (!f.me) return raise(vbsErr::kObjectRequired, &t);
        slot = &f.me->fields[static_cast<size_t>(t.ref.index)];
        break;
    case RefKind::Global:
        if (t.ref.global->kind != VbsGlobal::Kind::Variable)
            return raise(vbsErr::kIllegalAssignment, &t);
        slot = &t.ref.global->value;
        break;
    case RefKind::MeMember: {
        if (!f.me) return raise(vbsErr::kObjectRequired, &t);
        VbsMember& m = f.me->cls().members[static_cast<size_t>(t.ref.index)];
        return memberPut(*f.me, m, t, f, std::move(v), isSet);
    }
    case RefKind::Late:
        if (!bindLate(t, true)) return false;
        return assignIdent(t, f, std::move(v), isSet);
    default:
        return raise(vbsErr::kIllegalAssignment, &t);
    }
    return store(*slot, t, f, std::move(v), isSet);
}

// Stores into a variable: whole, or an element when written with arguments.
bool VbsInterpreter::store(Variant& slot, Expr& t, VbsFrame& f, Variant&& v, bool isSet) {
    if (t.args.empty()) {
        if (!t.hasParens && slot.isArray() && slot.asArray()->fixed)
            return raise(vbsErr::kArrayLocked, &t);
        slot = std::move(v);
        return true;
    }
    if (slot.isArray()) {
        Variant* el = element(slot, t.args, f, t);
        if (!el) return false;
        *el = std::move(v);
        return true;
    }
    if (slot.isObject() && slot.asObject()) {
        Variant obj = slot;
        return putDefault(obj.asObject(), t, f, std::move(v), isSet);
    }
    return raise(vbsErr::kTypeMismatch, &t);
}

bool VbsInterpreter::putDefault(Dispatch* d, Expr& t, VbsFrame& f, Variant&& v, bool isSet) {
    if (auto* vo = dynamic_cast<VbsObject*>(d)) {
        VbsClass& c = vo->cls();
        if (c.defaultMember < 0) return raise(vbsErr::kNoSuchMember, &t);
        return memberPut(*vo, c.members[static_cast<size_t>(c.defaultMember)], t, f, std::move(v),
                         isSet);
    }
    return dispatchPut(d, kDispIdValue, t, f, std::move(v), isSet);
}

bool VbsInterpreter::memberPut(VbsObject& obj, VbsMember& m, Expr& t, VbsFrame& f, Variant&& v,
                               bool isSet) {
    Variant keep = Variant::object(&obj);
    VbsProc* p = isSet ? m.set : m.let;
    if (!p && !isSet && !m.let && m.set && v.isObject()) p = m.set;
    if (!p) return raise(vbsErr::kIllegalAssignment, &t);
    std::vector<Variant> args;
    if (!evalArgs(t.args, f, args)) return false;
    args.push_back(std::move(v));
    if (args.size() != p->params.size()) return raise(vbsErr::kWrongArgCount, &t);
    return callProcValues(p, &obj, args, nullptr);
}

bool VbsInterpreter::dispatchPut(Dispatch* d, DispId id, Expr& t, VbsFrame& f, Variant&& v,
                                 bool isSet) {
    Ref<Dispatch> hold(d);
    std::vector<Variant> args;
    if (!evalArgs(t.args, f, args)) return false;
    args.push_back(std::move(v));
    Variant ignored;
    return check(
        d->invoke(id, isSet ? InvokeKind::PropertyPutRef : InvokeKind::PropertyPut, args, ignored),
        &t);
}

} // namespace cronsage
