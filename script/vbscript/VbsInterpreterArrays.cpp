// VbsInterpreter: Dim, ReDim, Erase and indexing arrays.

#include "script/vbscript/VbsInterpreter.h"

namespace cronsage {

bool VbsInterpreter::dimArray(DimItem& d, VbsFrame& f, bool redim, bool preserve) {
    Variant* target = varRef(*d.target, f);
    if (!target) return raise(vbsErr::kIllegalAssignment, d.target.get());
    if (d.bounds.empty()) {
        // Dim a(): a dynamic array with no elements yet.
        if (!target->isArray()) *target = Variant::array(std::make_unique<SafeArray>());
        return true;
    }
    std::vector<SafeArray::Bound> bounds;
    size_t total = 1;
    for (auto& b : d.bounds) {
        Variant v;
        if (!eval(*b, f, v)) return false;
        int32_t upper;
        if (!check(toLong(v, upper), b.get())) return false;
        if (upper < -1) return raise(vbsErr::kOverflow, b.get());
        bounds.push_back({0, upper});
        total *= static_cast<size_t>(upper + 1);
        if (total > kMaxArrayElements) return raise(vbsErr::kOutOfMemory, b.get());
    }
    if (redim && target->isArray()) {
        SafeArray* a = target->asArray();
        if (a->fixed) return raise(vbsErr::kArrayLocked, d.target.get());
        if (preserve && a->rank() > 0) {
            if (a->rank() != static_cast<int>(bounds.size()))
                return raise(vbsErr::kSubscriptOutOfRange, d.target.get());
            for (size_t i = 0; i + 1 < bounds.size(); ++i)
                if (a->bounds[i].upper != bounds[i].upper || a->bounds[i].lower != 0)
                    return raise(vbsErr::kSubscriptOutOfRange, d.target.get());
            // Column-major: the last dimension is the outermost, so keeping
            // the others means keeping a prefix of the data.
            a->bounds = bounds;
            a->data.resize(total);
            return true;
        }
    } else if (!redim && target->isArray() && target->asArray()->fixed) {
        return true; // a Dim run again (in a loop) keeps its array
    }
    auto arr = std::make_unique<SafeArray>(std::move(bounds), !redim);
    if (preserve && target->isArray()) {
        SafeArray* old = target->asArray();
        size_t n = std::min(old->data.size(), arr->data.size());
        for (size_t i = 0; i < n; ++i)
            arr->data[i] = std::move(old->data[i]);
    }
    *target = Variant::array(std::move(arr));
    return true;
}

bool VbsInterpreter::erase(Expr& target, VbsFrame& f) {
    Variant* v = varRef(target, f);
    if (!v) return raise(vbsErr::kIllegalAssignment, &target);
    if (!v->isArray()) return raise(vbsErr::kTypeMismatch, &target);
    SafeArray* a = v->asArray();
    if (a->fixed) {
        for (auto& x : a->data)
            x.clear();
        return true;
    }
    *v = Variant::array(std::make_unique<SafeArray>());
    return true;
}

bool VbsInterpreter::indexValue(const Variant& v, const Expr* at, int32_t& out) {
    switch (v.type()) {
    case VarType::Integer:
        out = v.asInteger();
        return true;
    case VarType::Long:
        out = v.asLong();
        return true;
    default:
        return check(toLong(v, out), at);
    }
}

// element() for any other index or rank.
Variant* VbsInterpreter::elementGeneral(Variant& arrV, std::vector<ExprPtr>& args, VbsFrame& f,
                                        const Expr& at) {
    SafeArray* a = arrV.asArray();
    if (args.size() == 1 && a->rank() == 1 && args[0]) {
        // a(i) with an index to evaluate or convert: no index buffer.
        Variant tmp;
        const Variant* v = peek(*args[0], f, tmp);
        int32_t i;
        if (!v || !indexValue(*v, args[0].get(), i)) return nullptr;
        // Evaluating the index may have changed the array (a ReDim in a function).
        Variant* el = arrV.isArray() && arrV.asArray() == a ? elementAt(*a, i) : nullptr;
        if (!el) raise(vbsErr::kSubscriptOutOfRange, &at);
        return el;
    }
    int32_t idx[8];
    std::vector<int32_t> many;
    int32_t* ip = idx;
    if (args.size() > 8) {
        many.resize(args.size());
        ip = many.data();
    }
    for (size_t i = 0; i < args.size(); ++i) {
        if (!args[i]) {
            raise(vbsErr::kSubscriptOutOfRange, &at);
            return nullptr;
        }
        Variant tmp;
        const Variant* v = peek(*args[i], f, tmp);
        if (!v || !indexValue(*v, args[i].get(), ip[i])) return nullptr;
    }
    // Evaluating an index may have changed the array (a ReDim in a function).
    if (!arrV.isArray() || arrV.asArray() != a) {
        raise(vbsErr::kSubscriptOutOfRange, &at);
        return nullptr;
    }
    Variant* e = a->at(ip, static_cast<int>(args.size()));
    if (!e) raise(vbsErr::kSubscriptOutOfRange, &at);
    return e;
}

} // namespace cronsage
