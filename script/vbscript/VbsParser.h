#pragma once

// The VBScript parser behind parseVBScript: recursive descent over the
// lexer's tokens into a VbsUnit. One class, one .cpp file per concern:
//   VbsParser.cpp             a whole program, or one expression for Eval
//   VbsParserExpressions.cpp  operators by precedence, primaries, calls, members
//   VbsParserStatements.cpp   statements and blocks (If, Select, loops, With ...)
//   VbsParserDeclarations.cpp Dim, ReDim, Erase, Const, procedures and classes
// A new statement is a keyword case in statement() (VbsParserStatements.cpp),
// a StmtKind in VBScriptAst.h, and its case in VbsInterpreter::exec.

#include "script/vbscript/VBScriptAst.h"
#include "script/vbscript/VBScriptErrors.h"
#include "script/vbscript/VBScriptLexer.h"
#include "script/vbscript/VBScriptParser.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace cronsage {

class VbsParser {
public:
    VbsParser(VbsTokenStream& toks, VbsUnit& unit, VbsParseError& err)
        : t_(toks), unit_(unit), err_(err) {}

    // A whole text (AddCode, ExecuteGlobal, Execute).
    bool program();
    // One expression (Eval).
    bool expression();

private:
    // Deeper nesting than this (expressions or blocks) is refused rather than
    // risking the host's stack.
    static constexpr int kMaxNesting = 200;

    enum class Ctx { TopLevel, Procedure };

    // ---- tokens and nodes (inline: every concern uses them) -------------------
    const Token& cur() const { return t_.at(p_); }
    const Token& peek(size_t n = 1) const { return t_.at(p_ + n); }
    bool at(Tok k) const { return cur().type == k; }
    bool atKw(Kw k) const { return cur().type == Tok::Name && !cur().bracketed && cur().kw == k; }
    bool peekKw(size_t n, Kw k) const {
        const Token& x = peek(n);
        return x.type == Tok::Name && !x.bracketed && x.kw == k;
    }
    bool failed() const { return err_.number != 0; }
    bool error(int32_t number) { return errorAt(number, cur()); }
    bool errorAt(int32_t number, const Token& at) {
        if (!err_.number) {
            err_.number = number;
            err_.line = at.line;
            err_.column = at.column;
        }
        return false;
    }
    bool expect(Tok k, int32_t number) {
        if (!at(k)) return error(number);
        ++p_;
        return true;
    }
    bool expectKw(Kw k, int32_t number) {
        if (!atKw(k)) return error(number);
        ++p_;
        return true;
    }
    bool isNameToken(const Token& x) const {
        return x.type == Tok::Name && (x.bracketed || !x.reserved);
    }
    bool name(std::u16string& out) {
        if (!isNameToken(cur())) return error(vbsErr::kExpectedIdentifier);
        out = cur().text;
        ++p_;
        return true;
    }
    void skipSeparators() {
        while (at(Tok::Newline) || at(Tok::Colon))
            ++p_;
    }
    // `End` closes a statement as a colon would: `Else y = 2 End If`.
    bool atEos(bool inlineIf) const {
        return at(Tok::Newline) || at(Tok::Colon) || at(Tok::End) || atKw(Kw::End) ||
               (inlineIf && atKw(Kw::Else));
    }
    bool endOfStatement(bool inlineIf) {
        if (failed()) return false;
        if (nextComma_ && at(Tok::Comma)) return true; // `Next i, j` closes the enclosing For too
        if (!atEos(inlineIf)) return error(vbsErr::kExpectedEndOfStatement);
        return true;
    }

    ExprPtr node(ExprKind k, const Token& at) {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->line = at.line;
        e->column = at.column;
        return e;
    }
    StmtPtr stmt(StmtKind k, const Token& at) {
        auto s = std::make_unique<Stmt>();
        s->kind = k;
        s->line = at.line;
        s->column = at.column;
        return s;
    }

    int32_t hiddenSlot() {
        proc_->slotNames.emplace_back();
        return proc_->slotCount++;
    }

    struct DepthGuard {
        int& d;
        explicit DepthGuard(int& depth) : d(depth) { ++d; }
        ~DepthGuard() { --d; }
    };

    // ---- expressions (VbsParserExpressions.cpp) --------------------------------
    ExprPtr binary(ExprPtr l, BinaryOp op, ExprPtr r, const Token& at);
    ExprPtr expr();
    using Level = ExprPtr (VbsParser::*)();
    ExprPtr leftAssoc(Level next, std::initializer_list<std::pair<Kw, BinaryOp>> ops);
    ExprPtr impExpr();
    ExprPtr eqvExpr();
    ExprPtr xorExpr();
    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr compareExpr();
    template <class F>
    ExprPtr tokAssoc(F next, std::initializer_list<std::pair<Tok, BinaryOp>> ops, Kw kw = Kw::None,
                     BinaryOp kwOp = BinaryOp::Add);
    ExprPtr concatExpr();
    ExprPtr addExpr();
    ExprPtr modExpr();
    ExprPtr intDivExpr();
    ExprPtr mulExpr();
    ExprPtr powExpr();
    ExprPtr unaryExpr();
    ExprPtr primary();
    bool argList(std::vector<ExprPtr>& args);
    ExprPtr postfix(ExprPtr base);

    // ---- statements (VbsParserStatements.cpp) ----------------------------------
    bool block(Block& out, const std::function<bool()>& isEnd, int32_t missingEnd);
    bool statement(Block& out, Ctx ctx, bool inlineIf = false);
    static bool assignable(const Expr& e);
    bool callOrAssign(Block& out, bool inlineIf, bool mustAssign = false);
    bool ifStmt(Block& out);
    bool inlineStatements(Block& out);
    bool atInlineEnd() const;
    bool selectStmt(Block& out);
    bool forStmt(Block& out);
    bool closeFor(Block& body);
    bool doStmt(Block& out);
    bool whileStmt(Block& out);
    bool exitStmt(Block& out);
    bool withStmt(Block& out);
    bool onError(Block& out);

    // ---- declarations (VbsParserDeclarations.cpp) ------------------------------
    bool declareLocal(const std::u16string& n, const Token& at);
    bool dim(Block& out, bool declare);
    bool redim(Block& out);
    bool eraseStmt(Block& out);
    bool constDecl();
    bool procedure(bool isPublic, VbsClass* cls);
    bool addClassProc(VbsClass& cls, std::unique_ptr<VbsProc> proc, const Token& at);
    bool classDecl();

    // Reading a token lexes it on demand: a stream, even for the const
    // questions about the current token.
    VbsTokenStream& t_;
    size_t p_ = 0;
    VbsUnit& unit_;
    VbsParseError& err_;
    VbsProc* proc_ = nullptr;
    VbsClass* class_ = nullptr;
    std::vector<int32_t> withSlots_;
    struct Loops {
        int doDepth = 0;
        int forDepth = 0;
    } loops_;
    // The text's names by folded case, so that a big text with many
    // procedures, globals or constants is checked for redefinitions in
    // linear time: procedure name -> index in unit_.procs.
    std::unordered_map<std::u16string, size_t> procIndex_;
    std::unordered_set<std::u16string> globalNames_;
    std::unordered_set<std::u16string> globalConsts_;
    int depth_ = 0;
    size_t lastParen_ = SIZE_MAX;
    bool nextComma_ = false;
};

} // namespace cronsage
