// VbsInterpreter: calls of script procedures, built-ins and automation objects;
// Eval, Execute, ExecuteGlobal and GetRef.

#include "script/core/ScriptLocaleScope.h"
#include "script/vbscript/VbsInterpreter.h"
#include "script/vbscript/VbsProcRef.h"
#include "script/vbscript/VbsResolver.h"

#include <algorithm>
#include <memory>

namespace cronsage {

// base(args): an element of an array value or the default member of an object.
bool VbsInterpreter::applyArgs(Variant& base, Expr& e, VbsFrame& f, Variant& out, bool callStmt) {
    if (base.isArray()) {
        Variant* el = element(base, e.args, f, e);
        if (!el) return false;
        out = *el;
        return true;
    }
    if (!base.isObject()) return raise(vbsErr::kTypeMismatch, &e);
    Dispatch* d = base.asObject();
    if (!d) return raise(vbsErr::kObjectNotSet, &e);
    if (auto* vo = dynamic_cast<VbsObject*>(d)) {
        VbsClass& c = vo->cls();
        if (c.defaultMember < 0) return raise(vbsErr::kNoSuchMember, &e);
        return memberGet(*vo, c.members[static_cast<size_t>(c.defaultMember)], e.args, f, out, &e);
    }
    return dispatchCall(d, kDispIdValue, callStmt ? InvokeKind::Method : InvokeKind::PropertyGet,
                        e.args, f, out, &e);
}

bool VbsInterpreter::builtin(Expr& e, VbsFrame& f, Variant& out) {
    const BuiltinInfo* b = e.ref.builtin;
    if (e.args.size() < b->minArgs || e.args.size() > b->maxArgs)
        return raise(vbsErr::kWrongArgCount, &e);
    VbsArgBuf args(e.args.size());
    for (size_t i = 0; i < e.args.size(); ++i) {
        if (!e.args[i]) {
            args[i] = missingArg();
            continue;
        }
        if (!eval(*e.args[i], f, args[i])) return false;
    }
    BuiltinContext ctx{host_, runtime_};
    return check(b->fn(ctx, args.span(), out), &e);
}

bool VbsInterpreter::intrinsic(Expr& e, VbsFrame& f, Variant& out) {
    auto id = static_cast<Intrinsic>(e.ref.index);
    if (id == Intrinsic::Err) {
        Variant errObj = Variant::object(err_.get());
        if (e.args.empty()) {
            out = std::move(errObj);
            return true;
        }
        return applyArgs(errObj, e, f, out, false);
    }
    if (e.args.size() != 1 || !e.args[0]) return raise(vbsErr::kWrongArgCount, &e);
    Variant arg;
    if (!eval(*e.args[0], f, arg)) return false;
    std::u16string text;
    if (id == Intrinsic::GetRef) {
        // A procedure's name must be given as text.
        if (!arg.isString()) return raise(vbsErr::kTypeMismatch, &e);
        text = arg.asString();
    } else {
        // Code to run is text, an object's default value included; Eval
        // gives any other value back as it is (Eval(42) is 42).
        if (arg.isObject() && !toScalar(arg, e)) return false;
        if (!arg.isString()) {
            if (id != Intrinsic::Eval || arg.isArray()) return raise(vbsErr::kTypeMismatch, &e);
            out = std::move(arg);
            return true;
        }
        text = arg.asString();
    }
    switch (id) {
    case Intrinsic::GetRef: {
        VbsGlobal* g = globals_.find(text);
        if (!g || g->kind != VbsGlobal::Kind::Procedure) return raise(vbsErr::kInvalidCall, &e);
        out = Variant::object(new VbsProcRef(this, alive_, g->proc));
        return true;
    }
    case Intrinsic::Eval:
        return runDynamic(text, VbsParseMode::Expression, &f, &out, e);
    case Intrinsic::Execute:
        return runDynamic(text, VbsParseMode::Program, &f, nullptr, e);
    case Intrinsic::ExecuteGlobal:
        return runDynamic(text, VbsParseMode::Program, nullptr, nullptr, e);
    default:
        return true;
    }
}

// Eval / Execute (in the caller's scope) / ExecuteGlobal.
bool VbsInterpreter::runDynamic(const std::u16string& text, VbsParseMode mode, VbsFrame* local,
                                Variant* result, Expr& at) {
    auto unit = std::make_unique<VbsUnit>();
    VbsParseError perr;
    // Code that does not compile fails the caller's statement with a
    // compilation error, whatever the parser found wrong.
    if (!parseVBScript(text, mode, *unit, perr)) return raise(vbsErr::kSyntax, &at);
    // ExecuteGlobal's text is a script of its own: the caller's Option
    // Explicit does not reach it, so a name it assigns becomes a global.
    if (local || mode == VbsParseMode::Expression)
        unit->optionExplicit = unit->optionExplicit || optionExplicit_;
    bool inProc = local && local->proc && local->proc->kind != ProcKind::TopLevel;
    std::vector<std::u16string> names;
    if (inProc) names = local->proc->slotNames;
    int32_t unitId = static_cast<int32_t>(units_.size());
    VbsResolver::CallerScope caller;
    if (inProc) {
        caller.names = &names;
        caller.cls = local->me ? &local->me->cls() : nullptr;
        caller.consts = &local->proc->consts;
    }
    VbsResolver(globals_).install(*unit, unitId, inProc ? &caller : nullptr);
    if (!stackOk() || ++callDepth_ > kMaxCallDepth) {
        --callDepth_;
        return raise(vbsErr::kOutOfStack, &at);
    }
    bool ok = runUnit(*unit, inProc ? local : nullptr, result);
    --callDepth_;
    keep(std::move(unit));
    return ok;
}

bool VbsInterpreter::dispatchCall(Dispatch* d, DispId id, InvokeKind kind,
                                  std::vector<ExprPtr>& argExprs, VbsFrame& f, Variant& out,
                                  const Expr* at) {
    Ref<Dispatch> hold(d);
    VbsArgBuf args(argExprs.size());
    for (size_t i = 0; i < argExprs.size(); ++i) {
        if (!argExprs[i]) {
            args[i] = missingArg();
            continue;
        }
        if (!eval(*argExprs[i], f, args[i])) return false;
    }
    Variant r;
    if (!check(d->invoke(id, kind, args.span(), r), at)) return false;
    // ByRef arguments come back into plain variables.
    for (size_t i = 0; i < argExprs.size(); ++i) {
        if (!argExprs[i]) continue;
        if (Variant* v = varRef(*argExprs[i], f)) {
            if (args[i].type() != v->type() || !args[i].isObject()) *v = std::move(args[i]);
        }
    }
    out = std::move(r);
    return true;
}

bool VbsInterpreter::callStatement(Expr& e, VbsFrame& f) {
    Variant ignored;
    switch (e.kind) {
    case ExprKind::Ident:
        if (e.ref.kind == RefKind::Global && e.ref.global->kind == VbsGlobal::Kind::Variable &&
            e.args.empty() && !e.ref.global->value.isObject())
            return raise(ScriptError(vbsErr::kTypeMismatch,
                                     std::u16string(vbsErrorMessage(vbsErr::kTypeMismatch)) +
                                         u": '" + e.name + u"'"),
                         &e);
        // The conversions are operators in function form: they cannot be
        // called as statements (`Call CLng(3)`). The conversion runs first,
        // so a value it refuses reports its own error.
        if (e.ref.kind == RefKind::Builtin && isConversionBuiltin(e.ref.builtin)) {
            if (!builtin(e, f, ignored)) return false;
            return raise(vbsErr::kUnsupportedAutomationType, &e);
        }
        return ident(e, f, ignored, true);
    case ExprKind::Member:
        return member(e, f, ignored, true);
    case ExprKind::Apply: {
        Variant base;
        if (!eval(*e.left, f, base)) return false;
        return applyArgs(base, e, f, ignored, true);
    }
    case ExprKind::Me:
        return raise(vbsErr::kTypeMismatch, &e);
    default:
        return eval(e, f, ignored);
    }
}

// Calls a script procedure with argument expressions of the caller's frame.
bool VbsInterpreter::callProc(VbsProc* p, VbsObject* me, std::vector<ExprPtr>& args,
                              VbsFrame& caller, Variant* result, const Expr* at) {
    if (args.size() != p->params.size()) return raise(vbsErr::kWrongArgCount, at);
    if (!stackOk() || callDepth_ >= kMaxCallDepth) return raise(vbsErr::kOutOfStack, at);
    VbsSlotStack::Mark m = stack_.mark();
    size_t n = static_cast<size_t>(p->slotCount);
    Variant** ptrs = nullptr;
    Variant* vals = n ? stack_.alloc(n, ptrs) : nullptr;
    for (size_t i = 0; i < n; ++i)
        ptrs[i] = &vals[i];
    std::unique_ptr<std::vector<ElementArg>> elementArgs; // only when an element goes ByRef
    for (size_t i = 0; i < args.size(); ++i) {
        Expr* a = args[i].get();
        if (!a) {
            stack_.release(m, vals, n);
            return raise(vbsErr::kWrongArgCount, at);
        }
        if (!p->params[i].byVal) {
            if (Variant* r = varRef(*a, caller)) {
                ptrs[i] = r;
                continue;
            }
            if (a->kind == ExprKind::Apply || (a->kind == ExprKind::Ident && !a->args.empty()))
                [[unlikely]] {
                bool passed = false;
                if (!byRefElement(*a, caller, i, elementArgs, passed)) {
                    stack_.release(m, vals, n);
                    return false;
                }
                if (passed) continue;
            }
        }
        if (!eval(*a, caller, vals[i])) {
            stack_.release(m, vals, n);
            return false;
        }
    }
    if (!elementArgs) [[likely]]
        return runProc(p, me, ptrs, vals, n, result, m);
    for (ElementArg& ea : *elementArgs)
        ptrs[ea.slot] = &ea.value;
    bool ok = runProc(p, me, ptrs, vals, n, result, m);
    if (ok)
        for (ElementArg& ea : *elementArgs)
            if (Variant* el = walkElementPath(ea.path, caller)) *el = std::move(ea.value);
    return ok;
}

// An array element passed ByRef: the callee works on a copy that is written
// back along the same indices after the call, so a ReDim in the callee leaves
// nothing dangling. `passed` stays false when the argument is no element of an
// array variable (an object on the way, `a(0)("k")`): it goes as a value.
bool VbsInterpreter::byRefElement(Expr& a, VbsFrame& caller, size_t slot,
                                  std::unique_ptr<std::vector<ElementArg>>& elementArgs,
                                  bool& passed) {
    passed = false;
    if (!isElementOfArrayVar(a, caller)) return true;
    ElementArg ea;
    bool arraysOnly = true;
    Variant* el = elementPath(a, caller, ea.path, arraysOnly);
    if (!arraysOnly) return true;
    if (!el) return false;
    ea.value = *el;
    ea.slot = slot;
    if (!elementArgs) elementArgs = std::make_unique<std::vector<ElementArg>>();
    elementArgs->push_back(std::move(ea));
    passed = true;
    return true;
}

// `a(i)` or `a(i)(j)` on an array variable, the form of a ByRef element.
bool VbsInterpreter::isElementOfArrayVar(Expr& e, VbsFrame& f) {
    Expr* root = &e;
    while (root->kind == ExprKind::Apply)
        root = root->left.get();
    if (root->kind != ExprKind::Ident || root->args.empty()) return false;
    const Variant* v = identStorage(*root, f);
    return v && v->isArray();
}

// Evaluates the indices level by level, walking them from the variable after
// each. `arraysOnly` turns false, with nullptr, when a level before the last
// holds no array.
Variant* VbsInterpreter::elementPath(Expr& e, VbsFrame& f, ElementPathData& path,
                                     bool& arraysOnly) {
    arraysOnly = true;
    std::vector<Expr*> levels;
    Expr* root = &e;
    while (root->kind == ExprKind::Apply) {
        levels.push_back(root);
        root = root->left.get();
    }
    levels.push_back(root);
    std::reverse(levels.begin(), levels.end());
    path.root = root;
    path.indices.clear();
    Variant* el = nullptr;
    for (size_t k = 0; k < levels.size(); ++k) {
        path.indices.emplace_back();
        for (auto& a : levels[k]->args) {
            if (!a) {
                raise(vbsErr::kSubscriptOutOfRange, levels[k]);
                return nullptr;
            }
            Variant tmp;
            const Variant* iv = peek(*a, f, tmp);
            int32_t i;
            if (!iv || !indexValue(*iv, a.get(), i)) return nullptr;
            path.indices.back().push_back(i);
        }
        el = walkElementPath(path, f);
        if (!el) {
            raise(vbsErr::kSubscriptOutOfRange, levels[k]);
            return nullptr;
        }
        if (k + 1 < levels.size() && !el->isArray()) {
            arraysOnly = false;
            return nullptr;
        }
    }
    return el;
}

// The element the indices name now, or nullptr when they name none any more.
Variant* VbsInterpreter::walkElementPath(const ElementPathData& path, VbsFrame& f) {
    Variant* cur = identStorage(*path.root, f);
    for (const auto& idx : path.indices) {
        if (!cur || !cur->isArray()) return nullptr;
        cur = cur->asArray()->at(idx.data(), static_cast<int>(idx.size()));
    }
    return cur;
}

// Calls with evaluated arguments (from outside: Dispatch, GetRef, property puts).
bool VbsInterpreter::callProcValues(VbsProc* p, VbsObject* me, std::span<Variant> args,
                                    Variant* result) {
    if (args.size() != p->params.size()) return raise(vbsErr::kWrongArgCount);
    if (!stackOk() || callDepth_ >= kMaxCallDepth) return raise(vbsErr::kOutOfStack);
    VbsSlotStack::Mark m = stack_.mark();
    size_t n = static_cast<size_t>(p->slotCount);
    Variant** ptrs = nullptr;
    Variant* vals = n ? stack_.alloc(n, ptrs) : nullptr;
    for (size_t i = 0; i < n; ++i)
        ptrs[i] = &vals[i];
    for (size_t i = 0; i < args.size(); ++i) {
        if (p->params[i].byVal)
            vals[i] = args[i];
        else
            ptrs[i] = &args[i];
    }
    return runProc(p, me, ptrs, vals, n, result, m);
}

bool VbsInterpreter::runProc(VbsProc* p, VbsObject* me, Variant** ptrs, Variant* vals, size_t n,
                             Variant* result, VbsSlotStack::Mark m) {
    Variant keepMe = me ? Variant::object(me) : Variant();
    VbsFrame f;
    f.slots = ptrs;
    f.proc = p;
    f.me = me;
    int32_t line = curLine_, col = curColumn_;
    ++callDepth_;
    VbsFlow r = execBlock(p->body, f);
    --callDepth_;
    curLine_ = line;
    curColumn_ = col;
    if (r == VbsFlow::Error) {
        if (n) stack_.release(m, vals, n);
        return false;
    }
    if (result) {
        if (p->resultSlot >= 0)
            *result = std::move(*ptrs[p->resultSlot]);
        else
            result->clear();
    }
    if (n) stack_.release(m, vals, n);
    return true;
}

bool VbsInterpreter::evalArgs(std::vector<ExprPtr>& exprs, VbsFrame& f, std::vector<Variant>& out) {
    out.resize(exprs.size());
    for (size_t i = 0; i < exprs.size(); ++i) {
        if (!exprs[i]) {
            out[i] = missingArg();
            continue;
        }
        if (!eval(*exprs[i], f, out[i])) return false;
    }
    return true;
}

// Runs a call that arrives from outside the tree walk (Dispatch::invoke).
ScriptError VbsInterpreter::callFromOutside(VbsProc* p, VbsObject* me, std::span<Variant> args,
                                            Variant& result) {
    ScriptError saved = std::move(pending_);
    bool savedPos = errPositioned_;
    errPositioned_ = false;
    if (stackLimit_ == 0) stackLimit_ = computeStackLimit();
    ScriptLocaleScope locale(runtime_.locale);
    bool ok = callProcValues(p, me, args, &result);
    ScriptError out;
    if (!ok) out = std::move(pending_);
    pending_ = std::move(saved);
    errPositioned_ = savedPos;
    return out;
}

} // namespace cronsage
