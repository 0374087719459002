/*
 * Resolves conditional compilation in one pass over the script text, writing the code to compile
 * into a second string. Scanner takes one piece of text per step and either copies it, blanks it
 * or acts on a directive, with a stack of open @if branches deciding whether code is kept.
 * Conditions and @set values are read by Expr, which starts at an offset in the same text and
 * reports where it stopped, so that the scanner can go on from there. The on switch and the
 * variables live in the caller's state and carry over to the next call.
 */
#include "script/jscript/modJScriptConditional.h"

#include "script/jscript/JScriptErrors.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace cronsage {

namespace {

using Value = JsConditionalValue;

bool identStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}
bool identChar(char c) {
    return identStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

// Works for both kinds of value, since true is stored as 1 and false as 0.
double num(const Value& v) {
    return v.number;
}
Value boolean(bool b) {
    return {true, b ? 1.0 : 0.0};
}
Value number(double d) {
    return {false, d};
}

// The predefined variables; a name nobody defined reads as NaN.
Value lookup(const JsConditionalState& st, std::string_view name) {
    // Variables from @set are searched first, so a script can give a predefined name another
    // value.
    if (auto it = st.variables.find(name); it != st.variables.end()) return it->second;
    if (name == "_jscript") return boolean(true);
    if (name == "_jscript_version") return number(5.8);
    if (name == "_jscript_build") return number(16384);
    if (name == "_win32" || name == "_win64" || name == "_win16" || name == "_mac")
        return boolean(false);
    return number(std::nan(""));
}

// Gives the text that replaces a variable in code. Fifteen digits hide binary rounding: 5.8 is
// written "5.8", and a sum of 0.1 and 0.2 is written "0.3".
std::string text(const Value& v) {
    if (v.isBool) return v.number != 0 ? "true" : "false";
    if (std::isnan(v.number)) return "NaN";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v.number);
    return buf;
}

