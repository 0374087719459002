#pragma once

// The VBScript interpreter behind VBScriptEngine: it compiles each text to a
// tree (VBScriptParser), binds its names (VbsResolver), keeps the global
// table, and walks the tree. Script errors are values: a step returns false
// (or VbsFlow::Error) with the error pending in `pending_`; nothing throws.
//
// One class, one .cpp file per concern:
//   VbsInterpreter.cpp            entry points, error reporting, limits
//   VbsInterpreterStatements.cpp  statements and loops
//   VbsInterpreterExpressions.cpp operators and evaluation
//   VbsInterpreterNames.cpp       reading variables, constants and procedure names
//   VbsInterpreterCalls.cpp       calls of procedures, built-ins, objects; Eval/Execute
//   VbsInterpreterArrays.cpp      Dim, ReDim, Erase and indexing
//   VbsInterpreterAssignment.cpp  assignments to variables, elements and members
//   VbsInterpreterObjects.cpp     New, members of objects, script class instances
// The small helpers of the hot paths are defined at the end of this header so
// that every concern inlines them.

#include "script/core/Dispatch.h"
#include "script/core/ScriptEngine.h"
#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptAst.h"
#include "script/vbscript/VBScriptBuiltins.h"
#include "script/vbscript/VBScriptErrors.h"
#include "script/vbscript/VBScriptParser.h"
#include "script/vbscript/VbsArgBuf.h"
#include "script/vbscript/VbsErrObject.h"
#include "script/vbscript/VbsFrame.h"
#include "script/vbscript/VbsGlobalObject.h"
#include "script/vbscript/VbsGlobalTable.h"
#include "script/vbscript/VbsObject.h"
#include "script/vbscript/VbsSlotStack.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

class VbsInterpreter {
public:
    explicit VbsInterpreter(const ScriptHost& host);
    ~VbsInterpreter();
    VbsInterpreter(const VbsInterpreter&) = delete;
    VbsInterpreter& operator=(const VbsInterpreter&) = delete;

    // ---- entry points (the ScriptEngine contract) -----------------------------
    bool addCode(std::string_view utf8, ScriptErrorInfo& info);
    bool executeStatement(std::string_view utf8, ScriptErrorInfo& info);
    bool eval(std::string_view utf8, Variant& result, ScriptErrorInfo& info);
    bool callProcedure(std::string_view name, std::span<const ScriptArgument> args,
                       ScriptErrorInfo& info);
    void setStepBudget(uint64_t steps) {
        stepBudget_ = steps;
        limited_ = stepBudget_ != 0 || timed_;
    }
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }

    // ---- object protocol used by VbsObject / VbsProcRef -----------------------
    ScriptError invokeObject(VbsObject& obj, DispId id, InvokeKind kind, std::span<Variant> args,
                             Variant& result);
    ScriptError invokeProc(VbsProc* proc, VbsObject* me, std::span<Variant> args, Variant& result);
    void terminate(VbsObject& obj);

