#include "script/jscript/JScriptEngine.h"

#include "base/Utf.h"
#include "script/core/ComponentRegistry.h"
#include "script/core/Dispatch.h"
#include "script/core/VariantOps.h"
#include "script/jscript/DuktapeValue.h"
#include "script/jscript/JScriptBootstrap.h"
#include "script/jscript/JScriptErrors.h"
#include "script/jscript/JsComponentWrapper.h"
#include "script/jscript/JsObjectDispatch.h"
#include "script/jscript/modJScriptConditional.h"
#include "script/jscript/modJScriptDiagnose.h"
#include "script/jscript/modJScriptSource.h"
#include "script/jscript/modJScriptSteps.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <duktape.h>
#include <random>

// Duktape reports errors with longjmp. Every native function below therefore
// does its C++ work in a helper that returns before anything is thrown, so no
// C++ object is ever skipped by an unwinding Duktape error.

namespace cronsage {

namespace {

constexpr const char* kThrowLine = "__csThrowLine"; // kept by the host additions
// The file name of statements and expressions; the host additions report a
// throw there as line -1: no line of the script.
constexpr const char* kStatementFile = "statement";
// The JScript number of a syntax error in text compiled at run time, found on
// that text when the engine threw it.
constexpr const char* kJsSyntaxNumber = DUK_HIDDEN_SYMBOL("cssyntax");
// What such an error carries until then: the text as compiled, before its
// calls were marked (when that differs), and whether it was a function's.
constexpr const char* kJsSyntaxText = DUK_HIDDEN_SYMBOL("cssyntaxtext");
constexpr const char* kJsSyntaxPlain = DUK_HIDDEN_SYMBOL("cssyntaxplain");
constexpr const char* kJsSyntaxIsFunction = DUK_HIDDEN_SYMBOL("cssyntaxfunction");

// The JScript number of a syntax error thrown by eval or Function, diagnosed
// on the text it carries; 0 when it carries none or the diagnosis adds
// nothing. The first call stores the answer. Only Duktape work before the
// diagnosis itself: may throw (out of memory) before it, never during.
int32_t runTimeSyntaxNumber(duk_context* ctx, duk_idx_t idx) {
    idx = duk_normalize_index(ctx, idx);
    if (duk_get_prop_string(ctx, idx, kJsSyntaxNumber)) {
        const int32_t known = duk_get_int(ctx, -1);
        duk_pop(ctx);
        return known;
    }
    duk_pop(ctx);
    const duk_idx_t base = duk_get_top(ctx);
    duk_get_prop_string(ctx, idx, kJsSyntaxText);       // base
    duk_get_prop_string(ctx, idx, kJsSyntaxPlain);      // base + 1
    duk_get_prop_string(ctx, idx, kJsSyntaxIsFunction); // base + 2
    duk_get_prop_string(ctx, idx, "message");           // base + 3
    duk_get_prop_string(ctx, idx, "name");              // base + 4
    duk_get_prop_string(ctx, idx, "lineNumber");        // base + 5
    int32_t number = 0;
    if (duk_is_string(ctx, base) && duk_is_string(ctx, base + 3) && duk_is_string(ctx, base + 4)) {
        // The text is the failing one only if it fails the same way again:
        // eval reached without the preparing function leaves the text last
        // prepared in place, and that one compiled.
        duk_dup(ctx, base);
        duk_push_string(ctx, "input");
        const bool fails =
            duk_pcompile(ctx, duk_get_boolean(ctx, base + 2) ? DUK_COMPILE_FUNCTION
                                                             : DUK_COMPILE_EVAL) != 0;
        duk_get_prop_string(ctx, -1, "message");
        if (fails && duk_strict_equals(ctx, base + 3, -1)) {
            duk_size_t size = 0;
            const char* data =
                duk_get_lstring(ctx, duk_is_string(ctx, base + 1) ? base + 1 : base, &size);
            const char* message = duk_get_string(ctx, base + 3);
            const char* name = duk_get_string(ctx, base + 4);
            const int line = duk_is_number(ctx, base + 5) ? duk_get_int(ctx, base + 5) : 0;
            std::string description;
            mapDuktapeError(name, message, number, description);
            number = isJsCompileError(number)
                         ? refineCompileError(std::string_view(data, size), line, number).number
                         : 0;
        }
    }
    duk_set_top(ctx, base);
    duk_push_int(ctx, number);
    duk_put_prop_string(ctx, idx, kJsSyntaxNumber);
    duk_del_prop_string(ctx, idx, kJsSyntaxText);
    duk_del_prop_string(ctx, idx, kJsSyntaxPlain);
    return number;
}
// In the heap stash: the built-in eval, and the text last prepared for eval
// or Function as compiled and before its calls were marked (for the
// diagnosis), with whether it was a function's.
constexpr const char* kStashEval = "eval";
constexpr const char* kStashCompiled = "runTimeCompiled";
constexpr const char* kStashPlain = "runTimePlain";
constexpr const char* kStashIsFunction = "runTimeIsFunction";
// The built-in RegExp constructor, and the keys under which the engine keeps
// a regular expression's compiled form and source (internal to the packaged
// Duktape; compile() checks they are there).
constexpr const char* kStashRegExp = "RegExp";
constexpr const char* kRegExpBytecode = DUK_INTERNAL_SYMBOL("Bytecode");
constexpr const char* kRegExpSource = DUK_INTERNAL_SYMBOL("Source");

// A fatal Duktape error (an internal panic) jumps back to the call that
// entered the heap instead of ending the process.
struct FatalGuard {
    std::jmp_buf jump;
};
thread_local FatalGuard* tlsGuard = nullptr;

void onFatal(void*, const char*) {
    if (tlsGuard) std::longjmp(tlsGuard->jump, 1);
    // Outside any guarded call nothing can be unwound safely.
    std::abort();
}

// The heap's user data is the engine, seen as a JsHeapUser; the wrappers'
// native functions find their table through it.
class JScriptEngine final : public ScriptEngine, public DuktapeObjectBridge, public JsHeapUser {
public:
    explicit JScriptEngine(const ScriptHost& host) : host_(host) { wrappers = &wrappers_; }
    ~JScriptEngine() override { destroyHeap(); }