// The expressions of @if, @elif and @set: numbers, true/false, @variables,
// and the arithmetic, comparison and logical operators with parentheses.
class Expr {
public:
    // pos is an offset into the whole of s, so end() can be assigned straight back to the caller's
    // position. The state is only read here; storing a variable is left to the caller.
    Expr(std::string_view s, size_t pos, const JsConditionalState& st) : s_(s), i_(pos), st_(st) {}
    // out is written even on failure, so callers must test the result before using it.
    bool parse(Value& out) {
        out = binary(0);
        return ok_;
    }
    // Only the parenthesized condition of @if / @elif.
    bool parseGroup(Value& out) {
        // Reading a single primary stops right after the closing parenthesis. In "@if (@x) -y" the
        // "-y" is therefore left as code and not subtracted from the condition.
        out = primary();
        return ok_;
    }
    size_t end() const { return i_; }

private:
    // Line breaks are blanks where the expression cannot end: before an
    // operand and inside parentheses, so `@set @x = 1 +` may go on below.
    void skip(bool lineBreaks = false) {
        // With no parenthesis open, a line break ends the expression: after "@set @x = 1", a next
        // line starting with "+" is code and not a continuation.
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' ||
                                  ((lineBreaks || parens_ > 0) && s_[i_] == '\n')))
            ++i_;
    }
    bool take(std::string_view op) {
        skip();
        if (s_.substr(i_, op.size()) != op) return false;
        i_ += op.size();
        return true;
    }
    Value primary() {
        skip(true);
        if (i_ >= s_.size()) return fail();
        char c = s_[i_];
        if (c == '(') {
            ++i_;
            ++parens_;
            Value v = binary(0);
            // The closing parenthesis is looked for while parens_ still counts this group, so that
            // it may stand on a later line.
            const bool closed = take(")");
            --parens_;
            if (!closed) return fail();
            return v;
        }
        if (c == '!') {
            ++i_;
            // Operand signs call primary and not binary, so they bind tighter than every operator
            // in kOps: "-2 + 3" is 1, not -5.
            return boolean(num(primary()) == 0);
        }
        if (c == '-') {
            ++i_;
            return number(-num(primary()));
        }
        if (c == '+') {
            ++i_;
            return number(num(primary()));
        }
        if (c == '~') {
            ++i_;
            return number(static_cast<double>(~static_cast<int32_t>(num(primary()))));
        }
        if (c == '@') {
            size_t b = ++i_;
            while (i_ < s_.size() && identChar(s_[i_]))
                ++i_;
            // An "@" needs a name directly after it; "@ x" is an error.
            if (i_ == b) return fail();
            return lookup(st_, s_.substr(b, i_ - b));
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            // strtod needs a terminated string, so the digits are copied out of the view. It must
            // use up all of them: "0x10" gives 16, while "12px" stops at the "p" and fails.
            std::string n;
            while (i_ < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.'))
                n += s_[i_++];
            char* e = nullptr;
            double d = std::strtod(n.c_str(), &e);
            if (e && *e) return fail();
            return number(d);
        }
        if (s_.substr(i_, 4) == "true") {
            i_ += 4;
            return boolean(true);
        }
        if (s_.substr(i_, 5) == "false") {
            i_ += 5;
            return boolean(false);
        }
        return fail();
    }
    // ok_ is never set back to true, so one failure at any depth ends the loops in binary and
    // makes the whole parse fail. The NaN only fills the return value.
    Value fail() {
        ok_ = false;
        return number(std::nan(""));
    }
    // A higher level binds tighter. Levels start at 1, so binary(0) accepts every operator.
    struct Op {
        std::string_view text;
        int level;
    };
    // Longest first within a level's spelling, lowest precedence first.
    static constexpr Op kOps[] = {
        {"||", 1},  {"&&", 2}, {"===", 6}, {"!==", 6}, {"==", 6}, {"!=", 6}, {"<<", 8},
        {">>>", 8}, {">>", 8}, {"<=", 7},  {">=", 7},  {"<", 7},  {">", 7},  {"|", 3},
        {"^", 4},   {"&", 5},  {"+", 9},   {"-", 9},   {"*", 10}, {"/", 10}, {"%", 10},
    };
    // Reads an operand and then each following operator whose level is above minLevel. For "1 + 2
    // * 3" the "+" of level 9 calls binary(9), which accepts "*" of level 10 and returns 6, giving
    // 7.
    Value binary(int minLevel) {
        Value left = primary();
        while (ok_) {
            skip();
            const Op* found = nullptr;
            // The first match wins, so a longer operator has to stand before any shorter one it
            // begins with, such as ">>>" before ">>" and ">>" before ">".
            for (const Op& op : kOps)
                if (s_.substr(i_, op.text.size()) == op.text) {
                    found = &op;
                    break;
                }
            // Stopping at an equal level groups from the left: in "8 - 2 - 1" the inner call
            // returns 2 at the second "-", so the result is 6 - 1 = 5. The operator is not
            // consumed here, which leaves it to the outer call.
            if (!found || found->level <= minLevel) break;
            i_ += found->text.size();
            Value right = binary(found->level);
            left = apply(found->text, left, right);
        }
        return left;
    }
    // Both operands are already evaluated when this runs. The logical operators return one of them
    // unchanged, so "0 || 5" is 5 and not true.
    static Value apply(std::string_view op, const Value& a, const Value& b) {
        double x = num(a), y = num(b);
        auto i32 = [](double d) { return static_cast<int32_t>(std::isfinite(d) ? d : 0); };
        if (op == "||") return x != 0 ? a : b;
        if (op == "&&") return x == 0 ? a : b;
        if (op == "==" || op == "===") return boolean(x == y);
        if (op == "!=" || op == "!==") return boolean(x != y);
        if (op == "<") return boolean(x < y);
        if (op == ">") return boolean(x > y);
        if (op == "<=") return boolean(x <= y);
        if (op == ">=") return boolean(x >= y);
        if (op == "|") return number(i32(x) | i32(y));
        if (op == "^") return number(i32(x) ^ i32(y));
        if (op == "&") return number(i32(x) & i32(y));
        // Shift counts are cut to 0 to 31, so "1 << 33" shifts by 1 and gives 2.
        if (op == "<<") return number(i32(x) << (i32(y) & 31));
        if (op == ">>") return number(i32(x) >> (i32(y) & 31));
        // The left side is made unsigned so that zeros are shifted in: "-1 >>> 28" gives 15.
        if (op == ">>>") return number(static_cast<uint32_t>(i32(x)) >> (i32(y) & 31));
        if (op == "+") return number(x + y);
        if (op == "-") return number(x - y);
        if (op == "*") return number(x * y);
        if (op == "/") return number(x / y);
        // Only "%" is left of the operators in kOps. The result takes the sign of the left side,
        // so "-5 % 3" is -2.
        return number(std::fmod(x, y));
    }

    std::string_view s_;
    size_t i_;
    const JsConditionalState& st_;
    bool ok_ = true;
    int parens_ = 0;
};

