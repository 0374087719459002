#include "script/vbscript/VBScriptParser.h"

#include "script/vbscript/VBScriptErrors.h"
#include "script/vbscript/VBScriptLexer.h"
#include "script/core/VariantOps.h"

#include <functional>

namespace cronsage {

namespace {

// Deeper nesting than this (expressions or blocks) is refused rather than
// risking the host's stack.
constexpr int kMaxNesting = 200;

class Parser {
public:
    Parser(std::vector<Token> toks, VbsUnit& unit, VbsParseError& err)
        : t_(std::move(toks)), unit_(unit), err_(err) {}

    bool program() {
        unit_.top = std::make_unique<VbsProc>();
        unit_.top->kind = ProcKind::TopLevel;
        proc_ = unit_.top.get();
        Block& body = unit_.top->body;
        for (;;) {
            skipSeparators();
            if (failed()) return false;
            if (at(Tok::End)) break;
            if (!statement(body, Ctx::TopLevel)) return false;
            if (!endOfStatement(false)) return false;
        }
        return !failed();
    }

    bool expression() {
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

private:
    enum class Ctx { TopLevel, Procedure };

    // ---- token helpers ------------------------------------------------------
    const Token& cur() const { return t_[p_]; }
    const Token& peek(size_t n = 1) const { return t_[std::min(p_ + n, t_.size() - 1)]; }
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
    bool atEos(bool inlineIf) const {
        return at(Tok::Newline) || at(Tok::Colon) || at(Tok::End) || (inlineIf && atKw(Kw::Else));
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

    // ---- expressions ---------------------------------------------------------
    ExprPtr binary(ExprPtr l, BinaryOp op, ExprPtr r, const Token& at) {
        auto e = node(ExprKind::Binary, at);
        e->binOp = op;
        e->left = std::move(l);
        e->right = std::move(r);
        return e;
    }

    ExprPtr expr() {
        DepthGuard g(depth_);
        if (depth_ > kMaxNesting) {
            error(vbsErr::kOutOfStack);
            return nullptr;
        }
        return impExpr();
    }

    using Level = ExprPtr (Parser::*)();
    ExprPtr leftAssoc(Level next, std::initializer_list<std::pair<Kw, BinaryOp>> ops) {
        ExprPtr l = (this->*next)();
        while (l) {
            bool matched = false;
            for (auto [kw, op] : ops) {
                if (atKw(kw)) {
                    const Token& at = cur();
                    ++p_;
                    ExprPtr r = (this->*next)();
                    if (!r) return nullptr;
                    l = binary(std::move(l), op, std::move(r), at);
                    matched = true;
                    break;
                }
            }
            if (!matched) break;
        }
        return l;
    }
    ExprPtr impExpr() { return leftAssoc(&Parser::eqvExpr, {{Kw::Imp, BinaryOp::Imp}}); }
    ExprPtr eqvExpr() { return leftAssoc(&Parser::xorExpr, {{Kw::Eqv, BinaryOp::Eqv}}); }
    ExprPtr xorExpr() { return leftAssoc(&Parser::orExpr, {{Kw::Xor, BinaryOp::Xor}}); }
    ExprPtr orExpr() { return leftAssoc(&Parser::andExpr, {{Kw::Or, BinaryOp::Or}}); }
    ExprPtr andExpr() { return leftAssoc(&Parser::notExpr, {{Kw::And, BinaryOp::And}}); }

    ExprPtr notExpr() {
        if (atKw(Kw::Not)) {
            DepthGuard g(depth_);
            if (depth_ > kMaxNesting) {
                error(vbsErr::kOutOfStack);
                return nullptr;
            }
            auto e = node(ExprKind::Unary, cur());
            ++p_;
            e->unOp = UnaryOp::Not;
            e->left = notExpr();
            if (!e->left) return nullptr;
            return e;
        }
        return compareExpr();
    }

    ExprPtr compareExpr() {
        ExprPtr l = concatExpr();
        while (l) {
            const Token& at = cur();
            BinaryOp op;
            bool isIs = false;
            switch (at.type) {
            case Tok::Eq:
                op = BinaryOp::Eq;
                break;
            case Tok::Ne:
                op = BinaryOp::Ne;
                break;
            case Tok::Lt:
                op = BinaryOp::Lt;
                break;
            case Tok::Gt:
                op = BinaryOp::Gt;
                break;
            case Tok::Le:
                op = BinaryOp::Le;
                break;
            case Tok::Ge:
                op = BinaryOp::Ge;
                break;
            default:
                if (atKw(Kw::Is)) {
                    isIs = true;
                    op = BinaryOp::Eq;
                    break;
                }
                return l;
            }
            ++p_;
            ExprPtr r = concatExpr();
            if (!r) return nullptr;
            if (isIs) {
                auto e = node(ExprKind::Is, at);
                e->left = std::move(l);
                e->right = std::move(r);
                l = std::move(e);
            } else {
                l = binary(std::move(l), op, std::move(r), at);
            }
        }
        return l;
    }

    template <class F>
    ExprPtr tokAssoc(F next, std::initializer_list<std::pair<Tok, BinaryOp>> ops, Kw kw = Kw::None,
                     BinaryOp kwOp = BinaryOp::Add) {
        ExprPtr l = next();
        while (l) {
            const Token& at = cur();
            bool matched = false;
            BinaryOp op = BinaryOp::Add;
            for (auto [tk, o] : ops)
                if (at.type == tk) {
                    matched = true;
                    op = o;
                    break;
                }
            if (!matched && kw != Kw::None && atKw(kw)) {
                matched = true;
                op = kwOp;
            }
            if (!matched) break;
            ++p_;
            ExprPtr r = next();
            if (!r) return nullptr;
            l = binary(std::move(l), op, std::move(r), at);
        }
        return l;
    }
    ExprPtr concatExpr() {
        return tokAssoc([this] { return addExpr(); }, {{Tok::Amp, BinaryOp::Concat}});
    }
    ExprPtr addExpr() {
        return tokAssoc([this] { return modExpr(); },
                        {{Tok::Plus, BinaryOp::Add}, {Tok::Minus, BinaryOp::Sub}});
    }
    ExprPtr modExpr() {
        return tokAssoc([this] { return intDivExpr(); }, {}, Kw::Mod, BinaryOp::Mod);
    }
    ExprPtr intDivExpr() {
        return tokAssoc([this] { return mulExpr(); }, {{Tok::Backslash, BinaryOp::IntDiv}});
    }
    ExprPtr mulExpr() {
        return tokAssoc([this] { return powExpr(); },
                        {{Tok::Star, BinaryOp::Mul}, {Tok::Slash, BinaryOp::Div}});
    }
    // Unary minus binds tighter than ^ in VBScript: -3^2 is 9.
    ExprPtr powExpr() {
        return tokAssoc([this] { return unaryExpr(); }, {{Tok::Caret, BinaryOp::Pow}});
    }

    ExprPtr unaryExpr() {
        if (at(Tok::Minus) || at(Tok::Plus)) {
            DepthGuard g(depth_);
            if (depth_ > kMaxNesting) {
                error(vbsErr::kOutOfStack);
                return nullptr;
            }
            const Token& at = cur();
            bool neg = at.type == Tok::Minus;
            ++p_;
            ExprPtr operand = unaryExpr();
            if (!operand) return nullptr;
            if (operand->kind == ExprKind::Literal && operand->numericLiteral) {
                // Fold: -32768 is a Long literal negated, as VBScript types it.
                if (neg) {
                    Variant r;
                    if (!opNeg(operand->value, r))
                        operand->value = std::move(r);
                    else {
                        auto e = node(ExprKind::Unary, at);
                        e->unOp = UnaryOp::Neg;
                        e->left = std::move(operand);
                        return e;
                    }
                }
                return operand;
            }
            auto e = node(ExprKind::Unary, at);
            e->unOp = neg ? UnaryOp::Neg : UnaryOp::Plus;
            e->left = std::move(operand);
            return e;
        }
        return primary();
    }

    ExprPtr primary() {
        DepthGuard g(depth_);
        if (depth_ > kMaxNesting) {
            error(vbsErr::kOutOfStack);
            return nullptr;
        }
        const Token& at = cur();
        switch (at.type) {
        case Tok::Number: {
            auto e = node(ExprKind::Literal, at);
            e->value = at.value;
            e->numericLiteral = true;
            ++p_;
            return e;
        }
        case Tok::String: {
            auto e = node(ExprKind::Literal, at);
            e->value = Variant::string(at.text);
            ++p_;
            return e;
        }
        case Tok::Date: {
            auto e = node(ExprKind::Literal, at);
            e->value = at.value;
            ++p_;
            return e;
        }
        case Tok::LParen: {
            ++p_;
            auto e = node(ExprKind::Paren, at);
            e->left = expr();
            if (!e->left) return nullptr;
            if (!expect(Tok::RParen, vbsErr::kExpectedRParen)) return nullptr;
            return postfix(std::move(e));
        }
        case Tok::Dot:
            return postfix(nullptr);
        case Tok::Name:
            if (!at.bracketed) {
                switch (at.kw) {
                case Kw::True:
                case Kw::False: {
                    auto e = node(ExprKind::Literal, at);
                    e->value = Variant::boolean(at.kw == Kw::True);
                    ++p_;
                    return e;
                }
                case Kw::Empty: {
                    auto e = node(ExprKind::Literal, at);
                    ++p_;
                    return e;
                }
                case Kw::Null: {
                    auto e = node(ExprKind::Literal, at);
                    e->value = Variant::null();
                    ++p_;
                    return e;
                }
                case Kw::Nothing: {
                    auto e = node(ExprKind::Literal, at);
                    e->value = Variant::object(nullptr);
                    ++p_;
                    return e;
                }
                case Kw::New: {
                    ++p_;
                    auto e = node(ExprKind::New, at);
                    if (!name(e->name)) return nullptr;
                    return e;
                }
                case Kw::Me:
                    return postfix(nullptr);
                default:
                    break;
                }
            }
            if (!isNameToken(at)) {
                error(vbsErr::kExpectedExpression);
                return nullptr;
            }
            return postfix(nullptr);
        default:
            error(vbsErr::kExpectedExpression);
            return nullptr;
        }
    }

    // Argument list after '(' (consumed here); omitted arguments are null.
    bool argList(std::vector<ExprPtr>& args) {
        ++p_; // (
        if (at(Tok::RParen)) {
            ++p_;
            return true;
        }
        for (;;) {
            if (at(Tok::Comma))
                args.push_back(nullptr);
            else {
                ExprPtr a = expr();
                if (!a) return false;
                args.push_back(std::move(a));
            }
            if (at(Tok::Comma)) {
                ++p_;
                if (at(Tok::RParen)) {
                    args.push_back(nullptr);
                }
                continue;
            }
            return expect(Tok::RParen, vbsErr::kExpectedRParen);
        }
    }

    // A name, `.name`, `Me` or a parenthesised value followed by any number of
    // `.member` and `(args)`. `lastParen_` remembers where the final argument
    // list began, for call statements that turn out to have more arguments.
    ExprPtr postfix(ExprPtr base) {
        lastParen_ = SIZE_MAX;
        ExprPtr e = std::move(base);
        if (!e) {
            const Token& at = cur();
            if (at.type == Tok::Dot) {
                ++p_;
                if (withSlots_.empty()) {
                    e = node(ExprKind::Member, at);
                    e->withSlot = -1;
                } else {
                    e = node(ExprKind::Member, at);
                    e->withSlot = withSlots_.back();
                }
                if (cur().type != Tok::Name) {
                    error(vbsErr::kExpectedIdentifier);
                    return nullptr;
                }
                e->name = cur().text;
                ++p_;
            } else if (at.type == Tok::Name && !at.bracketed && at.kw == Kw::Me) {
                if (!class_) {
                    error(vbsErr::kInvalidMe);
                    return nullptr;
                }
                e = node(ExprKind::Me, at);
                ++p_;
            } else {
                e = node(ExprKind::Ident, at);
                e->name = at.text;
                ++p_;
            }
        }
        for (;;) {
            if (at(Tok::LParen)) {
                size_t parenPos = p_;
                if ((e->kind == ExprKind::Ident || e->kind == ExprKind::Member) && !e->hasParens) {
                    e->hasParens = true;
                    if (!argList(e->args)) return nullptr;
                } else {
                    auto a = node(ExprKind::Apply, cur());
                    a->left = std::move(e);
                    a->hasParens = true;
                    if (!argList(a->args)) return nullptr;
                    e = std::move(a);
                }
                lastParen_ = parenPos;
                continue;
            }
            if (at(Tok::Dot) && !cur().spaceBefore) {
                const Token& dot = cur();
                ++p_;
                if (cur().type != Tok::Name) {
                    error(vbsErr::kExpectedIdentifier);
                    return nullptr;
                }
                auto m = node(ExprKind::Member, dot);
                m->name = cur().text;
                ++p_;
                m->left = std::move(e);
                e = std::move(m);
                lastParen_ = SIZE_MAX;
                continue;
            }
            return e;
        }
    }

    // ---- statements -------------------------------------------------------------
    bool block(Block& out, const std::function<bool()>& isEnd, int32_t missingEnd) {
        DepthGuard g(depth_);
        if (depth_ > kMaxNesting) return error(vbsErr::kOutOfStack);
        for (;;) {
            skipSeparators();
            if (at(Tok::End)) return error(missingEnd);
            if (isEnd()) return true;
            if (!statement(out, Ctx::Procedure)) return false;
            if (!endOfStatement(false)) return false;
        }
    }

    bool statement(Block& out, Ctx ctx, bool inlineIf = false) {
        if (failed()) return false;
        const Token& at = cur();
        if (at.type == Tok::Dot) return callOrAssign(out, inlineIf);
        if (at.type != Tok::Name) return error(vbsErr::kExpectedStatement);
        if (at.bracketed) return callOrAssign(out, inlineIf);
        switch (at.kw) {
        case Kw::Dim:
            ++p_;
            return dim(out, true);
        case Kw::ReDim:
            return redim(out);
        case Kw::Const:
            ++p_;
            return constDecl();
        case Kw::Public:
        case Kw::Private: {
            if (proc_ != unit_.top.get() || inlineIf) return error(vbsErr::kExpectedStatement);
            bool isPublic = at.kw == Kw::Public;
            ++p_;
            if (atKw(Kw::Sub) || atKw(Kw::Function) || atKw(Kw::Property) || atKw(Kw::Default))
                return procedure(isPublic, nullptr);
            if (atKw(Kw::Const)) {
                ++p_;
                return constDecl();
            }
            return dim(out, true);
        }
        case Kw::Sub:
        case Kw::Function:
            if (ctx != Ctx::TopLevel || inlineIf) return error(vbsErr::kExpectedStatement);
            return procedure(true, nullptr);
        case Kw::Class:
            if (ctx != Ctx::TopLevel || inlineIf) return error(vbsErr::kExpectedStatement);
            return classDecl();
        case Kw::If:
            return ifStmt(out);
        case Kw::Select:
            return selectStmt(out);
        case Kw::For:
            return forStmt(out);
        case Kw::Do:
            return doStmt(out);
        case Kw::While:
            return whileStmt(out);
        case Kw::Exit:
            return exitStmt(out);
        case Kw::With:
            return withStmt(out);
        case Kw::On:
            return onError(out);
        case Kw::Erase:
            return eraseStmt(out);
        case Kw::Option:
            ++p_;
            if (!atKw(Kw::Explicit)) return error(vbsErr::kSyntax);
            ++p_;
            unit_.optionExplicit = true;
            return true;
        case Kw::Randomize: {
            if (peek().type == Tok::Eq || peek().type == Tok::Dot) break;
            auto s = stmt(StmtKind::Randomize, at);
            ++p_;
            if (!atEos(inlineIf)) {
                s->expr = expr();
                if (!s->expr) return false;
            }
            out.push_back(std::move(s));
            return true;
        }
        case Kw::Call: {
            auto s = stmt(StmtKind::Call, at);
            ++p_;
            if (!(at.type == Tok::Name) ||
                !(isNameToken(cur()) || atKw(Kw::Me) || at.type == Tok::Dot)) {
                if (!isNameToken(cur()) && !atKw(Kw::Me) && !this->at(Tok::Dot))
                    return error(vbsErr::kExpectedIdentifier);
            }
            s->target = postfix(nullptr);
            if (!s->target) return false;
            out.push_back(std::move(s));
            return true;
        }
        case Kw::Set: {
            auto s = stmt(StmtKind::SetAssign, at);
            ++p_;
            s->target = postfix(nullptr);
            if (!s->target) return false;
            if (!assignable(*s->target)) return error(vbsErr::kExpectedIdentifier);
            if (!expect(Tok::Eq, vbsErr::kExpectedEquals)) return false;
            s->expr = expr();
            if (!s->expr) return false;
            out.push_back(std::move(s));
            return true;
        }
        case Kw::Let:
            ++p_;
            return callOrAssign(out, inlineIf, true);
        case Kw::Stop:
            ++p_;
            return true;
        case Kw::Me:
            return callOrAssign(out, inlineIf);
        default:
            break;
        }
        if (at.reserved) return error(vbsErr::kExpectedStatement);
        return callOrAssign(out, inlineIf);
    }

    static bool assignable(const Expr& e) {
        return e.kind == ExprKind::Ident || e.kind == ExprKind::Member || e.kind == ExprKind::Apply;
    }

    bool callOrAssign(Block& out, bool inlineIf, bool mustAssign = false) {
        const Token& at = cur();
        ExprPtr target = postfix(nullptr);
        if (!target) return false;
        if (this->at(Tok::Eq)) {
            if (!assignable(*target)) return error(vbsErr::kExpectedStatement);
            ++p_;
            auto s = stmt(StmtKind::Assign, at);
            s->expr = expr();
            if (!s->expr) return false;
            // s = s & x builds the string in place.
            if (target->kind == ExprKind::Ident && !target->hasParens &&
                s->expr->kind == ExprKind::Binary && s->expr->binOp == BinaryOp::Concat &&
                s->expr->left->kind == ExprKind::Ident && !s->expr->left->hasParens &&
                equalsNoCase(s->expr->left->name, target->name)) {
                s->kind = StmtKind::Append;
                s->expr = std::move(s->expr->right);
            }
            s->target = std::move(target);
            out.push_back(std::move(s));
            return true;
        }
        if (mustAssign) return error(vbsErr::kExpectedEquals);
        if (target->kind != ExprKind::Ident && target->kind != ExprKind::Member &&
            target->kind != ExprKind::Apply && target->kind != ExprKind::Me)
            return error(vbsErr::kExpectedStatement);
        auto s = stmt(StmtKind::Call, at);
        if (atEos(inlineIf)) {
            // `f(a)` as a statement passes (a) by value; `f(a, b)` needs Call.
            if (target->kind == ExprKind::Apply) return errorAt(vbsErr::kParensOnSubCall, at);
            if (target->hasParens && target->args.size() > 1)
                return errorAt(vbsErr::kParensOnSubCall, at);
            if (target->hasParens && target->args.size() == 1 && target->args[0]) {
                auto paren = node(ExprKind::Paren, at);
                paren->left = std::move(target->args[0]);
                target->args[0] = std::move(paren);
            }
            s->target = std::move(target);
            out.push_back(std::move(s));
            return true;
        }
        // More follows: arguments without parentheses. If the name ended with
        // a parenthesised group, that group was the start of the first argument.
        if (target->kind != ExprKind::Ident && target->kind != ExprKind::Member)
            return error(vbsErr::kExpectedEndOfStatement);
        if (target->hasParens) {
            if (lastParen_ == SIZE_MAX) return error(vbsErr::kExpectedEndOfStatement);
            p_ = lastParen_;
            target->hasParens = false;
            target->args.clear();
        }
        for (;;) {
            if (this->at(Tok::Comma))
                target->args.push_back(nullptr);
            else {
                ExprPtr a = expr();
                if (!a) return false;
                target->args.push_back(std::move(a));
            }
            if (this->at(Tok::Comma)) {
                ++p_;
                if (atEos(inlineIf)) target->args.push_back(nullptr);
                continue;
            }
            break;
        }
        s->target = std::move(target);
        out.push_back(std::move(s));
        return true;
    }

    bool declareLocal(const std::u16string& n, const Token& at) {
        if (proc_ == unit_.top.get()) {
            for (auto& g : unit_.globalsDeclared)
                if (equalsNoCase(g, n)) return errorAt(vbsErr::kNameRedefined, at);
            unit_.globalsDeclared.push_back(n);
            return true;
        }
        for (auto& s : proc_->slotNames)
            if (!s.empty() && equalsNoCase(s, n)) return errorAt(vbsErr::kNameRedefined, at);
        proc_->slotNames.push_back(n);
        ++proc_->slotCount;
        return true;
    }

    bool dim(Block& out, bool declare) {
        auto s = stmt(StmtKind::Dim, cur());
        for (;;) {
            const Token& at = cur();
            DimItem item;
            std::u16string n;
            if (!name(n)) return false;
            if (declare && !declareLocal(n, at)) return false;
            item.target = node(ExprKind::Ident, at);
            item.target->name = n;
            if (this->at(Tok::LParen)) {
                item.isArray = true;
                ++p_;
                if (!this->at(Tok::RParen)) {
                    for (;;) {
                        ExprPtr b = expr();
                        if (!b) return false;
                        item.bounds.push_back(std::move(b));
                        if (this->at(Tok::Comma)) {
                            ++p_;
                            continue;
                        }
                        break;
                    }
                }
                if (!expect(Tok::RParen, vbsErr::kExpectedRParen)) return false;
            }
            if (item.isArray) s->dims.push_back(std::move(item));
            if (this->at(Tok::Comma)) {
                ++p_;
                continue;
            }
            break;
        }
        if (!s->dims.empty()) out.push_back(std::move(s));
        return true;
    }

    bool redim(Block& out) {
        auto s = stmt(StmtKind::ReDim, cur());
        ++p_;
        if (atKw(Kw::Preserve)) {
            s->preserve = true;
            ++p_;
        }
        for (;;) {
            const Token& at = cur();
            DimItem item;
            std::u16string n;
            if (!name(n)) return false;
            item.target = node(ExprKind::Ident, at);
            item.target->name = n;
            item.isArray = true;
            if (!expect(Tok::LParen, vbsErr::kExpectedLParen)) return false;
            for (;;) {
                ExprPtr b = expr();
                if (!b) return false;
                item.bounds.push_back(std::move(b));
                if (this->at(Tok::Comma)) {
                    ++p_;
                    continue;
                }
                break;
            }
            if (!expect(Tok::RParen, vbsErr::kExpectedRParen)) return false;
            s->dims.push_back(std::move(item));
            if (this->at(Tok::Comma)) {
                ++p_;
                continue;
            }
            break;
        }
        out.push_back(std::move(s));
        return true;
    }

    bool eraseStmt(Block& out) {
        auto s = stmt(StmtKind::Erase, cur());
        ++p_;
        for (;;) {
            const Token& at = cur();
            DimItem item;
            std::u16string n;
            if (!name(n)) return false;
            item.target = node(ExprKind::Ident, at);
            item.target->name = n;
            s->dims.push_back(std::move(item));
            if (this->at(Tok::Comma)) {
                ++p_;
                continue;
            }
            break;
        }
        out.push_back(std::move(s));
        return true;
    }

    bool constDecl() {
        for (;;) {
            const Token& at = cur();
            std::u16string n;
            if (!name(n)) return false;
            if (!expect(Tok::Eq, vbsErr::kExpectedEquals)) return false;
            // A literal, optionally signed or parenthesised.
            bool neg = false;
            int parens = 0;
            while (this->at(Tok::LParen)) {
                ++parens;
                ++p_;
            }
            while (this->at(Tok::Minus) || this->at(Tok::Plus)) {
                if (this->at(Tok::Minus)) neg = !neg;
                ++p_;
            }
            Variant v;
            const Token& lit = cur();
            if (lit.type == Tok::Number || lit.type == Tok::Date)
                v = lit.value;
            else if (lit.type == Tok::String)
                v = Variant::string(lit.text);
            else if (atKw(Kw::True) || atKw(Kw::False))
                v = Variant::boolean(lit.kw == Kw::True);
            else if (atKw(Kw::Empty))
                v = Variant();
            else if (atKw(Kw::Null))
                v = Variant::null();
            else if (atKw(Kw::Nothing))
                v = Variant::object(nullptr);
            else
                return error(vbsErr::kExpectedLiteral);
            ++p_;
            while (parens-- > 0)
                if (!expect(Tok::RParen, vbsErr::kExpectedRParen)) return false;
            if (neg) {
                Variant r;
                if (opNeg(v, r)) return errorAt(vbsErr::kExpectedLiteral, lit);
                v = std::move(r);
            }
            auto& list = proc_ == unit_.top.get() ? unit_.consts : proc_->consts;
            for (auto& c : list)
                if (equalsNoCase(c.first, n)) return errorAt(vbsErr::kNameRedefined, at);
            if (proc_ != unit_.top.get()) {
                for (auto& s : proc_->slotNames)
                    if (!s.empty() && equalsNoCase(s, n))
                        return errorAt(vbsErr::kNameRedefined, at);
            }
            list.emplace_back(n, std::move(v));
            if (this->at(Tok::Comma)) {
                ++p_;
                continue;
            }
            return true;
        }
    }

    bool ifStmt(Block& out) {
        auto s = stmt(StmtKind::If, cur());
        ++p_;
        s->expr = expr();
        if (!s->expr) return false;
        if (!expectKw(Kw::Then, vbsErr::kExpectedThen)) return false;
        if (at(Tok::Newline) || (at(Tok::Colon) && false)) {
            // Block form.
            auto isEnd = [this] {
                return atKw(Kw::ElseIf) || atKw(Kw::Else) || (atKw(Kw::End) && peekKw(1, Kw::If));
            };
            if (!block(s->body, isEnd, vbsErr::kExpectedEnd)) return false;
            Stmt* tail = s.get();
            while (atKw(Kw::ElseIf)) {
                auto e = stmt(StmtKind::If, cur());
                ++p_;
                e->expr = expr();
                if (!e->expr) return false;
                if (!expectKw(Kw::Then, vbsErr::kExpectedThen)) return false;
                if (!block(e->body, isEnd, vbsErr::kExpectedEnd)) return false;
                Stmt* next = e.get();
                tail->elseBody.push_back(std::move(e));
                tail = next;
            }
            if (atKw(Kw::Else)) {
                ++p_;
                auto endOnly = [this] { return atKw(Kw::End) && peekKw(1, Kw::If); };
                if (!block(tail->elseBody, endOnly, vbsErr::kExpectedEnd)) return false;
            }
            p_ += 2; // End If
            out.push_back(std::move(s));
            return true;
        }
        // Single-line form: statements up to the end of the line.
        if (!inlineStatements(s->body)) return false;
        if (atKw(Kw::Else)) {
            ++p_;
            if (!inlineStatements(s->elseBody)) return false;
        }
        if (atKw(Kw::End) && peekKw(1, Kw::If)) p_ += 2; // tolerated: `If a Then b End If`
        out.push_back(std::move(s));
        return true;
    }

    bool inlineStatements(Block& out) {
        DepthGuard g(depth_);
        if (depth_ > kMaxNesting) return error(vbsErr::kOutOfStack);
        for (;;) {
            while (at(Tok::Colon))
                ++p_;
            if (at(Tok::Newline) || at(Tok::End) || atKw(Kw::Else)) return true;
            if (atKw(Kw::End) && peekKw(1, Kw::If)) return true;
            if (!statement(out, Ctx::Procedure, true)) return false;
            if (atKw(Kw::End) && peekKw(1, Kw::If)) return true;
            if (!endOfStatement(true)) return false;
        }
    }

    bool selectStmt(Block& out) {
        auto s = stmt(StmtKind::Select, cur());
        ++p_;
        if (!expectKw(Kw::Case, vbsErr::kExpectedCase)) return false;
        s->expr = expr();
        if (!s->expr) return false;
        if (!endOfStatement(false)) return false;
        skipSeparators();
        auto isEnd = [this] { return atKw(Kw::Case) || (atKw(Kw::End) && peekKw(1, Kw::Select)); };
        while (atKw(Kw::Case)) {
            ++p_;
            CaseClause c;
            if (atKw(Kw::Else)) {
                ++p_;
            } else {
                for (;;) {
                    CaseClause::Test t;
                    if (atKw(Kw::Is)) {
                        ++p_;
                        t.isCompare = true;
                        switch (cur().type) {
                        case Tok::Eq:
                            t.op = BinaryOp::Eq;
                            break;
                        case Tok::Ne:
                            t.op = BinaryOp::Ne;
                            break;
                        case Tok::Lt:
                            t.op = BinaryOp::Lt;
                            break;
                        case Tok::Gt:
                            t.op = BinaryOp::Gt;
                            break;
                        case Tok::Le:
                            t.op = BinaryOp::Le;
                            break;
                        case Tok::Ge:
                            t.op = BinaryOp::Ge;
                            break;
                        default:
                            return error(vbsErr::kSyntax);
                        }
                        ++p_;
                    }
                    t.lo = expr();
                    if (!t.lo) return false;
                    if (!t.isCompare && atKw(Kw::To)) {
                        ++p_;
                        t.hi = expr();
                        if (!t.hi) return false;
                    }
                    c.tests.push_back(std::move(t));
                    if (at(Tok::Comma)) {
                        ++p_;
                        continue;
                    }
                    break;
                }
            }
            if (!atEos(false)) return error(vbsErr::kExpectedEndOfStatement);
            if (!block(c.body, isEnd, vbsErr::kExpectedEnd)) return false;
            bool isElse = c.tests.empty();
            s->cases.push_back(std::move(c));
            if (isElse && atKw(Kw::Case)) return error(vbsErr::kExpectedEnd);
        }
        if (!(atKw(Kw::End) && peekKw(1, Kw::Select))) return error(vbsErr::kExpectedEnd);
        p_ += 2;
        out.push_back(std::move(s));
        return true;
    }

    bool forStmt(Block& out) {
        const Token& at = cur();
        ++p_;
        ++loops_.forDepth;
        if (atKw(Kw::Each)) {
            ++p_;
            auto s = stmt(StmtKind::ForEach, at);
            const Token& v = cur();
            std::u16string n;
            if (!name(n)) return false;
            s->target = node(ExprKind::Ident, v);
            s->target->name = n;
            if (!expectKw(Kw::In, vbsErr::kExpectedIn)) return false;
            s->expr = expr();
            if (!s->expr) return false;
            if (!endOfStatement(false)) return false;
            if (!closeFor(s->body)) return false;
            --loops_.forDepth;
            out.push_back(std::move(s));
            return true;
        }
        auto s = stmt(StmtKind::For, at);
        const Token& v = cur();
        std::u16string n;
        if (!isNameToken(v)) return error(vbsErr::kInvalidForVariable);
        name(n);
        s->target = node(ExprKind::Ident, v);
        s->target->name = n;
        if (!expect(Tok::Eq, vbsErr::kExpectedEquals)) return false;
        s->expr = expr();
        if (!s->expr) return false;
        if (!expectKw(Kw::To, vbsErr::kExpectedTo)) return false;
        s->expr2 = expr();
        if (!s->expr2) return false;
        if (atKw(Kw::Step)) {
            ++p_;
            s->expr3 = expr();
            if (!s->expr3) return false;
        }
        if (!endOfStatement(false)) return false;
        if (!closeFor(s->body)) return false;
        --loops_.forDepth;
        out.push_back(std::move(s));
        return true;
    }

    // The body up to `Next [name]`, or up to the `, name` left by an inner
    // loop's `Next inner, outer`.
    bool closeFor(Block& body) {
        if (!block(
                body, [this] { return atKw(Kw::Next) || (nextComma_ && at(Tok::Comma)); },
                vbsErr::kExpectedNext))
            return false;
        nextComma_ = false;
        ++p_; // Next or ,
        if (isNameToken(cur())) {
            ++p_;
            if (at(Tok::Comma)) nextComma_ = true;
        }
        return true;
    }

    bool doStmt(Block& out) {
        auto s = stmt(StmtKind::Do, cur());
        ++p_;
        ++loops_.doDepth;
        if (atKw(Kw::While) || atKw(Kw::Until)) {
            s->untilLoop = atKw(Kw::Until);
            ++p_;
            s->expr = expr();
            if (!s->expr) return false;
        }
        if (!atEos(false)) return error(vbsErr::kExpectedWhileUntilEos);
        if (!block(
                s->body, [this] { return atKw(Kw::Loop); }, vbsErr::kExpectedLoop))
            return false;
        ++p_;
        if (atKw(Kw::While) || atKw(Kw::Until)) {
            if (s->expr) return error(vbsErr::kExpectedEndOfStatement);
            s->testFirst = false;
            s->untilLoop = atKw(Kw::Until);
            ++p_;
            s->expr = expr();
            if (!s->expr) return false;
        }
        --loops_.doDepth;
        out.push_back(std::move(s));
        return true;
    }

    bool whileStmt(Block& out) {
        auto s = stmt(StmtKind::Do, cur());
        ++p_;
        s->expr = expr();
        if (!s->expr) return false;
        if (!endOfStatement(false)) return false;
        // While...Wend has no Exit of its own; Exit Do inside reaches an outer Do.
        if (!block(
                s->body, [this] { return atKw(Kw::Wend); }, vbsErr::kExpectedWend))
            return false;
        ++p_;
        s->exitKind = ExitKind::Property; // marks While: Exit Do passes through
        out.push_back(std::move(s));
        return true;
    }

    bool exitStmt(Block& out) {
        auto s = stmt(StmtKind::Exit, cur());
        ++p_;
        if (atKw(Kw::Do)) {
            if (loops_.doDepth == 0) return error(vbsErr::kInvalidExit);
            s->exitKind = ExitKind::Do;
        } else if (atKw(Kw::For)) {
            if (loops_.forDepth == 0) return error(vbsErr::kInvalidExit);
            s->exitKind = ExitKind::For;
        } else if (atKw(Kw::Sub)) {
            if (proc_->kind != ProcKind::Sub) return error(vbsErr::kInvalidExit);
            s->exitKind = ExitKind::Sub;
        } else if (atKw(Kw::Function)) {
            if (proc_->kind != ProcKind::Function) return error(vbsErr::kInvalidExit);
            s->exitKind = ExitKind::Function;
        } else if (atKw(Kw::Property)) {
            if (proc_->kind != ProcKind::PropertyGet && proc_->kind != ProcKind::PropertyLet &&
                proc_->kind != ProcKind::PropertySet)
                return error(vbsErr::kInvalidExit);
            s->exitKind = ExitKind::Property;
        } else {
            return error(vbsErr::kSyntax);
        }
        ++p_;
        out.push_back(std::move(s));
        return true;
    }

    bool withStmt(Block& out) {
        auto s = stmt(StmtKind::With, cur());
        ++p_;
        s->expr = expr();
        if (!s->expr) return false;
        if (!endOfStatement(false)) return false;
        s->withSlot = hiddenSlot();
        withSlots_.push_back(s->withSlot);
        bool ok = block(
            s->body, [this] { return atKw(Kw::End) && peekKw(1, Kw::With); }, vbsErr::kExpectedEnd);
        withSlots_.pop_back();
        if (!ok) return false;
        p_ += 2;
        out.push_back(std::move(s));
        return true;
    }

    bool onError(Block& out) {
        const Token& at = cur();
        ++p_;
        if (!atKw(Kw::Error)) return error(vbsErr::kSyntax);
        ++p_;
        if (atKw(Kw::Resume)) {
            ++p_;
            if (!atKw(Kw::Next)) return error(vbsErr::kSyntax);
            ++p_;
            out.push_back(stmt(StmtKind::OnErrorResumeNext, at));
            return true;
        }
        if (atKw(Kw::GoTo)) {
            ++p_;
            if (cur().type == Tok::Number && cur().value.type() == VarType::Integer &&
                cur().value.asInteger() == 0) {
                ++p_;
                out.push_back(stmt(StmtKind::OnErrorGoto0, at));
                return true;
            }
        }
        return error(vbsErr::kSyntax);
    }

    // ---- procedures and classes --------------------------------------------------
    bool procedure(bool isPublic, VbsClass* cls) {
        bool isDefault = false;
        const Token& start = cur();
        if (atKw(Kw::Default)) {
            if (!cls) return error(vbsErr::kMustBeInClass);
            if (!isPublic) return error(vbsErr::kDefaultNeedsPublic);
            isDefault = true;
            ++p_;
        }
        auto proc = std::make_unique<VbsProc>();
        proc->isPublic = isPublic;
        proc->isDefault = isDefault;
        proc->owner = cls;
        proc->line = start.line;
        proc->column = start.column;
        Kw endKw;
        if (atKw(Kw::Sub)) {
            proc->kind = ProcKind::Sub;
            endKw = Kw::Sub;
        } else if (atKw(Kw::Function)) {
            proc->kind = ProcKind::Function;
            endKw = Kw::Function;
        } else if (atKw(Kw::Property)) {
            if (!cls) return error(vbsErr::kMustBeInClass);
            ++p_;
            if (atKw(Kw::Get))
                proc->kind = ProcKind::PropertyGet;
            else if (atKw(Kw::Let))
                proc->kind = ProcKind::PropertyLet;
            else if (atKw(Kw::Set))
                proc->kind = ProcKind::PropertySet;
            else
                return error(vbsErr::kExpectedLetSetGet);
            endKw = Kw::Property;
        } else {
            return error(vbsErr::kSyntax);
        }
        if (isDefault && proc->kind != ProcKind::PropertyGet && proc->kind != ProcKind::Function &&
            proc->kind != ProcKind::Sub)
            return error(vbsErr::kDefaultOnlyOnGet);
        ++p_;
        if (!name(proc->name)) return false;
        if (at(Tok::LParen)) {
            ++p_;
            if (!at(Tok::RParen)) {
                for (;;) {
                    VbsParam prm;
                    if (atKw(Kw::ByVal)) {
                        prm.byVal = true;
                        ++p_;
                    } else if (atKw(Kw::ByRef))
                        ++p_;
                    const Token& pt = cur();
                    if (!name(prm.name)) return false;
                    for (auto& q : proc->params)
                        if (equalsNoCase(q.name, prm.name))
                            return errorAt(vbsErr::kNameRedefined, pt);
                    if (at(Tok::LParen)) {
                        ++p_;
                        if (!expect(Tok::RParen, vbsErr::kExpectedRParen)) return false;
                        prm.isArray = true;
                    }
                    proc->params.push_back(std::move(prm));
                    if (at(Tok::Comma)) {
                        ++p_;
                        continue;
                    }
                    break;
                }
            }
            if (!expect(Tok::RParen, vbsErr::kExpectedRParen)) return false;
        }
        if ((proc->kind == ProcKind::PropertyLet || proc->kind == ProcKind::PropertySet) &&
            proc->params.empty())
            return error(vbsErr::kPropertyNeedsArgument);
        if (!endOfStatement(false)) return false;
        for (auto& prm : proc->params) {
            proc->slotNames.push_back(prm.name);
            ++proc->slotCount;
        }
        if (proc->kind == ProcKind::Function || proc->kind == ProcKind::PropertyGet) {
            proc->resultSlot = proc->slotCount++;
            proc->slotNames.emplace_back();
        }
        VbsProc* saved = proc_;
        auto savedLoops = loops_;
        auto savedWith = std::move(withSlots_);
        withSlots_.clear();
        loops_ = {};
        proc_ = proc.get();
        bool ok = block(
            proc->body, [this, endKw] { return atKw(Kw::End) && peekKw(1, endKw); },
            endKw == Kw::Sub        ? vbsErr::kExpectedSub
            : endKw == Kw::Function ? vbsErr::kExpectedFunction
                                    : vbsErr::kExpectedProperty);
        proc_ = saved;
        loops_ = savedLoops;
        withSlots_ = std::move(savedWith);
        if (!ok) return false;
        p_ += 2;
        if (cls) {
            if (!addClassProc(*cls, std::move(proc), start)) return false;
        } else {
            for (auto& q : unit_.procs)
                if (equalsNoCase(q->name, proc->name))
                    return errorAt(vbsErr::kNameRedefined, start);
            unit_.procs.push_back(std::move(proc));
        }
        return true;
    }

    bool addClassProc(VbsClass& cls, std::unique_ptr<VbsProc> proc, const Token& at) {
        if (equalsNoCase(proc->name, u"Class_Initialize") ||
            equalsNoCase(proc->name, u"Class_Terminate")) {
            if (!proc->params.empty()) return errorAt(vbsErr::kInitTermArgs, at);
            if (proc->kind == ProcKind::Sub) {
                (equalsNoCase(proc->name, u"Class_Initialize") ? cls.initialize : cls.terminate) =
                    proc.get();
            }
        }
        if (cls.findField(proc->name) >= 0) return errorAt(vbsErr::kNameRedefined, at);
        int32_t id = cls.findMember(proc->name);
        VbsMember* m;
        if (id < 0) {
            cls.members.push_back(VbsMember{proc->name});
            m = &cls.members.back();
            m->isPublic = proc->isPublic;
        } else {
            m = &cls.members[static_cast<size_t>(id - 1 - static_cast<int32_t>(cls.fields.size()))];
        }
        VbsProc** slot = nullptr;
        switch (proc->kind) {
        case ProcKind::Sub:
        case ProcKind::Function:
            slot = &m->method;
            break;
        case ProcKind::PropertyGet:
            slot = &m->get;
            break;
        case ProcKind::PropertyLet:
            slot = &m->let;
            break;
        case ProcKind::PropertySet:
            slot = &m->set;
            break;
        default:
            break;
        }
        if (!slot || *slot ||
            (m->method && proc->kind != ProcKind::Sub && proc->kind != ProcKind::Function) ||
            ((proc->kind == ProcKind::Sub || proc->kind == ProcKind::Function) &&
             (m->get || m->let || m->set)))
            return errorAt(vbsErr::kNameRedefined, at);
        // Let and Set take the value as one argument more than Get takes.
        auto indexCount = [](const VbsProc* q) {
            return q->params.size() - (q->kind == ProcKind::PropertyGet ? 0 : 1);
        };
        for (const VbsProc* q : {m->get, m->let, m->set})
            if (q && indexCount(q) != indexCount(proc.get()))
                return errorAt(vbsErr::kInconsistentPropertyArgs, at);
        if (proc->isDefault) {
            int32_t memberIndex = static_cast<int32_t>(m - cls.members.data());
            if (cls.defaultMember >= 0 && cls.defaultMember != memberIndex)
                return errorAt(vbsErr::kMultipleDefaults, at);
            cls.defaultMember = memberIndex;
        }
        if (proc->isPublic) m->isPublic = true;
        *slot = proc.get();
        cls.procs.push_back(std::move(proc));
        return true;
    }

    bool classDecl() {
        const Token& start = cur();
        ++p_;
        auto cls = std::make_shared<VbsClass>();
        if (!name(cls->name)) return false;
        for (auto& c : unit_.classes)
            if (equalsNoCase(c->name, cls->name)) return errorAt(vbsErr::kNameRedefined, start);
        if (!endOfStatement(false)) return false;
        class_ = cls.get();
        for (;;) {
            skipSeparators();
            if (at(Tok::End)) return error(vbsErr::kExpectedEnd);
            if (atKw(Kw::End)) {
                if (!peekKw(1, Kw::Class)) return error(vbsErr::kExpectedClass);
                p_ += 2;
                break;
            }
            bool isPublic = true;
            bool explicitScope = false;
            if (atKw(Kw::Public) || atKw(Kw::Private)) {
                isPublic = atKw(Kw::Public);
                explicitScope = true;
                ++p_;
            }
            if (atKw(Kw::Sub) || atKw(Kw::Function) || atKw(Kw::Property) || atKw(Kw::Default)) {
                if (!procedure(isPublic, cls.get())) return false;
            } else if ((atKw(Kw::Dim) || explicitScope) && !atKw(Kw::Const)) {
                if (atKw(Kw::Dim)) ++p_;
                for (;;) {
                    const Token& ft = cur();
                    VbsField f;
                    f.isPublic = isPublic;
                    if (!name(f.name)) return false;
                    if (cls->findField(f.name) >= 0 || cls->findMember(f.name) >= 0)
                        return errorAt(vbsErr::kNameRedefined, ft);
                    if (at(Tok::LParen)) {
                        f.isArray = true;
                        ++p_;
                        while (!at(Tok::RParen)) {
                            bool neg = false;
                            if (at(Tok::Minus)) {
                                neg = true;
                                ++p_;
                            }
                            if (!at(Tok::Number)) return error(vbsErr::kExpectedIntegerConstant);
                            double d = 0;
                            toDouble(cur().value, d);
                            f.bounds.push_back(static_cast<int32_t>(neg ? -d : d));
                            ++p_;
                            if (at(Tok::Comma)) {
                                ++p_;
                                continue;
                            }
                            if (!at(Tok::RParen)) return error(vbsErr::kExpectedRParen);
                        }
                        ++p_;
                    }
                    if (!cls->members.empty()) {
                        // Fields come first in the id space; keep members after them.
                        cls->fields.push_back(std::move(f));
                    } else {
                        cls->fields.push_back(std::move(f));
                    }
                    if (at(Tok::Comma)) {
                        ++p_;
                        continue;
                    }
                    break;
                }
            } else if (atKw(Kw::Const)) {
                ++p_;
                // Class constants: parsed like global ones, kept with the class.
                auto saved = std::move(unit_.consts);
                unit_.consts.clear();
                bool ok = constDecl();
                for (auto& c : unit_.consts)
                    cls->consts.push_back(std::move(c));
                unit_.consts = std::move(saved);
                if (!ok) return false;
            } else {
                return error(vbsErr::kExpectedStatement);
            }
            if (!endOfStatement(false)) return false;
        }
        class_ = nullptr;
        unit_.classes.push_back(std::move(cls));
        return true;
    }

    std::vector<Token> t_;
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
    int depth_ = 0;
    size_t lastParen_ = SIZE_MAX;
    bool nextComma_ = false;
};

} // namespace

int32_t VbsClass::findField(std::u16string_view n) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (equalsNoCase(fields[i].name, n)) return static_cast<int32_t>(i + 1);
    return -1;
}

int32_t VbsClass::findMember(std::u16string_view n) const {
    for (size_t i = 0; i < members.size(); ++i)
        if (equalsNoCase(members[i].name, n)) return static_cast<int32_t>(fields.size() + i + 1);
    return -1;
}

bool parseVBScript(std::u16string_view source, VbsParseMode mode, VbsUnit& unit,
                   VbsParseError& err) {
    err = VbsParseError{};
    LexError lexErr;
    std::vector<Token> toks = lexVBScript(source, lexErr);
    if (lexErr.number) {
        err.number = lexErr.number;
        err.line = lexErr.line;
        err.column = lexErr.column;
        return false;
    }
    Parser p(std::move(toks), unit, err);
    return mode == VbsParseMode::Program ? p.program() : p.expression();
}

} // namespace cronsage
