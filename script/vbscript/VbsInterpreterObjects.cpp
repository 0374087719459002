// VbsInterpreter: New, members of objects, and the calls that arrive at
// script class instances from outside.

#include "script/vbscript/VbsInterpreter.h"
#include "script/vbscript/clsRegExp.h"

namespace cronsage {

// Creates an instance in a fixed order: look up the class, take ownership, build the array fields,
// run the class's initializer, then hand the object out. out is written only on success.
bool VbsInterpreter::newObject(Expr& e, Variant& out) {
    VbsGlobal* g = globals_.find(e.name);
    // A script class named RegExp takes precedence over the built-in one, while a variable or
    // procedure of that name does not hide it.
    if ((!g || g->kind != VbsGlobal::Kind::Class) && equalsNoCase(e.name, u"RegExp")) {
        // The one class the language itself provides.
        Ref<Dispatch> re = createRegExp();
        if (!re) return raise(vbsErr::kClassNotDefined, &e);
        out = Variant::object(re.get());
        return true;
    }
    if (!g || g->kind != VbsGlobal::Kind::Class) return raise(vbsErr::kClassNotDefined, &e);
    auto* obj = new VbsObject(this, alive_, g->cls);
    // holder owns the new object from here on, so the early returns below release it. It also
    // keeps the object alive if the initializer stores Me somewhere and then clears that
    // reference.
    Variant holder = Variant::object(obj);
    for (size_t i = 0; i < g->cls->fields.size(); ++i) {
        // Class fields and object fields share the same index. Scalar fields stay as the
        // constructor left them; just the arrays need building.
        const VbsField& fd = g->cls->fields[i];
        if (fd.isArray) {
            std::vector<SafeArray::Bound> b;
            size_t total = 1;
            for (int32_t u : fd.bounds) {
                b.push_back({0, u});
                // A bound is the highest index, counted from 0: bounds 2 and 3 give 3 * 4 = 12
                // elements, while a bound of -1 gives an empty dimension and a total of 0.
                total *= static_cast<size_t>(std::max(u + 1, 0));
            }
            // Tested before the SafeArray is built, so an oversized declaration is refused without
            // allocating its elements.
            if (total > kMaxArrayElements) return raise(vbsErr::kOutOfMemory, &e);
            // A field declared without sizes, as in Dim a(), passes an empty bounds list and false
            // as the second argument.
            obj->fields[i] =
                Variant::array(std::make_unique<SafeArray>(std::move(b), !fd.bounds.empty()));
        }
    }
    // This runs after the loop above because the initializer may already use the array fields.
    if (VbsProc* init = g->cls->initialize) {
        Variant ignored;
        std::vector<ExprPtr> none;
        // The argument list is empty, so this frame has no expressions to evaluate and merely
        // fills the parameter.
        VbsFrame dummy;
        if (!callProc(init, obj, none, dummy, &ignored, &e)) return false;
    }
    out = std::move(holder);
    return true;
}

bool VbsInterpreter::objectOf(Expr& e, VbsFrame& f, Variant& obj, bool forPut) {
    if (!e.left) {
        if (e.withSlot < 0) return raise(vbsErr::kInvalidReference, &e);
        // The copy in obj holds the object by itself, so the caller can go on using it even if the
        // slot changes meanwhile.
        obj = *f.slots[e.withSlot];
    } else if (!eval(*e.left, f, obj)) {
        return false;
    }
    // Reading or calling a member of Nothing needs an object; assigning one,
    // or using the With block's Nothing, finds the object variable not set.
    if (!obj.isObject() || (!obj.asObject() && e.left && !forPut))
        return raise(
            ScriptError(vbsErr::kObjectRequired,
                        std::u16string(vbsErrorMessage(vbsErr::kObjectRequired)) + u": '" +
                            (e.left && e.left->kind == ExprKind::Ident ? e.left->name : e.name) +
                            u"'"),
            &e);
    if (!obj.asObject()) return raise(vbsErr::kObjectNotSet, &e);
    return true;
}

// Reads or calls obj.Name. Script class instances are resolved directly, with arguments still
// unevaluated expressions; other objects go through Dispatch by name and id. The local obj keeps
// the target alive until the call is over.
bool VbsInterpreter::member(Expr& e, VbsFrame& f, Variant& out, bool callStmt) {
    Variant obj;
    if (!objectOf(e, f, obj)) return false;
    Dispatch* d = obj.asObject();
    if (auto* vo = dynamic_cast<VbsObject*>(d)) {
        VbsClass& c = vo->cls();
        int32_t id = c.findField(e.name);
        if (id > 0) {
            // Private access is granted per instance, not per class: code running in one object
            // cannot read a private field of another object of the same class.
            if (!c.fields[static_cast<size_t>(id - 1)].isPublic && f.me != vo)
                return raise(vbsErr::kNoSuchMember, &e);
            Variant& fv = vo->fields[static_cast<size_t>(id - 1)];
            // A scalar field has no elements to index: o.Name(0) finds no
            // such member.
            if (!e.args.empty() && !fv.isArray() && !fv.isObject())
                return raise(noMember(e.name), &e);
            // container() treats the field like a variable, giving its value, an array element or
            // the held object's default member. As a call statement, a field holding no object
            // ends in a type mismatch.
            return container(fv, e, f, out, callStmt);
        }
        id = c.findMember(e.name);
        if (id < 0) return raise(noMember(e.name), &e);
        // Ids count from 1, fields first and then members. With 2 fields, id 4 gives 4 - 1 - 2 =
        // 1, the second member.
        VbsMember& m = c.members[static_cast<size_t>(id - 1) - c.fields.size()];
        if (!m.isPublic && f.me != vo) return raise(noMember(e.name), &e);
        return memberGet(*vo, m, e.args, f, out, &e);
    }
    DispId id = d->getIdOfName(e.name);
    // An unknown name is reported before dispatchCall() is given the arguments, so their side
    // effects do not take place.
    if (id == kDispIdUnknown) return raise(noMember(e.name), &e);
    return dispatchCall(d, id, callStmt ? InvokeKind::Method : InvokeKind::PropertyGet, e.args, f,
                        out, &e);
}

// Builds the error without raising it; callers pass it to raise() together with the expression to
// blame.
ScriptError VbsInterpreter::noMember(const std::u16string& name) {
    return ScriptError(vbsErr::kNoSuchMember,
                       std::u16string(vbsErrorMessage(vbsErr::kNoSuchMember)) + u": '" + name +
                           u"'");
}

bool VbsInterpreter::memberGet(VbsObject& obj, VbsMember& m, std::vector<ExprPtr>& args,
                               VbsFrame& f, Variant& out, const Expr* at) {
    // Holds a reference during the call, since the procedure may drop the last other one, for
    // example by setting the variable that holds this object to Nothing.
    Variant keep = Variant::object(&obj);
    if (m.get) return callProc(m.get, &obj, args, f, &out, at);
    if (m.method) return callProc(m.method, &obj, args, f, &out, at);
    // A property with just a Let or Set part ends here when it is read.
    return raise(vbsErr::kNoSuchMember, at);
}

// Serves calls that come with an id and finished values instead of expressions. Errors are
// returned, not raised. On a put, the last argument is the new value and those before it are
// subscripts or property arguments.
ScriptError VbsInterpreter::invokeObject(VbsObject& obj, DispId id, InvokeKind kind,
                                         std::span<Variant> args, Variant& result) {
    VbsClass& c = obj.cls();
    if (id == kDispIdValue) {
        if (c.defaultMember < 0) return ScriptError(vbsErr::kNoSuchMember);
        // Turns the default member's index into an ordinary id: with 2 fields and index 1 this
        // gives 2 + 1 + 1 = 4, which the member lookup below turns back into 1.
        id = static_cast<DispId>(c.fields.size() + static_cast<size_t>(c.defaultMember) + 1);
    }
    if (id < 1 || static_cast<size_t>(id) > c.fields.size() + c.members.size())
        return ScriptError(vbsErr::kNoSuchMember);
    const bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    // A by-reference put stores objects only, as Set does in the script.
    if (kind == InvokeKind::PropertyPutRef && (args.empty() || !args.back().isObject()))
        return ScriptError(args.empty() ? vbsErr::kWrongArgCount : vbsErr::kObjectRequired);
    if (id >= 1 && static_cast<size_t>(id) <= c.fields.size()) {
        Variant& fv = obj.fields[static_cast<size_t>(id - 1)];
        if (put) {
            if (args.empty()) return ScriptError(vbsErr::kWrongArgCount);
            // A value put of an object stores its default value, as an
            // assignment without Set does.
            Variant value;
            if (kind == InvokeKind::PropertyPut) {
                // The default value is fetched before the field is touched, so a failure leaves
                // the field as it was.
                if (ScriptError e = defaultValue(args.back(), value)) return e;
            } else {
                value = args.back();
            }
            // A lone argument is the value itself and replaces the whole field, even one that held
            // an array.
            if (args.size() == 1) {
                fv = std::move(value);
                return {};
            }
            if (!fv.isArray()) return ScriptError(vbsErr::kTypeMismatch);
            std::vector<int32_t> idx;
            // The loop stops before the last argument, the value. Arguments 2, 3, 7 store 7 at
            // subscripts (2, 3).
            for (size_t i = 0; i + 1 < args.size(); ++i) {
                int32_t x;
                if (ScriptError e = toLong(args[i], x)) return e;
                idx.push_back(x);
            }
            // The element is looked up after the value has been fetched, as a default member may
            // run code that resizes the array and would leave an earlier pointer dangling.
            Variant* el = fv.asArray()->at(idx.data(), static_cast<int>(idx.size()));
            if (!el) return ScriptError(vbsErr::kSubscriptOutOfRange);
            *el = std::move(value);
            return {};
        }
        if (args.empty()) {
            result = fv;
            return {};
        }
        // Arguments can only be subscripts here, so a field that holds no array is a type
        // mismatch, even if it holds an object.
        if (!fv.isArray()) return ScriptError(vbsErr::kTypeMismatch);
        std::vector<int32_t> idx;
        for (auto& a : args) {
            int32_t x;
            if (ScriptError e = toLong(a, x)) return e;
            idx.push_back(x);
        }
        Variant* el = fv.asArray()->at(idx.data(), static_cast<int>(idx.size()));
        if (!el) return ScriptError(vbsErr::kSubscriptOutOfRange);
        result = *el;
        return {};
    }
    size_t mi = static_cast<size_t>(id) - c.fields.size() - 1;
    if (id < 1 || mi >= c.members.size()) return ScriptError(vbsErr::kNoSuchMember);
    VbsMember& m = c.members[mi];
    VbsProc* p = nullptr;
    switch (kind) {
    case InvokeKind::PropertyPut:
        if (args.empty()) return ScriptError(vbsErr::kWrongArgCount);
        // Let comes first, even for an object value; Set steps in only when there is no Let and
        // the value is an object.
        p = m.let ? m.let : args.back().isObject() ? m.set : nullptr;
        break;
    case InvokeKind::PropertyPutRef:
        // The reverse preference: a by-reference put uses Set and falls back on Let.
        p = m.set ? m.set : m.let;
        break;
    default:
        // Reads and method calls share this choice, in the same order as memberGet(), so a method
        // also answers a property read.
        p = m.get ? m.get : m.method;
        break;
    }
    if (!p) return ScriptError(vbsErr::kNoSuchMember);
    // For a put, args still ends with the new value, which the Let or Set procedure receives as
    // its last argument.
    return callFromOutside(p, &obj, args, result);
}

ScriptError VbsInterpreter::invokeProc(VbsProc* proc, VbsObject* me, std::span<Variant> args,
                                       Variant& result) {
    return callFromOutside(proc, me, args, result);
}

// An object can be released while another error is pending. That error and its position flag are
// set aside and put back, so the terminate procedure can neither replace nor clear them.
void VbsInterpreter::terminate(VbsObject& obj) {
    Variant ignored;
    // Errors in Class_Terminate are dropped, as VBScript drops them.
    ScriptError saved = std::move(pending_);
    bool savedPos = errPositioned_;
    callFromOutside(obj.cls().terminate, &obj, {}, ignored);
    // Restoring overwrites whatever the procedure left pending, which is how its own error gets
    // dropped. The two values belong together, as recordErr() also resets both.
    pending_ = std::move(saved);
    errPositioned_ = savedPos;
}

} // namespace cronsage