private:
    // Limits against hostile scripts: array elements and string length before
    // "Out of memory", nesting of calls before "Out of stack space".
    static constexpr size_t kMaxArrayElements = size_t(1) << 24;
    static constexpr size_t kMaxStringLength = size_t(1) << 27;
    static constexpr int kMaxCallDepth = 5000;

    // ---- entry points, errors and limits (VbsInterpreter.cpp) -----------------
    // prepare, when given, sees the parsed unit before it runs; false refuses it.
    bool runText(std::string_view utf8, VbsParseMode mode, Variant* result, ScriptErrorInfo& info,
                 bool keepUnit, const std::function<bool(VbsUnit&)>& prepare = {});
    void keep(std::unique_ptr<VbsUnit> unit);
    void fillCompileError(const VbsParseError& perr, const std::u16string& src,
                          ScriptErrorInfo& info);
    void fillRuntimeError(ScriptErrorInfo& info);
    bool runUnit(VbsUnit& unit, VbsFrame* local, Variant* result);
    bool raise(int32_t number, const Expr* at = nullptr) { return raise(ScriptError(number), at); }
    bool raise(ScriptError e, const Expr* at = nullptr);
    bool check(ScriptError e, const Expr* at = nullptr);
    uintptr_t computeStackLimit();
    bool stackOk();
    bool tick();
    bool countStep();
    bool abortRun(ScriptError e);
    // Starts the time limit for one call from outside; the guard ends it.
    class TimedCall;

    // ---- statements (VbsInterpreterStatements.cpp) ----------------------------
    VbsFlow execBlock(Block& b, VbsFrame& f);
    void recordErr();
    bool resumeHere(VbsFrame& f);
    VbsFlow loopHeaderFailed(Stmt& s, VbsFrame& f, int32_t afterBody);
    VbsFlow forEachDone(Stmt& s, VbsFrame& f);
    VbsFlow exec(Stmt& s, VbsFrame& f);
    bool condition(Expr& e, VbsFrame& f, bool& out);
    VbsFlow selectCase(Stmt& s, VbsFrame& f);
    static bool toNumber(const Variant& v, double& d);
    VbsFlow forLoop(Stmt& s, VbsFrame& f);
    VbsFlow forEach(Stmt& s, VbsFrame& f);
    VbsFlow doLoop(Stmt& s, VbsFrame& f);

    // ---- arrays (VbsInterpreterArrays.cpp) ------------------------------------
    bool dimArray(DimItem& d, VbsFrame& f, bool redim, bool preserve);
    bool erase(Expr& target, VbsFrame& f);
    bool indexValue(const Variant& v, const Expr* at, int32_t& out);
    static bool plainIndex(const Expr& e, VbsFrame& f, int32_t& out);
    static Variant* elementAt(SafeArray& a, int32_t i);
    static Variant* plainElement(Variant& arrV, const std::vector<ExprPtr>& args, VbsFrame& f);
    Variant* element(Variant& arrV, std::vector<ExprPtr>& args, VbsFrame& f, const Expr& at);
    Variant* elementGeneral(Variant& arrV, std::vector<ExprPtr>& args, VbsFrame& f, const Expr& at);

    // ---- expressions (VbsInterpreterExpressions.cpp) --------------------------
    bool eval(Expr& e, VbsFrame& f, Variant& out);
    const Variant* peek(Expr& e, VbsFrame& f, Variant& tmp);
    static const Variant* plainValue(Expr& e, VbsFrame& f);
    static bool isPlainVar(const Expr& e);
    static bool isSimple(const Expr& e);
    bool toScalar(Variant& v, const Expr& at);
    static bool finite(Variant& out, double d);
    bool add(const Variant& a, const Variant& b, Variant& r, const Expr* at);
    bool concat(const Variant& a, const Variant& b, Variant& r, const Expr* at);
    bool binary(Expr& e, VbsFrame& f, Variant& out);
    bool binaryValues(Expr& e, const Variant& a, const Variant& b, Variant& out);
    bool binaryGeneral(Expr& e, const Variant& a, const Variant& b, Variant& out);

    // ---- names (VbsInterpreterNames.cpp) --------------------------------------
    Variant* varRef(Expr& e, VbsFrame& f);
    Variant* identStorage(Expr& e, VbsFrame& f);
    static Variant* boundStorage(const Expr& e, VbsFrame& f);
    bool letTakesObject(Expr& t, VbsFrame& f);
    // An array element named by its variable and the indices of each level.
    struct ElementPathData {
        Expr* root = nullptr;
        std::vector<std::vector<int32_t>> indices;
    };
    struct ElementArg {
        ElementPathData path;
        Variant value;
        size_t slot = 0;
    };
    bool isElementOfArrayVar(Expr& e, VbsFrame& f);
    bool byRefElement(Expr& a, VbsFrame& caller, size_t slot,
                      std::unique_ptr<std::vector<ElementArg>>& elementArgs, bool& passed);
    Variant* elementPath(Expr& e, VbsFrame& f, ElementPathData& path, bool& arraysOnly);
    Variant* walkElementPath(const ElementPathData& path, VbsFrame& f);
    bool storeChain(Expr& t, VbsFrame& f, Variant& v, bool isSet, bool& handled);
    bool bindLate(Expr& e, bool raiseIfMissing);
    bool ident(Expr& e, VbsFrame& f, Variant& out, bool callStmt);
    bool container(Variant& v, Expr& e, VbsFrame& f, Variant& out, bool callStmt);

    // ---- calls (VbsInterpreterCalls.cpp) --------------------------------------
    bool applyArgs(Variant& base, Expr& e, VbsFrame& f, Variant& out, bool callStmt);
    bool builtin(Expr& e, VbsFrame& f, Variant& out);
    bool intrinsic(Expr& e, VbsFrame& f, Variant& out);
    bool runDynamic(const std::u16string& text, VbsParseMode mode, VbsFrame* local, Variant* result,
                    Expr& at);
    bool dispatchCall(Dispatch* d, DispId id, InvokeKind kind, std::vector<ExprPtr>& argExprs,
                      VbsFrame& f, Variant& out, const Expr* at);
    bool callStatement(Expr& e, VbsFrame& f);
    bool callProc(VbsProc* p, VbsObject* me, std::vector<ExprPtr>& args, VbsFrame& caller,
                  Variant* result, const Expr* at);
    bool callProcValues(VbsProc* p, VbsObject* me, std::span<Variant> args, Variant* result);
    bool runProc(VbsProc* p, VbsObject* me, Variant** ptrs, Variant* vals, size_t n,
                 Variant* result, VbsSlotStack::Mark m);
    bool evalArgs(std::vector<ExprPtr>& exprs, VbsFrame& f, std::vector<Variant>& out);
    ScriptError callFromOutside(VbsProc* p, VbsObject* me, std::span<Variant> args,
                                Variant& result);

    // ---- objects (VbsInterpreterObjects.cpp) ----------------------------------
    bool newObject(Expr& e, Variant& out);
    bool objectOf(Expr& e, VbsFrame& f, Variant& obj, bool forPut = false);
    bool member(Expr& e, VbsFrame& f, Variant& out, bool callStmt);
    static ScriptError noMember(const std::u16string& name);
    bool memberGet(VbsObject& obj, VbsMember& m, std::vector<ExprPtr>& args, VbsFrame& f,
                   Variant& out, const Expr* at);

    // ---- assignment (VbsInterpreterAssignment.cpp) ----------------------------
    bool assign(Expr& t, VbsFrame& f, Variant&& v, bool isSet);
    static Variant* directTarget(Expr& t, VbsFrame& f);
    bool assignIdent(Expr& t, VbsFrame& f, Variant&& v, bool isSet);
    bool store(Variant& slot, Expr& t, VbsFrame& f, Variant&& v, bool isSet);
    bool putDefault(Dispatch* d, Expr& t, VbsFrame& f, Variant&& v, bool isSet);
    bool memberPut(VbsObject& obj, VbsMember& m, Expr& t, VbsFrame& f, Variant&& v, bool isSet);
    bool dispatchPut(Dispatch* d, DispId id, Expr& t, VbsFrame& f, Variant&& v, bool isSet);

    // ---- integer fast paths ----------------------------------------------------
    static bool isIntLike(VarType t) { return t == VarType::Integer || t == VarType::Long; }
    static int64_t intOf(const Variant& v) {
        return v.type() == VarType::Integer ? v.asInteger() : v.asLong();
    }
    // Integer when both operands were and the result fits, then Long, then Double.
    static Variant intResult(int64_t r, bool bothInteger) {
        if (bothInteger && r >= INT16_MIN && r <= INT16_MAX)
            return Variant::integer(static_cast<int16_t>(r));
        if (r >= INT32_MIN && r <= INT32_MAX) return Variant::long_(static_cast<int32_t>(r));
        return Variant::double_(static_cast<double>(r));
    }

    const ScriptHost& host_;
    RuntimeState runtime_;
    std::shared_ptr<bool> alive_; // expires with the engine: objects it made stop calling in
    Ref<VbsErrObject> err_;
    Ref<VbsGlobalObject> globalObject_; // `Me` outside a class, made on first use
    VbsGlobalTable globals_;
    std::vector<std::unique_ptr<VbsUnit>> units_;
    VbsSlotStack stack_;
    bool optionExplicit_ = false;

    // The error being raised and where.
    ScriptError pending_;
    bool errPositioned_ = false;
    int32_t errLine_ = 0;
    int32_t errColumn_ = 0;
    int errDepth_ = 0; // the call depth where the error was positioned
    // A statement or expression run against the script (the console's) is
    // text of its own: its lines are no lines of the script.
    bool statementRun_ = false;
    int32_t curLine_ = 0;
    int32_t curColumn_ = 0;

    uint64_t stepBudget_ = 0;
    uint64_t steps_ = 0;
    std::chrono::milliseconds timeLimit_{0};
    bool timed_ = false;    // a call with a time limit is running
    bool limited_ = false;  // a step budget or a time limit: tick() counts
    bool aborting_ = false; // a limit ran out: no handler may take the error
    uintptr_t stackLimit_ = 0;
    int callDepth_ = 0;
};

