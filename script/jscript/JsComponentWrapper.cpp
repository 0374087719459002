#include "script/jscript/JsComponentWrapper.h"

#include "base/Utf.h"
#include "script/core/VariantOps.h"
#include "script/core/clsAutomationObject.h"
#include "script/jscript/DuktapeValue.h"
#include "script/jscript/JScriptErrors.h"

#include <vector>

namespace cronsage {

namespace {

#define CS_HIDDEN(name) DUK_HIDDEN_SYMBOL("cs" name)
constexpr const char* kWrapperId = CS_HIDDEN("id");
constexpr const char* kMemberTarget = CS_HIDDEN("target");
constexpr const char* kMemberId = CS_HIDDEN("member");
constexpr const char* kMemberKind = CS_HIDDEN("kind");
constexpr const char* kHandler = CS_HIDDEN("handler");

// Member names of objects from other parts of the library that are methods;
// our own components say so through clsAutomationObject.
struct KnownMethods {
    std::u16string_view typeName;
    std::u16string_view names[8];
};
constexpr KnownMethods kKnownMethods[] = {
    {u"Dictionary", {u"Add", u"Exists", u"Items", u"Keys", u"Remove", u"RemoveAll"}},
    {u"IRegExp2", {u"Test", u"Execute", u"Replace"}},
    {u"RegExp", {u"Test", u"Execute", u"Replace"}},
};

bool isMethodMember(Dispatch* obj, DispId id, std::u16string_view name) {
    if (auto* own = dynamic_cast<clsAutomationObject*>(obj)) return own->isMethod(id);
    if (Dispatch::MemberKind k = obj->memberKind(id); k != Dispatch::MemberKind::Unknown)
        return k == Dispatch::MemberKind::Method;
    std::u16string type = obj->typeName();
    for (const auto& k : kKnownMethods) {
        if (!equalsNoCase(k.typeName, type)) continue;
        for (auto n : k.names)
            if (!n.empty() && equalsNoCase(n, name)) return true;
    }
    return false;
}

// DefaultValue: toString/valueOf of an automation object, which read its
// default member.
enum class MemberCall : int { Method = 0, PropertyWithArgs = 1, DefaultValue = 2 };

} // namespace

void pushJsScriptError(duk_context* ctx, const ScriptError& e) {
    std::u16string description = e.description;
    if (description.empty())
        for (char c : jsErrorText(e.number))
            description += static_cast<char16_t>(c);
    std::string text = utf16ToCesu8(description);
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", text.c_str());
    duk_push_int(ctx, e.number);
    duk_put_prop_string(ctx, -2, kJsErrorNumber);
    pushText(ctx, e.source);
    duk_put_prop_string(ctx, -2, kJsErrorSource);
    // Help travels with the error to the host, as the script control reports it.
    if (!e.helpFile.empty() || e.helpContext != 0) {
        pushText(ctx, e.helpFile);
        duk_put_prop_string(ctx, -2, kJsErrorHelpFile);
        duk_push_int(ctx, e.helpContext);
        duk_put_prop_string(ctx, -2, kJsErrorHelpContext);
    }
    duk_push_string(ctx, "number");
    // A number in HRESULT form is the component's own; a plain number is the
    // run-time's, in its facility.
    duk_push_int(ctx, e.number < 0 ? e.number
                                   : static_cast<int32_t>(
                                         0x800A0000u | static_cast<uint32_t>(e.number & 0xFFFF)));
    duk_def_prop(ctx, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE);
    // Blame the script line that made the call: the nearest activation with
    // a line (native functions and traps have none).
    for (duk_int_t level = -2; level >= -16; --level) {
        duk_inspect_callstack_entry(ctx, level);
        if (duk_is_undefined(ctx, -1)) {
            duk_pop(ctx);
            break;
        }
        duk_get_prop_string(ctx, -1, "lineNumber");
        duk_int_t line = duk_get_int(ctx, -1);
        duk_pop_2(ctx);
        if (line > 0) {
            duk_push_string(ctx, "lineNumber");
            duk_push_int(ctx, line);
            duk_def_prop(ctx, -3,
                         DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE |
                             DUK_DEFPROP_SET_CONFIGURABLE);
            break;
        }
    }
}

void JsComponentWrapper::installHandler(duk_context* ctx) {
    // One handler object serves every wrapper.
    duk_push_global_stash(ctx);
    duk_push_object(ctx);
    duk_push_c_function(ctx, &JsComponentWrapper::nTrapGet, 3);
    duk_put_prop_string(ctx, -2, "get");
    duk_push_c_function(ctx, &JsComponentWrapper::nTrapSet, 4);
    duk_put_prop_string(ctx, -2, "set");
    duk_push_c_function(ctx, &JsComponentWrapper::nTrapHas, 2);
    duk_put_prop_string(ctx, -2, "has");
    duk_push_c_function(ctx, &JsComponentWrapper::nFalse, 2);
    duk_put_prop_string(ctx, -2, "deleteProperty");
    duk_put_prop_string(ctx, -2, kHandler);
    duk_pop(ctx);
}

void JsComponentWrapper::push(duk_context* ctx, Dispatch* obj) {
    uint32_t id = nextWrapper_++;
    wrappers_.emplace(id, Ref<Dispatch>(obj));
    // The proxy's target is a function, so that the object can be called:
    // obj(args) reads its default member.
    duk_push_c_function(ctx, &JsComponentWrapper::nDefaultCall, DUK_VARARGS);
    duk_push_uint(ctx, id);
    duk_put_prop_string(ctx, -2, kWrapperId);
    duk_push_c_function(ctx, &JsComponentWrapper::nFinalize, 2);
    duk_set_finalizer(ctx, -2);
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, kHandler);
    duk_remove(ctx, -2);
    duk_push_proxy(ctx, 0);
}

