#include "script/jscript/modJScriptDiagnose.h"

#include "script/jscript/JScriptErrors.h"
#include "script/jscript/JsTokens.h"

#include <vector>

namespace cronsage {

namespace {

struct Open {
    char bracket;     // ( [ {
    bool forHeader;   // the "(" of a for statement, where ";" belongs
    bool object;      // a "{" that opens an object literal
    bool expectName;  // in an object literal, before a property name
    bool expectColon; // in an object literal, after a property name
};

int32_t closerError(char open) {
    return open == '('   ? jsErr::kExpectedRParen
           : open == '[' ? jsErr::kExpectedRBracket
                         : jsErr::kExpectedRBrace;
}

bool startsPrimary(const JsTokens& t, size_t k) {
    if (k >= t.size()) return false;
    if (t.isName(k)) return true;
    return t[k].kind == JsTokenKind::Number || t[k].kind == JsTokenKind::String;
}

// A "{" after these opens an object literal, not a block (after a ":" only
// inside another object literal: case labels and labels open blocks).
bool objectMayFollow(const JsTokens& t, size_t k, bool inObject) {
    if (k == 0) return false;
    if (t.is(k - 1, ":")) return inObject;
    static constexpr std::string_view kBefore[] = {"=", "(", ",", "[", "?", "return"};
    for (auto b : kBefore)
        if (t.is(k - 1, b)) return true;
    return false;
}

class Walk {
public:
    explicit Walk(const JsTokens& t) : t_(t) {}

    JsSyntaxFinding run(size_t sourceSize) {
        for (size_t k = 0; k < t_.size(); ++k)
            if (int32_t e = at(k)) return {e, spot(k, e)};
        if (!stack_.empty()) return {closerError(stack_.back().bracket), sourceSize};
        return {};
    }

private:
    // The token a missing one was expected before: the one the walk stopped
    // at, or for a missing "(" / "{" / name the one after the keyword.
    size_t spot(size_t k, int32_t e) const {
        size_t at = spotNext_ ? k + 1 : k;
        if ((e == jsErr::kExpectedLParen || e == jsErr::kExpectedIdentifier) && !t_.isName(k) &&
            t_[k].kind == JsTokenKind::Word && k + 1 < t_.size())
            at = k + 1;
        if (e == jsErr::kExpectedLParen && t_.is(k, "function")) {
            at = k + 1;
            if (t_.isName(at)) ++at;
        }
        if (e == jsErr::kExpectedLBrace && pendingFound_ != 0) at = pendingFound_;
        if (e == jsErr::kExpectedLBrace && (t_.is(k, "try") || t_.is(k, "finally"))) at = k + 1;
        if (e == jsErr::kExpectedSemicolon && t_.is(k, "for")) {
            size_t close = t_.matchForward(k + 1);
            if (close != std::string_view::npos) at = close;
        }
        return at < t_.size() ? t_[at].begin : t_[k].end;
    }

    int32_t at(size_t k) {
        const std::string_view w = t_.text(k);
        if (!stack_.empty() && stack_.back().object) {
            Open& o = stack_.back();
            if (o.expectName) {
                o.expectName = false;
                if (w == "}") {
                    stack_.pop_back();
                    return 0;
                }
                if (!startsPrimary(t_, k) && t_[k].kind != JsTokenKind::Word)
                    return jsErr::kExpectedIdentStringNumber;
                o.expectColon = true;
                return 0;
            }
            if (o.expectColon) {
                o.expectColon = false;
                if (w != ":") return jsErr::kExpectedColon;
                return 0;
            }
            if (w == ",") {
                o.expectName = true;
                return 0;
            }
        }
        if (w == "(" || w == "[" || w == "{") {
            bool object =
                w == "{" && objectMayFollow(t_, k, !stack_.empty() && stack_.back().object);
            stack_.push_back(
                {w[0], w == "(" && k > 0 && t_.is(k - 1, "for"), object, object, false});
            return 0;
        }
        // A statement ends inside an open parenthesis or bracket: the closer
        // was expected here.
        if (w == ";" && !stack_.empty() && !stack_.back().forHeader &&
            (stack_.back().bracket != '{' || stack_.back().object))
            return closerError(stack_.back().bracket);
        if (w == ")" || w == "]" || w == "}") {
            if (stack_.empty()) return jsErr::kSyntax;
            char open = stack_.back().bracket;
            char want = open == '(' ? ')' : open == '[' ? ']' : '}';
            if (w[0] != want) return closerError(open);
            stack_.pop_back();
            return afterClose(k, open);
        }
        if (t_[k].kind == JsTokenKind::Word) return keyword(k, w);
        // Two values side by side on one line: something is missing between.
        if (t_.endsExpression(k) && startsPrimary(t_, k + 1) && t_.lineOf(k) == t_.lineOf(k + 1))
            return missingBetween();
        return 0;
    }

    // The missing token belongs before the next one.
    int32_t missingBetween() {
        spotNext_ = true;
        if (stack_.empty()) return jsErr::kExpectedSemicolon;
        const Open& o = stack_.back();
        if (o.bracket == '(') return jsErr::kExpectedRParen;
        if (o.bracket == '[') return jsErr::kExpectedRBracket;
        return o.object ? jsErr::kExpectedRBrace : jsErr::kExpectedSemicolon;
    }

