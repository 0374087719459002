/*
 * Lets a caller reach global variables, constants and procedures through the two Dispatch steps:
 * getIdOfName turns a name into an id, and invoke reads, writes or runs the entry behind it. The
 * two share ids_, so an id means something only to the object that gave it out. Both test alive_
 * before they touch the engine or its table, since those raw pointers dangle once the engine is
 * gone.
 */
#include "script/vbscript/VbsGlobalObject.h"

#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptErrors.h"
#include "script/vbscript/VbsGlobalTable.h"
#include "script/vbscript/VbsInterpreter.h"

namespace cronsage {

namespace {

// The element of an array variable the leading arguments name.
ScriptError elementOf(Variant& arr, std::span<Variant> indices, Variant*& out) {
    if (!arr.isArray()) return ScriptError(vbsErr::kTypeMismatch);
    std::vector<int32_t> idx;
    idx.reserve(indices.size());
    for (auto& a : indices) {
        int32_t x;
        if (ScriptError e = toLong(a, x)) return e;
        idx.push_back(x);
    }
    out = arr.asArray()->at(idx.data(), static_cast<int>(idx.size()));
    return out ? ScriptError() : ScriptError(vbsErr::kSubscriptOutOfRange);
}

} // namespace

DispId VbsGlobalObject::getIdOfName(std::u16string_view name) {
    if (alive_.expired()) return kDispIdUnknown;
    VbsGlobal* g = globals_->find(name);
    if (!g || g->kind == VbsGlobal::Kind::Class) return kDispIdUnknown;
    // A name asked for again gets its old id: the first name found is 1, and stays 1 after a
    // second becomes 2.
    for (size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == g) return static_cast<DispId>(i + 1);
    ids_.push_back(g);
    return static_cast<DispId>(ids_.size());
}

ScriptError VbsGlobalObject::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                    Variant& result) {
    if (alive_.expired()) return ScriptError(vbsErr::kObjectRequired);
    if (id < 1 || static_cast<size_t>(id) > ids_.size()) return ScriptError(vbsErr::kNoSuchMember);
    // The entry's kind is read at each call, not remembered from the lookup.
    VbsGlobal& g = *ids_[static_cast<size_t>(id - 1)];
    const bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    switch (g.kind) {
    case VbsGlobal::Kind::Procedure:
        if (put) return ScriptError(vbsErr::kIllegalAssignment);
        return engine_->invokeProc(g.proc, nullptr, args, result);
    case VbsGlobal::Kind::Constant:
        if (put) return ScriptError(vbsErr::kIllegalAssignment);
        [[fallthrough]];
    case VbsGlobal::Kind::Variable: {
        if (put) {
            if (args.empty()) return ScriptError(vbsErr::kWrongArgCount);
            if (args.size() == 1) {
                g.value = args[0];
                return {};
            }
            // The new value comes last, after the indices: a(2, 3) = 7 arrives as 2, 3, 7, so the
            // first two pick the element.
            Variant* el = nullptr;
            if (ScriptError e = elementOf(g.value, args.first(args.size() - 1), el)) return e;
            *el = args.back();
            return {};
        }
        if (args.empty()) {
            result = g.value;
            return {};
        }
        // Arguments on a read are indices; a value that is no array gives "Type mismatch".
        Variant* el = nullptr;
        if (ScriptError e = elementOf(g.value, args, el)) return e;
        result = *el;
        return {};
    }
    case VbsGlobal::Kind::Class:
        break;
    }
    return ScriptError(vbsErr::kNoSuchMember);
}

} // namespace cronsage
