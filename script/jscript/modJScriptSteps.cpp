#include "script/jscript/modJScriptSteps.h"

#include "script/jscript/JsTokens.h"

#include <algorithm>
#include <vector>

namespace cronsage {

namespace {

struct Insert {
    size_t at;
    std::string text;
};

std::string applyInserts(std::string_view src, std::vector<Insert>& inserts) {
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const Insert& a, const Insert& b) { return a.at < b.at; });
    std::string out;
    out.reserve(src.size() + inserts.size() * 16);
    size_t pos = 0;
    for (const Insert& ins : inserts) {
        out.append(src.substr(pos, ins.at - pos));
        out += ins.text;
        pos = ins.at;
    }
    out.append(src.substr(pos));
    return out;
}

// A direct call of eval at token k with an argument: the name eval called,
// not a member, a declaration or an accessor. firstEnd is the token that ends
// the first argument (a top-level "," or the closing ")").
bool directEvalCall(const JsTokens& t, size_t k, size_t& firstEnd, size_t& close) {
    if (!t.is(k, "eval") || !t.is(k + 1, "(") || t.is(k + 2, ")")) return false;
    if (k > 0 && (t.is(k - 1, ".") || t.is(k - 1, "function") || t.is(k - 1, "new") ||
                  t.is(k - 1, "get") || t.is(k - 1, "set")))
        return false;
    close = t.matchForward(k + 1);
    if (close == std::string_view::npos || !t.is(close, ")")) return false;
    firstEnd = close;
    int depth = 0;
    for (size_t j = k + 2; j < close; ++j) {
        if (t.is(j, "(") || t.is(j, "[") || t.is(j, "{"))
            ++depth;
        else if (t.is(j, ")") || t.is(j, "]") || t.is(j, "}"))
            --depth;
        else if (depth == 0 && t.is(j, ",")) {
            firstEnd = j;
            break;
        }
    }
    return true;
}

std::string prepCall() {
    return std::string(kJsPrepFunction) + "(eval, ";
}

// Whether the text may hold a call of eval: the word, then "(" after blanks.
bool mayCallEval(std::string_view src) {
    for (size_t p = src.find("eval"); p != std::string_view::npos; p = src.find("eval", p + 4)) {
        size_t q = p + 4;
        while (q < src.size() &&
               (src[q] == ' ' || src[q] == '\t' || src[q] == '\r' || src[q] == '\n'))
            ++q;
        if (q < src.size() && src[q] == '(') return true;
    }
    return false;
}

} // namespace

std::string markDirectEvals(std::string_view src) {
    if (!mayCallEval(src)) return std::string(src);
    const JsTokens t(src);
    std::vector<Insert> inserts;
    for (size_t k = 0; k + 1 < t.size(); ++k) {
        size_t firstEnd = 0, close = 0;
        if (t[k].kind != JsTokenKind::Word || !directEvalCall(t, k, firstEnd, close)) continue;
        inserts.push_back({t[k + 1].end, prepCall()});
        inserts.push_back({t[firstEnd].begin, ")"});
    }
    if (inserts.empty()) return std::string(src);
    return applyInserts(src, inserts);
}

std::string instrumentLoops(std::string_view src, std::string_view evalKey) {
    const JsTokens t(src);
    auto is = [&](size_t k, std::string_view text) { return t.is(k, text); };
    std::vector<Insert> inserts;
    const std::string step = std::string(kJsStepFunction) + "()";
    for (size_t k = 0; k + 1 < t.size(); ++k) {
        if (t[k].kind != JsTokenKind::Word || (k > 0 && is(k - 1, "."))) continue;
        if (size_t firstEnd = 0, close = 0; directEvalCall(t, k, firstEnd, close)) {
            // A direct eval: its text is prepared when the call is made.
            inserts.push_back({t[k].begin, "(" + std::string(kJsArmFunction) + "(\"" +
                                               std::string(evalKey) + "\"), "});
            inserts.push_back({t[k + 1].end, prepCall()});
            inserts.push_back({t[firstEnd].begin, ")"});
            inserts.push_back({t[close].end, ")"});
            continue;
        }
        if (is(k, "function")) {
            // A step on entry: endless recursion, tail calls included (which
            // the engine runs without growing its stack), is counted too.
            size_t open = k + 1;
            if (open < t.size() && t[open].kind == JsTokenKind::Word) ++open;
            if (!is(open, "(")) continue;
            size_t depth = 0, body = 0;
            for (size_t j = open; j < t.size(); ++j) {
                if (is(j, "(")) {
                    ++depth;
                } else if (is(j, ")") && --depth == 0) {
                    if (is(j + 1, "{")) body = j + 1;
                    break;
                }
            }
            if (body == 0) continue;
            // After a "use strict" directive, which must stay first.
            size_t at = body;
            if (body + 1 < t.size() && t[body + 1].kind == JsTokenKind::String &&
                (is(body + 2, ";") || is(body + 2, "}")))
                at = is(body + 2, ";") ? body + 2 : body + 1;
            inserts.push_back({t[at].end, (at == body + 1 ? "; " : " ") + step + ";"});
            continue;
        }
        bool isWhile = is(k, "while"), isFor = is(k, "for");
        if ((!isWhile && !isFor) || !is(k + 1, "(")) continue;
        // The matching ")" and the top-level ";" inside.
        size_t depth = 0, close = 0;
        std::vector<size_t> semis;
        for (size_t j = k + 1; j < t.size(); ++j) {
            if (is(j, "(") || is(j, "[") || is(j, "{"))
                ++depth;
            else if (is(j, ")") || is(j, "]") || is(j, "}")) {
                if (--depth == 0) {
                    close = j;
                    break;
                }
            } else if (depth == 1 && is(j, ";")) {
                semis.push_back(j);
            }
        }
        if (close == 0) continue;
        if (isWhile) {
            inserts.push_back({t[k + 1].end, step + " && ("});
            inserts.push_back({t[close].begin, ")"});
        } else if (semis.size() == 2) {
            if (semis[1] == semis[0] + 1) {
                inserts.push_back({t[semis[0]].end, step});
            } else {
                inserts.push_back({t[semis[0]].end, step + " && ("});
                inserts.push_back({t[semis[1]].begin, ")"});
            }
        }
    }
    return applyInserts(src, inserts);
}

std::string instrumentFunctionBody(std::string_view body, std::string_view evalKey) {
    // Instrumented as the function it becomes, so the entry step lands where
    // it does in any function (after a "use strict" directive).
    constexpr std::string_view head = "function(){";
    constexpr std::string_view tail = "\n}";
    std::string whole =
        instrumentLoops(std::string(head) + std::string(body) + std::string(tail), evalKey);
    if (whole.size() >= head.size() + tail.size() && whole.starts_with(head) &&
        whole.ends_with(tail))
        return whole.substr(head.size(), whole.size() - head.size() - tail.size());
    // An unbalanced body, which fails to compile either way.
    return std::string(kJsStepFunction) + "();" + instrumentLoops(body, evalKey);
}

} // namespace cronsage