// ---- hot-path helpers, inlined into every concern ------------------------------

inline bool VbsInterpreter::check(ScriptError e, const Expr* at) {
    if (!e) return true;
    // A component's HRESULT reaches the script as the number it stands for.
    if (e.number < 0) e.number = errorNumberFromHresult(e.number);
    return raise(std::move(e), at);
}

inline bool VbsInterpreter::stackOk() {
    char probe;
    return reinterpret_cast<uintptr_t>(&probe) > stackLimit_;
}

// Counts a statement or loop turn against the step budget and the time
// limit; past either the run ends with an error no handler can catch. Without
// limits this is one test of a flag.
inline bool VbsInterpreter::tick() {
    if (!limited_) return true;
    return countStep();
}

// The storage of a name bound to a variable (a local, a global variable or a
// field of Me), found without running code; nullptr for any other name.
inline Variant* VbsInterpreter::boundStorage(const Expr& e, VbsFrame& f) {
    switch (e.ref.kind) {
    case RefKind::Local:
        return f.slots[e.ref.index];
    case RefKind::Global:
        return e.ref.global->kind == VbsGlobal::Kind::Variable ? &e.ref.global->value : nullptr;
    case RefKind::Field:
        return f.me ? &f.me->fields[static_cast<size_t>(e.ref.index)] : nullptr;
    default:
        return nullptr;
    }
}

