/*
 * Declares a unit's procedures, classes, constants and variables in the global table, then walks
 * the statement trees and writes into the identifier nodes where their values are found. install
 * is the entry: it builds a Scope for the top-level code, and resolveProc builds one for each
 * procedure body. resolveBlock, resolveStmt and resolveExpr carry that Scope down the tree.
 * Declaring comes first, so a body can name a procedure or class that stands later in the text.
 * Binding may add slots to a procedure, so slotCount is final only afterwards.
 */
#include "script/vbscript/VbsResolver.h"

#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptBuiltins.h"

namespace cronsage {

void VbsResolver::install(VbsUnit& unit, int32_t unitId, const CallerScope* caller) {
    for (auto& p : unit.procs) {
        p->unit = unitId;
        VbsGlobal& g = globals_.declare(p->name);
        g.kind = VbsGlobal::Kind::Procedure;
        g.proc = p.get();
        // Drops the class and the value that an earlier declaration of the same name may have left
        // in the entry.
        g.cls.reset();
        g.value.clear();
    }
    for (auto& c : unit.classes) {
        c->unit = unitId;
        VbsGlobal& g = globals_.declare(c->name);
        g.kind = VbsGlobal::Kind::Class;
        g.cls = c;
        g.proc = nullptr;
    }
    for (auto& [n, v] : unit.consts) {
        VbsGlobal& g = globals_.declare(n);
        g.kind = VbsGlobal::Kind::Constant;
        g.value = v;
    }
    for (auto& n : unit.globalsDeclared)
        globals_.declare(n);
    Scope top;
    top.proc = unit.top.get();
    top.explicitNames = unit.optionExplicit;
    top.unitConsts = &unit.consts;
    if (caller) {
        const std::vector<std::u16string>& names = *caller->names;
        top.global = false;
        // The caller's names go in front, so slot i of this code is slot i of the caller's frame.
        // With 3 caller names, a hidden slot 0 of this code becomes slot 3.
        top.proc->slotNames.insert(top.proc->slotNames.begin(), names.begin(), names.end());
        for (auto& w : top.proc->body)
            shiftSlots(*w, static_cast<int32_t>(names.size()));
        top.proc->slotCount += static_cast<int32_t>(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            if (!names[i].empty()) top.locals.emplace(foldCase(names[i]), static_cast<int32_t>(i));
        top.cls = caller->cls;
        top.consts = caller->consts;
    }
    if (unit.evalExpr) resolveExpr(*unit.evalExpr, top);
    // The top-level code is bound before the procedures. An undeclared name that it turns into a
    // global is then found by the procedures, which would otherwise each make a local of it.
    resolveBlock(unit.top->body, top);
    for (auto& p : unit.procs)
        resolveProc(*p, nullptr, unit);
    for (auto& c : unit.classes)
        for (auto& p : c->procs)
            resolveProc(*p, c.get(), unit);
}

// Hidden slots of code run by Execute sit after the caller's slots.
void VbsResolver::shiftSlots(Stmt& s, int32_t by) {
    // A negative withSlot means that the statement has no hidden slot, so it must stay unchanged.
    if (s.withSlot >= 0) s.withSlot += by;
    if (s.target) shiftExpr(*s.target, by);
    if (s.expr) shiftExpr(*s.expr, by);
    for (auto& b : s.body)
        shiftSlots(*b, by);
    StmtParts* m = s.parts.get();
    if (!m) return;
    if (m->expr2) shiftExpr(*m->expr2, by);
    if (m->expr3) shiftExpr(*m->expr3, by);
    for (auto& d : m->dims) {
        if (d.target) shiftExpr(*d.target, by);
        for (auto& b : d.bounds)
            shiftExpr(*b, by);
    }
    for (auto& b : m->elseBody)
        shiftSlots(*b, by);
    for (auto& c : m->cases) {
        for (auto& t : c.tests) {
            if (t.lo) shiftExpr(*t.lo, by);
            if (t.hi) shiftExpr(*t.hi, by);
        }
        for (auto& b : c.body)
            shiftSlots(*b, by);
    }
}

void VbsResolver::shiftExpr(Expr& e, int32_t by) {
    if (e.withSlot >= 0) e.withSlot += by;
    if (e.left) shiftExpr(*e.left, by);
    if (e.right) shiftExpr(*e.right, by);
    for (auto& a : e.args)
        if (a) shiftExpr(*a, by);
}

void VbsResolver::resolveProc(VbsProc& p, VbsClass* cls, VbsUnit& unit) {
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

void VbsResolver::resolveBlock(Block& b, Scope& s) {
    for (auto& st : b)
        resolveStmt(*st, s);
}

void VbsResolver::resolveStmt(Stmt& st, Scope& s) {
    // In a Call statement the procedure's own name means a call even without arguments, so it must
    // not be bound to the result slot.
    if (st.target) resolveExpr(*st.target, s, st.kind == StmtKind::Call);
    if (st.expr) resolveExpr(*st.expr, s);
    StmtParts* m = st.parts.get();
    if (!m) {
        resolveBlock(st.body, s);
        return;
    }
    if (m->expr2) resolveExpr(*m->expr2, s);
    if (m->expr3) resolveExpr(*m->expr3, s);
    for (auto& d : m->dims) {
        // ReDim declares its variable, also under Option Explicit.
        // Erase declares nothing: an unknown name is an illegal assignment.
        bool saved = s.explicitNames;
        if (st.kind == StmtKind::ReDim) s.explicitNames = false;
        if (st.kind == StmtKind::Erase) s.explicitNames = true;
        resolveExpr(*d.target, s);
        // The bounds are ordinary reads, so they follow the unit's own setting again.
        s.explicitNames = saved;
        for (auto& x : d.bounds)
            resolveExpr(*x, s);
    }
    resolveBlock(st.body, s);
    resolveBlock(m->elseBody, s);
    for (auto& c : m->cases) {
        for (auto& t : c.tests) {
            if (t.lo) resolveExpr(*t.lo, s);
            if (t.hi) resolveExpr(*t.hi, s);
        }
        resolveBlock(c.body, s);
    }
}

// A null list counts as empty, and the first of several equal names wins. The result points into
// the list.
const Variant* VbsResolver::findConst(const ConstList* list, std::u16string_view n) {
    if (!list) return nullptr;
    for (auto& c : *list)
        if (equalsNoCase(c.first, n)) return &c.second;
    return nullptr;
}

void VbsResolver::toLiteral(Expr& e, const Variant& v) {
    if (!e.args.empty() || e.hasParens) {
        // `vbCrLf()`: keep it an error at run time.
        e.ref.kind = RefKind::Constant;
        e.ref.constant = nullptr;
        e.value = v;
        return;
    }
    // The node stops being an identifier, so running it needs no lookup; the value is stored in
    // the tree itself.
    e.kind = ExprKind::Literal;
    e.value = v;
    e.numericLiteral = false; // a constant compares with a string as a value does
    e.stringLiteral = false;
}

// Binds the children first, then the name. The first match wins, in this order: own result,
// procedure constants, class constants, locals, fields, members of the class, script globals, then
// findConstant, findBuiltin and the intrinsics. A script procedure with the name of a built-in
// therefore hides it.
void VbsResolver::resolveExpr(Expr& e, Scope& s, bool callContext) {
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
        // The position counts from 1 and a result of 0 or less means not found: 3 gives index 2.
        if (f > 0) {
            e.ref.kind = RefKind::Field;
            e.ref.index = f - 1;
            return;
        }
        int32_t m = s.cls->findMember(n);
        if (m > 0) {
            e.ref.kind = RefKind::MeMember;
            // Positions from findMember run on after the fields. With 4 fields, a result of 6
            // gives 6 - 1 - 4 = 1.
            e.ref.index = m - 1 - static_cast<int32_t>(s.cls->fields.size());
            return;
        }
    }
    if (VbsGlobal* g = globals_.find(n)) {
        if (g->kind == VbsGlobal::Kind::Constant) return toLiteral(e, g->value);
        e.ref.kind = RefKind::Global;
        // The tree keeps the address of the entry, so entries must not move when the table grows.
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
    // Tested before s.global, so an unknown name under Option Explicit creates neither a global
    // nor a slot.
    if (s.explicitNames) {
        e.ref.kind = RefKind::Late;
        return;
    }
    if (s.global) {
        e.ref.kind = RefKind::Global;
        e.ref.global = &globals_.declare(n);
        return;
    }
    // An undeclared name in a procedure is a local of its own.
    int32_t slot = s.proc->slotCount++;
    // install and resolveProc take a name's position in slotNames as its slot number, so the two
    // counts have to grow together.
    s.proc->slotNames.push_back(n);
    // Later uses of the name in this body now find the same slot instead of adding another.
    s.locals.emplace(foldCase(n), slot);
    e.ref.kind = RefKind::Local;
    e.ref.index = slot;
}

} // namespace cronsage