    bool addCode(std::string_view code, ScriptErrorInfo& err) override {
        return run(code, Mode::Program, nullptr, err);
    }
    bool executeStatement(std::string_view statement, ScriptErrorInfo& err) override {
        return run(statement, Mode::Statement, nullptr, err);
    }
    bool eval(std::string_view expression, Variant& result, ScriptErrorInfo& err) override {
        return run(expression, Mode::Eval, &result, err);
    }
    bool callProcedure(std::string_view name, std::span<const ScriptArgument> args,
                       ScriptErrorInfo& err) override;
    void setStepBudget(uint64_t steps) override { budget_ = steps; }
    void setTimeLimit(std::chrono::milliseconds limit) override { timeLimit_ = limit; }

    // DuktapeObjectBridge
    void pushObject(duk_context* ctx, Dispatch* obj) override;
    Dispatch* objectAt(duk_context* ctx, duk_idx_t idx) override;
    Variant scriptObject(duk_context* ctx, duk_idx_t idx) override;

    static JScriptEngine& of(duk_context* ctx) {
        duk_memory_functions mf;
        duk_get_memory_functions(ctx, &mf);
        return *static_cast<JScriptEngine*>(static_cast<JsHeapUser*>(mf.udata));
    }

    // Native functions (plain C entry points) and their C++ bodies.
    static duk_ret_t nActiveXObject(duk_context* ctx) {
        return finish(ctx, of(ctx).createObject(ctx, 0));
    }
    static duk_ret_t nGetObject(duk_context* ctx) {
        return finish(ctx, of(ctx).createObject(ctx, 1));
    }
    static duk_ret_t nItems(duk_context* ctx) { return finish(ctx, of(ctx).items(ctx)); }
    static duk_ret_t nErrorNumber(duk_context* ctx) {
        return finish(ctx, of(ctx).errorNumber(ctx, false));
    }
    static duk_ret_t nErrorDescription(duk_context* ctx) {
        return finish(ctx, of(ctx).errorNumber(ctx, true));
    }
    static duk_ret_t nStep(duk_context* ctx) { return finish(ctx, of(ctx).step(ctx)); }
    static duk_ret_t nPrep(duk_context* ctx) { return finish(ctx, of(ctx).prep(ctx)); }
    static duk_ret_t nPrepBody(duk_context* ctx) { return finish(ctx, of(ctx).prepBody(ctx)); }
    static duk_ret_t nSyntax(duk_context* ctx) { return finish(ctx, of(ctx).syntax(ctx)); }
    static duk_ret_t nRaise(duk_context* ctx) { return finish(ctx, raise(ctx)); }
    static duk_ret_t nVarDateText(duk_context* ctx) { return finish(ctx, varDateText(ctx)); }
    static duk_ret_t nRegExpCompile(duk_context* ctx) { return finish(ctx, regExpCompile(ctx)); }
    static duk_ret_t nTypeOf(duk_context* ctx) { return finish(ctx, of(ctx).typeOf(ctx)); }
    // Compiles the host additions kept for first use and runs them with the
    // caller's (global, hide, native Date). Only Duktape work: may throw.
    static duk_ret_t nExtras(duk_context* ctx) {
        if (!pushHostAdditions(ctx, JsAdditions::Extras)) return DUK_RET_RANGE_ERROR;
        for (duk_idx_t i = 0; i < 3; ++i)
            duk_dup(ctx, i);
        duk_call(ctx, 3);
        return 1;
    }

private:
    // A statement or expression run against the script, and the call of a
    // procedure with values, are code of their own: their lines are no lines
    // of the script (kStatementFile).
    enum class Mode {
        Program,
        Statement,
        Eval,
        Call, // a function expression, called with the given values
    };

    static duk_ret_t finish(duk_context* ctx, duk_ret_t rc) { return jsFinish(ctx, rc); }

    // Plain memory functions; they exist to carry the engine pointer to the
    // native functions (duk_get_memory_functions hands it back).
    static void* alloc(void*, duk_size_t size) { return std::malloc(size); }
    static void* realloc(void*, void* ptr, duk_size_t size) { return std::realloc(ptr, size); }
    static void free(void*, void* ptr) { std::free(ptr); }

