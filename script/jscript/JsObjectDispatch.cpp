/*
 * Lets automation components use a script object through Dispatch. The constructor stores the
 * object in a table in the heap's global stash under its own key, which keeps it from being
 * garbage collected until the destructor deletes the entry. A component turns a member name into
 * an id with getIdOfName, then passes that id to invoke, which does the property access or call
 * under duk_safe_call and returns failures as a ScriptError. Once the shared link's ctx is null,
 * invoke and the destructor no longer touch the heap.
 */
#include "script/jscript/JsObjectDispatch.h"

#include "script/jscript/DuktapeValue.h"
#include "script/jscript/JScriptErrors.h"

#include <atomic>

namespace cronsage {

namespace {

constexpr const char* kHeld = DUK_HIDDEN_SYMBOL("csHeld");
// Shared by all heaps and atomic, so objects created on different threads still draw different
// keys.
std::atomic<uint32_t> gNextKey{1};

// The stash's table of held objects, pushed.
void pushHeld(duk_context* ctx) {
    duk_push_global_stash(ctx);
    if (!duk_get_prop_string(ctx, -1, kHeld)) {
        duk_pop(ctx);
        duk_push_object(ctx);
        duk_dup_top(ctx);
        duk_put_prop_string(ctx, -3, kHeld);
    }
    duk_remove(ctx, -2);
}

// A failure inside a callback as a ScriptError the component can pass on.
ScriptError errorAt(duk_context* ctx, duk_idx_t idx) {
    std::string name, message;
    if (duk_is_error(ctx, idx)) {
        duk_get_prop_string(ctx, idx, "name");
        name = utf16ToCesu8(safeTextAt(ctx, -1));
        duk_pop(ctx);
        duk_get_prop_string(ctx, idx, "message");
        message = utf16ToCesu8(safeTextAt(ctx, -1));
        duk_pop(ctx);
    } else {
        // A script may throw any value: for throw "x" the name stays empty and the message is the
        // value's text.
        message = utf16ToCesu8(safeTextAt(ctx, idx));
    }
    int32_t number = 0;
    std::string description;
    mapDuktapeError(name, message, number, description);
    return ScriptError(number, cesu8ToUtf16(description));
}

} // namespace

JsObjectDispatch::JsObjectDispatch(std::shared_ptr<JsHeapLink> link, duk_context* ctx,
                                   duk_idx_t idx)
    : link_(std::move(link)), key_(gNextKey++) {
    // Must come before pushHeld: a relative index such as -1 would afterwards mean the held table,
    // not the caller's object.
    idx = duk_normalize_index(ctx, idx);
    pushHeld(ctx);
    duk_dup(ctx, idx);
    duk_put_prop_index(ctx, -2, key_);
    duk_pop(ctx);
}

JsObjectDispatch::~JsObjectDispatch() {
    duk_context* ctx = link_->ctx;
    if (!ctx) return;
    // The protected call keeps a Duktape error from jumping out of the destructor.
    duk_safe_call(
        ctx,
        [](duk_context* c, void* u) -> duk_ret_t {
            pushHeld(c);
            duk_del_prop_index(c, -1, *static_cast<uint32_t*>(u));
            return 0;
        },
        &key_, 0, 1);
    duk_pop(ctx);
}

void JsObjectDispatch::pushSelf(duk_context* ctx) const {
    pushHeld(ctx);
    duk_get_prop_index(ctx, -1, key_);
    duk_remove(ctx, -2);
}

bool JsObjectDispatch::pushOriginal(const JsHeapLink& link, duk_context* ctx, Dispatch* obj) {
    auto* self = dynamic_cast<JsObjectDispatch*>(obj);
    // Only an object of the same heap can be handed back as itself; for another heap's object
    // nothing is pushed.
    if (!self || self->link_.get() != &link) return false;
    self->pushSelf(ctx);
    return true;
}

DispId JsObjectDispatch::getIdOfName(std::u16string_view name) {
    // Ids are positions in names_ plus one, so the first name asked for gets 1. The match is
    // case-sensitive, and the object is not consulted: a name it lacks still gets an id, and a
    // read through invoke then finds undefined.
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<DispId>(i + 1);
    if (!link_->ctx) return kDispIdUnknown;
    names_.emplace_back(name);
    return static_cast<DispId>(names_.size());
}

ScriptError JsObjectDispatch::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                     Variant& result) {
    duk_context* ctx = link_->ctx;
    if (!ctx) return ScriptError(jsErr::kObjectExpected);
    if (id != kDispIdValue && (id < 1 || static_cast<size_t>(id) > names_.size()))
        return ScriptError(jsErr::kNoSuchMember);
    struct Call {
        JsObjectDispatch* self;
        DispId id;
        InvokeKind kind;
        std::span<Variant> args;
        Variant* result;
        ScriptError error;
    } call{this, id, kind, args, &result, {}};
    auto body = [](duk_context* c, void* u) -> duk_ret_t {
        auto& k = *static_cast<Call*>(u);
        DuktapeObjectBridge& bridge = *k.self->link_->bridge;
        const bool put = k.kind == InvokeKind::PropertyPut || k.kind == InvokeKind::PropertyPutRef;
        const size_t nargs = put && !k.args.empty() ? k.args.size() - 1 : k.args.size();
        k.self->pushSelf(c); // [obj]
        if (k.id == kDispIdValue) {
            if (put) {
                k.error = ScriptError(jsErr::kCannotAssign);
                return 0;
            }
            if (duk_is_function(c, -1) && (k.kind == InvokeKind::Method || nargs > 0)) {
                duk_push_undefined(c);
                for (size_t i = 0; i < nargs; ++i)
                    pushVariant(c, k.args[i], bridge);
                duk_call_method(c, static_cast<duk_idx_t>(nargs));
            } else {
                duk_to_string(c, -1); // a script object's value is its text
            }
            *k.result = variantAt(c, -1, bridge);
            return 0;
        }
        std::string name = utf16ToCesu8(k.self->names_[static_cast<size_t>(k.id - 1)]);
        if (put) {
            duk_push_lstring(c, name.data(), name.size());
            pushVariant(c, k.args.back(), bridge);
            duk_put_prop(c, -3);
            return 0;
        }
        duk_get_prop_lstring(c, -1, name.data(), name.size()); // [obj member]
        // A function is called for a Method, or when arguments are given; a plain PropertyGet
        // without arguments returns the function itself. A non-function without arguments is
        // simply read, even for a Method.
        if (duk_is_function(c, -1) && (k.kind == InvokeKind::Method || nargs > 0)) {
            // The object goes in as the this value, between the function and its arguments, as
            // duk_call_method expects.
            duk_dup(c, -2);
            for (size_t i = 0; i < nargs; ++i)
                pushVariant(c, k.args[i], bridge);
            duk_call_method(c, static_cast<duk_idx_t>(nargs));
        } else if (nargs > 0) {
            k.error = ScriptError(jsErr::kFunctionExpected);
            return 0;
        }
        *k.result = variantAt(c, -1, bridge);
        return 0;
    };
    // With one return value requested, exactly one slot is left on success (undefined) or failure
    // (the error), so both paths pop once. The real result travels through call.
    if (duk_safe_call(ctx, body, &call, 0, 1) != DUK_EXEC_SUCCESS) {
        ScriptError e = errorAt(ctx, -1);
        duk_pop(ctx);
        return e;
    }
    duk_pop(ctx);
    return call.error;
}

} // namespace cronsage
