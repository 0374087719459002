#pragma once

// Calling an object's members by name through its dispatch interface, the
// way either script engine reaches it, with results in describe()'s forms.

#include "script/core/Dispatch.h"
#include "tests/script/ScriptTestUtil.h"

#include <memory>
#include <string>
#include <vector>

namespace cronsage::test {

// Calls a member by name; "err N" or the result's description.
inline std::string call(Dispatch* obj, const char* member, InvokeKind kind,
                        std::vector<Variant> args, Variant* out = nullptr) {
    const DispId id = obj->getIdOfName(utf8ToUtf16(member));
    if (id == kDispIdUnknown) return "err 438";
    Variant r;
    ScriptError e = obj->invoke(id, kind, args, r);
    if (out) *out = r;
    if (!e && r.isObject()) return "object " + utf16ToUtf8(r.asObject()->typeName());
    return describe(e, r);
}
inline std::string get(Dispatch* o, const char* m, std::vector<Variant> a = {},
                       Variant* out = nullptr) {
    return call(o, m, InvokeKind::PropertyGet, std::move(a), out);
}
inline std::string put(Dispatch* o, const char* m, std::vector<Variant> a) {
    return call(o, m, InvokeKind::PropertyPut, std::move(a));
}
inline std::string run(Dispatch* o, const char* m, std::vector<Variant> a = {},
                       Variant* out = nullptr) {
    return call(o, m, InvokeKind::Method, std::move(a), out);
}

inline std::string walk(Dispatch* o) {
    std::unique_ptr<Enumerator> en;
    if (ScriptError e = o->newEnum(en)) return "err " + std::to_string(e.number);
    std::string out;
    Variant v;
    while (en->next(v))
        out += (out.empty() ? "" : ",") + describe({}, v);
    return out;
}

} // namespace cronsage::test
