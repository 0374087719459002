// VbsParser: declarations: Dim, ReDim, Erase, Const, procedures, classes.

#include "script/vbscript/VbsParser.h"

namespace cronsage {

// Turns declarations into parse-time records and, where work is left for run time, into
// statements. Methods start at the cursor, report the first error and return false, which ends the
// parse; on success they stop before the separator that ends the statement. Names go to the unit
// at top level, or to numbered slots of proc_ inside a procedure. classDecl collects fields,
// constants and procedures in a VbsClass, passing each procedure through procedure() to
// addClassProc. proc_ says whose names are being declared, and class_ is set while a class body is
// read.
bool VbsParser::declareLocal(const std::u16string& n, const Token& at) {
    // Top-level names get no slot. They are listed by name in globalsDeclared, and the folded set
    // catches `Dim a` followed by `Dim A`.
    if (proc_ == unit_.top.get()) {
        if (!globalNames_.insert(foldCase(n)).second) return errorAt(vbsErr::kNameRedefined, at);
        unit_.globalsDeclared.push_back(n);
        return true;
    }
    // Empty names are hidden slots, such as a function's result, and can't clash with a declared
    // name.
    for (auto& s : proc_->slotNames)
        if (!s.empty() && equalsNoCase(s, n)) return errorAt(vbsErr::kNameRedefined, at);
    // The position in slotNames is the slot number, so the list and slotCount must grow together.
    proc_->slotNames.push_back(n);
    ++proc_->slotCount;
    return true;
}

// Expects the cursor on the first name, past any keyword, unlike redim and eraseStmt, which step
// over their own. With declare false the names are parsed but not registered.
bool VbsParser::dim(Block& out, bool declare) {
    auto s = stmt(StmtKind::Dim, cur());
    for (;;) {
        // This local hides the method at(), so the token tests below have to go through this->.
        const Token& at = cur();
        DimItem item;
        std::u16string n;
        if (!name(n)) return false;
        if (declare && !declareLocal(n, at)) return false;
        item.target = node(ExprKind::Ident, at);
        item.target->name = n;
        // `Dim a()` gives an array with no bounds, while `Dim a(2, 3)` gives two bound
        // expressions. These are kept as expressions, not evaluated here.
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
        // Only arrays need work at run time. `Dim x, a(3)` declares both names but records one
        // item, for a.
        if (item.isArray) s->more().dims.push_back(std::move(item));
        if (this->at(Tok::Comma)) {
            ++p_;
            continue;
        }
        break;
    }
    // A Dim of plain names alone has recorded no items, so it adds no statement to the block.
    if (s->parts) out.push_back(std::move(s));
    return true;
}

// Builds one statement for the whole list, so Preserve applies to every array named in it. The
// names are not declared here.
bool VbsParser::redim(Block& out) {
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
        // At least one bound is required: with `ReDim a()` expr() meets the closing parenthesis
        // and fails, whereas dim() accepts empty parentheses.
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
        s->more().dims.push_back(std::move(item));
        if (this->at(Tok::Comma)) {
            ++p_;
            continue;
        }
        break;
    }
    out.push_back(std::move(s));
    return true;
}

// Reuses DimItem just to carry the names; isArray and bounds keep their defaults.
bool VbsParser::eraseStmt(Block& out) {
    auto s = stmt(StmtKind::Erase, cur());
    ++p_;
    for (;;) {
        const Token& at = cur();
        DimItem item;
        std::u16string n;
        if (!name(n)) return false;
        item.target = node(ExprKind::Ident, at);
        item.target->name = n;
        s->more().dims.push_back(std::move(item));
        if (this->at(Tok::Comma)) {
            ++p_;
            continue;
        }
        break;
    }
    out.push_back(std::move(s));
    return true;
}