struct Branch {
    // Whether the code around the @if was kept, fixed when the @if is read. It keeps @elif and
    // @else from switching code on inside a dropped branch.
    bool parentActive;
    bool taken;    // this branch's code is kept
    bool anyTaken; // some branch of this @if was kept
};

// One run over one piece of code. Apart from a variable's value, output is written one character
// for each input character, so text that step moves past must also go through emit or blank.
class Scanner {
public:
    Scanner(std::string_view code, JsConditionalState& st, std::string& out)
        : s_(code), st_(st), out_(out) {}

    ScriptError run() {
        out_.clear();
        out_.reserve(s_.size());
        // Every step that succeeds has to move i_ forward, or this loop would not end. The first
        // error stops the run and leaves out_ partly filled.
        while (i_ < s_.size()) {
            if (ScriptError e = step()) return e;
        }
        if (!branches_.empty()) return error(jsErr::kExpectedAtEnd);
        return {};
    }

private:
    // Looking at the innermost branch is enough, because taken is only set when the code around
    // that branch is active too.
    bool active() const { return branches_.empty() || branches_.back().taken; }

    // Copies [from, to) as code when active, as blanks otherwise.
    void emit(size_t from, size_t to, bool keep) {
        for (size_t k = from; k < to; ++k)
            out_ += keep || s_[k] == '\n' || s_[k] == '\r' ? s_[k] : ' ';
    }
    void blank(size_t from, size_t to) { emit(from, to, false); }
    // The line is counted up to i_, so i_ must still stand at the place to report when this is
    // called.
    ScriptError error(int32_t number) {
        int line = 1;
        for (size_t k = 0; k < i_ && k < s_.size(); ++k)
            line += s_[k] == '\n';
        st_.errorLine = line;
        return ScriptError(number);
    }
    bool at(std::string_view t) const { return s_.substr(i_, t.size()) == t; }