    bool ensureHeap(ScriptErrorInfo& err);
    void destroyHeap();
    bool run(std::string_view code, Mode mode, Variant* result, ScriptErrorInfo& err,
             std::span<const std::string> cesu8Values = {});
    bool statementRun_ = false; // the running code is a statement or expression
    bool instrumenting() const {
        return budget_ || timeLimit_.count() > 0 || host_.interrupt != nullptr;
    }
    bool guardRunTimeCode();
    template <class F> duk_int_t guarded(F& body, duk_idx_t nargs, duk_idx_t nrets);
    void describeError(duk_idx_t idx, bool compiling, std::string_view code, ScriptErrorInfo& err);

    duk_ret_t createObject(duk_context* ctx, int nameArg);
    duk_ret_t items(duk_context* ctx);
    duk_ret_t errorNumber(duk_context* ctx, bool wantDescription);
    duk_ret_t step(duk_context* ctx);
    duk_ret_t prep(duk_context* ctx);
    duk_ret_t prepBody(duk_context* ctx);
    duk_ret_t prepare(duk_context* ctx, duk_idx_t idx, const char* params);
    duk_ret_t syntax(duk_context* ctx);
    static duk_ret_t raise(duk_context* ctx);
    static duk_ret_t varDateText(duk_context* ctx);
    static duk_ret_t regExpCompile(duk_context* ctx);
    duk_ret_t typeOf(duk_context* ctx);

