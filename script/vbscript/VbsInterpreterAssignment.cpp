// VbsInterpreter: assignment (Let and Set) to variables, elements, members of
// script class instances and properties of automation objects.

#include "script/vbscript/VbsInterpreter.h"

#include <algorithm>

namespace cronsage {

// The value arrives already evaluated and is settled first: Set insists on an object, while Let
// swaps an object for its default value unless letTakesObject says the target wants the object
// itself. The shape of the target then picks the route, so indices and property arguments run only
// after that default value has been fetched. A false return means the error has already been
// raised.
bool VbsInterpreter::assign(Expr& t, VbsFrame& f, Variant&& v, bool isSet) {
    if (isSet) {
        if (!v.isObject()) return raise(vbsErr::kObjectRequired, &t);
    } else if (v.isObject() && !letTakesObject(t, f)) {
        Variant d;
        if (!check(defaultValue(v, d), &t)) return false;
        v = std::move(d);
    }
    switch (t.kind) {
    case ExprKind::Ident:
        return assignIdent(t, f, std::move(v), isSet);
    case ExprKind::Member: {
        Variant obj;
        if (!objectOf(t, f, obj, true)) return false;
        Dispatch* d = obj.asObject();
        if (auto* vo = dynamic_cast<VbsObject*>(d)) {
            VbsClass& c = vo->cls();
            // Ids are one-based and members are numbered after the fields: with 2 fields, id 3
            // gives members[3 - 1 - 2], the first member.
            int32_t id = c.findField(t.name);
            if (id > 0) {
                // Private means private to the instance: code running in another object of the
                // same class also gets the no-such-member error.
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
        bool handled = false;
        // storeChain moves v out only on paths that set handled, so v is still whole when the
        // general way below uses it.
        if (!storeChain(t, f, v, isSet, handled)) return false;
        if (handled) return true;
        Variant base;
        if (!eval(*t.left, f, base)) return false;
        if (!base.isObject() || !base.asObject()) return raise(vbsErr::kObjectRequired, &t);
        return putDefault(base.asObject(), t, f, std::move(v), isSet);
    }
    default:
        return raise(vbsErr::kIllegalAssignment, &t);
    }
}

// `a(0)(1) = v`: an element of an array held in an array variable. Each
// level's indices are evaluated before the path is walked again from the
// variable, so an index that resizes an array leaves no stale element behind.
// An object met on the way takes the last level as its default member's
// arguments. `handled` stays false, with nothing evaluated, when the chain
// does not start at an array variable: the caller goes the general way.
bool VbsInterpreter::storeChain(Expr& t, VbsFrame& f, Variant& v, bool isSet, bool& handled) {
    handled = false;
    std::vector<Expr*> levels;
    // Apply nodes nest with the last index list outermost. For `a(0)(1)(2)` the walk collects (2),
    // (1) and then the root's (0), and the reversal puts them in source order.
    Expr* root = &t;
    while (root->kind == ExprKind::Apply) {
        levels.push_back(root);
        root = root->left.get();
    }
    if (root->kind != ExprKind::Ident || root->args.empty()) return true;
    const Variant* start = identStorage(*root, f);
    if (!start || !start->isArray()) return true;
    handled = true;
    levels.push_back(root);
    std::reverse(levels.begin(), levels.end());
    std::vector<std::vector<int32_t>> idx(levels.size());
    for (size_t k = 0; k < levels.size(); ++k) {
        for (auto& a : levels[k]->args) {
            if (!a) return raise(vbsErr::kSubscriptOutOfRange, levels[k]);
            Variant tmp;
            const Variant* iv = peek(*a, f, tmp);
            int32_t i;
            if (!iv || !indexValue(*iv, a.get(), i)) return false;
            idx[k].push_back(i);
        }
        // The walk starts over for every level: in `a(0)(1)(2)` it takes one step, then two, then
        // three. Keeping cur from the previous round would leave it dangling if an index
        // expression had resized an array on the path.
        Variant* cur = identStorage(*root, f);
        for (size_t j = 0; j <= k; ++j) {
            if (!cur || !cur->isArray()) return raise(vbsErr::kTypeMismatch, levels[j]);
            cur = cur->asArray()->at(idx[j].data(), static_cast<int>(idx[j].size()));
            if (!cur) return raise(vbsErr::kSubscriptOutOfRange, levels[j]);
        }
        if (k + 1 == levels.size()) {
            *cur = std::move(v);
            return true;
        }
        if (cur->isArray()) continue;
        // An object is accepted only with exactly one level left. `a(0)("k") = v` passes at k = 0
        // because 0 + 2 equals 2 levels; `a(0)("k")(1) = v` has 3 and raises kObjectRequired.
        if (!cur->isObject() || !cur->asObject() || k + 2 != levels.size())
            return raise(vbsErr::kObjectRequired, levels[k + 1]);
        // Copied out of the array because putDefault evaluates the last arguments, and script run
        // there can replace the element cur points to. Those arguments have not been through
        // indexValue, so a text key stays text.
        Variant obj = *cur;
        return putDefault(obj.asObject(), *levels[k + 1], f, std::move(v), isSet);
    }
    return true;
}

// A Property Let of a script class given an object receives the object
// itself; every other Let stores the object's default value.
bool VbsInterpreter::letTakesObject(Expr& t, VbsFrame& f) {
    const VbsMember* m = nullptr;
    if (t.kind == ExprKind::Ident && t.ref.kind == RefKind::MeMember && f.me) {
        // ref.index counts from zero within members, unlike the ids from findMember, which need
        // the field count taken off.
        m = &f.me->cls().members[static_cast<size_t>(t.ref.index)];
    } else if (t.kind == ExprKind::Member) {
        // Peek at the object without running anything: a With object or a
        // plain variable.
        const Variant* o = nullptr;
        if (!t.left && t.withSlot >= 0)
            o = f.slots[t.withSlot];
        else if (t.left)
            o = varRef(*t.left, f);
        auto* vo = o && o->isObject() ? dynamic_cast<VbsObject*>(o->asObject()) : nullptr;
        if (!vo) return false;
        const int32_t id = vo->cls().findMember(t.name);
        if (id < 0) return false;
        m = &vo->cls().members[static_cast<size_t>(id - 1) - vo->cls().fields.size()];
    }
    // A member without a Let procedure, such as a property that has only Set, answers false, so
    // assign reduces the object to its default value first.
    return m && m->let;
}

bool VbsInterpreter::assignIdent(Expr& t, VbsFrame& f, Variant&& v, bool isSet) {
    Variant* slot = nullptr;
    switch (t.ref.kind) {
    case RefKind::Local:
        // The slot may point at a variable of the caller, as callProc arranges for ByRef
        // parameters, so storing through it changes that variable directly.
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
        // The retry switches on t.ref again, so it ends only if a successful bindLate has put
        // another kind there. v has not been moved yet at this point.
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
        // `Dim a(3)` makes a fixed array, so a later `a = 5` raises kArrayLocked; an array sized
        // by ReDim is not fixed and may be replaced whole.
        if (!t.hasParens && slot.isArray() && slot.asArray()->fixed)
            return raise(vbsErr::kArrayLocked, &t);
        slot = std::move(v);
        return true;
    }
    if (slot.isArray()) {
        // The new value was computed before these indices are evaluated. A null element means the
        // error is already raised, and v is then left unstored.
        Variant* el = element(slot, t.args, f, t);
        if (!el) return false;
        *el = std::move(v);
        return true;
    }
    if (slot.isObject() && slot.asObject()) {
        // The copy keeps the object reachable while the arguments are evaluated, since they may
        // run script that assigns something else to this same variable.
        Variant obj = slot;
        return putDefault(obj.asObject(), t, f, std::move(v), isSet);
    }
    return raise(vbsErr::kTypeMismatch, &t);
}

bool VbsInterpreter::putDefault(Dispatch* d, Expr& t, VbsFrame& f, Variant&& v, bool isSet) {
    if (auto* vo = dynamic_cast<VbsObject*>(d)) {
        VbsClass& c = vo->cls();
        // defaultMember is a plain index into members, negative when the class has no default, so
        // no field count is subtracted here.
        if (c.defaultMember < 0) return raise(vbsErr::kNoSuchMember, &t);
        return memberPut(*vo, c.members[static_cast<size_t>(c.defaultMember)], t, f, std::move(v),
                         isSet);
    }
    return dispatchPut(d, kDispIdValue, t, f, std::move(v), isSet);
}

bool VbsInterpreter::memberPut(VbsObject& obj, VbsMember& m, Expr& t, VbsFrame& f, Variant&& v,
                               bool isSet) {
    // Holds the instance through argument evaluation and the call, either of which can drop the
    // script's last reference to it.
    Variant keep = Variant::object(&obj);
    VbsProc* p = isSet ? m.set : m.let;
    // A Let on a property that has only Set still works if the value arriving here is an object.
    // Given 5 instead, p stays null and the assignment is refused as illegal.
    if (!p && !isSet && !m.let && m.set && v.isObject()) p = m.set;
    // Set on a property that has only Let finds no member to Set.
    if (!p && isSet && m.let) return raise(noMember(t.name), &t);
    if (!p) return raise(vbsErr::kIllegalAssignment, &t);
    std::vector<Variant> args;
    if (!evalArgs(t.args, f, args)) return false;
    // The assigned value goes last: `o.P(1, 2) = x` calls the procedure with (1, 2, x), so it must
    // declare three parameters. The count is checked after the arguments have run, so their side
    // effects remain even when it fails, and checking it here gives the error a position that
    // callProcValues would not.
    args.push_back(std::move(v));
    if (args.size() != p->params.size()) return raise(vbsErr::kWrongArgCount, &t);
    // ByRef parameters are bound to the entries of args, so what the procedure writes to them is
    // dropped with the vector.
    return callProcValues(p, &obj, args, nullptr);
}

bool VbsInterpreter::dispatchPut(Dispatch* d, DispId id, Expr& t, VbsFrame& f, Variant&& v,
                                 bool isSet) {
    // Evaluating the arguments can run script that releases the object, so a reference is held
    // until invoke has returned.
    Ref<Dispatch> hold(d);
    std::vector<Variant> args;
    if (!evalArgs(t.args, f, args)) return false;
    // As in memberPut the value follows the indices, but the object itself judges the argument
    // count. Unlike dispatchCall, nothing is copied back into the caller's variables afterwards.
    args.push_back(std::move(v));
    Variant ignored;
    return check(
        d->invoke(id, isSet ? InvokeKind::PropertyPutRef : InvokeKind::PropertyPut, args, ignored),
        &t);
}

} // namespace cronsage
