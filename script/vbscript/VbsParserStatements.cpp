// VbsParser: statements and blocks. A new statement starts as a keyword case
// in statement().

#include "script/vbscript/VbsParser.h"

namespace cronsage {

// Parses statements until isEnd() accepts the current token. The closing keyword is left unread,
// so the caller must step over it. Reaching the end of the text first reports missingEnd, which
// lets the caller choose the message.
bool VbsParser::block(Block& out, const std::function<bool()>& isEnd, int32_t missingEnd) {
    DepthGuard g(depth_);
    if (depth_ > kMaxNesting) return error(vbsErr::kOutOfStack);
    for (;;) {
        skipSeparators();
        if (at(Tok::End)) return error(missingEnd);
        // Tested before statement(), which would otherwise be handed closing words such as Loop or
        // Next.
        if (isEnd()) return true;
        if (!statement(out, Ctx::Procedure)) return false;
        if (!endOfStatement(false)) return false;
    }
}

// Dispatches on the first token and appends what it parses to out. Declarations, Option Explicit
// and Stop may succeed without adding a statement. The end of the statement is not checked here;
// block() and inlineStatements() do that.
bool VbsParser::statement(Block& out, Ctx /*ctx*/, bool inlineIf) {
    if (failed()) return false;
    const Token& at = cur();
    if (at.type == Tok::Dot) return callOrAssign(out, inlineIf);
    if (at.type != Tok::Name) return error(vbsErr::kExpectedStatement);
    // A bracketed word is a name even if it spells a keyword, so it must not reach the switch.
    if (at.bracketed) return callOrAssign(out, inlineIf);
    switch (at.kw) {
    case Kw::Dim:
        ++p_;
        return dim(out, true);
    // Unlike Dim and Const, whose keyword is skipped here, ReDim is handed over with its keyword
    // still current, as are If, For, Do and the other statement methods that take their position
    // from it.
    case Kw::ReDim:
        return redim(out);
    case Kw::Const:
        ++p_;
        return constDecl();
    case Kw::Public:
    case Kw::Private: {
        // Allowed just in the global code, where proc_ is the unit's top procedure, and not inside
        // a single-line If.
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
    // Procedures and classes may be declared inside a block of the global
    // code (`If ... Then Sub S ... End If`); they belong to the text as a
    // whole either way.
    case Kw::Sub:
    case Kw::Function:
        if (proc_ != unit_.top.get() || inlineIf) return error(vbsErr::kExpectedStatement);
        return procedure(true, nullptr);
    case Kw::Class:
        if (proc_ != unit_.top.get() || inlineIf) return error(vbsErr::kExpectedStatement);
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
        // The flag belongs to the whole unit; no statement is added to the block.
        unit_.optionExplicit = true;
        return true;
    case Kw::Call: {
        auto s = stmt(StmtKind::Call, at);
        ++p_;
        // `Call (New C).Method` and `Call ((f)) (v)` call through a
        // parenthesised value or name.
        if (this->at(Tok::LParen)) {
            // primary() reads the parentheses as a value and carries on with what follows, so
            // `Call (New C).Method` ends as a member of the Paren node.
            s->target = primary();
            if (!s->target) return false;
            out.push_back(std::move(s));
            return true;
        }
        // postfix() turns whatever token it finds here into a name, so the check has to come
        // before it.
        if (!isNameToken(cur()) && !atKw(Kw::Me) && !this->at(Tok::Dot))
            return error(vbsErr::kExpectedIdentifier);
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
        // The last argument demands an `=`, so `Let f 1` is refused instead of becoming a call.
        return callOrAssign(out, inlineIf, true);
    case Kw::Stop:
        // Stop is accepted and leaves nothing in the block.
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

// Literals, Me, New and parenthesised values are refused. Apply is accepted for targets such as
// `a(1)(2) = 3`.
bool VbsParser::assignable(const Expr& e) {
    return e.kind == ExprKind::Ident || e.kind == ExprKind::Member || e.kind == ExprKind::Apply;
}

// Decides between assignment and call after reading the target. An `=` right after it assigns; the
// end of the statement makes a call with the arguments already read; anything else starts an
// argument list without parentheses.
bool VbsParser::callOrAssign(Block& out, bool inlineIf, bool mustAssign) {
    const Token& at = cur();
    ExprPtr target = postfix(nullptr);
    if (!target) return false;
    if (this->at(Tok::Eq)) {
        if (!assignable(*target)) return error(vbsErr::kExpectedStatement);
        // The first `=` assigns and later ones compare: `a = b = c` stores the result of b = c in
        // a.
        ++p_;
        auto s = stmt(StmtKind::Assign, at);
        s->expr = expr();
        if (!s->expr) return false;
        // s = s & x builds the string in place.
        if (target->kind == ExprKind::Ident && !target->hasParens &&
            s->expr->kind == ExprKind::Binary && s->expr->binOp == BinaryOp::Concat &&
            s->expr->left->kind == ExprKind::Ident && !s->expr->left->hasParens &&
            equalsNoCase(s->expr->left->name, target->name)) {
            // An Append keeps just the right operand. `s = s & a & b` is not rewritten, because it
            // groups as (s & a) & b and its left side is a Binary node; `s = s & (a & b)` is.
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
        // The argument is wrapped in a Paren node, the form that marks it as passed by value.
        // `f()` has nothing to wrap.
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
        // Go back and read the group again as an expression. For `f (a) + 1, b` postfix() took
        // `(a)` as the argument list and stopped at `+`; parsing from the parenthesis gives the
        // arguments (a) + 1 and b. The old list is cleared so that a is not passed twice.
        p_ = lastParen_;
        target->hasParens = false;
        target->args.clear();
    }
    for (;;) {
        // `f , 2` gives a null first argument and then 2.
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

// A line break after Then selects the block form, which runs to End If; otherwise the statements
// on the same line form the body. ElseIf branches are stored as nested Ifs, each in the else body
// of the one before it.
bool VbsParser::ifStmt(Block& out) {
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
            // The plain pointer is taken before ownership moves into the else body; the statement
            // itself stays put, so tail can follow the chain. For `If a`, `ElseIf b`, `Else`, the
            // else body ends up under b, not under a.
            Stmt* next = e.get();
            tail->more().elseBody.push_back(std::move(e));
            tail = next;
        }
        if (atKw(Kw::Else)) {
            ++p_;
            // After Else the block no longer ends at ElseIf or a second Else, just at End If.
            auto endOnly = [this] { return atKw(Kw::End) && peekKw(1, Kw::If); };
            if (!block(tail->more().elseBody, endOnly, vbsErr::kExpectedEnd)) return false;
        }
        // The earlier steps guarantee that End If is current here: the blocks stop at ElseIf, Else
        // or End If, and the first two have been handled.
        p_ += 2; // End If
        out.push_back(std::move(s));
        return true;
    }
    // Single-line form: statements up to the end of the line.
    if (!inlineStatements(s->body)) return false;
    // With nested single-line Ifs the Else goes to the nearest one: in `If a Then If b Then c Else
    // d` the inner call sees it first.
    if (atKw(Kw::Else)) {
        ++p_;
        if (!inlineStatements(s->more().elseBody)) return false;
    }
    // Just End If is consumed. An End Sub, End Function or End Property remains for the procedure
    // that it closes.
    if (atKw(Kw::End) && peekKw(1, Kw::If)) p_ += 2; // tolerated: `If a Then b End If`
    out.push_back(std::move(s));
    return true;
}

// `End If` may close a single-line If; `End Sub`, `End Function` and `End
// Property` close it together with the procedure written on the same line
// (`Function Max(a, b) : If a > b Then Max = a Else Max = b : End Function`).
bool VbsParser::atInlineEnd() const {
    return atKw(Kw::End) && (peekKw(1, Kw::If) || peekKw(1, Kw::Sub) || peekKw(1, Kw::Function) ||
                             peekKw(1, Kw::Property));
}

// Reads the statements of one branch of a single-line If. Nested single-line Ifs recurse through
// here and not through block(), so the depth is checked here as well.
bool VbsParser::inlineStatements(Block& out) {
    DepthGuard g(depth_);
    if (depth_ > kMaxNesting) return error(vbsErr::kOutOfStack);
    for (;;) {
        while (at(Tok::Colon))
            ++p_;
        // The line break and the Else are left unread: ifStmt() looks for the Else, and the line
        // break ends the whole statement.
        if (at(Tok::Newline) || at(Tok::End) || atKw(Kw::Else)) return true;
        if (atInlineEnd()) return true;
        if (!statement(out, Ctx::Procedure, true)) return false;
        // Checked again because an End may follow a statement with no colon between, as in `If a
        // Then b End If`, where endOfStatement() would be asked to accept it.
        if (atInlineEnd()) return true;
        if (!endOfStatement(true)) return false;
    }
}

// The header must be followed by Case or End Select, apart from separators. Each clause holds its
// tests and its body, and a clause without tests is Case Else.
bool VbsParser::selectStmt(Block& out) {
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
            // One round reads one test: `Case 1 To 5, 9` gives a range with lo 1 and hi 5, then a
            // single value with lo 9 and hi null.
            for (;;) {
                CaseClause::Test t;
                if (atKw(Kw::Is)) {
                    ++p_;
                    // `Case Is > 5` keeps the operator in op and 5 in lo. Such a test takes no
                    // upper bound, so To is not looked for after it.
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
        // A statement may follow the tests on the same line: `Case 1  x = 1`.
        if (!block(c.body, isEnd, vbsErr::kExpectedEnd)) return false;
        // Read before the clause is moved away. An ordinary Case has at least one test by now, so
        // an empty list identifies Case Else, which has to be the last clause.
        bool isElse = c.tests.empty();
        s->more().cases.push_back(std::move(c));
        if (isElse && atKw(Kw::Case)) return error(vbsErr::kExpectedEnd);
    }
    if (!(atKw(Kw::End) && peekKw(1, Kw::Select))) return error(vbsErr::kExpectedEnd);
    p_ += 2;
    out.push_back(std::move(s));
    return true;
}

// Handles both loop forms. forDepth is raised before the body is parsed so that exitStmt() accepts
// Exit For inside it, and lowered once the loop is closed.
bool VbsParser::forStmt(Block& out) {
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
    // Tested before name() so that a bad counter is reported as kInvalidForVariable. The counter
    // is a plain name, since the `=` must come right after it.
    if (!isNameToken(v)) return error(vbsErr::kInvalidForVariable);
    name(n);
    s->target = node(ExprKind::Ident, v);
    s->target->name = n;
    if (!expect(Tok::Eq, vbsErr::kExpectedEquals)) return false;
    s->expr = expr();
    if (!s->expr) return false;
    if (!expectKw(Kw::To, vbsErr::kExpectedTo)) return false;
    // more() comes first because the following lines reach the same storage through parts. For
    // `For i = 1 To 10 Step 2`, expr is 1, expr2 is 10 and expr3 is 2; without Step, expr3 is not
    // set.
    s->more().expr2 = expr();
    if (!s->parts->expr2) return false;
    if (atKw(Kw::Step)) {
        ++p_;
        s->parts->expr3 = expr();
        if (!s->parts->expr3) return false;
    }
    if (!endOfStatement(false)) return false;
    if (!closeFor(s->body)) return false;
    --loops_.forDepth;
    out.push_back(std::move(s));
    return true;
}

// The body up to `Next [name]`, or up to the `, name` left by an inner
// loop's `Next inner, outer`.
bool VbsParser::closeFor(Block& body) {
    if (!block(
            body, [this] { return atKw(Kw::Next) || (nextComma_ && at(Tok::Comma)); },
            vbsErr::kExpectedNext))
        return false;
    // Cleared before the name is read, so the flag is set again just when another comma follows.
    // With `Next j, i` the inner loop takes `Next j` and sets the flag; the outer body then ends
    // at the comma, and the outer loop takes `, i`.
    nextComma_ = false;
    ++p_; // Next or ,
    if (isNameToken(cur())) {
        ++p_;
        if (at(Tok::Comma)) nextComma_ = true;
    }
    return true;
}

// The condition may stand after Do or after Loop, and expr stays null when there is none. doDepth
// is raised around the body so that Exit Do is accepted there.
bool VbsParser::doStmt(Block& out) {
    auto s = stmt(StmtKind::Do, cur());
    ++p_;
    ++loops_.doDepth;
    if (atKw(Kw::While) || atKw(Kw::Until)) {
        s->untilLoop = atKw(Kw::Until);
        ++p_;
        s->expr = expr();
        if (!s->expr) return false;
    }
    // The separator is just looked at here; block() skips it.
    if (!atEos(false)) return error(vbsErr::kExpectedWhileUntilEos);
    if (!block(
            s->body, [this] { return atKw(Kw::Loop); }, vbsErr::kExpectedLoop))
        return false;
    ++p_;
    if (atKw(Kw::While) || atKw(Kw::Until)) {
        // A condition after Do has already filled expr, so a second one after Loop is an error.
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

// Builds the same statement kind as Do, with the condition tested first. doDepth is not raised, so
// Exit Do inside a While with no Do around it is refused by exitStmt().
bool VbsParser::whileStmt(Block& out) {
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

// Checks the target while parsing: loops by the depth counters, procedures by the kind of proc_.
// The counters cover outer loops too, so Exit For inside a Do that sits in a For is accepted.
bool VbsParser::exitStmt(Block& out) {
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
        // Get, Let and Set bodies share one exit kind.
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

// The object expression is parsed before the new slot is pushed, so in a nested `With .Child` the
// leading dot still refers to the outer block.
bool VbsParser::withStmt(Block& out) {
    auto s = stmt(StmtKind::With, cur());
    ++p_;
    s->expr = expr();
    if (!s->expr) return false;
    if (!endOfStatement(false)) return false;
    s->withSlot = hiddenSlot();
    withSlots_.push_back(s->withSlot);
    bool ok = block(
        s->body, [this] { return atKw(Kw::End) && peekKw(1, Kw::With); }, vbsErr::kExpectedEnd);
    // Popped before the result is tested, so the stack is balanced on failure as well.
    withSlots_.pop_back();
    if (!ok) return false;
    p_ += 2;
    out.push_back(std::move(s));
    return true;
}

// Accepts exactly two forms, On Error Resume Next and On Error GoTo 0, and places either statement
// at the On token.
bool VbsParser::onError(Block& out) {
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
        // The type is tested before asInteger() reads the value. Other targets, such as `GoTo 1`
        // or a label, fall through to the syntax error at the end.
        if (cur().type == Tok::Number && cur().value.type() == VarType::Integer &&
            cur().value.asInteger() == 0) {
            ++p_;
            out.push_back(stmt(StmtKind::OnErrorGoto0, at));
            return true;
        }
    }
    return error(vbsErr::kSyntax);
}

} // namespace cronsage
