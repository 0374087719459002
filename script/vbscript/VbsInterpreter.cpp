// VbsInterpreter: the entry points, compiling and running a text, reporting
// errors, and the limits against runaway scripts.

#include "script/vbscript/VbsInterpreter.h"

#include "base/Utf.h"
#include "script/core/ScriptLocaleScope.h"
#include "script/vbscript/VbsResolver.h"

#include <algorithm>
#include <pthread.h>

namespace cronsage {

VbsInterpreter::VbsInterpreter(const ScriptHost& host)
    : host_(host), alive_(std::make_shared<bool>(true)), err_(new VbsErrObject()) {}

VbsInterpreter::~VbsInterpreter() {
    // Release every global first so Class_Terminate handlers run while the
    // engine is still whole; they may set globals again, so repeat a little.
    for (int round = 0; round < 4; ++round) {
        bool any = false;
        for (auto& g : globals_.entries()) {
            if (!g.value.isEmpty()) {
                any = true;
                Variant drop = std::move(g.value);
            }
        }
        if (!any) break;
    }
    alive_.reset();
    globals_.clear();
}

// One call from outside under a time limit or a stop flag: the host's abort
// check holds the deadline, which counts from the call's start and ends with
// it, so code a component or a destructor runs later is not cut short by a
// deadline long past.
class VbsInterpreter::TimedCall {
public:
    TimedCall(VbsInterpreter& in, std::chrono::milliseconds limit,
              const std::atomic<int>* interrupt)
        : in_(in), abort_(*in.host_.abort, limit, interrupt) {
        if (!in_.host_.abort->armed()) return;
        in_.timed_ = true;
        in_.limited_ = true;
    }
    ~TimedCall() {
        in_.timed_ = false;
        in_.limited_ = in_.stepBudget_ != 0;
    }
    TimedCall(const TimedCall&) = delete;
    TimedCall& operator=(const TimedCall&) = delete;

private:
    VbsInterpreter& in_;
    RunAbort::Scope abort_;
};

bool VbsInterpreter::addCode(std::string_view utf8, ScriptErrorInfo& info) {
    return runText(utf8, VbsParseMode::Program, nullptr, info, true);
}

bool VbsInterpreter::executeStatement(std::string_view utf8, ScriptErrorInfo& info) {
    statementRun_ = true;
    const bool ok = runText(utf8, VbsParseMode::Program, nullptr, info, false);
    statementRun_ = false;
    return ok;
}

bool VbsInterpreter::eval(std::string_view utf8, Variant& result, ScriptErrorInfo& info) {
    statementRun_ = true;
    const bool ok = runText(utf8, VbsParseMode::Expression, &result, info, false);
    statementRun_ = false;
    return ok;
}

namespace {

bool IsIdentifier(std::string_view name) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.empty() || !letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

void FillInvalidCall(ScriptErrorInfo& info) {
    info.number = autoErr::kInvalidCall;
    info.source = kVbsRuntimeSource;
    info.description = automationErrorTextUtf8(autoErr::kInvalidCall);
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

bool VbsInterpreter::callProcedure(std::string_view name, std::span<const ScriptArgument> args,
                                   ScriptErrorInfo& info) {
    info.clear();
    // The statement the call stands for, with an empty string literal where
    // each value goes: the parsed call then takes the values in those places,
    // so the run is that of the statement, errors and positions included.
    if (!IsIdentifier(name)) return FillInvalidCall(info), false;
    std::string text(name);
    text += ' ';
    for (size_t i = 0; i < args.size(); ++i) {
        const ScriptArgument& a = args[i];
        if (a.kind == ScriptArgument::Kind::Text ? !IsValidUtf8(a.text) : !IsLiteralShape(a.text))
            return FillInvalidCall(info), false;
        if (i > 0) text += ", ";
        text += a.kind == ScriptArgument::Kind::Text ? std::string_view("\"\"") : a.text;
    }
    const std::u16string wanted = utf8ToUtf16(name);
    auto takeValues = [&](VbsUnit& unit) {
        Block& body = unit.top->body;
        if (body.size() != 1 || body.front()->kind != StmtKind::Call) return false;
        Expr* call = body.front()->target.get();
        if (!call || call->kind != ExprKind::Ident || call->hasParens ||
            foldCase(call->name) != foldCase(wanted) || call->args.size() != args.size())
            return false;
        for (size_t i = 0; i < args.size(); ++i) {
            Expr* e = call->args[i].get();
            if (!e) return false;
            if (args[i].kind != ScriptArgument::Kind::Text) continue;
            if (e->kind != ExprKind::Literal || !e->stringLiteral) return false;
            e->value = Variant::string(utf8ToUtf16(args[i].text));
        }
        return true;
    };
    statementRun_ = true;
    const bool ok = runText(text, VbsParseMode::Program, nullptr, info, false, takeValues);
    statementRun_ = false;
    return ok;
}

bool VbsInterpreter::runText(std::string_view utf8, VbsParseMode mode, Variant* result,
                             ScriptErrorInfo& info, bool keepUnit,
                             const std::function<bool(VbsUnit&)>& prepare) {
    info.clear();
    std::u16string src = utf8ToUtf16(utf8);
    auto unit = std::make_unique<VbsUnit>();
    VbsParseError perr;
    if (!parseVBScript(src, mode, *unit, perr)) {
        fillCompileError(perr, src, info);
        // A statement's own fault has no line of the script.
        if (statementRun_) info.line = info.column = 0;
        return false;
    }
    if (prepare && !prepare(*unit)) {
        FillInvalidCall(info);
        return false;
    }
    unit->optionExplicit = unit->optionExplicit || optionExplicit_;
    if (unit->optionExplicit && mode == VbsParseMode::Program && keepUnit) optionExplicit_ = true;
    int32_t unitId = static_cast<int32_t>(units_.size());
    VbsResolver(globals_).install(*unit, unitId, nullptr);
    steps_ = 0;
    aborting_ = false;
    TimedCall timed(*this, timeLimit_, host_.interrupt);
    ScriptLocaleScope locale(runtime_.locale);
    stackLimit_ = computeStackLimit();
    callDepth_ = 0;
    bool ok = runUnit(*unit, nullptr, result);
    if (!ok) fillRuntimeError(info);
    // Raised in the statement itself rather than in a procedure it called:
    // no line of the script.
    if (!ok && statementRun_ && errDepth_ == 0) info.line = info.column = 0;
    keep(std::move(unit));
    pending_ = ScriptError();
    return ok;
}

void VbsInterpreter::keep(std::unique_ptr<VbsUnit> unit) {
    // Units that defined procedures or classes stay for as long as the engine.
    if (!unit->procs.empty() || !unit->classes.empty()) units_.push_back(std::move(unit));
}

void VbsInterpreter::fillCompileError(const VbsParseError& perr, const std::u16string& src,
                                      ScriptErrorInfo& info) {
    info.number = perr.number;
    info.source = kVbsCompileSource;
    info.description = utf16ToUtf8(vbsErrorMessage(perr.number));
    info.line = perr.line;
    info.column = perr.column;
    // The text of the offending line.
    size_t pos = 0;
    for (int32_t l = 1; l < perr.line && pos < src.size(); ++pos) {
        if (src[pos] == '\n' ||
            (src[pos] == '\r' && !(pos + 1 < src.size() && src[pos + 1] == '\n')))
            ++l;
    }
    size_t end = pos;
    while (end < src.size() && src[end] != '\r' && src[end] != '\n')
        ++end;
    info.text = utf16ToUtf8(std::u16string_view(src).substr(pos, end - pos));
}

void VbsInterpreter::fillRuntimeError(ScriptErrorInfo& info) {
    info.number = pending_.number;
    std::u16string desc = pending_.description;
    if (desc.empty()) desc = std::u16string(vbsErrorMessage(pending_.number));
    info.description = utf16ToUtf8(desc);
    info.source =
        pending_.source.empty() ? std::string(kVbsRuntimeSource) : utf16ToUtf8(pending_.source);
    if (isVbsCompileError(pending_.number) && pending_.source.empty())
        info.source = kVbsCompileSource;
    info.line = errLine_;
    info.column = errColumn_;
    info.helpFile = utf16ToUtf8(pending_.helpFile);
    info.helpContext = pending_.helpContext;
}

bool VbsInterpreter::runUnit(VbsUnit& unit, VbsFrame* local, Variant* result) {
    VbsProc& top = *unit.top;
    VbsSlotStack::Mark m = stack_.mark();
    Variant** ptrs = nullptr;
    size_t n = static_cast<size_t>(top.slotCount);
    Variant* vals = n ? stack_.alloc(n, ptrs) : nullptr;
    size_t shared = 0;
    if (local) {
        // Execute in a procedure: the first slots are the caller's.
        shared = local->proc ? static_cast<size_t>(local->proc->slotCount) : 0;
        for (size_t i = 0; i < shared && i < n; ++i)
            ptrs[i] = local->slots[i];
    }
    for (size_t i = shared; i < n; ++i)
        ptrs[i] = &vals[i];
    VbsFrame f;
    f.slots = ptrs;
    f.proc = &top;
    f.me = local ? local->me : nullptr;
    bool ok;
    if (unit.evalExpr) {
        Variant v;
        ok = eval(*unit.evalExpr, f, v);
        if (ok && result) *result = std::move(v);
    } else {
        ok = execBlock(top.body, f) != VbsFlow::Error;
    }
    if (n) stack_.release(m, vals, n);
    return ok;
}

bool VbsInterpreter::raise(ScriptError e, const Expr* at) {
    // A component that gave up its wait for a stop or the time limit ends the
    // run as the step check would: no handler takes it.
    if (e.number == autoErr::kUserInterrupt && host_.abort->fired()) aborting_ = true;
    pending_ = std::move(e);
    if (!errPositioned_) {
        errPositioned_ = true;
        errLine_ = at ? at->line : curLine_;
        errColumn_ = at ? at->column : curColumn_;
        errDepth_ = callDepth_;
        if (at && at->line == 0) {
            errLine_ = curLine_;
            errColumn_ = curColumn_;
        }
    }
    return false;
}

uintptr_t VbsInterpreter::computeStackLimit() {
    // A thread's stack never moves, and asking for it is dear: on the main
    // thread glibc reads and parses /proc/self/maps, a cost that grows with
    // the process's mappings. Asked once per thread, then kept.
    thread_local const uintptr_t limit = [] {
        pthread_attr_t attr;
        uintptr_t low = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* addr = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr) {
                size_t margin = std::max<size_t>(size / 4, 256 * 1024);
                low = reinterpret_cast<uintptr_t>(addr) + margin;
            }
            pthread_attr_destroy(&attr);
        }
        return low;
    }();
    return limit;
}

bool VbsInterpreter::countStep() {
    ++steps_;
    if (stepBudget_ && steps_ > stepBudget_) return abortRun(ScriptError(vbsErr::kOutOfStack));
    // The clock every 1024 steps: cheap enough, and far finer than any limit.
    if (timed_ && (steps_ & 0x3FF) == 0 && host_.abort->requested())
        return abortRun(host_.abort->interrupted());
    return true;
}

bool VbsInterpreter::abortRun(ScriptError e) {
    aborting_ = true;
    raise(std::move(e));
    return false;
}

} // namespace cronsage
