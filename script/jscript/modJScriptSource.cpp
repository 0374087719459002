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

void callAssignments(std::string_view src, const JsTokens& t, std::vector<Edit>& edits) {
    for (size_t close = 0; close + 1 < t.size(); ++close) {
        if (!t.is(close, ")") || !t.is(close + 1, "=")) continue;
        // "=" alone: not "==", "===" (an arrow does not exist in the language).
        if (close + 2 < t.size() && t.is(close + 2, "=") && t[close + 2].begin == t[close + 1].end)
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
        if (q + 1 < s.size() && s[q] == '=' && s[q + 1] != '=') return true;
        if (q + 1 == s.size() && s[q] == '=') return true;
    }
    return false;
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