    const ScriptHost& host_;
    duk_context* ctx_ = nullptr;
    uint64_t budget_ = 0;
    uint64_t steps_ = 0;
    bool running_ = false;
    bool budgetHit_ = false;
    std::chrono::milliseconds timeLimit_{0};
    bool timeHit_ = false;
    // The heap's key for direct eval calls, and whether its run-time code
    // (eval, Function) is instrumented yet.
    std::string evalKey_;
    bool runTimeCodeGuarded_ = false;
    // The automation objects the script holds.
    JsComponentWrapper wrappers_{*this};
    // Shared with the script objects components hold.
    std::shared_ptr<JsHeapLink> link_ = std::make_shared<JsHeapLink>();
    // Conditional compilation state, kept from one piece of code to the next.
    JsConditionalState conditional_;
};

template <class F> duk_int_t JScriptEngine::guarded(F& body, duk_idx_t nargs, duk_idx_t nrets) {
    FatalGuard guard;
    FatalGuard* previous = tlsGuard;
    tlsGuard = &guard;
    volatile duk_int_t rc = DUK_EXEC_ERROR;
    if (setjmp(guard.jump) == 0) {
        rc = duk_safe_call(
            ctx_, [](duk_context* c, void* u) -> duk_ret_t { return (*static_cast<F*>(u))(c); },
            &body, nargs, nrets);
    } else {
        // The heap is in an unknown state: abandon it (never touched again)
        // and let the next call start a fresh one.
        ctx_ = nullptr;
        link_->ctx = nullptr;
        wrappers_.abandon();
        rc = DUK_EXEC_ERROR - 1;
    }
    tlsGuard = previous;
    return rc;
}

bool JScriptEngine::ensureHeap(ScriptErrorInfo& err) {
    if (ctx_) return true;
    ctx_ = duk_create_heap(&JScriptEngine::alloc, &JScriptEngine::realloc, &JScriptEngine::free,
                           static_cast<JsHeapUser*>(this), &onFatal);
    link_ = std::make_shared<JsHeapLink>();
    link_->ctx = ctx_;
    link_->bridge = this;
    conditional_ = JsConditionalState();
    runTimeCodeGuarded_ = false;
    {
        std::random_device random;
        evalKey_.clear();
        for (int i = 0; i < 4; ++i) {
            char part[9];
            std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
            evalKey_ += part;
        }
    }
    if (!ctx_) {
        err.number = jsErr::kOutOfMemory;
        err.source = kJsRuntimeSource;
        err.description = jsErrorText(jsErr::kOutOfMemory);
        return false;
    }
    auto setup = [](duk_context* ctx) -> duk_ret_t {
        duk_push_global_object(ctx);
        struct Fn {
            const char* name;
            duk_c_function fn;
            duk_idx_t nargs;
        };
        const Fn fns[] = {
            {"ActiveXObject", &JScriptEngine::nActiveXObject, 1},
            {"GetObject", &JScriptEngine::nGetObject, 2},
            {"__csItems", &JScriptEngine::nItems, 1},
            {"__csErrorNumber", &JScriptEngine::nErrorNumber, 1},
            {"__csErrorDescription", &JScriptEngine::nErrorDescription, 1},
            {kJsStepFunction, &JScriptEngine::nStep, 0},
            {kJsPrepFunction, &JScriptEngine::nPrep, 2},
            {kJsPrepBodyFunction, &JScriptEngine::nPrepBody, 2},
            {kJsSyntaxFunction, &JScriptEngine::nSyntax, 1},
            {"__csRaise", &JScriptEngine::nRaise, 1},
            {"__csVarDateText", &JScriptEngine::nVarDateText, 1},
            {"__csPut", &JsComponentWrapper::nPut, 4},
            {"__csExtras", &JScriptEngine::nExtras, 3},
            {kJsTypeOfFunction, &JScriptEngine::nTypeOf, 1},
        };
        for (const Fn& f : fns) {
            duk_push_string(ctx, f.name);
            duk_push_c_function(ctx, f.fn, f.nargs);
            duk_def_prop(ctx, -3,
                         DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE |
                             DUK_DEFPROP_SET_CONFIGURABLE | DUK_DEFPROP_CLEAR_ENUMERABLE);
        }
        duk_pop(ctx);
        duk_push_heap_stash(ctx);
        duk_get_global_string(ctx, "eval");
        duk_put_prop_string(ctx, -2, kStashEval);
        duk_get_global_string(ctx, "RegExp");
        duk_put_prop_string(ctx, -2, kStashRegExp);
        duk_pop(ctx);
        // RegExp.prototype.compile(pattern, flags): length 2.
        duk_get_global_string(ctx, "RegExp");
        duk_get_prop_string(ctx, -1, "prototype");
        duk_push_string(ctx, "compile");
        duk_push_c_function(ctx, &JScriptEngine::nRegExpCompile, 2);
        duk_def_prop(ctx, -3,
                     DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE |
                         DUK_DEFPROP_SET_CONFIGURABLE | DUK_DEFPROP_CLEAR_ENUMERABLE);
        duk_pop_2(ctx);

        JsComponentWrapper::installHandler(ctx);

        if (!pushHostAdditions(ctx, JsAdditions::Bootstrap)) return DUK_RET_RANGE_ERROR;
        duk_push_global_object(ctx);
        duk_call(ctx, 1);
        duk_pop(ctx);
        return 0;
    };
    if (guarded(setup, 0, 1) != DUK_EXEC_SUCCESS) {
        if (ctx_) destroyHeap();
        err.number = jsErr::kOutOfMemory;
        err.source = kJsRuntimeSource;
        err.description = jsErrorText(jsErr::kOutOfMemory);
        return false;
    }
    duk_pop(ctx_);
    return true;
}

void JScriptEngine::destroyHeap() {
    wrappers_.beginClose();
    link_->ctx = nullptr;
    if (ctx_) duk_destroy_heap(ctx_);
    ctx_ = nullptr;
    wrappers_.endClose();
}

namespace {

bool IsIdentifier(std::string_view name) {
    auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
    };
    if (name.empty() || !letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// A literal the caller checked is a number, a name or a word of the
// language: nothing in it can end the argument or start another statement.
bool IsLiteralShape(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$' || c == '.' || c == '+' || c == '-';
    });
}

} // namespace

bool JScriptEngine::callProcedure(std::string_view name, std::span<const ScriptArgument> args,
                                  ScriptErrorInfo& err) {
    err.clear();
    // The statement the call stands for inside a function whose parameters
    // carry the values: `function (_a0) { Name(_a0, 5); }`. The parameters'
    // prefix is one no name of the call starts with, so none is hidden.
    std::string prefix = "_a";
    const auto taken = [&](std::string_view word) { return word.starts_with(prefix); };
    bool valid = IsIdentifier(name);
    for (const ScriptArgument& a : args)
        valid = valid && (a.kind == ScriptArgument::Kind::Text ? IsValidUtf8(a.text)
                                                               : IsLiteralShape(a.text));
    if (!valid) {
        err.number = autoErr::kInvalidCall;
        err.source = kJsRuntimeSource;
        err.description = automationErrorTextUtf8(autoErr::kInvalidCall);
        return false;
    }
    while (taken(name) || std::any_of(args.begin(), args.end(), [&](const ScriptArgument& a) {
               return a.kind == ScriptArgument::Kind::Literal && taken(a.text);
           }))
        prefix.insert(0, "_");
    std::string params;
    std::string call;
    std::vector<std::string> values;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) call += ", ";
        if (args[i].kind == ScriptArgument::Kind::Literal) {
            call += args[i].text;
            continue;
        }
        const std::string param = prefix + std::to_string(values.size());
        params += (params.empty() ? "" : ",") + param;
        call += param;
        values.push_back(utf8ToCesu8(args[i].text));
    }
    const std::string text =
        "function (" + params + ") { " + std::string(name) + "(" + call + "); }";
    return run(text, Mode::Call, nullptr, err, values);
}