// The storage a name stands for, with or without arguments after it.
inline Variant* VbsInterpreter::identStorage(Expr& e, VbsFrame& f) {
    if (e.ref.kind == RefKind::Late) return bindLate(e, false) ? identStorage(e, f) : nullptr;
    return boundStorage(e, f);
}

// The storage of a plain variable reference (no arguments), or nullptr.
inline Variant* VbsInterpreter::varRef(Expr& e, VbsFrame& f) {
    if (e.kind != ExprKind::Ident || e.hasParens || !e.args.empty()) return nullptr;
    return identStorage(e, f);
}

// A variable's or literal's value in place, without a copy; anything else
// is evaluated into `tmp`. nullptr after an error.
inline const Variant* VbsInterpreter::peek(Expr& e, VbsFrame& f, Variant& tmp) {
    if (e.kind == ExprKind::Literal) return &e.value;
    if (e.kind == ExprKind::Ident) {
        if (Variant* v = boundStorage(e, f)) {
            if (e.args.empty() && !e.hasParens) return v;
            if (v->isArray()) return element(*v, e.args, f, e);
        }
    }
    if (e.kind == ExprKind::Binary) return binary(e, f, tmp) ? &tmp : nullptr;
    if (!eval(e, f, tmp)) return nullptr;
    return &tmp;
}

// The index of a(i) when `i` is a literal or a variable holding an Integer
// or a Long: read in place, running no code. False leaves any other index to
// the general way (conversion, rounding, errors).
inline bool VbsInterpreter::plainIndex(const Expr& e, VbsFrame& f, int32_t& out) {
    const Variant* v = nullptr;
    if (e.kind == ExprKind::Literal)
        v = &e.value;
    else if (e.kind == ExprKind::Ident && !e.hasParens && e.args.empty())
        v = boundStorage(e, f);
    if (!v) return false;
    switch (v->type()) {
    case VarType::Integer:
        out = v->asInteger();
        return true;
    case VarType::Long:
        out = v->asLong();
        return true;
    default:
        return false;
    }
}

// The element at `i` of a one-dimensional array; nullptr when out of bounds.
inline Variant* VbsInterpreter::elementAt(SafeArray& a, int32_t i) {
    const SafeArray::Bound& b = a.bounds[0];
    if (i < b.lower || i > b.upper) return nullptr;
    const auto k = static_cast<size_t>(static_cast<int64_t>(i) - b.lower);
    return k < a.data.size() ? &a.data[k] : nullptr;
}

