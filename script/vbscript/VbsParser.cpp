// VbsParser: a whole program, or one expression for Eval.

#include "script/vbscript/VbsParser.h"

namespace cronsage {

bool VbsParser::program() {
    unit_.top = std::make_unique<VbsProc>();
    unit_.top->kind = ProcKind::TopLevel;
    proc_ = unit_.top.get();
    Block& body = unit_.top->body;
    for (;;) {
        // Nothing refers back past a finished top-level statement (a whole
        // procedure or class is one), so its tokens can go.
        t_.releaseBefore(p_);
        lastParen_ = SIZE_MAX;
        skipSeparators();
        if (failed()) return false;
        if (at(Tok::End)) break;
        if (!statement(body, Ctx::TopLevel)) return false;
        if (!endOfStatement(false)) return false;
    }
    return !failed();
}

bool VbsParser::expression() {
    unit_.top = std::make_unique<VbsProc>();
    unit_.top->kind = ProcKind::TopLevel;
    proc_ = unit_.top.get();
    while (at(Tok::Newline))
        ++p_;
    unit_.evalExpr = expr();
    if (!unit_.evalExpr) return false;
    while (at(Tok::Newline))
        ++p_;
    if (!at(Tok::End)) return error(vbsErr::kExpectedEndOfStatement);
    return true;
}

} // namespace cronsage