bool JScriptEngine::run(std::string_view text, Mode mode, Variant* result, ScriptErrorInfo& err,
                        std::span<const std::string> cesu8Values) {
    err.clear();
    if (!ensureHeap(err)) return false;

    // JScript's own syntax first: conditional compilation, then what Duktape
    // would reject or treat otherwise. Lines stay those of the original text.
    statementRun_ = mode != Mode::Program;
    std::string rewritten;
    if (ScriptError e = preprocessConditional(text, conditional_, rewritten)) {
        err.number = e.number;
        err.source = kJsCompileSource;
        err.description = jsErrorText(e.number);
        err.line = conditional_.errorLine;
        return false;
    }
    rewriteJScriptSyntax(rewritten);
    const std::string_view code = rewritten;
    // Either limit needs the loops to call the step function.
    const bool instrument = instrumenting();
    if (instrument && !guardRunTimeCode()) {
        err.number = jsErr::kOutOfMemory;
        err.source = kJsRuntimeSource;
        err.description = jsErrorText(jsErr::kOutOfMemory);
        return false;
    }
    std::string source =
        utf8ToCesu8(instrument ? instrumentLoops(code, evalKey_) : markDirectEvals(code));
    bool compiled = false;
    auto body = [&](duk_context* ctx) -> duk_ret_t {
        duk_push_int(ctx, 0);
        duk_put_global_string(ctx, kThrowLine);
        duk_push_string(ctx, mode == Mode::Program ? "code" : kStatementFile);
        const duk_uint_t flags = mode == Mode::Eval   ? DUK_COMPILE_EVAL
                                 : mode == Mode::Call ? DUK_COMPILE_FUNCTION
                                                      : 0;
        duk_compile_lstring_filename(ctx, flags, source.data(), source.size());
        compiled = true;
        for (const std::string& value : cesu8Values)
            duk_push_lstring(ctx, value.data(), value.size());
        duk_call(ctx, static_cast<duk_idx_t>(cesu8Values.size()));
        return 1;
    };
    steps_ = 0;
    budgetHit_ = false;
    timeHit_ = false;
    duk_int_t rc = 0;
    {
        RunAbort::Scope abortScope(*host_.abort, timeLimit_, host_.interrupt);
        running_ = true;
        rc = guarded(body, 0, 1);
        running_ = false;
        // A component's wait ended by the limit counts as the limit reached.
        if (host_.abort->fired()) timeHit_ = true;
    }

    if (!ctx_) { // a fatal error abandoned the heap
        err.number = budgetHit_ ? jsErr::kOutOfStack : jsErr::kOutOfMemory;
        err.source = kJsRuntimeSource;
        err.description = jsErrorText(err.number);
        if (timeHit_) {
            err.number = autoErr::kUserInterrupt;
            err.description = automationErrorTextUtf8(autoErr::kUserInterrupt);
        }
        return false;
    }
    bool ok = rc == DUK_EXEC_SUCCESS;
    if (ok && result) {
        auto convert = [&](duk_context* ctx) -> duk_ret_t {
            *result = variantAt(ctx, -1, *this);
            return 0;
        };
        if (guarded(convert, 1, 1) != DUK_EXEC_SUCCESS) {
            *result = Variant();
            ok = false;
            describeError(-1, false, text, err);
        }
    } else if (!ok) {
        describeError(-1, !compiled, text, err);
        if (budgetHit_) {
            err.number = jsErr::kOutOfStack;
            err.description = jsErrorText(jsErr::kOutOfStack);
        } else if (timeHit_) {
            err.number = autoErr::kUserInterrupt;
            err.description = automationErrorTextUtf8(autoErr::kUserInterrupt);
        }
    }
    if (ctx_) duk_pop(ctx_);
    return ok;
}

// Once per heap, before the first instrumented code runs: eval and Function
// then instrument what they compile.
bool JScriptEngine::guardRunTimeCode() {
    if (runTimeCodeGuarded_) return true;
    const std::string& key = evalKey_;
    auto install = [&key](duk_context* ctx) -> duk_ret_t {
        if (!pushHostAdditions(ctx, JsAdditions::RunTimeCode)) return DUK_RET_RANGE_ERROR;
        duk_push_global_object(ctx);
        duk_push_lstring(ctx, key.data(), key.size());
        duk_call(ctx, 2);
        return 0;
    };
    duk_int_t rc = guarded(install, 0, 1);
    if (!ctx_) return false;
    duk_pop(ctx_);
    runTimeCodeGuarded_ = rc == DUK_EXEC_SUCCESS;
    return runTimeCodeGuarded_;
}

