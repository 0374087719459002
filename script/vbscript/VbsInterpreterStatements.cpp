// VbsInterpreter: statements and loops, and On Error Resume Next.

#include "script/vbscript/VbsInterpreter.h"

namespace cronsage {

VbsFlow VbsInterpreter::execBlock(Block& b, VbsFrame& f) {
    for (auto& sp : b) {
        Stmt& s = *sp;
        curLine_ = s.line;
        curColumn_ = s.column;
        if (!tick()) return VbsFlow::Error;
        VbsFlow r = exec(s, f);
        if (r == VbsFlow::Normal) continue;
        if (r == VbsFlow::Error) {
            if (f.resumeNext && !aborting_) {
                recordErr();
                continue;
            }
            return r;
        }
        return r;
    }
    return VbsFlow::Normal;
}

// On Error Resume Next took the error: it goes to Err and is cleared.
void VbsInterpreter::recordErr() {
    err_->number = pending_.number;
    err_->description = pending_.description.empty()
                            ? std::u16string(vbsErrorMessage(pending_.number))
                            : pending_.description;
    err_->source = !pending_.source.empty()             ? pending_.source
                   : isVbsCompileError(pending_.number) ? std::u16string(kVbsErrObjectCompileSource)
                                                        : std::u16string(kVbsErrObjectSource);
    err_->helpFile = std::move(pending_.helpFile);
    err_->helpContext = pending_.helpContext;
    pending_ = ScriptError();
    errPositioned_ = false;
}

// An error inside a statement's own test: under Resume Next it is taken
// here so the statement can go on; false leaves it pending.
bool VbsInterpreter::resumeHere(VbsFrame& f) {
    if (!f.resumeNext || aborting_) return false;
    recordErr();
    return true;
}

VbsFlow VbsInterpreter::exec(Stmt& s, VbsFrame& f) {
    switch (s.kind) {
    case StmtKind::Call:
        return callStatement(*s.target, f) ? VbsFlow::Normal : VbsFlow::Error;
    case StmtKind::Assign:
    case StmtKind::SetAssign: {
        Variant v;
        if (!eval(*s.expr, f, v)) return VbsFlow::Error;
        // The common `x = v` and `a(i) = v` of a value: stored in place.
        if (s.kind == StmtKind::Assign && !v.isObject()) {
            if (Variant* slot = directTarget(*s.target, f)) {
                *slot = std::move(v);
                return VbsFlow::Normal;
            }
        }
        return assign(*s.target, f, std::move(v), s.kind == StmtKind::SetAssign) ? VbsFlow::Normal
                                                                                 : VbsFlow::Error;
    }
    case StmtKind::Append: {
        Variant v;
        if (!eval(*s.expr, f, v)) return VbsFlow::Error;
        Variant* target = varRef(*s.target, f);
        if (!target) {
            // Not a plain variable after all: evaluate as written.
            Variant cur;
            if (!eval(*s.target, f, cur)) return VbsFlow::Error;
            Variant r;
            if (!concat(cur, v, r, s.expr.get())) return VbsFlow::Error;
            return assign(*s.target, f, std::move(r), false) ? VbsFlow::Normal : VbsFlow::Error;
        }
        if (target->isString() && v.isString()) {
            if (target->asString().size() + v.asString().size() > kMaxStringLength)
                return raise(vbsErr::kOutOfMemory), VbsFlow::Error;
            target->appendString(v.asString());
            return VbsFlow::Normal;
        }
        if (v.isObject()) {
            Variant d;
            if (!check(defaultValue(v, d))) return VbsFlow::Error;
            v = std::move(d);
        }
        if (target->isObject()) {
            Variant d;
            if (!check(defaultValue(*target, d))) return VbsFlow::Error;
            *target = std::move(d);
        }
        if (target->isArray() || v.isArray()) return raise(vbsErr::kTypeMismatch), VbsFlow::Error;
        return check(appendConcat(*target, v)) ? VbsFlow::Normal : VbsFlow::Error;
    }
    // The parser gives these their items: at least one each.
    case StmtKind::Dim:
        for (auto& d : s.parts->dims)
            if (!dimArray(d, f, false, false)) return VbsFlow::Error;
        return VbsFlow::Normal;
    case StmtKind::ReDim:
        for (auto& d : s.parts->dims)
            if (!dimArray(d, f, true, s.preserve)) return VbsFlow::Error;
        return VbsFlow::Normal;
    case StmtKind::Erase:
        for (auto& d : s.parts->dims)
            if (!erase(*d.target, f)) return VbsFlow::Error;
        return VbsFlow::Normal;
    case StmtKind::If: {
        bool c;
        if (!condition(*s.expr, f, c)) {
            // Resume Next goes on with the statement after the test:
            // the first one of the Then branch.
            if (!resumeHere(f)) return VbsFlow::Error;
            c = true;
        }
        if (c) return execBlock(s.body, f);
        return s.parts ? execBlock(s.parts->elseBody, f) : VbsFlow::Normal;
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
            return VbsFlow::ExitDo;
        case ExitKind::For:
            return VbsFlow::ExitFor;
        default:
            return VbsFlow::ExitProc;
        }
    case StmtKind::With: {
        Variant v;
        // A With header that fails under Resume Next runs the body with no
        // object; `With 12` needs an object.
        if (!eval(*s.expr, f, v) ||
            (!v.isObject() && !raise(vbsErr::kObjectRequired, s.expr.get()))) {
            if (!resumeHere(f)) return VbsFlow::Error;
            v.clear();
        }
        Variant& slot = *f.slots[s.withSlot];
        slot = std::move(v);
        VbsFlow r = execBlock(s.body, f);
        f.slots[s.withSlot]->clear();
        return r;
    }
    case StmtKind::OnErrorResumeNext:
        f.resumeNext = true;
        err_->clear();
        return VbsFlow::Normal;
    case StmtKind::OnErrorGoto0:
        f.resumeNext = false;
        err_->clear();
        return VbsFlow::Normal;
    case StmtKind::Nop:
        return VbsFlow::Normal;
    }
    return VbsFlow::Normal;
}

bool VbsInterpreter::condition(Expr& e, VbsFrame& f, bool& out) {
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

VbsFlow VbsInterpreter::selectCase(Stmt& s, VbsFrame& f) {
    Variant subject;
    // A subject that fails under Resume Next goes on with the first case's
    // statements, as the statement after the header.
    auto failed = [&] {
        if (!resumeHere(f)) return VbsFlow::Error;
        return !s.parts || s.parts->cases.empty() ? VbsFlow::Normal
                                                  : execBlock(s.parts->cases.front().body, f);
    };
    if (!eval(*s.expr, f, subject)) return failed();
    if (subject.isObject()) {
        Variant d;
        if (!check(defaultValue(subject, d), s.expr.get())) return failed();
        subject = std::move(d);
    }
    // A literal subject does not convert a string case; a literal case does.
    const Operand sk = Operand::Value;
    if (!s.parts) return VbsFlow::Normal; // no Case at all
    for (auto& c : s.parts->cases) {
        if (c.tests.empty()) return execBlock(c.body, f);
        for (auto& t : c.tests) {
            Variant loTmp;
            const Variant* loP = peek(*t.lo, f, loTmp);
            if (!loP) return VbsFlow::Error;
            const Variant& lo = *loP;
            int cmp = 0;
            bool match = false;
            if (!t.hi) {
                if (isIntLike(subject.type()) && isIntLike(lo.type())) {
                    int64_t a = intOf(subject), b = intOf(lo);
                    cmp = a < b ? -1 : a > b ? 1 : 0;
                } else if (!check(compareValues(subject, lo, cmp, false, sk, operandOf(*t.lo)),
                                  t.lo.get())) {
                    return VbsFlow::Error;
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
                if (!eval(*t.hi, f, hi)) return VbsFlow::Error;
                const Operand hk = operandOf(*t.hi);
                int c2 = 0;
                if (!check(compareValues(subject, loCopy, cmp, false, sk, operandOf(*t.lo)),
                           t.lo.get()))
                    return VbsFlow::Error;
                if (!check(compareValues(subject, hi, c2, false, sk, hk), t.hi.get()))
                    return VbsFlow::Error;
                match = cmp != 2 && c2 != 2 && cmp >= 0 && c2 <= 0;
            }
            if (match) return execBlock(c.body, f);
        }
    }
    return VbsFlow::Normal;
}

bool VbsInterpreter::toNumber(const Variant& v, double& d) {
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

VbsFlow VbsInterpreter::forLoop(Stmt& s, VbsFrame& f) {
    Variant start, end, step = Variant::integer(1);
    // The counter is set only once the whole header has worked.
    auto failed = [&] { return loopHeaderFailed(s, f, vbsErr::kForNotInitialized); };
    if (!eval(*s.expr, f, start)) return failed();
    const StmtParts& m = *s.parts; // the parser gives a For its end
    if (!eval(*m.expr2, f, end)) return failed();
    if (m.expr3 && !eval(*m.expr3, f, step)) return failed();
    double endD = 0, stepD = 0;
    if (!toNumber(end, endD) && !check(toDouble(end, endD), m.expr2.get())) return failed();
    if (!toNumber(step, stepD) && !check(toDouble(step, stepD), m.expr3.get())) return failed();
    if (!start.isNumeric() && start.type() != VarType::Empty) {
        double d;
        if (!check(toDouble(start, d), s.expr.get())) return failed();
        if (start.type() == VarType::String) start = Variant::double_(d);
    }
    if (!step.isNumeric()) {
        Variant d;
        step = Variant::double_(stepD);
    }
    if (!assign(*s.target, f, std::move(start), false)) return VbsFlow::Error;
    Variant* counter = varRef(*s.target, f);
    if (counter && isIntLike(counter->type()) && isIntLike(step.type())) {
        // Integer counters: compare and step without the general add,
        // keeping VBScript's Integer -> Long -> Double growth.
        int64_t st = intOf(step);
        bool intStep = step.type() == VarType::Integer;
        // A local's slot stays put for the frame's life; any other counter
        // is looked up again, as the body may rebind it.
        const bool localCounter = s.target->ref.kind == RefKind::Local;
        for (;;) {
            if (!localCounter) counter = varRef(*s.target, f);
            if (!counter || !isIntLike(counter->type())) break; // changed by the body: general path
            int64_t cur = intOf(*counter);
            double curD = static_cast<double>(cur);
            if (st >= 0 ? curD > endD : curD < endD) return VbsFlow::Normal;
            if (!tick()) return VbsFlow::Error;
            VbsFlow r = execBlock(s.body, f);
            if (r == VbsFlow::ExitFor) return VbsFlow::Normal;
            if (r != VbsFlow::Normal) return r;
            if (!localCounter) counter = varRef(*s.target, f);
            if (!counter || !isIntLike(counter->type())) {
                // The body changed the counter's type: step it the general
                // way, then go on with the general loop.
                Variant c, next;
                if (!eval(*s.target, f, c) || !add(c, step, next, s.target.get()) ||
                    !assign(*s.target, f, std::move(next), false))
                    return VbsFlow::Error;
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
            if (!eval(*s.target, f, curV)) return VbsFlow::Error;
            cv = &curV;
        }
        if (!toNumber(*cv, cur) && !check(toDouble(*cv, cur), s.target.get()))
            return VbsFlow::Error;
        if (stepD >= 0 ? cur > endD : cur < endD) break;
        if (!tick()) return VbsFlow::Error;
        VbsFlow r = execBlock(s.body, f);
        if (r == VbsFlow::ExitFor) break;
        if (r != VbsFlow::Normal) return r;
        counter = varRef(*s.target, f);
        Variant next;
        if (counter) {
            if (!add(*counter, step, next, s.target.get())) return VbsFlow::Error;
            *counter = std::move(next);
        } else {
            Variant c;
            if (!eval(*s.target, f, c)) return VbsFlow::Error;
            if (!add(c, step, next, s.target.get())) return VbsFlow::Error;
            if (!assign(*s.target, f, std::move(next), false)) return VbsFlow::Error;
        }
    }
    return VbsFlow::Normal;
}

// A loop header that failed under On Error Resume Next: its error is taken,
// the body runs once, and `afterBody` (when not 0) is taken as the loop's end
// finds it uninitialised. Without Resume Next the error stands.
VbsFlow VbsInterpreter::loopHeaderFailed(Stmt& s, VbsFrame& f, int32_t afterBody) {
    if (!resumeHere(f)) return VbsFlow::Error;
    VbsFlow r = execBlock(s.body, f);
    if (r == VbsFlow::ExitFor) return VbsFlow::Normal;
    if (r != VbsFlow::Normal || !afterBody) return r;
    raise(afterBody, s.target.get());
    return resumeHere(f) ? VbsFlow::Normal : VbsFlow::Error;
}

VbsFlow VbsInterpreter::forEach(Stmt& s, VbsFrame& f) {
    Variant coll;
    auto failed = [&] { return loopHeaderFailed(s, f, 0); };
    if (!eval(*s.expr, f, coll)) return failed();
    if (coll.isArray()) {
        SafeArray* a = coll.asArray();
        for (size_t i = 0; a && i < a->data.size(); ++i) {
            if (!tick()) return VbsFlow::Error;
            Variant item = a->data[i];
            if (!assign(*s.target, f, std::move(item), item.isObject())) return VbsFlow::Error;
            VbsFlow r = execBlock(s.body, f);
            if (r == VbsFlow::ExitFor) return VbsFlow::Normal;
            if (r != VbsFlow::Normal) return r;
        }
        return forEachDone(s, f);
    }
    if (!coll.isObject()) return raise(vbsErr::kNotCollection, s.expr.get()), failed();
    if (!coll.asObject()) return raise(vbsErr::kObjectNotSet, s.expr.get()), failed();
    std::unique_ptr<Enumerator> en;
    if (!check(coll.asObject()->newEnum(en), s.expr.get())) return failed();
    if (!en) return raise(vbsErr::kNotCollection, s.expr.get()), failed();
    Variant item;
    while (en->next(item)) {
        if (!tick()) return VbsFlow::Error;
        bool isObj = item.isObject();
        if (!assign(*s.target, f, std::move(item), isObj)) return VbsFlow::Error;
        item.clear();
        VbsFlow r = execBlock(s.body, f);
        if (r == VbsFlow::ExitFor) return VbsFlow::Normal;
        if (r != VbsFlow::Normal) return r;
    }
    return forEachDone(s, f);
}

// A For Each that ran out of elements leaves its variable Empty.
VbsFlow VbsInterpreter::forEachDone(Stmt& s, VbsFrame& f) {
    return assign(*s.target, f, Variant(), false) ? VbsFlow::Normal : VbsFlow::Error;
}

VbsFlow VbsInterpreter::doLoop(Stmt& s, VbsFrame& f) {
    bool isWhileWend = s.exitKind == ExitKind::Property;
    for (;;) {
        if (!tick()) return VbsFlow::Error;
        if (s.expr && s.testFirst) {
            // A failed test under Resume Next goes on into the body.
            bool c;
            if (!condition(*s.expr, f, c)) {
                if (!resumeHere(f)) return VbsFlow::Error;
                c = !s.untilLoop;
            }
            if (c == s.untilLoop) break;
        }
        VbsFlow r = execBlock(s.body, f);
        if (r == VbsFlow::ExitDo && !isWhileWend) break;
        if (r != VbsFlow::Normal) return r;
        if (s.expr && !s.testFirst) {
            // Here the statement after the test is the one after Loop.
            bool c;
            if (!condition(*s.expr, f, c)) {
                if (!resumeHere(f)) return VbsFlow::Error;
                break;
            }
            if (c == s.untilLoop) break;
        }
    }
    return VbsFlow::Normal;
}

} // namespace cronsage