// The element a(i) of a one-dimensional array in `arrV` picked by a plain
// index, when in bounds; nullptr for anything else.
inline Variant* VbsInterpreter::plainElement(Variant& arrV, const std::vector<ExprPtr>& args,
                                             VbsFrame& f) {
    int32_t i;
    if (args.size() != 1 || !args[0] || !arrV.isArray() || arrV.asArray()->rank() != 1 ||
        !plainIndex(*args[0], f, i))
        return nullptr;
    return elementAt(*arrV.asArray(), i);
}

// The element a(i, j...) of an array variable; nullptr after raising 9. The
// common a(i) with a plain index is found here, the rest out of line.
inline Variant* VbsInterpreter::element(Variant& arrV, std::vector<ExprPtr>& args, VbsFrame& f,
                                        const Expr& at) {
    if (Variant* el = plainElement(arrV, args, f)) return el;
    return elementGeneral(arrV, args, f, at);
}

// A literal, a variable, or an element a(i) picked by a plain index: its
// value in place, reached running no code. nullptr leaves the expression to
// the general way, which raises any error.
inline const Variant* VbsInterpreter::plainValue(Expr& e, VbsFrame& f) {
    if (e.kind == ExprKind::Literal) return &e.value;
    if (e.kind != ExprKind::Ident) return nullptr;
    Variant* v = boundStorage(e, f);
    if (!v) return nullptr;
    if (e.args.empty()) return e.hasParens ? nullptr : v;
    return plainElement(*v, e.args, f);
}

// Where `x = v` or `a(i) = v` stores when the target is a variable (not a
// fixed array) or an element picked by a plain index, reached running no
// code; nullptr leaves the statement to assign(), which raises any error.
inline Variant* VbsInterpreter::directTarget(Expr& t, VbsFrame& f) {
    if (t.kind != ExprKind::Ident) return nullptr;
    Variant* v = boundStorage(t, f);
    if (!v) return nullptr;
    if (t.args.empty()) {
        if (t.hasParens || (v->isArray() && v->asArray()->fixed)) return nullptr;
        return v;
    }
    return plainElement(*v, t.args, f);
}

// No side effects: safe to read a variable in place before evaluating it.
inline bool VbsInterpreter::isPlainVar(const Expr& e) {
    return e.kind == ExprKind::Ident && !e.hasParens && e.args.empty() &&
           (e.ref.kind == RefKind::Local || e.ref.kind == RefKind::Field ||
            (e.ref.kind == RefKind::Global && e.ref.global->kind == VbsGlobal::Kind::Variable));
}

inline bool VbsInterpreter::isSimple(const Expr& e) {
    if (e.kind == ExprKind::Literal || isPlainVar(e)) return true;
    // An element a(i, j) with plain indexes: reading it runs no code, as
    // long as `a` is a variable (not a procedure).
    if (e.kind != ExprKind::Ident || e.args.empty() ||
        !(e.ref.kind == RefKind::Local || e.ref.kind == RefKind::Field ||
          (e.ref.kind == RefKind::Global && e.ref.global->kind == VbsGlobal::Kind::Variable)))
        return false;
    for (auto& a : e.args)
        if (!a || !(a->kind == ExprKind::Literal || isPlainVar(*a))) return false;
    return true;
}

// A Double result, unless it overflowed (the slow path raises 6).
inline bool VbsInterpreter::finite(Variant& out, double d) {
    if (!std::isfinite(d)) return false;
    out = Variant::double_(d);
    return true;
}

inline bool VbsInterpreter::add(const Variant& a, const Variant& b, Variant& r, const Expr* at) {
    VarType ta = a.type(), tb = b.type();
    if (isIntLike(ta) && isIntLike(tb)) {
        r = intResult(intOf(a) + intOf(b), ta == VarType::Integer && tb == VarType::Integer);
        return true;
    }
    if (ta == VarType::Double && tb == VarType::Double && finite(r, a.asDouble() + b.asDouble()))
        return true;
    return check(opAdd(a, b, r), at);
}

} // namespace cronsage