// Reads what was thrown (at idx) into err. Runs its property reads protected:
// a thrown object may have getters of its own.
void JScriptEngine::describeError(duk_idx_t idx, bool compiling, std::string_view code,
                                  ScriptErrorInfo& err) {
    duk_dup(ctx_, idx);
    struct Facts {
        bool isError = false;
        bool hasOwnNumber = false;
        double number = 0;
        int32_t syntaxNumber = 0; // diagnosed on text compiled at run time
        std::u16string name, message, description, source, helpFile;
        int32_t helpContext = 0;
        int line = 0;
    } f;
    auto read = [&](duk_context* ctx) -> duk_ret_t {
        if (duk_is_error(ctx, -1)) {
            f.isError = true;
            if (duk_get_prop_string(ctx, -1, kJsErrorNumber)) {
                // Raised by a component: its own number, description, source.
                f.hasOwnNumber = true;
                f.number = duk_get_number(ctx, -1);
                // one of the run-time's own numbers is reported as such
                auto bits = static_cast<uint32_t>(static_cast<int64_t>(f.number));
                if ((bits & 0xFFFF0000u) == 0x800A0000u) f.number = bits & 0xFFFFu;
                duk_pop(ctx);
                duk_get_prop_string(ctx, -1, kJsErrorSource);
                f.source = textAt(ctx, -1);
                duk_pop(ctx);
                if (duk_get_prop_string(ctx, -1, kJsErrorHelpFile)) f.helpFile = textAt(ctx, -1);
                duk_pop(ctx);
                duk_get_prop_string(ctx, -1, kJsErrorHelpContext);
                f.helpContext = duk_get_int(ctx, -1);
            }
            duk_pop(ctx);
            // A number the script set itself (new Error(n, text) or e.number = n)
            // is an own data property; the prototype only computes one.
            if (!f.hasOwnNumber) {
                duk_push_string(ctx, "number");
                duk_get_prop_desc(ctx, -2, 0);
                if (duk_is_object(ctx, -1) && duk_get_prop_string(ctx, -1, "value") &&
                    duk_is_number(ctx, -1)) {
                    f.hasOwnNumber = true;
                    double n = duk_get_number(ctx, -1);
                    auto bits = static_cast<uint32_t>(static_cast<int64_t>(n));
                    // JScript numbers are HRESULTs of the script facility.
                    f.number = (bits & 0xFFFF0000u) == 0x800A0000u ? (bits & 0xFFFFu) : n;
                }
                duk_set_top(ctx, 1);
            }
            f.syntaxNumber = runTimeSyntaxNumber(ctx, -1);
            duk_get_prop_string(ctx, -1, "name");
            f.name = safeTextAt(ctx, -1);
            duk_pop(ctx);
            duk_get_prop_string(ctx, -1, "message");
            f.message = safeTextAt(ctx, -1);
            duk_pop(ctx);
            duk_get_prop_string(ctx, -1, "lineNumber");
            f.line = duk_is_number(ctx, -1) ? duk_get_int(ctx, -1) : 0;
            duk_pop(ctx);
        } else {
            f.message = safeTextAt(ctx, -1);
        }
        // A run-time error is reported where it left the script's own code.
        if (!compiling) {
            duk_get_global_string(ctx, kThrowLine);
            if (duk_is_number(ctx, -1) && duk_get_int(ctx, -1) != 0)
                f.line = std::max(duk_get_int(ctx, -1), 0);
            duk_pop(ctx);
        }
        return 0;
    };
    if (guarded(read, 1, 1) != DUK_EXEC_SUCCESS && !ctx_) return;
    duk_pop(ctx_);

    std::string message = utf16ToUtf8(f.message);
    int32_t column = 0;
    // Duktape appends the position to compile messages.
    if (auto p = message.rfind(" (line "); p != std::string::npos && message.back() == ')')
        message.erase(p);

    if (!f.isError) {
        // throw "text" / throw 42: the value's text is the description.
        err.number = jsErr::kUncaughtException;
        err.description = message;
    } else if (f.hasOwnNumber) {
        err.number = static_cast<int32_t>(f.number);
        err.description =
            message.empty() && f.number != 0 ? std::string(jsErrorText(err.number)) : message;
        if (!f.source.empty()) err.source = utf16ToUtf8(f.source);
        err.helpFile = utf16ToUtf8(f.helpFile);
        err.helpContext = f.helpContext;
    } else {
        mapDuktapeError(utf16ToUtf8(f.name), message, err.number, err.description);
        if (f.syntaxNumber) {
            err.number = f.syntaxNumber;
            err.description = jsErrorText(f.syntaxNumber);
        } else if (compiling && isJsCompileError(err.number)) {
            JsSyntaxFinding found = refineCompileError(code, f.line, err.number);
            if (found.number) {
                err.number = found.number;
                err.description = jsErrorText(found.number);
                // The spot the walk found gives the line and the column.
                if (found.offset != std::string_view::npos) {
                    f.line = 1;
                    size_t lineStart = 0;
                    for (size_t k = 0; k < found.offset && k < code.size(); ++k)
                        if (code[k] == '\n') {
                            ++f.line;
                            lineStart = k + 1;
                        }
                    column = static_cast<int32_t>(found.offset - lineStart) + 1;
                }
            }
        }
    }
    if (err.source.empty()) err.source = compiling ? kJsCompileSource : kJsRuntimeSource;
    // A statement's own compile error has no line in the script either.
    err.line = f.line > 0 && !(compiling && statementRun_) ? f.line : 0;
    err.column = column;
    if (compiling && err.line > 0) {
        size_t start = 0;
        for (int l = 1; l < err.line && start != std::string_view::npos; ++l) {
            start = code.find('\n', start);
            if (start != std::string_view::npos) ++start;
        }
        if (start != std::string_view::npos && start <= code.size()) {
            size_t end = code.find('\n', start);
            std::string_view text =
                code.substr(start, end == std::string_view::npos ? end : end - start);
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            err.text = std::string(text);
        }
    }
}

void JScriptEngine::pushObject(duk_context* ctx, Dispatch* obj) {
    if (!obj) {
        duk_push_null(ctx);
        return;
    }
    if (JsObjectDispatch::pushOriginal(*link_, ctx, obj)) return;
    wrappers_.push(ctx, obj);
}

Variant JScriptEngine::scriptObject(duk_context* ctx, duk_idx_t idx) {
    return Variant::object(new JsObjectDispatch(link_, ctx, idx));
}

Dispatch* JScriptEngine::objectAt(duk_context* ctx, duk_idx_t idx) {
    return wrappers_.target(ctx, idx);
}

duk_ret_t JScriptEngine::step(duk_context* ctx) {
    // Once over, every further step fails too: a script cannot catch its way
    // past a limit.
    if (running_) {
        ++steps_;
        if (budget_ && steps_ > budget_) {
            budgetHit_ = true;
            pushJsScriptError(ctx, ScriptError(jsErr::kOutOfStack));
            return kJsThrow;
        }
        // The clock every 1024 loop turns: cheap enough, and far finer than any limit.
        RunAbort& abort = *host_.abort;
        if (abort.armed() &&
            (timeHit_ || abort.fired() || ((steps_ & 0x3FF) == 0 && abort.requested()))) {
            timeHit_ = true;
            pushJsScriptError(ctx, abort.interrupted());
            return kJsThrow;
        }
    }
    duk_push_true(ctx);
    return 1;
}