    ScriptError step() {
        char c = s_[i_];
        // A stray `@*/` (no conditional comment open) is dropped too.
        if ((inCcComment_ || st_.on) && at("@*/")) {
            blank(i_, i_ + 3);
            i_ += 3;
            inCcComment_ = false;
            return {};
        }
        if (!active()) {
            // A branch that is switched off is not read as code: quotes and
            // unbalanced brackets in it are fine; only directives count.
            if (c == '@' && i_ + 1 < s_.size() && identStart(s_[i_ + 1])) return directive();
            blank(i_, i_ + 1);
            ++i_;
            return {};
        }
        if (at("/*")) {
            if (!inCcComment_ && s_.substr(i_ + 2, 1) == "@" && (st_.on || at("/*@cc_on"))) {
                openCc();
                inCcComment_ = true;
                return {};
            }
            size_t e = s_.find("*/", i_ + 2);
            e = e == std::string_view::npos ? s_.size() : e + 2;
            emit(i_, e, active());
            i_ = e;
            return {};
        }
        if (at("//")) {
            if (!inCcComment_ && s_.substr(i_ + 2, 1) == "@" && (st_.on || at("//@cc_on"))) {
                openCc(); // the rest of the line is code
                return {};
            }
            size_t e = i_;
            // The line break is left for the next step, so it does not become part of the comment.
            while (e < s_.size() && s_[e] != '\n')
                ++e;
            emit(i_, e, active());
            i_ = e;
            return {};
        }
        if (c == '"' || c == '\'') {
            size_t e = i_ + 1;
            while (e < s_.size() && s_[e] != c && s_[e] != '\n')
                e += s_[e] == '\\' ? 2 : 1;
            e = std::min(e + 1, s_.size());
            emit(i_, e, active());
            i_ = e;
            lastSignificant_ = 'a';
            return {};
        }
        // Must come after the comment tests, which also begin with a slash. Copying the literal
        // whole keeps a quote or an "@" in it from being read on its own.
        if (c == '/' && regexMayFollow()) {
            size_t e = i_ + 1;
            bool inClass = false;
            while (e < s_.size() && s_[e] != '\n' && (inClass || s_[e] != '/')) {
                if (s_[e] == '\\')
                    ++e;
                else if (s_[e] == '[')
                    inClass = true;
                else if (s_[e] == ']')
                    inClass = false;
                ++e;
            }
            e = std::min(e + 1, s_.size());
            emit(i_, e, active());
            i_ = e;
            lastSignificant_ = 'a';
            return {};
        }
        if (c == '@' && i_ + 1 < s_.size() && identStart(s_[i_ + 1])) return directive();
        if (identChar(c)) {
            size_t e = i_;
            while (e < s_.size() && identChar(s_[e]))
                ++e;
            lastWord_ = std::string(s_.substr(i_, e - i_));
            emit(i_, e, active());
            i_ = e;
            lastSignificant_ = 'a';
            return {};
        }
        // Blanks change neither field, so in "return /x/" the slash is still judged by the word
        // "return".
        if (!std::isspace(static_cast<unsigned char>(c))) {
            lastSignificant_ = c;
            lastWord_.clear();
        }
        emit(i_, i_ + 1, active());
        ++i_;
        return {};
    }

    // At "/*@" or "//@": the marker goes; an "@word" right after it is a
    // directive or a variable and stays to be read.
    void openCc() {
        blank(i_, i_ + 2);
        i_ += 2;
        if (!(i_ + 1 < s_.size() && identStart(s_[i_ + 1]))) {
            blank(i_, i_ + 1);
            ++i_;
        }
    }

    bool regexMayFollow() const {
        if (lastSignificant_ == 'a') {
            static constexpr std::string_view kw[] = {"return", "typeof", "in",   "new",  "delete",
                                                      "void",   "throw",  "case", "else", "do"};
            for (auto k : kw)
                if (lastWord_ == k) return true;
            return false;
        }
        return lastSignificant_ != ')' && lastSignificant_ != ']' && lastSignificant_ != '}';
    }