Dispatch* JsComponentWrapper::target(duk_context* ctx, duk_idx_t idx) {
    if (!duk_is_object(ctx, idx)) return nullptr;
    if (!duk_get_prop_string(ctx, idx, kWrapperId)) {
        duk_pop(ctx);
        return nullptr;
    }
    auto id = static_cast<uint32_t>(duk_get_uint(ctx, -1));
    duk_pop(ctx);
    auto it = wrappers_.find(id);
    return it == wrappers_.end() ? nullptr : it->second.get();
}

void JsComponentWrapper::beginClose() {
    closing_ = true;
    // Components first, in a known order; the heap's finalizers then find
    // nothing left to release.
    std::unordered_map<uint32_t, Ref<Dispatch>> held;
    held.swap(wrappers_);
    held.clear();
}

duk_ret_t JsComponentWrapper::finalize(duk_context* ctx) {
    if (closing_) return 0;
    if (duk_get_prop_string(ctx, 0, kWrapperId))
        wrappers_.erase(static_cast<uint32_t>(duk_get_uint(ctx, -1)));
    duk_pop(ctx);
    return 0;
}

duk_ret_t JsComponentWrapper::invokeToStack(duk_context* ctx, Dispatch* obj, DispId id,
                                            InvokeKind kind, std::span<Variant> args) {
    Variant result;
    Ref<Dispatch> keep(obj); // the call may drop the script's last reference
    if (ScriptError e = obj->invoke(id, kind, args, result)) {
        pushJsScriptError(ctx, e);
        return kJsThrow;
    }
    pushVariant(ctx, result, bridge_);
    return 1;
}