duk_ret_t JScriptEngine::prep(duk_context* ctx) {
    // (callee, x): the text a direct call hands the built-in eval is prepared;
    // any other value, or any other callee, gets what it was given.
    bool builtin = false;
    if (duk_is_string(ctx, 1) && !duk_is_symbol(ctx, 1)) {
        duk_push_heap_stash(ctx);
        duk_get_prop_string(ctx, -1, kStashEval);
        builtin = duk_strict_equals(ctx, 0, -1);
        duk_pop_2(ctx);
    }
    if (!builtin) {
        duk_dup(ctx, 1);
        return 1;
    }
    return prepare(ctx, 1, nullptr);
}

duk_ret_t JScriptEngine::prepBody(duk_context* ctx) {
    // (parameters, body), both texts already.
    const char* params = duk_require_string(ctx, 0);
    duk_require_string(ctx, 1);
    return prepare(ctx, 1, params);
}

// What run() does to the script's own code, done to a text compiled at run
// time: conditional compilation (whose state it shares), JScript's forms, the
// direct eval calls, the steps under a budget. The text as compiled is kept
// for the diagnosis of a syntax error. Pushes what to compile: the eval text,
// or a function's body.
duk_ret_t JScriptEngine::prepare(duk_context* ctx, duk_idx_t idx, const char* params) {
    duk_size_t size = 0;
    const char* data = duk_get_lstring(ctx, idx, &size);
    const std::string_view text(data, size);
    std::string plain, result, compiled;
    if (ScriptError e = preprocessConditional(text, conditional_, plain)) {
        pushJsScriptError(ctx, e);
        return kJsThrow;
    }
    rewriteJScriptSyntax(plain);
    const bool instrument = instrumenting();
    if (params) {
        result = instrument ? instrumentFunctionBody(plain, evalKey_) : markDirectEvals(plain);
        // The text the built-in compiles from the parameters and the body.
        const std::string head = std::string("function(") + params + "){";
        compiled = head + result + "\n}";
        plain = head + plain + "\n}";
    } else {
        result = instrument ? instrumentLoops(plain, evalKey_) : markDirectEvals(plain);
    }
    const bool same = params ? compiled == plain : result == plain;
    duk_push_heap_stash(ctx);
    if (params)
        duk_push_lstring(ctx, compiled.data(), compiled.size());
    else
        duk_push_lstring(ctx, result.data(), result.size());
    duk_put_prop_string(ctx, -2, kStashCompiled);
    if (same)
        duk_push_undefined(ctx);
    else
        duk_push_lstring(ctx, plain.data(), plain.size());
    duk_put_prop_string(ctx, -2, kStashPlain);
    duk_push_boolean(ctx, params != nullptr);
    duk_put_prop_string(ctx, -2, kStashIsFunction);
    duk_pop(ctx);
    if (result == text)
        duk_dup(ctx, idx);
    else
        duk_push_lstring(ctx, result.data(), result.size());
    return 1;
}

duk_ret_t JScriptEngine::syntax(duk_context* ctx) {
    // (error), a SyntaxError the built-in eval or Function threw: it takes
    // the text last prepared along, diagnosed when its number is first read
    // (nothing may be compiled while the engine is throwing). Once: the
    // engine hands the error over more than once.
    if (!duk_is_error(ctx, 0) || duk_has_prop_string(ctx, 0, kJsSyntaxText)) return 0;
    struct Move {
        const char* from; // in the stash
        const char* to;   // on the error
    };
    static constexpr Move kMoves[] = {{kStashCompiled, kJsSyntaxText},
                                      {kStashPlain, kJsSyntaxPlain},
                                      {kStashIsFunction, kJsSyntaxIsFunction}};
    duk_push_heap_stash(ctx);
    for (const Move& m : kMoves) {
        duk_get_prop_string(ctx, -1, m.from);
        duk_put_prop_string(ctx, 0, m.to);
        // Used once: a later error is never blamed on it.
        duk_del_prop_string(ctx, -1, m.from);
    }
    return 0;
}

duk_ret_t JScriptEngine::raise(duk_context* ctx) {
    // (name of an error of the table): raised as the run-time raises it.
    const int32_t number = jsErrorNumberByName(duk_safe_to_string(ctx, 0));
    pushJsScriptError(ctx, ScriptError(number ? number : jsErr::kInvalidCall));
    return kJsThrow;
}

duk_ret_t JScriptEngine::varDateText(duk_context* ctx) {
    // (time in ms): the automation date's text, as a component's date is
    // written in this engine's regional form.
    const double ms = duk_to_number(ctx, 0);
    std::string text = "NaN";
    if (!std::isnan(ms)) {
        std::u16string written;
        if (!toString(Variant::date(oleDateFromUnixMs(ms)), written)) text = utf16ToCesu8(written);
    }
    duk_push_lstring(ctx, text.data(), text.size());
    return 1;
}

