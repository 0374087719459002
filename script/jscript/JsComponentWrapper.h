#pragma once

// Automation objects as a script sees them. Each one is a Proxy whose target
// is a native function, so that obj(args) reads its default member; the target
// carries an id that leads to the object held here. One handler object per
// heap serves every wrapper: its traps read, set and test members through the
// object's Dispatch, and hand out a method (or a property that takes
// arguments) as a native function that calls it.
//
// Duktape reports errors with longjmp. Every native function therefore does
// its C++ work in a helper that returns before anything is thrown, so no C++
// object is ever skipped by an unwinding Duktape error.

#include "script/core/Dispatch.h"

#include <cstdint>
#include <duktape.h>
#include <span>
#include <unordered_map>

namespace cronsage {

class DuktapeObjectBridge;
class JsComponentWrapper;

// Returned by a helper that left an error on the stack for its native
// function to throw.
inline constexpr duk_ret_t kJsThrow = -1000;

inline duk_ret_t jsFinish(duk_context* ctx, duk_ret_t rc) {
    if (rc == kJsThrow) return duk_throw(ctx);
    return rc;
}

// Where an error raised by a component keeps its own number and source.
inline constexpr const char* kJsErrorNumber = DUK_HIDDEN_SYMBOL("csnumber");
inline constexpr const char* kJsErrorSource = DUK_HIDDEN_SYMBOL("cssource");
inline constexpr const char* kJsErrorHelpFile = DUK_HIDDEN_SYMBOL("cshelpfile");
inline constexpr const char* kJsErrorHelpContext = DUK_HIDDEN_SYMBOL("cshelpcontext");

// Pushes the error object a script sees for e: the number as JScript's
// HRESULT, e's own number and source kept under the keys above, and the line
// of the script that made the call.
void pushJsScriptError(duk_context* ctx, const ScriptError& e);

// What the user data of a heap (the udata of its memory functions) points to,
// so that native functions find the wrappers of their heap.
struct JsHeapUser {
    JsComponentWrapper* wrappers = nullptr;
};

class JsComponentWrapper {
public:
    // Values cross between the heap and components through bridge.
    explicit JsComponentWrapper(DuktapeObjectBridge& bridge) : bridge_(bridge) {}
    JsComponentWrapper(const JsComponentWrapper&) = delete;
    JsComponentWrapper& operator=(const JsComponentWrapper&) = delete;

    // Puts the shared handler object into the heap's stash. Only Duktape
    // work: may throw.
    static void installHandler(duk_context* ctx);

    // Pushes a new wrapper for obj (not null) and holds obj until the
    // wrapper's finalizer runs or the heap goes.
    void push(duk_context* ctx, Dispatch* obj);
    // The automation object behind the wrapper at idx; nullptr when it is none.
    Dispatch* target(duk_context* ctx, duk_idx_t idx);

    // Heap teardown: beginClose releases every object now, in a known order,
    // and keeps the finalizers that run while the heap is destroyed from the
    // table; endClose follows duk_destroy_heap.
    void beginClose();
    void endClose() { closing_ = false; }
    // The heap was abandoned and is never touched again: forget the objects.
    void abandon() { wrappers_.clear(); }

    static JsComponentWrapper& of(duk_context* ctx) {
        duk_memory_functions mf;
        duk_get_memory_functions(ctx, &mf);
        return *static_cast<JsHeapUser*>(mf.udata)->wrappers;
    }

    // Native functions (plain C entry points) and their C++ bodies.
    static duk_ret_t nTrapGet(duk_context* ctx) { return jsFinish(ctx, of(ctx).trapGet(ctx)); }
    static duk_ret_t nTrapSet(duk_context* ctx) { return jsFinish(ctx, of(ctx).trapSet(ctx)); }
    static duk_ret_t nTrapHas(duk_context* ctx) { return jsFinish(ctx, of(ctx).trapHas(ctx)); }
    static duk_ret_t nMember(duk_context* ctx) { return jsFinish(ctx, of(ctx).callMember(ctx)); }
    static duk_ret_t nFinalize(duk_context* ctx) { return jsFinish(ctx, of(ctx).finalize(ctx)); }
    // (object, member name or null for the default member, [arguments], value)
    static duk_ret_t nPut(duk_context* ctx) { return jsFinish(ctx, of(ctx).putWithArgs(ctx)); }
    static duk_ret_t nDefaultCall(duk_context* ctx) {
        return jsFinish(ctx, of(ctx).defaultCall(ctx));
    }
    static duk_ret_t nFalse(duk_context* ctx) {
        duk_push_false(ctx);
        return 1;
    }

private:
    duk_ret_t trapGet(duk_context* ctx);
    duk_ret_t trapSet(duk_context* ctx);
    duk_ret_t trapHas(duk_context* ctx);
    duk_ret_t callMember(duk_context* ctx);
    duk_ret_t finalize(duk_context* ctx);
    duk_ret_t putWithArgs(duk_context* ctx);
    duk_ret_t defaultCall(duk_context* ctx);
    duk_ret_t invokeToStack(duk_context* ctx, Dispatch* obj, DispId id, InvokeKind kind,
                            std::span<Variant> args);

    DuktapeObjectBridge& bridge_;
    bool closing_ = false;
    // Every automation object a script holds, by wrapper id. Released here,
    // deterministically, when the heap goes; a wrapper's finalizer releases its
    // entry earlier when the script drops the last reference.
    std::unordered_map<uint32_t, Ref<Dispatch>> wrappers_;
    uint32_t nextWrapper_ = 1;
};

} // namespace cronsage
