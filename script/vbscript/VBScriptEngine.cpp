#include "script/vbscript/VBScriptEngine.h"

#include "script/core/ComponentRegistry.h"
#include "script/core/Dispatch.h"
#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptAst.h"
#include "script/vbscript/VBScriptBuiltins.h"
#include "script/vbscript/VBScriptErrors.h"
#include "script/vbscript/VBScriptParser.h"
#include "script/vbscript/clsRegExp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <pthread.h>
#include <unordered_map>

namespace cronsage {

class VbsObject;

struct VbsGlobal {
    enum class Kind : uint8_t { Variable, Constant, Procedure, Class };
    std::u16string name;
    Kind kind = Kind::Variable;
    Variant value;
    VbsProc* proc = nullptr;
    std::shared_ptr<VbsClass> cls;
};

namespace {

// Limits against hostile scripts: array elements and string length before
// "Out of memory", nesting of calls before "Out of stack space".
constexpr size_t kMaxArrayElements = size_t(1) << 24;
constexpr size_t kMaxStringLength = size_t(1) << 27;
constexpr int kMaxCallDepth = 5000;

enum class Flow : uint8_t { Normal, Error, ExitDo, ExitFor, ExitProc };

struct Frame {
    Variant** slots = nullptr;
    VbsProc* proc = nullptr;
    VbsObject* me = nullptr;
    bool resumeNext = false;
};

// Frame storage with stable addresses: ByRef parameters point into it.
class SlotStack {
public:
    struct Mark {
        size_t chunk;
        size_t top;
    };
    Mark mark() const { return {chunk_, top_}; }

    Variant* alloc(size_t n, Variant**& ptrs) {
        if (chunks_.empty()) newChunk(0, n);
        if (top_ + n > chunks_[chunk_].size) {
            ++chunk_;
            top_ = 0;
            if (chunk_ >= chunks_.size() || chunks_[chunk_].size < n) newChunk(chunk_, n);
        }
        Chunk& c = chunks_[chunk_];
        Variant* v = &c.vals[top_];
        ptrs = &c.ptrs[top_];
        top_ += n;
        return v;
    }
    void release(Mark m, Variant* vals, size_t n) {
        for (size_t i = 0; i < n; ++i)
            vals[i].clear();
        chunk_ = m.chunk;
        top_ = m.top;
    }

private:
    struct Chunk {
        std::unique_ptr<Variant[]> vals;
        std::unique_ptr<Variant*[]> ptrs;
        size_t size = 0;
    };
    void newChunk(size_t at, size_t n) {
        Chunk c;
        c.size = std::max<size_t>(4096, n);
        c.vals = std::make_unique<Variant[]>(c.size);
        c.ptrs = std::make_unique<Variant*[]>(c.size);
        if (at < chunks_.size())
            chunks_[at] = std::move(c);
        else
            chunks_.push_back(std::move(c));
        chunk_ = at;
        top_ = 0;
    }
    std::vector<Chunk> chunks_;
    size_t chunk_ = 0;
    size_t top_ = 0;
};

// Up to eight evaluated arguments without a heap allocation.
class ArgBuf {
public:
    explicit ArgBuf(size_t n) : n_(n) {
        if (n > kInline) heap_.resize(n);
    }
    Variant& operator[](size_t i) { return n_ > kInline ? heap_[i] : inline_[i]; }
    std::span<Variant> span() {
        return n_ > kInline ? std::span<Variant>(heap_) : std::span<Variant>(inline_, n_);
    }
    size_t size() const { return n_; }

private:
    static constexpr size_t kInline = 8;
    size_t n_;
    Variant inline_[kInline];
    std::vector<Variant> heap_;
};

bool isIntLike(VarType t) {
    return t == VarType::Integer || t == VarType::Long;
}

int64_t intOf(const Variant& v) {
    return v.type() == VarType::Integer ? v.asInteger() : v.asLong();
}

Variant intResult(int64_t r, bool bothInteger) {
    if (bothInteger && r >= INT16_MIN && r <= INT16_MAX)
        return Variant::integer(static_cast<int16_t>(r));
    if (r >= INT32_MIN && r <= INT32_MAX) return Variant::long_(static_cast<int32_t>(r));
    return Variant::double_(static_cast<double>(r));
}

} // namespace

class VBScriptEngineImpl;

// An instance of a script class.
class VbsObject final : public Dispatch {
public:
    VbsObject(VBScriptEngineImpl* engine, std::shared_ptr<bool> alive,
              std::shared_ptr<VbsClass> cls)
        : engine_(engine), alive_(std::move(alive)), cls_(std::move(cls)) {
        fields.resize(cls_->fields.size());
    }

    DispId getIdOfName(std::u16string_view name) override;
    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return cls_->name; }

    VbsClass& cls() const { return *cls_; }
    bool engineAlive() const { return !alive_.expired(); }
    VBScriptEngineImpl* engine() const { return engine_; }

    std::vector<Variant> fields;

protected:
    void finalRelease() noexcept override;

private:
    VBScriptEngineImpl* engine_;
    std::weak_ptr<bool> alive_;
    std::shared_ptr<VbsClass> cls_;
};

// The Err object.
class VbsErrObject final : public Dispatch {
public:
    explicit VbsErrObject(VBScriptEngineImpl* e) : engine_(e) {}
    DispId getIdOfName(std::u16string_view name) override;
    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"ErrObject"; }

    int32_t number = 0;
    std::u16string description;
    std::u16string source;
    std::u16string helpFile;
    int32_t helpContext = 0;
    void clear() {
        number = 0;
        description.clear();
        source.clear();
        helpFile.clear();
        helpContext = 0;
    }

    VBScriptEngineImpl* engine_;
};

// What GetRef returns: calling its default member calls the procedure.
class VbsProcRef final : public Dispatch {
public:
    VbsProcRef(VBScriptEngineImpl* e, std::shared_ptr<bool> alive, VbsProc* p)
        : engine_(e), alive_(std::move(alive)), proc_(p) {}
    DispId getIdOfName(std::u16string_view) override { return kDispIdUnknown; }
    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"Object"; }

private:
    VBScriptEngineImpl* engine_;
    std::weak_ptr<bool> alive_;
    VbsProc* proc_;
};

// The six comparisons of the numeric fast paths, for both integer and Double
// operands; false for any other operator.
template <class T> static bool compareFast(BinaryOp op, T x, T y, Variant& out) {
    switch (op) {
    case BinaryOp::Eq:
        out = Variant::boolean(x == y);
        return true;
    case BinaryOp::Ne:
        out = Variant::boolean(x != y);
        return true;
    case BinaryOp::Lt:
        out = Variant::boolean(x < y);
        return true;
    case BinaryOp::Gt:
        out = Variant::boolean(x > y);
        return true;
    case BinaryOp::Le:
        out = Variant::boolean(x <= y);
        return true;
    case BinaryOp::Ge:
        out = Variant::boolean(x >= y);
        return true;
    default:
        return false;
    }
}

class VBScriptEngineImpl {
public:
    explicit VBScriptEngineImpl(const ScriptHost& host)
        : host_(host), alive_(std::make_shared<bool>(true)), err_(new VbsErrObject(this)) {}

