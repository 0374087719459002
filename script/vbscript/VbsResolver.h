#pragma once

// Binds the names of a compiled text once, before it runs: every identifier
// learns where its value lives (a frame slot, a global entry, a field or
// member of Me, a built-in, a constant folded to a literal). It also makes the
// text's procedures, classes, constants and variables known as globals.

#include "script/vbscript/VBScriptAst.h"
#include "script/vbscript/VbsGlobalTable.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cronsage {

class VbsResolver {
public:
    using ConstList = std::vector<std::pair<std::u16string, Variant>>;

    // Code run by Execute inside a procedure: the caller's names are its locals.
    struct CallerScope {
        const std::vector<std::u16string>* names = nullptr; // the caller's slot names
        VbsClass* cls = nullptr;                            // the class of Me, if any
        const ConstList* consts = nullptr;                  // the caller's Const values
    };

    explicit VbsResolver(VbsGlobalTable& globals) : globals_(globals) {}

    // Declares the unit's globals and binds every name in it. `optionExplicit`
    // leaves unknown names to be bound when first run (RefKind::Late).
    void install(VbsUnit& unit, int32_t unitId, const CallerScope* caller);

private:
    struct Scope {
        VbsProc* proc = nullptr; // frame owner (top-level code too)
        VbsClass* cls = nullptr;
        bool global = true; // names not found become globals
        bool explicitNames = false;
        std::unordered_map<std::u16string, int32_t> locals;
        const ConstList* consts = nullptr;
        const ConstList* unitConsts = nullptr;
    };

    void shiftSlots(Stmt& s, int32_t by);
    void shiftExpr(Expr& e, int32_t by);
    void resolveProc(VbsProc& p, VbsClass* cls, VbsUnit& unit);
    void resolveBlock(Block& b, Scope& s);
    void resolveStmt(Stmt& st, Scope& s);
    static const Variant* findConst(const ConstList* list, std::u16string_view n);
    void toLiteral(Expr& e, const Variant& v);
    void resolveExpr(Expr& e, Scope& s, bool callContext = false);

    VbsGlobalTable& globals_;
};

} // namespace cronsage