// Reads one or more `name = literal` pairs from the first name on, past the Const keyword. The
// value is computed here and stored with the name, so no statement is produced.
bool VbsParser::constDecl() {
    for (;;) {
        const Token& at = cur();
        std::u16string n;
        if (!name(n)) return false;
        if (!expect(Tok::Eq, vbsErr::kExpectedEquals)) return false;
        // A literal, optionally signed or parenthesised.
        bool neg = false;
        // Opening parentheses are counted before the signs and matched after the literal, so
        // `((-5))` is accepted. A parenthesis after a sign, as in `-(5)`, is not a literal and is
        // refused.
        int parens = 0;
        while (this->at(Tok::LParen)) {
            ++parens;
            ++p_;
        }
        // Signs may repeat and each minus flips the flag: `- -5` gives 5 and `-+5` gives -5.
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
        // Negation waits until the literal is known, because it works on the Variant. A value
        // opNeg can't negate is reported at the literal, not at the cursor, which has moved on.
        if (neg) {
            Variant r;
            if (opNeg(v, r)) return errorAt(vbsErr::kExpectedLiteral, lit);
            v = std::move(r);
        }
        // In a class body outside any method proc_ is still the top-level procedure, so this is
        // true there too, and class constants land in unit_.consts for classDecl to collect.
        const bool global = proc_ == unit_.top.get();
        auto& list = global ? unit_.consts : proc_->consts;
        // Class constants stay out of globalConsts_, so one may have the same name as a global
        // constant.
        if (global && !class_) {
            if (!globalConsts_.insert(foldCase(n)).second)
                return errorAt(vbsErr::kNameRedefined, at);
        } else {
            for (auto& c : list)
                if (equalsNoCase(c.first, n)) return errorAt(vbsErr::kNameRedefined, at);
        }
        // Inside a procedure a constant must also differ from the parameters and locals declared
        // so far.
        if (!global) {
            for (auto& s : proc_->slotNames)
                if (!s.empty() && equalsNoCase(s, n)) return errorAt(vbsErr::kNameRedefined, at);
        }
        list.emplace_back(n, std::move(v));
        if (this->at(Tok::Comma)) {
            ++p_;
            continue;
        }
        return true;
    }
}

// Parses from Default, Sub, Function or Property through the matching End; the caller has already
// consumed Public or Private. cls is null for a procedure outside a class, where Property and
// Default are refused.
bool VbsParser::procedure(bool isPublic, VbsClass* cls) {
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
    // Default can mark something that is called or read, so Let and Set are turned down.
    if (isDefault && proc->kind != ProcKind::PropertyGet && proc->kind != ProcKind::Function &&
        proc->kind != ProcKind::Sub)
        return error(vbsErr::kDefaultOnlyOnGet);
    // Steps over Sub or Function, or over Get, Let or Set, since Property itself was consumed
    // above.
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
                    if (equalsNoCase(q.name, prm.name)) return errorAt(vbsErr::kNameRedefined, pt);
                // `a()` marks an array parameter; the parentheses must be empty.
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
    // Let and Set need a parameter for the assigned value. addClassProc relies on this when it
    // subtracts one from their parameter count.
    if ((proc->kind == ProcKind::PropertyLet || proc->kind == ProcKind::PropertySet) &&
        proc->params.empty())
        return error(vbsErr::kPropertyNeedsArgument);
    if (!endOfStatement(false)) return false;
    // Parameters take the first slots in order, then the result, then locals. In `Function f(a,
    // b)` a is slot 0, b is 1, the result is 2 and the first Dim gets 3.
    for (auto& prm : proc->params) {
        proc->slotNames.push_back(prm.name);
        ++proc->slotCount;
    }
    if (proc->kind == ProcKind::Function || proc->kind == ProcKind::PropertyGet) {
        proc->resultSlot = proc->slotCount++;
        // The unnamed entry keeps slotNames in step with slotCount.
        proc->slotNames.emplace_back();
    }
    // The body starts with no enclosing loops or With blocks, and its declarations go to the new
    // procedure. The outer state is put back before ok is tested, so a failed body restores it
    // too.
    VbsProc* saved = proc_;
    auto savedLoops = loops_;
    auto savedWith = std::move(withSlots_);
    withSlots_.clear();
    loops_ = {};
    proc_ = proc.get();
    // Both words are tested, so the `End If` of an inner statement doesn't end the procedure.
    // block() stops on End, and the two tokens are skipped below.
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
        // A procedure defined twice in one text: the last definition wins.
        auto [it, fresh] = procIndex_.try_emplace(foldCase(proc->name), unit_.procs.size());
        // The old definition is replaced in place, which keeps the indexes held in procIndex_
        // right: Sub a, Sub b, Sub a leaves the new a at 0 and b at 1.
        if (!fresh) {
            unit_.procs[it->second] = std::move(proc);
            return true;
        }
        unit_.procs.push_back(std::move(proc));
    }
    return true;
}