    // At "@word".
    ScriptError directive() {
        // i_ stays on the "@" until the word is known, while b and e enclose the name without it.
        // Words other than the directives tested below are treated as variables.
        size_t b = i_ + 1, e = b;
        while (e < s_.size() && identChar(s_[e]))
            ++e;
        std::string_view word = s_.substr(b, e - b);
        if (word == "cc_on") {
            st_.on = true;
            blank(i_, e);
            i_ = e;
            return {};
        }
        const bool isIf = word == "if", isElif = word == "elif";
        if (isIf || isElif || word == "else" || word == "end" || word == "set") {
            if (!st_.on) return error(jsErr::kConditionalOff);
            // Remembers the start, so that the directive and its expression can be blanked
            // together once i_ has moved past them.
            size_t from = i_;
            i_ = e;
            if (word == "end") {
                if (branches_.empty()) return error(jsErr::kSyntax);
                branches_.pop_back();
            } else if (word == "else") {
                if (branches_.empty()) return error(jsErr::kSyntax);
                Branch& br = branches_.back();
                // After "@if (0)" and "@elif (1)" anyTaken is true, so @else drops its code.
                // Setting anyTaken here also keeps any later branch of the same @if from being
                // taken.
                br.taken = br.parentActive && !br.anyTaken;
                br.anyTaken = true;
            } else if (word == "set") {
                if (ScriptError err = setVariable()) return err;
            } else {
                // @if (expr) / @elif (expr)
                while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t'))
                    ++i_;
                if (i_ >= s_.size() || s_[i_] == '\n') return error(jsErr::kExpectedLParen);
                // The condition is usually parenthesized; a bare one goes to
                // the end of its expression.
                Value v;
                Expr x(s_, i_, st_);
                // On failure i_ has not moved, so the error names the line where the condition
                // starts even if the expression ran over several lines.
                if (!(s_[i_] == '(' ? x.parseGroup(v) : x.parse(v))) return error(jsErr::kSyntax);
                i_ = x.end();
                // An undefined variable reads as NaN and so counts as false.
                const bool cond = v.number != 0 && !std::isnan(v.number);
                if (isIf) {
                    // Read before the push, since active() would otherwise look at the new branch
                    // itself.
                    bool parent = active();
                    branches_.push_back({parent, parent && cond, cond});
                } else {
                    if (branches_.empty()) return error(jsErr::kSyntax);
                    Branch& br = branches_.back();
                    br.taken = br.parentActive && !br.anyTaken && cond;
                    br.anyTaken = br.anyTaken || cond;
                }
            }
            blank(from, i_);
            return {};
        }
        // A variable in code: its value, padded to the name's width.
        if (!active()) {
            blank(i_, e);
        } else if (!st_.on) {
            emit(i_, e, true); // Duktape reports the '@' as invalid
        } else {
            // The width includes the "@": "@_win32" is 7 characters, so "false" is followed by 2
            // spaces. An undefined name is written as "NaN".
            std::string v = text(lookup(st_, word));
            out_ += v;
            for (size_t k = v.size(); k < e - i_; ++k)
                out_ += ' ';
        }
        i_ = e;
        lastSignificant_ = 'a';
        return {};
    }

    // After "@set": " @name = expr".
    ScriptError setVariable() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t'))
            ++i_;
        if (i_ >= s_.size() || s_[i_] != '@') return error(jsErr::kExpectedAt);
        size_t b = ++i_;
        while (i_ < s_.size() && identChar(s_[i_]))
            ++i_;
        if (i_ == b) return error(jsErr::kExpectedIdentifier);
        std::string name(s_.substr(b, i_ - b));
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t'))
            ++i_;
        if (i_ >= s_.size() || s_[i_] != '=') return error(jsErr::kExpectedEquals);
        ++i_;
        Value v;
        Expr x(s_, i_, st_);
        if (!x.parse(v)) return error(jsErr::kSyntax);
        i_ = x.end();
        // In a dropped branch the expression must still parse, but nothing is stored. Storing
        // comes after parsing, so "@set @x = @x + 1" uses the old value on the right.
        if (active()) st_.variables[name] = v;
        return {};
    }

    std::string_view s_;
    JsConditionalState& st_;
    std::string& out_;
    size_t i_ = 0;
    bool inCcComment_ = false;
    std::vector<Branch> branches_;
    // The last character of code that is not a blank, with 'a' standing for a whole word, number,
    // string, regular expression or variable. It is 0 at the start, where a slash may begin a
    // regular expression.
    char lastSignificant_ = 0;
    std::string lastWord_;
};

} // namespace

// code must not refer to out's own buffer, as out is cleared before code is read. Variables set
// before an error stay in state.
ScriptError preprocessConditional(std::string_view code, JsConditionalState& state,
                                  std::string& out) {
    state.errorLine = 0;
    // Without an '@' there is nothing to resolve.
    if (code.find('@') == std::string_view::npos) {
        out.assign(code);
        return {};
    }
    return Scanner(code, state, out).run();
}

} // namespace cronsage