duk_ret_t JsComponentWrapper::trapGet(duk_context* ctx) {
    // (target, key, receiver)
    Dispatch* obj = target(ctx, 0);
    if (!obj || !duk_is_string(ctx, 1) || duk_is_symbol(ctx, 1)) {
        duk_push_undefined(ctx);
        return 1;
    }
    std::u16string name = textAt(ctx, 1);
    DispId id = obj->getIdOfName(name);
    // Converting the object to text or a number reads its default member,
    // as JScript does ("" + file is the file's path).
    const bool defaultValue = id == kDispIdUnknown && (name == u"toString" || name == u"valueOf");
    if (defaultValue) id = kDispIdValue;
    if (id == kDispIdUnknown) {
        // What the language itself looks up on any object (JSON, the
        // constructor) must not fail.
        if (name == u"toJSON" || name == u"constructor" || name == u"inspect") {
            duk_push_undefined(ctx);
            return 1;
        }
        pushJsScriptError(ctx, ScriptError(jsErr::kNoSuchMember));
        return kJsThrow;
    }
    auto pushMember = [&](MemberCall call) {
        duk_push_c_function(ctx, &JsComponentWrapper::nMember, DUK_VARARGS);
        duk_dup(ctx, 0);
        duk_put_prop_string(ctx, -2, kMemberTarget);
        duk_push_int(ctx, id);
        duk_put_prop_string(ctx, -2, kMemberId);
        duk_push_int(ctx, static_cast<int>(call));
        duk_put_prop_string(ctx, -2, kMemberKind);
        return 1;
    };
    if (defaultValue) return pushMember(MemberCall::DefaultValue);
    if (isMethodMember(obj, id, name)) return pushMember(MemberCall::Method);
    Variant result;
    Ref<Dispatch> keep(obj);
    ScriptError e = obj->invoke(id, InvokeKind::PropertyGet, {}, result);
    // A property that needs arguments (Item(key)) is read by calling it.
    if (e.number == jsErr::kWrongArgCount) return pushMember(MemberCall::PropertyWithArgs);
    // An object of unknown shape whose member cannot be read as a value is
    // taken for a method; the call then reports its own errors.
    if (e && !dynamic_cast<clsAutomationObject*>(obj)) return pushMember(MemberCall::Method);
    if (e) {
        pushJsScriptError(ctx, e);
        return kJsThrow;
    }
    pushVariant(ctx, result, bridge_);
    return 1;
}

duk_ret_t JsComponentWrapper::trapSet(duk_context* ctx) {
    // (target, key, value, receiver)
    Dispatch* obj = target(ctx, 0);
    if (!obj || !duk_is_string(ctx, 1) || duk_is_symbol(ctx, 1)) {
        duk_push_false(ctx);
        return 1;
    }
    DispId id = obj->getIdOfName(textAt(ctx, 1));
    if (id == kDispIdUnknown) {
        pushJsScriptError(ctx, ScriptError(jsErr::kNoSuchMember));
        return kJsThrow;
    }
    Variant value[1] = {variantAt(ctx, 2, bridge_)};
    InvokeKind kind = value[0].isObject() ? InvokeKind::PropertyPutRef : InvokeKind::PropertyPut;
    Variant ignored;
    Ref<Dispatch> keep(obj);
    if (ScriptError e = obj->invoke(id, kind, value, ignored)) {
        pushJsScriptError(ctx, e);
        return kJsThrow;
    }
    duk_push_true(ctx);
    return 1;
}

duk_ret_t JsComponentWrapper::trapHas(duk_context* ctx) {
    Dispatch* obj = target(ctx, 0);
    bool has = obj && duk_is_string(ctx, 1) && obj->getIdOfName(textAt(ctx, 1)) != kDispIdUnknown;
    duk_push_boolean(ctx, has);
    return 1;
}

