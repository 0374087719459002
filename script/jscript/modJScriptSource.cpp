#include "script/jscript/modJScriptSource.h"

#include "script/jscript/JsTokens.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace cronsage {

namespace {

struct Edit {
    size_t from, to; // replaced range of the source
    std::string text;
};

// The start of the object expression that ends at token k (a name, a call,
// an index or a parenthesized expression, with member accesses before it);
// npos when it is none of these.
size_t objectStart(const JsTokens& t, size_t k) {
    while (true) {
        if (t.isName(k)) {
            if (k >= 2 && t.is(k - 1, ".")) {
                k -= 2;
                continue;
            }
            return k;
        }
        if (t.is(k, ")") || t.is(k, "]")) {
            size_t open = t.matchBack(k);
            if (open == std::string_view::npos) return open;
            if (open > 0 && t.endsExpression(open - 1)) {
                k = open - 1;
                continue;
            }
            return open;
        }
        if (t[k].kind == JsTokenKind::String || t[k].kind == JsTokenKind::Number) return k;
        return std::string_view::npos;
    }
}

// Whether the tokens after k assign to what ends at k: "=" alone (not "==",
// "==="; an arrow does not exist in the language), a compound "op=" (not the
// comparisons "<=", ">="), or a postfix "++" / "--" on the same line.
bool assignmentFollows(const JsTokens& t, size_t k) {
    auto joined = [&](size_t j) { return j < t.size() && t[j].begin == t[j - 1].end; };
    size_t j = k + 1;
    if (t.is(j, "=")) return !(t.is(j + 1, "=") && joined(j + 1));
    if (((t.is(j, "+") && t.is(j + 1, "+")) || (t.is(j, "-") && t.is(j + 1, "-"))) && joined(j + 1))
        return t[j].line == t[k].line;
    for (std::string_view op : {"+", "-", "*", "/", "%", "&", "|", "^"})
        if (t.is(j, op)) return t.is(j + 1, "=") && joined(j + 1);
    // <<=, >>=, >>>=
    for (std::string_view c : {"<", ">"}) {
        if (!t.is(j, c) || !t.is(j + 1, c) || !joined(j + 1)) continue;
        size_t e = j + 2;
        if (c == ">" && t.is(e, ">") && joined(e)) ++e;
        return t.is(e, "=") && joined(e);
    }
    return false;
}

// Whether a prefix "++" / "--" applies to the expression starting at token
// start. One on the line before, after an expression, is that one's postfix.
bool prefixIncrement(const JsTokens& t, size_t start) {
    if (start < 2 || t[start - 1].begin != t[start - 2].end) return false;
    if (!(t.is(start - 2, "+") && t.is(start - 1, "+")) &&
        !(t.is(start - 2, "-") && t.is(start - 1, "-")))
        return false;
    return !(start >= 3 && t.endsExpression(start - 3) &&
             t.lineOf(start - 3) == t.lineOf(start - 2) && t.lineOf(start - 1) != t.lineOf(start));
}

void callAssignments(std::string_view src, const JsTokens& t, std::vector<Edit>& edits) {
    for (size_t close = 0; close < t.size(); ++close) {
        if (!t.is(close, ")")) continue;
        const bool assigned = close + 1 < t.size() && assignmentFollows(t, close);
        // A prefix increment applies to the call only when nothing follows it.
        if (!assigned && (t.is(close + 1, ".") || t.is(close + 1, "(") || t.is(close + 1, "[")))
            continue;
        size_t open = t.matchBack(close);
        if (open == std::string_view::npos || open == 0 || !t.endsExpression(open - 1)) continue;
        size_t calleeEnd = open - 1; // last token of the called expression
        std::string name = "null";
        size_t objEnd;   // last token of the object
        size_t nameFrom; // source offset where ".Name" / "[expr]" starts
        size_t start;
        if (t.isName(calleeEnd) && calleeEnd >= 2 && t.is(calleeEnd - 1, ".")) {
            name = "\"" + std::string(t.text(calleeEnd)) + "\"";
            objEnd = calleeEnd - 2;
            nameFrom = t[calleeEnd - 1].begin;
            start = objectStart(t, objEnd);
        } else if (t.is(calleeEnd, "]")) {
            size_t lb = t.matchBack(calleeEnd);
            if (lb == std::string_view::npos || lb == 0 || !t.endsExpression(lb - 1)) continue;
            name = std::string(src.substr(t[lb].end, t[calleeEnd].begin - t[lb].end));
            objEnd = lb - 1;
            nameFrom = t[lb].begin;
            start = objectStart(t, objEnd);
        } else if (t.isName(calleeEnd)) {
            objEnd = calleeEnd;
            nameFrom = t[calleeEnd].end;
            start = calleeEnd;
        } else {
            continue;
        }
        if (start == std::string_view::npos) continue;
        if (start > 0 && (t.is(start - 1, ".") || t.is(start - 1, "new"))) continue;
        if (!assigned && !prefixIncrement(t, start)) continue;
        const bool noArgs = open + 1 == close;
        edits.push_back({t[start].begin, t[start].begin, "__csLhs("});
        // ".Name(" / "[expr](" / "(" become ", name, "; line breaks in
        // between are kept.
        std::string mid = ", " + name + (noArgs ? "" : ", ");
        for (size_t k = nameFrom; k < t[open].end; ++k)
            if (src[k] == '\n') mid += '\n';
        edits.push_back({nameFrom, t[open].end, mid});
        edits.push_back({t[close].begin, t[close].end, ").v"});
    }
}

void typeofOperands(const JsTokens& t, std::vector<Edit>& edits) {
    for (size_t k = 0; k + 1 < t.size(); ++k) {
        if (!t.is(k, "typeof") || (k > 0 && t.is(k - 1, "."))) continue;
        size_t a = k + 1, e;
        if (t.is(a, "(")) {
            e = t.matchForward(a);
            if (e == std::string_view::npos) continue;
        } else if (t.isName(a)) {
            e = a;
        } else if (t.is(a, "new") && t.isName(a + 1)) {
            e = a + 1; // typeof new ActiveXObject(...)
        } else {
            continue; // a literal or another operator: its type is plain
        }
        // The member accesses, indexes and calls that follow.
        while (true) {
            if (t.is(e + 1, ".") && t.isName(e + 2)) {
                e += 2;
            } else if (t.is(e + 1, "[") || t.is(e + 1, "(")) {
                size_t m = t.matchForward(e + 1);
                if (m == std::string_view::npos) break;
                e = m;
            } else {
                break;
            }
        }
        // x++ / x-- after the operand: leave as it is.
        if ((t.is(e + 1, "+") && t.is(e + 2, "+")) || (t.is(e + 1, "-") && t.is(e + 2, "-")))
            continue;
        if (a == e) {
            // A bare name may be undeclared, which typeof must not trip on:
            // only a function is asked about again.
            std::string name(t.text(a));
            edits.push_back({t[k].begin, t[e].end,
                             "(typeof " + name + " === \"function\" ? " + kJsTypeOfFunction + "(" +
                                 name + ") : typeof " + name + ")"});
        } else {
            edits.push_back({t[k].begin, t[a].begin, std::string(kJsTypeOfFunction) + "("});
            edits.push_back({t[e].end, t[e].end, ")"});
        }
    }
}

bool mayHaveCallAssignment(std::string_view s) {
    for (size_t p = s.find(')'); p != std::string_view::npos; p = s.find(')', p + 1)) {
        size_t q = p + 1;
        while (q < s.size() && (s[q] == ' ' || s[q] == '\t'))
            ++q;
        // An operator of one to three characters, then "=": the tokens decide.
        for (size_t n = 0; n < 4 && q + n < s.size(); ++n)
            if (s[q + n] == '=') return true;
        if (q + 1 < s.size() && (s.substr(q, 2) == "++" || s.substr(q, 2) == "--")) return true;
    }
    // A prefix increment.
    return s.find("++") != std::string_view::npos || s.find("--") != std::string_view::npos;
}

} // namespace

void rewriteJScriptSyntax(std::string& code) {
    const bool assigns = mayHaveCallAssignment(code);
    const bool types = code.find("typeof") != std::string::npos;
    if (!assigns && !types) return;
    const JsTokens t(code);
    std::vector<Edit> edits;
    if (assigns) callAssignments(code, t, edits);
    if (types) typeofOperands(t, edits);
    if (edits.empty()) return;
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.from < b.from; });
    std::string out;
    out.reserve(code.size() + edits.size() * 24);
    size_t pos = 0;
    for (const Edit& e : edits) {
        if (e.from < pos) continue; // overlapping rewrites: keep the first
        out.append(code, pos, e.from - pos);
        out += e.text;
        pos = e.to;
    }
    out.append(code, pos, std::string::npos);
    code.swap(out);
}

} // namespace cronsage