    int32_t keyword(size_t k, std::string_view w) {
        if (w == "if" || w == "while" || w == "for" || w == "switch" || w == "with" ||
            w == "catch") {
            if (!t_.is(k + 1, "(")) return jsErr::kExpectedLParen;
            if (w == "for") return forHeader(k + 1);
            return 0;
        }
        if (w == "function") {
            size_t p = k + 1;
            if (t_.isName(p))
                ++p;
            else if (!t_.is(p, "("))
                return jsErr::kExpectedIdentifier;
            if (!t_.is(p, "(")) return jsErr::kExpectedLParen;
            size_t close = t_.matchForward(p);
            if (close == std::string_view::npos) return 0; // the bracket check reports it
            if (!t_.is(close + 1, "{")) {
                pendingBody_ = true;
                bodyAfter_ = close;
            }
            return 0;
        }
        if (w == "throw") {
            // The value must follow on the same line.
            if (k + 1 >= t_.size() || t_[k + 1].line != t_[k].line || t_.is(k + 1, ";") ||
                t_.is(k + 1, "}"))
                return jsErr::kThrowNeedsExpression;
            return 0;
        }
        if (w == "try" || w == "finally") {
            if (!t_.is(k + 1, "{")) return jsErr::kExpectedLBrace;
            return 0;
        }
        if (t_.endsExpression(k) && startsPrimary(t_, k + 1) && t_.lineOf(k) == t_.lineOf(k + 1))
            return missingBetween();
        return 0;
    }

    // for (a; b; c) needs two semicolons unless it is for (x in o).
    int32_t forHeader(size_t open) const {
        size_t close = t_.matchForward(open);
        if (close == std::string_view::npos) return 0;
        int semis = 0, depth = 0;
        bool in = false;
        for (size_t j = open + 1; j < close; ++j) {
            if (t_.is(j, "(") || t_.is(j, "[") || t_.is(j, "{"))
                ++depth;
            else if (t_.is(j, ")") || t_.is(j, "]") || t_.is(j, "}"))
                --depth;
            else if (depth == 0 && t_.is(j, ";"))
                ++semis;
            else if (depth == 0 && t_.is(j, "in"))
                in = true;
        }
        if (semis == 1 || (semis == 0 && !in)) return jsErr::kExpectedSemicolon;
        return 0;
    }

    int32_t afterClose(size_t k, char open) {
        if (open == '(' && pendingBody_ && k == bodyAfter_) {
            pendingBody_ = false;
            pendingFound_ = k + 1;
            return jsErr::kExpectedLBrace;
        }
        // A value right after a closing parenthesis on one line, as in
        // f(1) 2 or (a) b: a missing operator or semicolon.
        if ((open == '(' || open == '[') && startsPrimary(t_, k + 1) &&
            t_.lineOf(k) == t_.lineOf(k + 1)) {
            // if (x) y / while (x) y / function f() {...}: a statement follows
            size_t m = t_.matchBack(k);
            if (m != std::string_view::npos && m > 0) {
                std::string_view before = t_.text(m - 1);
                if (before == "if" || before == "while" || before == "for" || before == "with" ||
                    before == "catch" || before == "switch")
                    return 0;
            }
            return missingBetween();
        }
        return 0;
    }

    const JsTokens& t_;
    std::vector<Open> stack_;
    bool pendingBody_ = false;
    size_t bodyAfter_ = 0;
    size_t pendingFound_ = 0;
    bool spotNext_ = false;
};

} // namespace

JsSyntaxFinding diagnoseSyntaxError(std::string_view source) {
    const JsTokens t(source);
    return Walk(t).run(source.size());
}

JsSyntaxFinding refineCompileError(std::string_view source, int line, int32_t number) {
    if (number == jsErr::kSyntax) return diagnoseSyntaxError(source);
    if (number == jsErr::kBreakOutsideLoop) {
        const JsTokens t(source);
        for (size_t k = 0; k < t.size(); ++k) {
            if (t[k].line != line || !(t.is(k, "break") || t.is(k, "continue"))) continue;
            if (t.isName(k + 1) && t[k + 1].line == line)
                return {jsErr::kLabelNotFound, t[k + 1].begin};
            return {t.is(k, "break") ? jsErr::kBreakOutsideLoop : jsErr::kContinueOutsideLoop,
                    t[k].begin};
        }
        return {};
    }
    // Duktape says "invalid switch statement" for more than a second default.
    if (number == jsErr::kDefaultTwice) {
        const JsTokens t(source);
        int defaults = 0;
        for (size_t k = 0; k < t.size(); ++k)
            defaults += t.is(k, "default") && t.is(k + 1, ":");
        if (defaults < 2) return {jsErr::kSyntax, std::string_view::npos};
        return {};
    }
    // Where the walk agrees with Duktape it knows the column too.
    JsSyntaxFinding found = diagnoseSyntaxError(source);
    return found.number == number ? found : JsSyntaxFinding{};
}

} // namespace cronsage