// Takes ownership of proc and files it under the member of its name, which a Get, Let and Set
// share. Errors are reported at the start of the procedure.
bool VbsParser::addClassProc(VbsClass& cls, std::unique_ptr<VbsProc> proc, const Token& at) {
    if (equalsNoCase(proc->name, u"Class_Initialize") ||
        equalsNoCase(proc->name, u"Class_Terminate")) {
        if (!proc->params.empty()) return errorAt(vbsErr::kInitTermArgs, at);
        // Only a Sub becomes the handler. It also goes on to be filed as an ordinary member.
        if (proc->kind == ProcKind::Sub) {
            (equalsNoCase(proc->name, u"Class_Initialize") ? cls.initialize : cls.terminate) =
                proc.get();
        }
    }
    if (cls.findField(proc->name) >= 0) return errorAt(vbsErr::kNameRedefined, at);
    int32_t id = cls.findMember(proc->name);
    VbsMember* m;
    if (id < 0) {
        // m points into cls.members, so no other member may be added while it is in use.
        m = &cls.addMember(proc->name);
        m->isPublic = proc->isPublic;
    } else {
        // Ids start at 1 and count the fields first. With two fields, id 4 is members[1].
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
    // Refuses a second procedure of the same kind under one name, and a name used both as a method
    // and as a property.
    if (!slot || *slot ||
        (m->method && proc->kind != ProcKind::Sub && proc->kind != ProcKind::Function) ||
        ((proc->kind == ProcKind::Sub || proc->kind == ProcKind::Function) &&
         (m->get || m->let || m->set)))
        return errorAt(vbsErr::kNameRedefined, at);
    // Let and Set take the value as one argument more than Get takes.
    auto indexCount = [](const VbsProc* q) {
        // `Get Item(i)` and `Let Item(i, v)` both count one index. A Sub without parameters never
        // gets here, as a method has no accessors to compare with.
        return q->params.size() - (q->kind == ProcKind::PropertyGet ? 0 : 1);
    };
    for (const VbsProc* q : {m->get, m->let, m->set})
        if (q && indexCount(q) != indexCount(proc.get()))
            return errorAt(vbsErr::kInconsistentPropertyArgs, at);
    if (proc->isDefault) {
        // The index is stored instead of the id because a field declared later shifts the ids of
        // all members but not their indexes.
        int32_t memberIndex = static_cast<int32_t>(m - cls.members.data());
        if (cls.defaultMember >= 0 && cls.defaultMember != memberIndex)
            return errorAt(vbsErr::kMultipleDefaults, at);
        cls.defaultMember = memberIndex;
    }
    // One public accessor makes the whole member public, whatever order they come in.
    if (proc->isPublic) m->isPublic = true;
    *slot = proc.get();
    // cls.procs owns the procedure, and the member slots hold plain pointers to it. Moving the
    // unique_ptr doesn't move the VbsProc, so they stay valid.
    cls.procs.push_back(std::move(proc));
    return true;
}

bool VbsParser::classDecl() {
    const Token& start = cur();
    ++p_;
    auto cls = std::make_shared<VbsClass>();
    if (!name(cls->name)) return false;
    // start is used here and not later, as the loop below may release its token.
    for (auto& c : unit_.classes)
        if (equalsNoCase(c->name, cls->name)) return errorAt(vbsErr::kNameRedefined, start);
    if (!endOfStatement(false)) return false;
    class_ = cls.get();
    for (;;) {
        // As between the statements of the text: nothing refers back past a
        // finished member, so a big class's tokens never exist all at once.
        // (A class inside a block of the global code keeps them: the block's
        // statement still refers to its own.)
        if (depth_ == 0) {
            t_.releaseBefore(p_);
            lastParen_ = SIZE_MAX;
        }
        skipSeparators();
        if (at(Tok::End)) return error(vbsErr::kExpectedEnd);
        if (atKw(Kw::End)) {
            if (!peekKw(1, Kw::Class)) return error(vbsErr::kExpectedClass);
            p_ += 2;
            break;
        }
        // Members are public unless Private is written, including fields declared with Dim.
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
                // Fields and members share one set of names, and addClassProc makes the same check
                // from the other side.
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
                        // Field bounds must be number literals, optionally negative, and are
                        // stored as integers, unlike the expressions dim() takes.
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
                // Fields come first in the id space; members stay after them.
                cls->addField(std::move(f));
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
            // constDecl appends to unit_.consts, so the global list is set aside first. What it
            // adds is moved to the class, and the global list comes back even when parsing failed.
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
    // From here on Const at top level is checked against globalConsts_ again.
    class_ = nullptr;
    // The class joins the unit only once its End Class has been read, so a class that fails to
    // parse is never listed.
    unit_.classes.push_back(std::move(cls));
    return true;
}

} // namespace cronsage