duk_ret_t JsComponentWrapper::defaultCall(duk_context* ctx) {
    // Called through the proxy: the current function is the proxy's target.
    duk_idx_t n = duk_get_top(ctx);
    duk_push_current_function(ctx);
    Dispatch* obj = target(ctx, -1);
    duk_pop(ctx);
    if (!obj) {
        pushJsScriptError(ctx, ScriptError(jsErr::kObjectExpected));
        return kJsThrow;
    }
    std::vector<Variant> args;
    args.reserve(static_cast<size_t>(n));
    for (duk_idx_t i = 0; i < n; ++i)
        args.push_back(variantAt(ctx, i, bridge_));
    const bool method = isMethodMember(obj, kDispIdValue, {});
    return invokeToStack(ctx, obj, kDispIdValue,
                         method ? InvokeKind::Method : InvokeKind::PropertyGet, args);
}

duk_ret_t JsComponentWrapper::putWithArgs(duk_context* ctx) {
    // (object, member name or null for the default member, [arguments], value)
    Dispatch* obj = target(ctx, 0);
    if (!obj) {
        pushJsScriptError(ctx, ScriptError(jsErr::kCannotAssign));
        return kJsThrow;
    }
    DispId id = kDispIdValue;
    if (!duk_is_null_or_undefined(ctx, 1)) {
        duk_dup(ctx, 1);
        std::u16string name = safeTextAt(ctx, -1);
        duk_pop(ctx);
        id = obj->getIdOfName(name);
        if (id == kDispIdUnknown) {
            pushJsScriptError(ctx, ScriptError(jsErr::kNoSuchMember));
            return kJsThrow;
        }
    }
    std::vector<Variant> args;
    auto n = static_cast<duk_uarridx_t>(duk_is_array(ctx, 2) ? duk_get_length(ctx, 2) : 0);
    args.reserve(n + 1);
    for (duk_uarridx_t i = 0; i < n; ++i) {
        duk_get_prop_index(ctx, 2, i);
        args.push_back(variantAt(ctx, -1, bridge_));
        duk_pop(ctx);
    }
    args.push_back(variantAt(ctx, 3, bridge_));
    InvokeKind kind = args.back().isObject() ? InvokeKind::PropertyPutRef : InvokeKind::PropertyPut;
    Variant ignored;
    Ref<Dispatch> keep(obj);
    if (ScriptError e = obj->invoke(id, kind, args, ignored)) {
        pushJsScriptError(ctx, e);
        return kJsThrow;
    }
    return 0;
}

duk_ret_t JsComponentWrapper::callMember(duk_context* ctx) {
    duk_idx_t n = duk_get_top(ctx);
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1, kMemberTarget);
    Dispatch* obj = target(ctx, -1);
    duk_pop(ctx);
    duk_get_prop_string(ctx, -1, kMemberId);
    DispId id = duk_get_int(ctx, -1);
    duk_get_prop_string(ctx, -2, kMemberKind);
    auto call = static_cast<MemberCall>(duk_get_int(ctx, -1));
    duk_pop_3(ctx);
    if (!obj) {
        pushJsScriptError(ctx, ScriptError(jsErr::kObjectExpected));
        return kJsThrow;
    }
    std::vector<Variant> args;
    args.reserve(static_cast<size_t>(n));
    for (duk_idx_t i = 0; i < n; ++i)
        args.push_back(variantAt(ctx, i, bridge_));
    if (call == MemberCall::DefaultValue) {
        Variant result;
        Ref<Dispatch> keep(obj);
        if (ScriptError e = obj->invoke(kDispIdValue, InvokeKind::PropertyGet, {}, result)) {
            // No default member, or one that needs arguments: the object has
            // no value of its own.
            if (e.number == jsErr::kWrongArgCount || e.number == jsErr::kNoSuchMember)
                e = ScriptError(jsErr::kNoSuchMember);
            pushJsScriptError(ctx, e);
            return kJsThrow;
        }
        pushVariant(ctx, result, bridge_);
        return 1;
    }
    return invokeToStack(ctx, obj, id,
                         call == MemberCall::Method ? InvokeKind::Method : InvokeKind::PropertyGet,
                         args);
}

} // namespace cronsage