    ~VBScriptEngineImpl() {
        // Release every global first so Class_Terminate handlers run while the
        // engine is still whole; they may set globals again, so repeat a little.
        for (int round = 0; round < 4; ++round) {
            bool any = false;
            for (auto& g : globals_) {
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

    // ---- entry points -------------------------------------------------------------
    bool addCode(std::string_view utf8, ScriptErrorInfo& info) {
        return runText(utf8, VbsParseMode::Program, nullptr, info, true);
    }
    bool executeStatement(std::string_view utf8, ScriptErrorInfo& info) {
        return runText(utf8, VbsParseMode::Program, nullptr, info, false);
    }
    bool eval(std::string_view utf8, Variant& result, ScriptErrorInfo& info) {
        return runText(utf8, VbsParseMode::Expression, &result, info, false);
    }
    void setStepBudget(uint64_t steps) { stepBudget_ = steps; }

    // ---- object protocol used by VbsObject / VbsProcRef ---------------------------
    ScriptError invokeObject(VbsObject& obj, DispId id, InvokeKind kind, std::span<Variant> args,
                             Variant& result);
    ScriptError invokeProc(VbsProc* proc, VbsObject* me, std::span<Variant> args, Variant& result);
    void terminate(VbsObject& obj);
    VbsErrObject& errObject() { return *err_; }

private:
    friend class VbsErrObject;

    // ---- compile ------------------------------------------------------------------
    struct Scope {
        VbsProc* proc = nullptr; // frame owner (top-level code too)
        VbsClass* cls = nullptr;
        bool global = true; // names not found become globals
        bool explicitNames = false;
        std::unordered_map<std::u16string, int32_t> locals;
        const std::vector<std::pair<std::u16string, Variant>>* consts = nullptr;
        const std::vector<std::pair<std::u16string, Variant>>* unitConsts = nullptr;
    };

    bool runText(std::string_view utf8, VbsParseMode mode, Variant* result, ScriptErrorInfo& info,
                 bool keepUnit) {
        info.clear();
        std::u16string src = utf8ToUtf16(utf8);
        auto unit = std::make_unique<VbsUnit>();
        VbsParseError perr;
        if (!parseVBScript(src, mode, *unit, perr)) {
            fillCompileError(perr, src, info);
            return false;
        }
        unit->optionExplicit = unit->optionExplicit || optionExplicit_;
        if (unit->optionExplicit && mode == VbsParseMode::Program && keepUnit)
            optionExplicit_ = true;
        int32_t unitId = static_cast<int32_t>(units_.size());
        install(*unit, unitId, nullptr, nullptr);
        steps_ = 0;
        aborting_ = false;
        stackLimit_ = computeStackLimit();
        callDepth_ = 0;
        bool ok = runUnit(*unit, nullptr, result);
        if (!ok) fillRuntimeError(info);
        keep(std::move(unit));
        pending_ = ScriptError();
        return ok;
    }

    void keep(std::unique_ptr<VbsUnit> unit) {
        // Units that defined procedures or classes stay for as long as the engine.
        if (!unit->procs.empty() || !unit->classes.empty()) units_.push_back(std::move(unit));
    }

    void fillCompileError(const VbsParseError& perr, const std::u16string& src,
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

    void fillRuntimeError(ScriptErrorInfo& info) {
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
    }

    // Makes the unit's procedures, classes, constants and variables known and
    // binds every name in it. `local` is the frame an Execute runs in.
    void install(VbsUnit& unit, int32_t unitId, Frame* local,
                 std::vector<std::u16string>* localNames) {
        for (auto& p : unit.procs) {
            p->unit = unitId;
            VbsGlobal& g = global(p->name);
            g.kind = VbsGlobal::Kind::Procedure;
            g.proc = p.get();
            g.cls.reset();
            g.value.clear();
        }
        for (auto& c : unit.classes) {
            c->unit = unitId;
            VbsGlobal& g = global(c->name);
            g.kind = VbsGlobal::Kind::Class;
            g.cls = c;
            g.proc = nullptr;
        }
        for (auto& [n, v] : unit.consts) {
            VbsGlobal& g = global(n);
            g.kind = VbsGlobal::Kind::Constant;
            g.value = v;
        }
        for (auto& n : unit.globalsDeclared) {
            VbsGlobal& g = global(n);
            (void)g;
        }
        Scope top;
        top.proc = unit.top.get();
        top.explicitNames = unit.optionExplicit;
        top.unitConsts = &unit.consts;
        if (local) {
            // Execute inside a procedure: the caller's names are this code's locals.
            top.global = false;
            top.proc->slotNames.insert(top.proc->slotNames.begin(), localNames->begin(),
                                       localNames->end());
            for (auto& w : top.proc->body)
                shiftSlots(*w, static_cast<int32_t>(localNames->size()));
            top.proc->slotCount += static_cast<int32_t>(localNames->size());
            for (size_t i = 0; i < localNames->size(); ++i)
                if (!(*localNames)[i].empty())
                    top.locals.emplace(foldCase((*localNames)[i]), static_cast<int32_t>(i));
            top.cls = local->me ? &local->me->cls() : nullptr;
            top.consts = local->proc ? &local->proc->consts : nullptr;
        }
        if (unit.evalExpr) resolveExpr(*unit.evalExpr, top);
        resolveBlock(unit.top->body, top);
        for (auto& p : unit.procs)
            resolveProc(*p, nullptr, unit);
        for (auto& c : unit.classes)
            for (auto& p : c->procs)
                resolveProc(*p, c.get(), unit);
    }

    // Hidden slots of code run by Execute sit after the caller's slots.
    void shiftSlots(Stmt& s, int32_t by) {
        if (s.withSlot >= 0) s.withSlot += by;
        if (s.target) shiftExpr(*s.target, by);
        if (s.expr) shiftExpr(*s.expr, by);
        if (s.expr2) shiftExpr(*s.expr2, by);
        if (s.expr3) shiftExpr(*s.expr3, by);
        for (auto& d : s.dims) {
            if (d.target) shiftExpr(*d.target, by);
            for (auto& b : d.bounds)
                shiftExpr(*b, by);
        }
        for (auto& b : s.body)
            shiftSlots(*b, by);
        for (auto& b : s.elseBody)
            shiftSlots(*b, by);
        for (auto& c : s.cases) {
            for (auto& t : c.tests) {
                if (t.lo) shiftExpr(*t.lo, by);
                if (t.hi) shiftExpr(*t.hi, by);
            }
            for (auto& b : c.body)
                shiftSlots(*b, by);
        }
    }
    void shiftExpr(Expr& e, int32_t by) {
        if (e.withSlot >= 0) e.withSlot += by;
        if (e.left) shiftExpr(*e.left, by);
        if (e.right) shiftExpr(*e.right, by);
        for (auto& a : e.args)
            if (a) shiftExpr(*a, by);
    }

    VbsGlobal& global(const std::u16string& name) {
        std::u16string key = foldCase(name);
        auto it = globalIndex_.find(key);
        if (it != globalIndex_.end()) return *it->second;
        globals_.emplace_back();
        VbsGlobal& g = globals_.back();
        g.name = name;
        globalIndex_.emplace(std::move(key), &g);
        return g;
    }
    VbsGlobal* findGlobal(std::u16string_view name) {
        auto it = globalIndex_.find(foldCase(name));
        return it == globalIndex_.end() ? nullptr : it->second;
    }

    void resolveProc(VbsProc& p, VbsClass* cls, VbsUnit& unit) {
        Scope s;
        s.proc = &p;
        s.cls = cls;
        s.global = false;
        s.explicitNames = unit.optionExplicit;
        s.consts = &p.consts;
        s.unitConsts = &unit.consts;
        for (size_t i = 0; i < p.slotNames.size(); ++i)
            if (!p.slotNames[i].empty())
                s.locals.emplace(foldCase(p.slotNames[i]), static_cast<int32_t>(i));
        resolveBlock(p.body, s);
    }

    void resolveBlock(Block& b, Scope& s) {
        for (auto& st : b)
            resolveStmt(*st, s);
    }

    void resolveStmt(Stmt& st, Scope& s) {
        if (st.target) resolveExpr(*st.target, s, st.kind == StmtKind::Call);
        if (st.expr) resolveExpr(*st.expr, s);
        if (st.expr2) resolveExpr(*st.expr2, s);
        if (st.expr3) resolveExpr(*st.expr3, s);
        for (auto& d : st.dims) {
            // ReDim declares its variable, also under Option Explicit.
            bool saved = s.explicitNames;
            if (st.kind == StmtKind::ReDim) s.explicitNames = false;
            resolveExpr(*d.target, s);
            s.explicitNames = saved;
            for (auto& x : d.bounds)
                resolveExpr(*x, s);
        }
        resolveBlock(st.body, s);
        resolveBlock(st.elseBody, s);
        for (auto& c : st.cases) {
            for (auto& t : c.tests) {
                if (t.lo) resolveExpr(*t.lo, s);
                if (t.hi) resolveExpr(*t.hi, s);
            }
            resolveBlock(c.body, s);
        }
    }

    static const Variant* findConst(const std::vector<std::pair<std::u16string, Variant>>* list,
                                    std::u16string_view n) {
        if (!list) return nullptr;
        for (auto& c : *list)
            if (equalsNoCase(c.first, n)) return &c.second;
        return nullptr;
    }

    void toLiteral(Expr& e, const Variant& v) {
        if (!e.args.empty() || e.hasParens) {
            // `vbCrLf()`: keep it an error at run time.
            e.ref.kind = RefKind::Constant;
            e.ref.constant = nullptr;
            e.value = v;
            return;
        }
        e.kind = ExprKind::Literal;
        e.value = v;
        e.numericLiteral = v.isNumeric();
    }

    void resolveExpr(Expr& e, Scope& s, bool callContext = false) {
        if (e.left) resolveExpr(*e.left, s);
        if (e.right) resolveExpr(*e.right, s);
        for (auto& a : e.args)
            if (a) resolveExpr(*a, s);
        if (e.kind != ExprKind::Ident) return;
        const std::u16string& n = e.name;
        // The function's own name, read without arguments, is its result.
        if (s.proc && s.proc->resultSlot >= 0 && !e.hasParens && e.args.empty() && !callContext &&
            equalsNoCase(n, s.proc->name)) {
            e.ref.kind = RefKind::Local;
            e.ref.index = s.proc->resultSlot;
            return;
        }
        if (const Variant* c = findConst(s.consts, n)) return toLiteral(e, *c);
        if (s.cls)
            if (const Variant* c = findConst(&s.cls->consts, n)) return toLiteral(e, *c);
        if (!s.locals.empty()) {
            auto it = s.locals.find(foldCase(n));
            if (it != s.locals.end()) {
                e.ref.kind = RefKind::Local;
                e.ref.index = it->second;
                return;
            }
        }
        if (s.cls) {
            int32_t f = s.cls->findField(n);
            if (f > 0) {
                e.ref.kind = RefKind::Field;
                e.ref.index = f - 1;
                return;
            }
            int32_t m = s.cls->findMember(n);
            if (m > 0) {
                e.ref.kind = RefKind::MeMember;
                e.ref.index = m - 1 - static_cast<int32_t>(s.cls->fields.size());
                return;
            }
        }
        if (VbsGlobal* g = findGlobal(n)) {
            if (g->kind == VbsGlobal::Kind::Constant) return toLiteral(e, g->value);
            e.ref.kind = RefKind::Global;
            e.ref.global = g;
            return;
        }
        if (const Variant* c = findConstant(n)) return toLiteral(e, *c);
        if (const BuiltinInfo* b = findBuiltin(n)) {
            e.ref.kind = RefKind::Builtin;
            e.ref.builtin = b;
            return;
        }
        static constexpr std::pair<std::u16string_view, Intrinsic> kIntrinsics[] = {
            {u"eval", Intrinsic::Eval},
            {u"execute", Intrinsic::Execute},
            {u"executeglobal", Intrinsic::ExecuteGlobal},
            {u"getref", Intrinsic::GetRef},
            {u"err", Intrinsic::Err}};
        for (auto [name, id] : kIntrinsics) {
            if (equalsNoCase(n, name)) {
                e.ref.kind = RefKind::Intrinsic;
                e.ref.index = static_cast<int32_t>(id);
                return;
            }
        }
        if (s.explicitNames) {
            e.ref.kind = RefKind::Late;
            return;
        }
        if (s.global) {
            e.ref.kind = RefKind::Global;
            e.ref.global = &global(n);
            return;
        }
        // An undeclared name in a procedure is a local of its own.
        int32_t slot = s.proc->slotCount++;
        s.proc->slotNames.push_back(n);
        s.locals.emplace(foldCase(n), slot);
        e.ref.kind = RefKind::Local;
        e.ref.index = slot;
    }

    // ---- running ------------------------------------------------------------------
    bool runUnit(VbsUnit& unit, Frame* local, Variant* result) {
        VbsProc& top = *unit.top;
        SlotStack::Mark m = stack_.mark();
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
        Frame f;
        f.slots = ptrs;
        f.proc = &top;
        f.me = local ? local->me : nullptr;
        bool ok;
        if (unit.evalExpr) {
            Variant v;
            ok = eval(*unit.evalExpr, f, v);
            if (ok && result) *result = std::move(v);
        } else {
            ok = execBlock(top.body, f) != Flow::Error;
        }
        if (n) stack_.release(m, vals, n);
        return ok;
    }

    bool raise(int32_t number, const Expr* at = nullptr) { return raise(ScriptError(number), at); }
    bool raise(ScriptError e, const Expr* at = nullptr) {
        pending_ = std::move(e);
        if (!errPositioned_) {
            errPositioned_ = true;
            errLine_ = at ? at->line : curLine_;
            errColumn_ = at ? at->column : curColumn_;
            if (at && at->line == 0) {
                errLine_ = curLine_;
                errColumn_ = curColumn_;
            }
        }
        return false;
    }
    bool check(ScriptError e, const Expr* at = nullptr) {
        if (!e) return true;
        return raise(std::move(e), at);
    }

    uintptr_t computeStackLimit() {
        pthread_attr_t attr;
        uintptr_t limit = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* addr = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr) {
                uintptr_t low = reinterpret_cast<uintptr_t>(addr);
                size_t margin = std::max<size_t>(size / 4, 256 * 1024);
                limit = low + margin;
            }
            pthread_attr_destroy(&attr);
        }
        return limit;
    }
    bool stackOk() {
        char probe;
        return reinterpret_cast<uintptr_t>(&probe) > stackLimit_;
    }

    // Counts a statement or loop turn against the step budget; past it the
    // run ends with an error no handler can catch.
    bool tick() {
        if (stepBudget_ && ++steps_ > stepBudget_) {
            aborting_ = true;
            raise(vbsErr::kOutOfStack);
            return false;
        }
        return true;
    }

    Flow execBlock(Block& b, Frame& f) {
        for (auto& sp : b) {
            Stmt& s = *sp;
            curLine_ = s.line;
            curColumn_ = s.column;
            if (!tick()) return Flow::Error;
            Flow r = exec(s, f);
            if (r == Flow::Normal) continue;
            if (r == Flow::Error) {
                if (f.resumeNext && !aborting_) {
                    recordErr();
                    continue;
                }
                return r;
            }
            return r;
        }
        return Flow::Normal;
    }

    // On Error Resume Next took the error: it goes to Err and is cleared.
    void recordErr() {
        err_->number = pending_.number;
        err_->description = pending_.description.empty()
                                ? std::u16string(vbsErrorMessage(pending_.number))
                                : pending_.description;
        err_->source =
            pending_.source.empty() ? std::u16string(kVbsErrObjectSource) : pending_.source;
        pending_ = ScriptError();
        errPositioned_ = false;
    }

    // An error inside a statement's own test: under Resume Next it is taken
    // here so the statement can go on; false leaves it pending.
    bool resumeHere(Frame& f) {
        if (!f.resumeNext || aborting_) return false;
        recordErr();
        return true;
    }

    Flow fail() { return Flow::Error; }

    Flow exec(Stmt& s, Frame& f) {
        switch (s.kind) {
        case StmtKind::Call:
            return callStatement(*s.target, f) ? Flow::Normal : Flow::Error;
        case StmtKind::Assign:
        case StmtKind::SetAssign: {
            Variant v;
            if (!eval(*s.expr, f, v)) return Flow::Error;
            return assign(*s.target, f, std::move(v), s.kind == StmtKind::SetAssign) ? Flow::Normal
                                                                                     : Flow::Error;
        }
        case StmtKind::Append: {
            Variant v;
            if (!eval(*s.expr, f, v)) return Flow::Error;
            Variant* target = varRef(*s.target, f);
            if (!target) {
                // Not a plain variable after all: evaluate as written.
                Variant cur;
                if (!eval(*s.target, f, cur)) return Flow::Error;
                Variant r;
                if (!concat(cur, v, r, s.expr.get())) return Flow::Error;
                return assign(*s.target, f, std::move(r), false) ? Flow::Normal : Flow::Error;
            }
            if (target->isString() && v.isString()) {
                if (target->asString().size() + v.asString().size() > kMaxStringLength)
                    return raise(vbsErr::kOutOfMemory), Flow::Error;
                target->appendString(v.asString());
                return Flow::Normal;
            }
            if (v.isObject()) {
                Variant d;
                if (!check(defaultValue(v, d))) return Flow::Error;
                v = std::move(d);
            }
            if (target->isObject()) {
                Variant d;
                if (!check(defaultValue(*target, d))) return Flow::Error;
                *target = std::move(d);
            }
            if (target->isArray() || v.isArray()) return raise(vbsErr::kTypeMismatch), Flow::Error;
            return check(appendConcat(*target, v)) ? Flow::Normal : Flow::Error;
        }
        case StmtKind::Dim:
            for (auto& d : s.dims)
                if (!dimArray(d, f, false, false)) return Flow::Error;
            return Flow::Normal;
        case StmtKind::ReDim:
            for (auto& d : s.dims)
                if (!dimArray(d, f, true, s.preserve)) return Flow::Error;
            return Flow::Normal;
        case StmtKind::Erase:
            for (auto& d : s.dims)
                if (!erase(*d.target, f)) return Flow::Error;
            return Flow::Normal;
        case StmtKind::If: {
            bool c;
            if (!condition(*s.expr, f, c)) {
                // Resume Next goes on with the statement after the test:
                // the first one of the Then branch.
                if (!resumeHere(f)) return Flow::Error;
                c = true;
            }
            return execBlock(c ? s.body : s.elseBody, f);
        }
        case StmtKind::Select:
            return selectCase(s, f);
        case StmtKind::For:
            return forLoop(s, f);
        case StmtKind::ForEach:
            return forEach(s, f);
        case StmtKind::Do:
            return doLoop(s, f);
        case StmtKind::Exit:
            switch (s.exitKind) {
            case ExitKind::Do:
                return Flow::ExitDo;
            case ExitKind::For:
                return Flow::ExitFor;
            default:
                return Flow::ExitProc;
            }
        case StmtKind::With: {
            Variant v;
            if (!eval(*s.expr, f, v)) return Flow::Error;
            Variant& slot = *f.slots[s.withSlot];
            slot = std::move(v);
            Flow r = execBlock(s.body, f);
            f.slots[s.withSlot]->clear();
            return r;
        }
        case StmtKind::OnErrorResumeNext:
            f.resumeNext = true;
            err_->clear();
            return Flow::Normal;
        case StmtKind::OnErrorGoto0:
            f.resumeNext = false;
            err_->clear();
            return Flow::Normal;
        case StmtKind::Randomize: {
            if (!s.expr) return check(randomize(runtime_, nullptr)) ? Flow::Normal : Flow::Error;
            Variant v;
            if (!eval(*s.expr, f, v)) return Flow::Error;
            return check(randomize(runtime_, &v)) ? Flow::Normal : Flow::Error;
        }
        case StmtKind::Nop:
            return Flow::Normal;
        }
        return Flow::Normal;
    }

    bool condition(Expr& e, Frame& f, bool& out) {
        Variant tmp;
        const Variant* p = peek(e, f, tmp);
        if (!p) return false;
        const Variant& v = *p;
        if (v.type() == VarType::Boolean) {
            out = v.asBoolean();
            return true;
        }
        return check(toCondition(v, out), &e);
    }

    Flow selectCase(Stmt& s, Frame& f) {
        Variant subject;
        if (!eval(*s.expr, f, subject)) return Flow::Error;
        if (subject.isObject()) {
            Variant d;
            if (!check(defaultValue(subject, d), s.expr.get())) return Flow::Error;
            subject = std::move(d);
        }
        Operand sk = s.expr->numericLiteral ? Operand::NumericLiteral : Operand::Value;
        for (auto& c : s.cases) {
            if (c.tests.empty()) return execBlock(c.body, f);
            for (auto& t : c.tests) {
                Variant loTmp;
                const Variant* loP = peek(*t.lo, f, loTmp);
                if (!loP) return Flow::Error;
                const Variant& lo = *loP;
                Operand lk = t.lo->numericLiteral ? Operand::NumericLiteral : Operand::Value;
                int cmp = 0;
                bool match = false;
                if (!t.hi) {
                    if (isIntLike(subject.type()) && isIntLike(lo.type())) {
                        int64_t a = intOf(subject), b = intOf(lo);
                        cmp = a < b ? -1 : a > b ? 1 : 0;
                    } else if (!check(compareValues(subject, lo, cmp, false, sk, lk), t.lo.get())) {
                        return Flow::Error;
                    }
                    if (cmp != 2) {
                        switch (t.isCompare ? t.op : BinaryOp::Eq) {
                        case BinaryOp::Eq:
                            match = cmp == 0;
                            break;
                        case BinaryOp::Ne:
                            match = cmp != 0;
                            break;
                        case BinaryOp::Lt:
                            match = cmp < 0;
                            break;
                        case BinaryOp::Gt:
                            match = cmp > 0;
                            break;
                        case BinaryOp::Le:
                            match = cmp <= 0;
                            break;
                        case BinaryOp::Ge:
                            match = cmp >= 0;
                            break;
                        default:
                            break;
                        }
                    }
                } else {
                    // Evaluating the upper bound may run code that changes the
                    // lower one's variable: hold a copy.
                    Variant loCopy = lo;
                    Variant hi;
                    if (!eval(*t.hi, f, hi)) return Flow::Error;
                    Operand hk = t.hi->numericLiteral ? Operand::NumericLiteral : Operand::Value;
                    int c2 = 0;
                    if (!check(compareValues(subject, loCopy, cmp, false, sk, lk), t.lo.get()))
                        return Flow::Error;
                    if (!check(compareValues(subject, hi, c2, false, sk, hk), t.hi.get()))
                        return Flow::Error;
                    match = cmp != 2 && c2 != 2 && cmp >= 0 && c2 <= 0;
                }
                if (match) return execBlock(c.body, f);
            }
        }
        return Flow::Normal;
    }

    static bool toNumber(const Variant& v, double& d) {
        switch (v.type()) {
        case VarType::Integer:
            d = v.asInteger();
            return true;
        case VarType::Long:
            d = v.asLong();
            return true;
        case VarType::Double:
            d = v.asDouble();
            return true;
        default:
            return false;
        }
    }

    Flow forLoop(Stmt& s, Frame& f) {
        Variant start, end, step = Variant::integer(1);
        if (!eval(*s.expr, f, start)) return Flow::Error;
        if (!eval(*s.expr2, f, end)) return Flow::Error;
        if (s.expr3 && !eval(*s.expr3, f, step)) return Flow::Error;
        double endD = 0, stepD = 0;
        if (!toNumber(end, endD) && !check(toDouble(end, endD), s.expr2.get())) return Flow::Error;
        if (!toNumber(step, stepD) && !check(toDouble(step, stepD), s.expr3.get()))
            return Flow::Error;
        if (!start.isNumeric() && start.type() != VarType::Empty) {
            double d;
            if (!check(toDouble(start, d), s.expr.get())) return Flow::Error;
            if (start.type() == VarType::String) start = Variant::double_(d);
        }
        if (!step.isNumeric()) {
            Variant d;
            step = Variant::double_(stepD);
        }
        if (!assign(*s.target, f, std::move(start), false)) return Flow::Error;
        Variant* counter = varRef(*s.target, f);
        if (counter && isIntLike(counter->type()) && isIntLike(step.type())) {
            // Integer counters: compare and step without the general add,
            // keeping VBScript's Integer -> Long -> Double growth.
            int64_t st = intOf(step);
            bool intStep = step.type() == VarType::Integer;
            for (;;) {
                counter = varRef(*s.target, f);
                if (!counter || !isIntLike(counter->type()))
                    break; // changed by the body: general path
                int64_t cur = intOf(*counter);
                double curD = static_cast<double>(cur);
                if (st >= 0 ? curD > endD : curD < endD) return Flow::Normal;
                if (!tick()) return Flow::Error;
                Flow r = execBlock(s.body, f);
                if (r == Flow::ExitFor) return Flow::Normal;
                if (r != Flow::Normal) return r;
                counter = varRef(*s.target, f);
                if (!counter || !isIntLike(counter->type())) {
                    // The body changed the counter's type: step it the general
                    // way, then go on with the general loop.
                    Variant c, next;
                    if (!eval(*s.target, f, c) || !add(c, step, next, s.target.get()) ||
                        !assign(*s.target, f, std::move(next), false))
                        return Flow::Error;
                    break;
                }
                bool bothInt = intStep && counter->type() == VarType::Integer;
                *counter = intResult(intOf(*counter) + st, bothInt);
            }
        }
        for (;;) {
            double cur;
            Variant curV;
            const Variant* cv = counter;
            if (!cv) {
                if (!eval(*s.target, f, curV)) return Flow::Error;
                cv = &curV;
            }
            if (!toNumber(*cv, cur) && !check(toDouble(*cv, cur), s.target.get()))
                return Flow::Error;
            if (stepD >= 0 ? cur > endD : cur < endD) break;
            if (!tick()) return Flow::Error;
            Flow r = execBlock(s.body, f);
            if (r == Flow::ExitFor) break;
            if (r != Flow::Normal) return r;
            counter = varRef(*s.target, f);
            Variant next;
            if (counter) {
                if (!add(*counter, step, next, s.target.get())) return Flow::Error;
                *counter = std::move(next);
            } else {
                Variant c;
                if (!eval(*s.target, f, c)) return Flow::Error;
                if (!add(c, step, next, s.target.get())) return Flow::Error;
                if (!assign(*s.target, f, std::move(next), false)) return Flow::Error;
            }
        }
        return Flow::Normal;
    }

    Flow forEach(Stmt& s, Frame& f) {
        Variant coll;
        if (!eval(*s.expr, f, coll)) return Flow::Error;
        if (coll.isArray()) {
            SafeArray* a = coll.asArray();
            for (size_t i = 0; a && i < a->data.size(); ++i) {
                if (!tick()) return Flow::Error;
                Variant item = a->data[i];
                if (!assign(*s.target, f, std::move(item), item.isObject())) return Flow::Error;
                Flow r = execBlock(s.body, f);
                if (r == Flow::ExitFor) break;
                if (r != Flow::Normal) return r;
            }
            return Flow::Normal;
        }
        if (!coll.isObject()) return raise(vbsErr::kNotCollection, s.expr.get()), Flow::Error;
        if (!coll.asObject()) return raise(vbsErr::kObjectNotSet, s.expr.get()), Flow::Error;
        std::unique_ptr<Enumerator> en;
        if (!check(coll.asObject()->newEnum(en), s.expr.get())) return Flow::Error;
        if (!en) return raise(vbsErr::kNotCollection, s.expr.get()), Flow::Error;
        Variant item;
        while (en->next(item)) {
            if (!tick()) return Flow::Error;
            bool isObj = item.isObject();
            if (!assign(*s.target, f, std::move(item), isObj)) return Flow::Error;
            item.clear();
            Flow r = execBlock(s.body, f);
            if (r == Flow::ExitFor) break;
            if (r != Flow::Normal) return r;
        }
        return Flow::Normal;
    }

    Flow doLoop(Stmt& s, Frame& f) {
        bool isWhileWend = s.exitKind == ExitKind::Property;
        for (;;) {
            if (!tick()) return Flow::Error;
            if (s.expr && s.testFirst) {
                // A failed test under Resume Next goes on into the body.
                bool c;
                if (!condition(*s.expr, f, c)) {
                    if (!resumeHere(f)) return Flow::Error;
                    c = !s.untilLoop;
                }
                if (c == s.untilLoop) break;
            }
            Flow r = execBlock(s.body, f);
            if (r == Flow::ExitDo && !isWhileWend) break;
            if (r != Flow::Normal) return r;
            if (s.expr && !s.testFirst) {
                // Here the statement after the test is the one after Loop.
                bool c;
                if (!condition(*s.expr, f, c)) {
                    if (!resumeHere(f)) return Flow::Error;
                    break;
                }
                if (c == s.untilLoop) break;
            }
        }
        return Flow::Normal;
    }

    // ---- arrays ---------------------------------------------------------------------
    bool dimArray(DimItem& d, Frame& f, bool redim, bool preserve) {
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

    bool erase(Expr& target, Frame& f) {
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

    bool indexValue(const Variant& v, const Expr* at, int32_t& out) {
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

    // The element a(i, j...) of an array variable; nullptr after raising 9.
    Variant* element(Variant& arrV, std::vector<ExprPtr>& args, Frame& f, const Expr& at) {
        SafeArray* a = arrV.asArray();
        if (args.size() == 1 && a->rank() == 1 && args[0]) {
            // The common case, a(i): no index buffer, no general lookup.
            Variant tmp;
            const Variant* v = peek(*args[0], f, tmp);
            int32_t i;
            if (!v || !indexValue(*v, args[0].get(), i)) return nullptr;
            if (!arrV.isArray() || arrV.asArray() != a) {
                raise(vbsErr::kSubscriptOutOfRange, &at);
                return nullptr;
            }
            const SafeArray::Bound& b = a->bounds[0];
            if (i < b.lower || i > b.upper || static_cast<size_t>(i - b.lower) >= a->data.size()) {
                raise(vbsErr::kSubscriptOutOfRange, &at);
                return nullptr;
            }
            return &a->data[static_cast<size_t>(i - b.lower)];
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

    // ---- variables --------------------------------------------------------------------
    // The storage of a plain variable reference (no arguments), or nullptr.
    Variant* varRef(Expr& e, Frame& f) {
        if (e.kind != ExprKind::Ident || e.hasParens || !e.args.empty()) return nullptr;
        switch (e.ref.kind) {
        case RefKind::Local:
            return f.slots[e.ref.index];
        case RefKind::Global:
            return e.ref.global->kind == VbsGlobal::Kind::Variable ? &e.ref.global->value : nullptr;
        case RefKind::Field:
            return f.me ? &f.me->fields[static_cast<size_t>(e.ref.index)] : nullptr;
        case RefKind::Late:
            if (bindLate(e, false)) return varRef(e, f);
            return nullptr;
        default:
            return nullptr;
        }
    }

    // Option Explicit names: bound on first use to a global declared since.
    bool bindLate(Expr& e, bool raiseIfMissing) {
        VbsGlobal* g = findGlobal(e.name);
        if (!g) {
            if (raiseIfMissing)
                raise(ScriptError(vbsErr::kUndefinedVariable,
                                  std::u16string(vbsErrorMessage(vbsErr::kUndefinedVariable)) +
                                      u": '" + e.name + u"'"),
                      &e);
            return false;
        }
        if (g->kind == VbsGlobal::Kind::Constant) {
            e.ref.kind = RefKind::Constant;
            e.ref.constant = &g->value;
            return true;
        }
        e.ref.kind = RefKind::Global;
        e.ref.global = g;
        return true;
    }

    // ---- evaluation ---------------------------------------------------------------------
    bool eval(Expr& e, Frame& f, Variant& out) {
        switch (e.kind) {
        case ExprKind::Literal:
            out = e.value;
            return true;
        case ExprKind::Binary:
            return binary(e, f, out);
        case ExprKind::Ident:
            return ident(e, f, out, false);
        case ExprKind::Paren:
            return eval(*e.left, f, out);
        case ExprKind::Unary: {
            Variant v;
            if (!eval(*e.left, f, v)) return false;
            switch (e.unOp) {
            case UnaryOp::Neg:
                if (v.type() == VarType::Integer && v.asInteger() != INT16_MIN) {
                    out = Variant::integer(static_cast<int16_t>(-v.asInteger()));
                    return true;
                }
                if (v.type() == VarType::Double) {
                    out = Variant::double_(-v.asDouble());
                    return true;
                }
                if (v.isObject() && !toScalar(v, e)) return false;
                return check(opNeg(v, out), &e);
            case UnaryOp::Plus:
                if (v.isObject() && !toScalar(v, e)) return false;
                out = std::move(v);
                return true;
            case UnaryOp::Not:
                if (v.type() == VarType::Boolean) {
                    out = Variant::boolean(!v.asBoolean());
                    return true;
                }
                if (v.isObject() && !toScalar(v, e)) return false;
                return check(opNot(v, out), &e);
            }
            return true;
        }
        case ExprKind::Member:
            return member(e, f, out, false);
        case ExprKind::Apply: {
            Variant base;
            if (!eval(*e.left, f, base)) return false;
            return applyArgs(base, e, f, out, false);
        }
        case ExprKind::Is: {
            Variant a, b;
            if (!eval(*e.left, f, a) || !eval(*e.right, f, b)) return false;
            if (!a.isObject() || !b.isObject()) return raise(vbsErr::kObjectRequired, &e);
            out = Variant::boolean(a.asObject() == b.asObject());
            return true;
        }
        case ExprKind::New:
            return newObject(e, out);
        case ExprKind::Me:
            if (!f.me) return raise(vbsErr::kObjectRequired, &e);
            out = Variant::object(f.me);
            return true;
        }
        return true;
    }

    // A variable's or literal's value in place, without a copy; anything else
    // is evaluated into `tmp`. nullptr after an error.
    const Variant* peek(Expr& e, Frame& f, Variant& tmp) {
        if (e.kind == ExprKind::Literal) return &e.value;
        if (e.kind == ExprKind::Ident) {
            Variant* v = nullptr;
            switch (e.ref.kind) {
            case RefKind::Local:
                v = f.slots[e.ref.index];
                break;
            case RefKind::Global:
                if (e.ref.global->kind == VbsGlobal::Kind::Variable) v = &e.ref.global->value;
                break;
            case RefKind::Field:
                if (f.me) v = &f.me->fields[static_cast<size_t>(e.ref.index)];
                break;
            default:
                break;
            }
            if (v) {
                if (e.args.empty() && !e.hasParens) return v;
                if (v->isArray()) return element(*v, e.args, f, e);
            }
        }
        if (!eval(e, f, tmp)) return nullptr;
        return &tmp;
    }

    // No side effects: safe to read a variable in place before evaluating it.
    static bool isPlainVar(const Expr& e) {
        return e.kind == ExprKind::Ident && !e.hasParens && e.args.empty() &&
               (e.ref.kind == RefKind::Local || e.ref.kind == RefKind::Field ||
                (e.ref.kind == RefKind::Global && e.ref.global->kind == VbsGlobal::Kind::Variable));
    }
    static bool isSimple(const Expr& e) {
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

    bool toScalar(Variant& v, const Expr& at) {
        Variant d;
        if (!check(defaultValue(v, d), &at)) return false;
        v = std::move(d);
        return true;
    }

    // A Double result, unless it overflowed (the slow path raises 6).
    static bool finite(Variant& out, double d) {
        if (!std::isfinite(d)) return false;
        out = Variant::double_(d);
        return true;
    }

    bool add(const Variant& a, const Variant& b, Variant& r, const Expr* at) {
        VarType ta = a.type(), tb = b.type();
        if (isIntLike(ta) && isIntLike(tb)) {
            r = intResult(intOf(a) + intOf(b), ta == VarType::Integer && tb == VarType::Integer);
            return true;
        }
        if (ta == VarType::Double && tb == VarType::Double &&
            finite(r, a.asDouble() + b.asDouble()))
            return true;
        return check(opAdd(a, b, r), at);
    }

    bool concat(const Variant& a, const Variant& b, Variant& r, const Expr* at) {
        if (a.isString() && b.isString()) {
            const auto& x = a.asString();
            const auto& y = b.asString();
            if (x.size() + y.size() > kMaxStringLength) return raise(vbsErr::kOutOfMemory, at);
            std::u16string s;
            s.reserve(x.size() + y.size());
            s.append(x).append(y);
            r = Variant::string(std::move(s));
            return true;
        }
        Variant ca, cb;
        const Variant* pa = &a;
        const Variant* pb = &b;
        if (a.isObject()) {
            if (!check(defaultValue(a, ca), at)) return false;
            pa = &ca;
        }
        if (b.isObject()) {
            if (!check(defaultValue(b, cb), at)) return false;
            pb = &cb;
        }
        if (pa->isString() && pb->isString() &&
            pa->asString().size() + pb->asString().size() > kMaxStringLength)
            return raise(vbsErr::kOutOfMemory, at);
        return check(opConcat(*pa, *pb, r), at);
    }

    bool binary(Expr& e, Frame& f, Variant& out) {
        Variant ta0, tb0;
        const Variant* pa;
        if (isSimple(*e.right))
            pa = peek(*e.left, f, ta0);
        else
            pa = eval(*e.left, f, ta0) ? &ta0 : nullptr;
        if (!pa) return false;
        const Variant* pb = peek(*e.right, f, tb0);
        if (!pb) return false;
        const Variant& a = *pa;
        const Variant& b = *pb;
        VarType ta = a.type(), tb = b.type();
        if (isIntLike(ta) && isIntLike(tb)) {
            int64_t x = intOf(a), y = intOf(b);
            bool bothInt = ta == VarType::Integer && tb == VarType::Integer;
            switch (e.binOp) {
            case BinaryOp::Add:
                out = intResult(x + y, bothInt);
                return true;
            case BinaryOp::Sub:
                out = intResult(x - y, bothInt);
                return true;
            case BinaryOp::Mul:
                out = intResult(x * y, bothInt);
                return true;
            case BinaryOp::Mod:
                if (y == 0) return raise(vbsErr::kDivisionByZero, &e);
                out = intResult(x % y, bothInt);
                return true;
            case BinaryOp::IntDiv:
                if (y == 0) return raise(vbsErr::kDivisionByZero, &e);
                out = intResult(x / y, bothInt);
                return true;
            default:
                if (compareFast(e.binOp, x, y, out)) return true;
                break;
            }
        } else if ((ta == VarType::Double || isIntLike(ta)) &&
                   (tb == VarType::Double || isIntLike(tb))) {
            double x = ta == VarType::Double ? a.asDouble() : static_cast<double>(intOf(a));
            double y = tb == VarType::Double ? b.asDouble() : static_cast<double>(intOf(b));
            switch (e.binOp) {
            case BinaryOp::Add:
                if (!finite(out, x + y)) break;
                return true;
            case BinaryOp::Sub:
                if (!finite(out, x - y)) break;
                return true;
            case BinaryOp::Mul:
                if (!finite(out, x * y)) break;
                return true;
            default:
                if (compareFast(e.binOp, x, y, out)) return true;
                break;
            }
        } else if (e.binOp == BinaryOp::Concat) {
            return concat(a, b, out, &e);
        }
        Variant sa, sb;
        if (a.isObject()) {
            if (!check(defaultValue(a, sa), e.left.get())) return false;
            pa = &sa;
        }
        if (b.isObject()) {
            if (!check(defaultValue(b, sb), e.right.get())) return false;
            pb = &sb;
        }
        Operand ka = e.left->numericLiteral ? Operand::NumericLiteral : Operand::Value;
        Operand kb = e.right->numericLiteral ? Operand::NumericLiteral : Operand::Value;
        Variant r;
        if (!check(binaryOp(e.binOp, *pa, *pb, r, ka, kb), &e)) return false;
        out = std::move(r);
        return true;
    }

    // ---- names ----------------------------------------------------------------------------
    // A name as a value (callStmt false) or run as a call statement.
    bool ident(Expr& e, Frame& f, Variant& out, bool callStmt) {
        switch (e.ref.kind) {
        case RefKind::Local:
            return container(*f.slots[e.ref.index], e, f, out, callStmt);
        case RefKind::Field:
            if (!f.me) return raise(vbsErr::kObjectRequired, &e);
            return container(f.me->fields[static_cast<size_t>(e.ref.index)], e, f, out, callStmt);
        case RefKind::Global: {
            VbsGlobal* g = e.ref.global;
            switch (g->kind) {
            case VbsGlobal::Kind::Variable:
                return container(g->value, e, f, out, callStmt);
            case VbsGlobal::Kind::Constant:
                if (!e.args.empty()) return raise(vbsErr::kTypeMismatch, &e);
                out = g->value;
                return true;
            case VbsGlobal::Kind::Procedure:
                return callProc(g->proc, nullptr, e.args, f, &out, &e);
            case VbsGlobal::Kind::Class:
                return raise(vbsErr::kTypeMismatch, &e);
            }
            return true;
        }
        case RefKind::MeMember: {
            if (!f.me) return raise(vbsErr::kObjectRequired, &e);
            VbsMember& m = f.me->cls().members[static_cast<size_t>(e.ref.index)];
            return memberGet(*f.me, m, e.args, f, out, &e);
        }
        case RefKind::Builtin:
            return builtin(e, f, out);
        case RefKind::Intrinsic:
            return intrinsic(e, f, out);
        case RefKind::Constant:
            if (!e.ref.constant) return raise(vbsErr::kTypeMismatch, &e);
            out = *e.ref.constant;
            return true;
        case RefKind::Late:
            if (!bindLate(e, true)) return false;
            return ident(e, f, out, callStmt);
        case RefKind::Unresolved:
            return raise(vbsErr::kTypeMismatch, &e);
        }
        return true;
    }

    // A variable used with or without arguments: the value, an element, or the
    // default member of the object it holds.
    bool container(Variant& v, Expr& e, Frame& f, Variant& out, bool callStmt) {
        if (e.args.empty()) {
            if (callStmt && v.isObject()) return applyArgs(v, e, f, out, true);
            if (e.hasParens && !v.isArray() && !v.isObject()) callStmt = true; // x() on a scalar
            if (callStmt)
                return raise(ScriptError(vbsErr::kTypeMismatch,
                                         std::u16string(vbsErrorMessage(vbsErr::kTypeMismatch)) +
                                             u": '" + e.name + u"'"),
                             &e);
            out = v;
            return true;
        }
        if (v.isArray()) {
            Variant* el = element(v, e.args, f, e);
            if (!el) return false;
            out = *el;
            return true;
        }
        if (v.isObject()) {
            Variant obj = v;
            return applyArgs(obj, e, f, out, callStmt);
        }
        return raise(ScriptError(vbsErr::kTypeMismatch,
                                 std::u16string(vbsErrorMessage(vbsErr::kTypeMismatch)) + u": '" +
                                     e.name + u"'"),
                     &e);
    }

    // base(args): an element of an array value or the default member of an object.
    bool applyArgs(Variant& base, Expr& e, Frame& f, Variant& out, bool callStmt) {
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
            return memberGet(*vo, c.members[static_cast<size_t>(c.defaultMember)], e.args, f, out,
                             &e);
        }
        return dispatchCall(d, kDispIdValue,
                            callStmt ? InvokeKind::Method : InvokeKind::PropertyGet, e.args, f, out,
                            &e);
    }

    bool builtin(Expr& e, Frame& f, Variant& out) {
        const BuiltinInfo* b = e.ref.builtin;
        if (e.args.size() < b->minArgs || e.args.size() > b->maxArgs)
            return raise(vbsErr::kWrongArgCount, &e);
        ArgBuf args(e.args.size());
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

    bool intrinsic(Expr& e, Frame& f, Variant& out) {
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
        if (!check(toString(arg, text), &e)) return false;
        switch (id) {
        case Intrinsic::GetRef: {
            VbsGlobal* g = findGlobal(text);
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
    bool runDynamic(const std::u16string& text, VbsParseMode mode, Frame* local, Variant* result,
                    Expr& at) {
        auto unit = std::make_unique<VbsUnit>();
        VbsParseError perr;
        if (!parseVBScript(text, mode, *unit, perr)) return raise(perr.number, &at);
        unit->optionExplicit = unit->optionExplicit || optionExplicit_;
        bool inProc = local && local->proc && local->proc->kind != ProcKind::TopLevel;
        std::vector<std::u16string> names;
        if (inProc) names = local->proc->slotNames;
        int32_t unitId = static_cast<int32_t>(units_.size());
        install(*unit, unitId, inProc ? local : nullptr, inProc ? &names : nullptr);
        if (!stackOk() || ++callDepth_ > kMaxCallDepth) {
            --callDepth_;
            return raise(vbsErr::kOutOfStack, &at);
        }
        bool ok = runUnit(*unit, inProc ? local : nullptr, result);
        --callDepth_;
        keep(std::move(unit));
        return ok;
    }

    bool newObject(Expr& e, Variant& out) {
        VbsGlobal* g = findGlobal(e.name);
        if ((!g || g->kind != VbsGlobal::Kind::Class) && equalsNoCase(e.name, u"RegExp")) {
            // The one class the language itself provides.
            Ref<Dispatch> re = createRegExp();
            if (!re) return raise(vbsErr::kClassNotDefined, &e);
            out = Variant::object(re.get());
            return true;
        }
        if (!g || g->kind != VbsGlobal::Kind::Class) return raise(vbsErr::kClassNotDefined, &e);
        auto* obj = new VbsObject(this, alive_, g->cls);
        Variant holder = Variant::object(obj);
        for (size_t i = 0; i < g->cls->fields.size(); ++i) {
            const VbsField& fd = g->cls->fields[i];
            if (fd.isArray) {
                std::vector<SafeArray::Bound> b;
                size_t total = 1;
                for (int32_t u : fd.bounds) {
                    b.push_back({0, u});
                    total *= static_cast<size_t>(std::max(u + 1, 0));
                }
                if (total > kMaxArrayElements) return raise(vbsErr::kOutOfMemory, &e);
                obj->fields[i] =
                    Variant::array(std::make_unique<SafeArray>(std::move(b), !fd.bounds.empty()));
            }
        }
        if (VbsProc* init = g->cls->initialize) {
            Variant ignored;
            std::vector<ExprPtr> none;
            Frame dummy;
            if (!callProc(init, obj, none, dummy, &ignored, &e)) return false;
        }
        out = std::move(holder);
        return true;
    }

    // ---- members -----------------------------------------------------------------------------
    bool objectOf(Expr& e, Frame& f, Variant& obj) {
        if (!e.left) {
            if (e.withSlot < 0) return raise(vbsErr::kInvalidReference, &e);
            obj = *f.slots[e.withSlot];
        } else if (!eval(*e.left, f, obj)) {
            return false;
        }
        if (!obj.isObject())
            return raise(
                ScriptError(
                    vbsErr::kObjectRequired,
                    std::u16string(vbsErrorMessage(vbsErr::kObjectRequired)) + u": '" +
                        (e.left && e.left->kind == ExprKind::Ident ? e.left->name : e.name) + u"'"),
                &e);
        if (!obj.asObject()) return raise(vbsErr::kObjectNotSet, &e);
        return true;
    }

    bool member(Expr& e, Frame& f, Variant& out, bool callStmt) {
        Variant obj;
        if (!objectOf(e, f, obj)) return false;
        Dispatch* d = obj.asObject();
        if (auto* vo = dynamic_cast<VbsObject*>(d)) {
            VbsClass& c = vo->cls();
            int32_t id = c.findField(e.name);
            if (id > 0) {
                if (!c.fields[static_cast<size_t>(id - 1)].isPublic && f.me != vo)
                    return raise(vbsErr::kNoSuchMember, &e);
                Variant& fv = vo->fields[static_cast<size_t>(id - 1)];
                return container(fv, e, f, out, callStmt);
            }
            id = c.findMember(e.name);
            if (id < 0) return raise(noMember(e.name), &e);
            VbsMember& m = c.members[static_cast<size_t>(id - 1) - c.fields.size()];
            if (!m.isPublic && f.me != vo) return raise(noMember(e.name), &e);
            return memberGet(*vo, m, e.args, f, out, &e);
        }
        DispId id = d->getIdOfName(e.name);
        if (id == kDispIdUnknown) return raise(noMember(e.name), &e);
        return dispatchCall(d, id, callStmt ? InvokeKind::Method : InvokeKind::PropertyGet, e.args,
                            f, out, &e);
    }

    static ScriptError noMember(const std::u16string& name) {
        return ScriptError(vbsErr::kNoSuchMember,
                           std::u16string(vbsErrorMessage(vbsErr::kNoSuchMember)) + u": '" + name +
                               u"'");
    }

    bool memberGet(VbsObject& obj, VbsMember& m, std::vector<ExprPtr>& args, Frame& f, Variant& out,
                   const Expr* at) {
        Variant keep = Variant::object(&obj);
        if (m.get) return callProc(m.get, &obj, args, f, &out, at);
        if (m.method) return callProc(m.method, &obj, args, f, &out, at);
        return raise(vbsErr::kNoSuchMember, at);
    }

    bool dispatchCall(Dispatch* d, DispId id, InvokeKind kind, std::vector<ExprPtr>& argExprs,
                      Frame& f, Variant& out, const Expr* at) {
        Ref<Dispatch> hold(d);
        ArgBuf args(argExprs.size());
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

    // ---- calls ---------------------------------------------------------------------------------
    bool callStatement(Expr& e, Frame& f) {
        Variant ignored;
        switch (e.kind) {
        case ExprKind::Ident:
            if (e.ref.kind == RefKind::Global && e.ref.global->kind == VbsGlobal::Kind::Variable &&
                e.args.empty() && !e.ref.global->value.isObject())
                return raise(ScriptError(vbsErr::kTypeMismatch,
                                         std::u16string(vbsErrorMessage(vbsErr::kTypeMismatch)) +
                                             u": '" + e.name + u"'"),
                             &e);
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
    bool callProc(VbsProc* p, VbsObject* me, std::vector<ExprPtr>& args, Frame& caller,
                  Variant* result, const Expr* at) {
        if (args.size() != p->params.size()) return raise(vbsErr::kWrongArgCount, at);
        if (!stackOk() || callDepth_ >= kMaxCallDepth) return raise(vbsErr::kOutOfStack, at);
        SlotStack::Mark m = stack_.mark();
        size_t n = static_cast<size_t>(p->slotCount);
        Variant** ptrs = nullptr;
        Variant* vals = n ? stack_.alloc(n, ptrs) : nullptr;
        for (size_t i = 0; i < n; ++i)
            ptrs[i] = &vals[i];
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
            }
            if (!eval(*a, caller, vals[i])) {
                stack_.release(m, vals, n);
                return false;
            }
        }
        bool ok = runProc(p, me, ptrs, vals, n, result, m);
        return ok;
    }

    // Calls with evaluated arguments (from outside: Dispatch, GetRef, property puts).
    bool callProcValues(VbsProc* p, VbsObject* me, std::span<Variant> args, Variant* result) {
        if (args.size() != p->params.size()) return raise(vbsErr::kWrongArgCount);
        if (!stackOk() || callDepth_ >= kMaxCallDepth) return raise(vbsErr::kOutOfStack);
        SlotStack::Mark m = stack_.mark();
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

    bool runProc(VbsProc* p, VbsObject* me, Variant** ptrs, Variant* vals, size_t n,
                 Variant* result, SlotStack::Mark m) {
        Variant keepMe = me ? Variant::object(me) : Variant();
        Frame f;
        f.slots = ptrs;
        f.proc = p;
        f.me = me;
        int32_t line = curLine_, col = curColumn_;
        ++callDepth_;
        Flow r = execBlock(p->body, f);
        --callDepth_;
        curLine_ = line;
        curColumn_ = col;
        if (r == Flow::Error) {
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

    // ---- assignment
    // -------------------------------------------------------------------------------
    bool assign(Expr& t, Frame& f, Variant&& v, bool isSet) {
        if (isSet) {
            if (!v.isObject()) return raise(vbsErr::kObjectRequired, &t);
        } else if (v.isObject()) {
            Variant d;
            if (!check(defaultValue(v, d), &t)) return false;
            v = std::move(d);
        }
        switch (t.kind) {
        case ExprKind::Ident:
            return assignIdent(t, f, std::move(v), isSet);
        case ExprKind::Member: {
            Variant obj;
            if (!objectOf(t, f, obj)) return false;
            Dispatch* d = obj.asObject();
            if (auto* vo = dynamic_cast<VbsObject*>(d)) {
                VbsClass& c = vo->cls();
                int32_t id = c.findField(t.name);
                if (id > 0) {
                    if (!c.fields[static_cast<size_t>(id - 1)].isPublic && f.me != vo)
                        return raise(noMember(t.name), &t);
                    return store(vo->fields[static_cast<size_t>(id - 1)], t, f, std::move(v),
                                 isSet);
                }
                id = c.findMember(t.name);
                if (id < 0) return raise(noMember(t.name), &t);
                VbsMember& m = c.members[static_cast<size_t>(id - 1) - c.fields.size()];
                if (!m.isPublic && f.me != vo) return raise(noMember(t.name), &t);
                return memberPut(*vo, m, t, f, std::move(v), isSet);
            }
            DispId id = d->getIdOfName(t.name);
            if (id == kDispIdUnknown) return raise(noMember(t.name), &t);
            return dispatchPut(d, id, t, f, std::move(v), isSet);
        }
        case ExprKind::Apply: {
            Variant base;
            if (!eval(*t.left, f, base)) return false;
            if (!base.isObject() || !base.asObject()) return raise(vbsErr::kObjectRequired, &t);
            return putDefault(base.asObject(), t, f, std::move(v), isSet);
        }
        default:
            return raise(vbsErr::kIllegalAssignment, &t);
        }
    }

    bool assignIdent(Expr& t, Frame& f, Variant&& v, bool isSet) {
        Variant* slot = nullptr;
        switch (t.ref.kind) {
        case RefKind::Local:
            slot = f.slots[t.ref.index];
            break;
        case RefKind::Field:
            if (!f.me) return raise(vbsErr::kObjectRequired, &t);
            slot = &f.me->fields[static_cast<size_t>(t.ref.index)];
            break;
        case RefKind::Global:
            if (t.ref.global->kind != VbsGlobal::Kind::Variable)
                return raise(vbsErr::kIllegalAssignment, &t);
            slot = &t.ref.global->value;
            break;
        case RefKind::MeMember: {
            if (!f.me) return raise(vbsErr::kObjectRequired, &t);
            VbsMember& m = f.me->cls().members[static_cast<size_t>(t.ref.index)];
            return memberPut(*f.me, m, t, f, std::move(v), isSet);
        }
        case RefKind::Late:
            if (!bindLate(t, true)) return false;
            return assignIdent(t, f, std::move(v), isSet);
        default:
            return raise(vbsErr::kIllegalAssignment, &t);
        }
        return store(*slot, t, f, std::move(v), isSet);
    }

    // Stores into a variable: whole, or an element when written with arguments.
    bool store(Variant& slot, Expr& t, Frame& f, Variant&& v, bool isSet) {
        if (t.args.empty()) {
            if (!t.hasParens && slot.isArray() && slot.asArray()->fixed)
                return raise(vbsErr::kArrayLocked, &t);
            slot = std::move(v);
            return true;
        }
        if (slot.isArray()) {
            Variant* el = element(slot, t.args, f, t);
            if (!el) return false;
            *el = std::move(v);
            return true;
        }
        if (slot.isObject() && slot.asObject()) {
            Variant obj = slot;
            return putDefault(obj.asObject(), t, f, std::move(v), isSet);
        }
        return raise(vbsErr::kTypeMismatch, &t);
    }

    bool putDefault(Dispatch* d, Expr& t, Frame& f, Variant&& v, bool isSet) {
        if (auto* vo = dynamic_cast<VbsObject*>(d)) {
            VbsClass& c = vo->cls();
            if (c.defaultMember < 0) return raise(vbsErr::kNoSuchMember, &t);
            return memberPut(*vo, c.members[static_cast<size_t>(c.defaultMember)], t, f,
                             std::move(v), isSet);
        }
        return dispatchPut(d, kDispIdValue, t, f, std::move(v), isSet);
    }

    bool evalArgs(std::vector<ExprPtr>& exprs, Frame& f, std::vector<Variant>& out) {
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

    bool memberPut(VbsObject& obj, VbsMember& m, Expr& t, Frame& f, Variant&& v, bool isSet) {
        Variant keep = Variant::object(&obj);
        VbsProc* p = isSet ? m.set : m.let;
        if (!p && !isSet && !m.let && m.set && v.isObject()) p = m.set;
        if (!p) return raise(vbsErr::kIllegalAssignment, &t);
        std::vector<Variant> args;
        if (!evalArgs(t.args, f, args)) return false;
        args.push_back(std::move(v));
        if (args.size() != p->params.size()) return raise(vbsErr::kWrongArgCount, &t);
        return callProcValues(p, &obj, args, nullptr);
    }

    bool dispatchPut(Dispatch* d, DispId id, Expr& t, Frame& f, Variant&& v, bool isSet) {
        Ref<Dispatch> hold(d);
        std::vector<Variant> args;
        if (!evalArgs(t.args, f, args)) return false;
        args.push_back(std::move(v));
        Variant ignored;
        return check(d->invoke(id, isSet ? InvokeKind::PropertyPutRef : InvokeKind::PropertyPut,
                               args, ignored),
                     &t);
    }

    const ScriptHost& host_;
    RuntimeState runtime_;
    std::shared_ptr<bool> alive_;
    Ref<VbsErrObject> err_;
    std::deque<VbsGlobal> globals_;
    std::unordered_map<std::u16string, VbsGlobal*> globalIndex_;
    std::vector<std::unique_ptr<VbsUnit>> units_;
    SlotStack stack_;
    bool optionExplicit_ = false;

    ScriptError pending_;
    bool errPositioned_ = false;
    int32_t errLine_ = 0;
    int32_t errColumn_ = 0;
    int32_t curLine_ = 0;
    int32_t curColumn_ = 0;

    uint64_t stepBudget_ = 0;
    uint64_t steps_ = 0;
    bool aborting_ = false;
    uintptr_t stackLimit_ = 0;
    int callDepth_ = 0;

public:
    // Runs a call that arrives from outside the tree walk (Dispatch::invoke).
    ScriptError callFromOutside(VbsProc* p, VbsObject* me, std::span<Variant> args,
                                Variant& result) {
        ScriptError saved = std::move(pending_);
        bool savedPos = errPositioned_;
        errPositioned_ = false;
        if (stackLimit_ == 0) stackLimit_ = computeStackLimit();
        bool ok = callProcValues(p, me, args, &result);
        ScriptError out;
        if (!ok) out = std::move(pending_);
        pending_ = std::move(saved);
        errPositioned_ = savedPos;
        return out;
    }
};

// ---- VbsObject ----------------------------------------------------------------------

DispId VbsObject::getIdOfName(std::u16string_view name) {
    int32_t id = cls_->findField(name);
    if (id > 0) return cls_->fields[static_cast<size_t>(id - 1)].isPublic ? id : kDispIdUnknown;
    id = cls_->findMember(name);
    if (id > 0 && !cls_->members[static_cast<size_t>(id - 1) - cls_->fields.size()].isPublic)
        return kDispIdUnknown;
    return id > 0 ? id : kDispIdUnknown;
}

ScriptError VbsObject::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                              Variant& result) {
    if (!engineAlive()) return ScriptError(vbsErr::kObjectRequired);
    return engine_->invokeObject(*this, id, kind, args, result);
}

void VbsObject::finalRelease() noexcept {
    if (cls_->terminate && engineAlive()) {
        addRef(); // keeps the handler's own use of Me from freeing the object twice
        engine_->terminate(*this);
    }
    fields.clear();
}

ScriptError VBScriptEngineImpl::invokeObject(VbsObject& obj, DispId id, InvokeKind kind,
                                             std::span<Variant> args, Variant& result) {
    VbsClass& c = obj.cls();
    if (id == kDispIdValue) {
        if (c.defaultMember < 0) return ScriptError(vbsErr::kNoSuchMember);
        id = static_cast<DispId>(c.fields.size() + static_cast<size_t>(c.defaultMember) + 1);
    }
    if (id >= 1 && static_cast<size_t>(id) <= c.fields.size()) {
        Variant& fv = obj.fields[static_cast<size_t>(id - 1)];
        if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef) {
            if (args.empty()) return ScriptError(vbsErr::kWrongArgCount);
            if (args.size() == 1) {
                fv = args[0];
                return {};
            }
            if (!fv.isArray()) return ScriptError(vbsErr::kTypeMismatch);
            std::vector<int32_t> idx;
            for (size_t i = 0; i + 1 < args.size(); ++i) {
                int32_t x;
                if (ScriptError e = toLong(args[i], x)) return e;
                idx.push_back(x);
            }
            Variant* el = fv.asArray()->at(idx.data(), static_cast<int>(idx.size()));
            if (!el) return ScriptError(vbsErr::kSubscriptOutOfRange);
            *el = args.back();
            return {};
        }
        if (args.empty()) {
            result = fv;
            return {};
        }
        if (!fv.isArray()) return ScriptError(vbsErr::kTypeMismatch);
        std::vector<int32_t> idx;
        for (auto& a : args) {
            int32_t x;
            if (ScriptError e = toLong(a, x)) return e;
            idx.push_back(x);
        }
        Variant* el = fv.asArray()->at(idx.data(), static_cast<int>(idx.size()));
        if (!el) return ScriptError(vbsErr::kSubscriptOutOfRange);
        result = *el;
        return {};
    }
    size_t mi = static_cast<size_t>(id) - c.fields.size() - 1;
    if (id < 1 || mi >= c.members.size()) return ScriptError(vbsErr::kNoSuchMember);
    VbsMember& m = c.members[mi];
    VbsProc* p = nullptr;
    switch (kind) {
    case InvokeKind::PropertyPut:
        p = m.let ? m.let : m.set;
        break;
    case InvokeKind::PropertyPutRef:
        p = m.set ? m.set : m.let;
        break;
    default:
        p = m.get ? m.get : m.method;
        break;
    }
    if (!p) return ScriptError(vbsErr::kNoSuchMember);
    return callFromOutside(p, &obj, args, result);
}

ScriptError VBScriptEngineImpl::invokeProc(VbsProc* proc, VbsObject* me, std::span<Variant> args,
                                           Variant& result) {
    return callFromOutside(proc, me, args, result);
}

void VBScriptEngineImpl::terminate(VbsObject& obj) {
    Variant ignored;
    // Errors in Class_Terminate are dropped, as VBScript drops them.
    ScriptError saved = std::move(pending_);
    bool savedPos = errPositioned_;
    callFromOutside(obj.cls().terminate, &obj, {}, ignored);
    pending_ = std::move(saved);
    errPositioned_ = savedPos;
}

// ---- Err -------------------------------------------------------------------------------

namespace {
enum ErrMember : DispId {
    kErrNumber = 0,
    kErrDescription = 1,
    kErrSource,
    kErrHelpFile,
    kErrHelpContext,
    kErrRaise,
    kErrClear
};
}

DispId VbsErrObject::getIdOfName(std::u16string_view name) {
    static constexpr std::pair<std::u16string_view, DispId> kNames[] = {
        {u"number", kErrNumber},     {u"description", kErrDescription}, {u"source", kErrSource},
        {u"helpfile", kErrHelpFile}, {u"helpcontext", kErrHelpContext}, {u"raise", kErrRaise},
        {u"clear", kErrClear}};
    for (auto [n, id] : kNames)
        if (equalsNoCase(name, n)) return id;
    return kDispIdUnknown;
}

ScriptError VbsErrObject::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                 Variant& result) {
    bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    auto text = [&](std::u16string& field) -> ScriptError {
        if (put) {
            if (args.size() != 1) return ScriptError(vbsErr::kWrongArgCount);
            return toString(args[0], field);
        }
        if (!args.empty()) return ScriptError(vbsErr::kWrongArgCount);
        result = Variant::string(field);
        return {};
    };
    switch (id) {
    case kErrNumber:
        if (put) {
            if (args.size() != 1) return ScriptError(vbsErr::kWrongArgCount);
            return toLong(args[0], number);
        }
        if (!args.empty()) return ScriptError(vbsErr::kWrongArgCount);
        result = Variant::long_(number);
        return {};
    case kErrDescription:
        return text(description);
    case kErrSource:
        return text(source);
    case kErrHelpFile:
        return text(helpFile);
    case kErrHelpContext:
        if (put) {
            if (args.size() != 1) return ScriptError(vbsErr::kWrongArgCount);
            return toLong(args[0], helpContext);
        }
        result = Variant::long_(helpContext);
        return {};
    case kErrClear:
        if (!args.empty()) return ScriptError(vbsErr::kWrongArgCount);
        clear();
        return {};
    case kErrRaise: {
        if (args.empty() || args.size() > 5) return ScriptError(vbsErr::kWrongArgCount);
        int32_t n;
        if (ScriptError e = toLong(args[0], n)) return e;
        std::u16string src, desc;
        if (args.size() > 1 && !isMissing(args[1]))
            if (ScriptError e = toString(args[1], src)) return e;
        if (args.size() > 2 && !isMissing(args[2]))
            if (ScriptError e = toString(args[2], desc)) return e;
        if (desc.empty()) {
            desc = std::u16string(vbsErrorMessage(n));
            if (desc.empty()) desc = kVbsUnknownRuntimeError;
        }
        if (n == 0) return ScriptError(vbsErr::kInvalidCall);
        return ScriptError(n, std::move(desc), std::move(src));
    }
    default:
        return ScriptError(vbsErr::kNoSuchMember);
    }
}

ScriptError VbsProcRef::invoke(DispId id, InvokeKind, std::span<Variant> args, Variant& result) {
    if (alive_.expired()) return ScriptError(vbsErr::kObjectRequired);
    if (id != kDispIdValue) return ScriptError(vbsErr::kNoSuchMember);
    return engine_->invokeProc(proc_, nullptr, args, result);
}

// ---- VBScriptEngine ----------------------------------------------------------------------

VBScriptEngine::VBScriptEngine(const ScriptHost& host)
    : impl_(std::make_unique<VBScriptEngineImpl>(host)) {}
VBScriptEngine::~VBScriptEngine() = default;

bool VBScriptEngine::addCode(std::string_view utf8Code, ScriptErrorInfo& err) {
    return impl_->addCode(utf8Code, err);
}
bool VBScriptEngine::executeStatement(std::string_view s, ScriptErrorInfo& err) {
    return impl_->executeStatement(s, err);
}
bool VBScriptEngine::eval(std::string_view e, Variant& result, ScriptErrorInfo& err) {
    return impl_->eval(e, result, err);
}
void VBScriptEngine::setStepBudget(uint64_t steps) {
    impl_->setStepBudget(steps);
}

std::unique_ptr<ScriptEngine> makeVBScriptEngine(const ScriptHost& host) {
    return std::make_unique<VBScriptEngine>(host);
}

} // namespace cronsage
