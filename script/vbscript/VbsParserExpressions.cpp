// VbsParser: expressions, operator by operator in VBScript's precedence,
// then literals, names, calls, indexes and members.

#include "script/vbscript/VbsParser.h"

namespace cronsage {

// The node takes the position of the operator token and ownership of both operands. The callers
// have already checked that neither side is null.
ExprPtr VbsParser::binary(ExprPtr l, BinaryOp op, ExprPtr r, const Token& at) {
    auto e = node(ExprKind::Binary, at);
    e->binOp = op;
    e->left = std::move(l);
    e->right = std::move(r);
    return e;
}

// Parentheses and arguments come back here, so this guard bounds how deep nested source text can
// drive the recursion. A null result means an error was reported, and the callers stop at it.
ExprPtr VbsParser::expr() {
    DepthGuard g(depth_);
    if (depth_ > kMaxNesting) {
        error(vbsErr::kOutOfStack);
        return nullptr;
    }
    return impExpr();
}

// Reads one level of keyword operators: `next` parses an operand at the tighter level and the loop
// folds further operands into the left side. `a Or b Or c` becomes Or(Or(a, b), c). A null first
// operand skips the loop and is returned.
ExprPtr VbsParser::leftAssoc(Level next, std::initializer_list<std::pair<Kw, BinaryOp>> ops) {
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

// The levels call each other from loosest to tightest: Imp, Eqv, Xor, Or, And, Not, comparison, &,
// + and -, Mod, \, * and /, ^, then signs. The place in this chain is what gives an operator its
// precedence.
ExprPtr VbsParser::impExpr() {
    return leftAssoc(&VbsParser::eqvExpr, {{Kw::Imp, BinaryOp::Imp}});
}

ExprPtr VbsParser::eqvExpr() {
    return leftAssoc(&VbsParser::xorExpr, {{Kw::Eqv, BinaryOp::Eqv}});
}

ExprPtr VbsParser::xorExpr() {
    return leftAssoc(&VbsParser::orExpr, {{Kw::Xor, BinaryOp::Xor}});
}

ExprPtr VbsParser::orExpr() {
    return leftAssoc(&VbsParser::andExpr, {{Kw::Or, BinaryOp::Or}});
}

ExprPtr VbsParser::andExpr() {
    return leftAssoc(&VbsParser::notExpr, {{Kw::And, BinaryOp::And}});
}

// Not is looser than the comparisons, so `Not a = b` is Not (a = b). `Not Not a` recurses here
// without passing through expr(), so the method needs its own depth check.
ExprPtr VbsParser::notExpr() {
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

// Is and the comparisons share one level and group from the left: `a = b = c` is (a = b) = c. The
// first token that is no comparison stays unread for the caller.
ExprPtr VbsParser::compareExpr() {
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
                // This value is not used: the Is branch below builds its own node kind and ignores
                // op.
                op = BinaryOp::Eq;
                break;
            }
            return l;
        }
        // In `a = Not b = c` the right side comes back as Not (b = c), so the loop finds no second
        // comparison to fold.
        ++p_;
        // `a <> Not b`: a Not on the right takes the rest of the comparison.
        ExprPtr r = atKw(Kw::Not) ? notExpr() : concatExpr();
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

// Works as leftAssoc() does, but matches token types, plus at most one keyword operator. `10 - 4 -
// 3` becomes (10 - 4) - 3, which is 3.
template <class F>
ExprPtr VbsParser::tokAssoc(F next, std::initializer_list<std::pair<Tok, BinaryOp>> ops, Kw kw,
                            BinaryOp kwOp) {
    ExprPtr l = next();
    while (l) {
        const Token& at = cur();
        bool matched = false;
        // A placeholder: a match overwrites it, and without a match the loop ends before op is
        // read.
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

// & is looser than +, so `"a" & 1 + 2` joins "a" with 3.
ExprPtr VbsParser::concatExpr() {
    return tokAssoc([this] { return addExpr(); }, {{Tok::Amp, BinaryOp::Concat}});
}

ExprPtr VbsParser::addExpr() {
    return tokAssoc([this] { return modExpr(); },
                    {{Tok::Plus, BinaryOp::Add}, {Tok::Minus, BinaryOp::Sub}});
}

// `10 Mod 3 * 2` is 10 Mod 6, which is 4. The token list is empty because Mod is a keyword.
ExprPtr VbsParser::modExpr() {
    return tokAssoc([this] { return intDivExpr(); }, {}, Kw::Mod, BinaryOp::Mod);
}

ExprPtr VbsParser::intDivExpr() {
    return tokAssoc([this] { return mulExpr(); }, {{Tok::Backslash, BinaryOp::IntDiv}});
}

ExprPtr VbsParser::mulExpr() {
    return tokAssoc([this] { return powExpr(); },
                    {{Tok::Star, BinaryOp::Mul}, {Tok::Slash, BinaryOp::Div}});
}

// Unary minus binds tighter than ^ in VBScript: -3^2 is 9.
ExprPtr VbsParser::powExpr() {
    // ^ groups from the left too: `2 ^ 3 ^ 2` is 8 ^ 2, which is 64. Taking operands from
    // unaryExpr() also lets `2 ^ -1` parse.
    return tokAssoc([this] { return unaryExpr(); }, {{Tok::Caret, BinaryOp::Pow}});
}

// Stacked signs recurse here and bypass expr(), hence the depth check. Members and arguments are
// read further down, so `-a.b(1)` negates the result of the whole call.
ExprPtr VbsParser::unaryExpr() {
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
        // A plus returns the number unchanged with its flag still set, so `-+5` folds to -5. Date
        // literals do not carry the flag and get a Unary node.
        if (operand->kind == ExprKind::Literal && operand->numericLiteral) {
            // Fold: -32768 is a Long literal negated, as VBScript types it.
            if (neg) {
                Variant r;
                // opNeg() returns zero on success; otherwise the negation stays in the tree as a
                // Unary node. A fold clears numericLiteral, so in `- -5` the inner sign folds and
                // the outer one becomes a node.
                if (!opNeg(operand->value, r)) {
                    operand->value = std::move(r);
                    // a negated literal compares with a string as a value does
                    operand->numericLiteral = false;
                } else {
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

// Literals and New return at once, so no `(args)` or `.member` is read after them. Names, Me,
// `.name` and parenthesised values continue in postfix().
ExprPtr VbsParser::primary() {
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
        e->stringLiteral = true;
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
        // The parentheses stay in the tree as a node: postfix() looks through them, and
        // callOrAssign() uses the same kind to mark an argument passed by value.
        auto e = node(ExprKind::Paren, at);
        e->left = expr();
        if (!e->left) return nullptr;
        if (!expect(Tok::RParen, vbsErr::kExpectedRParen)) return nullptr;
        return postfix(std::move(e));
    }
    case Tok::Dot:
        return postfix(nullptr);
    case Tok::Name:
        // Brackets switch the keyword meaning off: `[True]` is read as a name, not as the
        // constant.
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
            // New takes a bare class name and stops there, so a call on the new object needs
            // parentheses, as in `(New C).M`.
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
bool VbsParser::argList(std::vector<ExprPtr>& args) {
    ++p_; // (
    // `()` leaves the list empty. The callers set hasParens beforehand, which keeps `f()` distinct
    // from `f`.
    if (at(Tok::RParen)) {
        ++p_;
        return true;
    }
    for (;;) {
        // A comma where an argument should start stands for an omitted one: `(a, , b)` gives a,
        // null, b.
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
ExprPtr VbsParser::postfix(ExprPtr base) {
    lastParen_ = SIZE_MAX;
    ExprPtr e = std::move(base);
    if (!e) {
        const Token& at = cur();
        if (at.type == Tok::Dot) {
            ++p_;
            // A leading dot belongs to the innermost With block, whose slot is last in withSlots_.
            // With no block open the member still parses and is marked with -1.
            if (withSlots_.empty()) {
                e = node(ExprKind::Member, at);
                e->withSlot = -1;
            } else {
                e = node(ExprKind::Member, at);
                e->withSlot = withSlots_.back();
            }
            // Keywords are Name tokens too, so they are accepted as member names after a dot.
            if (cur().type != Tok::Name) {
                error(vbsErr::kExpectedIdentifier);
                return nullptr;
            }
            e->name = cur().text;
            ++p_;
        } else if (at.type == Tok::Name && !at.bracketed && at.kw == Kw::Me) {
            // `Me` outside a class compiles too; it names no instance there.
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
            // Held in a local because the arguments are expressions themselves, and their own
            // postfix() calls overwrite lastParen_.
            size_t parenPos = p_;
            // `(f)(v)` and `((o.M))(v)`: arguments applied to a parenthesised
            // name go to the name itself.
            if (e->kind == ExprKind::Paren) {
                Expr* inner = e->left.get();
                // `(f(1))(2)` is not unwrapped, since f already has its list; the second list then
                // goes to an Apply node around the Paren.
                while (inner->kind == ExprKind::Paren)
                    inner = inner->left.get();
                if ((inner->kind == ExprKind::Ident || inner->kind == ExprKind::Member) &&
                    !inner->hasParens) {
                    ExprPtr keep;
                    for (ExprPtr* q = &e->left;; q = &(*q)->left)
                        if ((*q)->kind != ExprKind::Paren) {
                            keep = std::move(*q);
                            break;
                        }
                    e = std::move(keep);
                }
            }
            // A name holds its first list itself and later lists wrap it: `f(1)(2)` is an Apply
            // with argument 2 whose left side is f with argument 1.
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
        // A space before the dot ends the expression, so in `f .x` the `.x` is left to become the
        // first argument of f.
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
            // In `f(1).g` the group `(1)` no longer ends the expression.
            lastParen_ = SIZE_MAX;
            continue;
        }
        return e;
    }
}

} // namespace cronsage