duk_ret_t JScriptEngine::regExpCompile(duk_context* ctx) {
    // (pattern, flags): this expression takes the new pattern and flags in
    // place, as a new RegExp(pattern, flags) would have them, and starts
    // again from the beginning of a text. A bad pattern leaves it as it was.
    duk_push_this(ctx); // 2
    if (!duk_is_object(ctx, 2) || !duk_has_prop_string(ctx, 2, kRegExpBytecode) ||
        !duk_has_prop_string(ctx, 2, kRegExpSource)) {
        pushJsScriptError(ctx, ScriptError(jsErr::kRegExpExpected));
        return kJsThrow;
    }
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kStashRegExp);
    duk_dup(ctx, 0);
    duk_dup(ctx, 1);
    duk_new(ctx, 2);
    const duk_idx_t made = duk_get_top_index(ctx);
    for (const char* key : {kRegExpBytecode, kRegExpSource}) {
        duk_push_string(ctx, key);
        duk_get_prop_string(ctx, made, key);
        duk_def_prop(ctx, 2, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
    }
    duk_push_int(ctx, 0);
    duk_put_prop_string(ctx, 2, "lastIndex");
    duk_dup(ctx, 2);
    return 1;
}

duk_ret_t JScriptEngine::createObject(duk_context* ctx, int nameArg) {
    // GetObject(path, name): only the class name means anything here.
    std::u16string name = duk_is_string(ctx, nameArg) ? textAt(ctx, nameArg) : std::u16string();
    if (nameArg == 0 && !duk_is_constructor_call(ctx) && name.empty()) {
        pushJsScriptError(ctx, ScriptError(jsErr::kCantCreateObject));
        return kJsThrow;
    }
    Ref<Dispatch> obj;
    ScriptError e = host_.registry ? host_.registry->create(name, host_, obj)
                                   : ScriptError(jsErr::kCantCreateObject);
    if (!e && !obj) e = ScriptError(jsErr::kCantCreateObject);
    if (e) {
        pushJsScriptError(ctx, e);
        return kJsThrow;
    }
    pushObject(ctx, obj.get());
    return 1;
}

duk_ret_t JScriptEngine::items(duk_context* ctx) {
    if (duk_is_array(ctx, 0)) {
        duk_dup(ctx, 0);
        return 1;
    }
    Dispatch* obj = wrappers_.target(ctx, 0);
    if (!obj) {
        pushJsScriptError(ctx, ScriptError(jsErr::kObjectExpected));
        return kJsThrow;
    }
    std::unique_ptr<Enumerator> en;
    if (ScriptError e = obj->newEnum(en); e || !en) {
        pushJsScriptError(ctx, e ? e : ScriptError(jsErr::kNotCollection));
        return kJsThrow;
    }
    duk_idx_t arr = duk_push_array(ctx);
    Variant item;
    for (duk_uarridx_t i = 0; en->next(item); ++i) {
        pushVariant(ctx, item, *this);
        duk_put_prop_index(ctx, arr, i);
    }
    return 1;
}

duk_ret_t JScriptEngine::errorNumber(duk_context* ctx, bool wantDescription) {
    // The HRESULT and description JScript gives its error objects, computed
    // from what Duktape put in the error.
    int32_t number = 0;
    std::string description;
    duk_get_prop_string(ctx, 0, "message");
    std::string message = utf16ToUtf8(textAt(ctx, -1));
    duk_pop(ctx);
    if (duk_get_prop_string(ctx, 0, kJsErrorNumber)) {
        number = duk_get_int(ctx, -1);
        description = message;
    } else if (int32_t found = runTimeSyntaxNumber(ctx, 0)) {
        number = found;
        description = jsErrorText(number);
    } else {
        duk_get_prop_string(ctx, 0, "name");
        std::string name = utf16ToUtf8(textAt(ctx, -1));
        duk_pop(ctx);
        mapDuktapeError(name, message, number, description);
    }
    duk_pop(ctx);
    if (wantDescription) {
        std::string text = utf8ToCesu8(description);
        duk_push_lstring(ctx, text.data(), text.size());
    } else {
        duk_push_int(ctx,
                     static_cast<int32_t>(0x800A0000u | static_cast<uint32_t>(number & 0xFFFF)));
    }
    return 1;
}

duk_ret_t JScriptEngine::typeOf(duk_context* ctx) {
    // typeof as JScript answers it: an automation object is an "object",
    // though the binding makes it callable.
    const char* type = "object";
    switch (duk_get_type(ctx, 0)) {
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NONE:
        type = "undefined";
        break;
    case DUK_TYPE_BOOLEAN:
        type = "boolean";
        break;
    case DUK_TYPE_NUMBER:
        type = "number";
        break;
    case DUK_TYPE_STRING:
        type = "string";
        break;
    case DUK_TYPE_OBJECT:
        if (duk_is_function(ctx, 0) && !wrappers_.target(ctx, 0)) type = "function";
        break;
    case DUK_TYPE_LIGHTFUNC:
        type = "function";
        break;
    default:
        break;
    }
    duk_push_string(ctx, type);
    return 1;
}

} // namespace

std::unique_ptr<ScriptEngine> makeJScriptEngine(const ScriptHost& host) {
    return std::make_unique<JScriptEngine>(host);
}

} // namespace cronsage
