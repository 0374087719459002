#include "script/jscript/modJScriptSteps.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace cronsage {

namespace {

enum class Kind { Word, Number, String, Regex, Punct };

struct Token {
    Kind kind;
    size_t begin, end;
};

bool wordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// After these a "/" starts a regular expression rather than a division.
bool regexMayFollow(std::string_view src, const std::vector<Token>& tokens) {
    if (tokens.empty()) return true;
    const Token& t = tokens.back();
    std::string_view text = src.substr(t.begin, t.end - t.begin);
    switch (t.kind) {
    case Kind::Number:
    case Kind::String:
    case Kind::Regex:
        return false;
    case Kind::Word: {
        static constexpr std::string_view kw[] = {"return", "typeof", "instanceof", "in",
                                                  "new",    "delete", "void",       "throw",
                                                  "case",   "do",     "else"};
        return std::find(std::begin(kw), std::end(kw), text) != std::end(kw);
    }
    case Kind::Punct:
        return text != ")" && text != "]";
    }
    return true;
}

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n' && s[i] != '\r')
                ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t e = s.find("*/", i + 2);
            i = e == std::string_view::npos ? n : e + 2;
        } else if (c == '\'' || c == '"') {
            size_t b = i++;
            while (i < n && s[i] != c && s[i] != '\n')
                i += s[i] == '\\' ? 2 : 1;
            i = std::min(i + 1, n);
            out.push_back({Kind::String, b, i});
        } else if (c == '/' && regexMayFollow(s, out)) {
            size_t b = i++;
            bool inClass = false;
            while (i < n && s[i] != '\n' && (inClass || s[i] != '/')) {
                if (s[i] == '\\')
                    ++i;
                else if (s[i] == '[')
                    inClass = true;
                else if (s[i] == ']')
                    inClass = false;
                ++i;
            }
            i = std::min(i + 1, n);
            while (i < n && wordChar(s[i]))
                ++i;
            out.push_back({Kind::Regex, b, i});
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            size_t b = i;
            while (i < n && (wordChar(s[i]) || s[i] == '.'))
                ++i;
            out.push_back({Kind::Number, b, i});
        } else if (wordChar(c)) {
            size_t b = i;
            while (i < n && wordChar(s[i]))
                ++i;
            out.push_back({Kind::Word, b, i});
        } else {
            out.push_back({Kind::Punct, i, i + 1});
            ++i;
        }
    }
    return out;
}

} // namespace

std::string instrumentLoops(std::string_view src) {
    const std::vector<Token> t = tokenize(src);
    auto is = [&](size_t k, std::string_view text) {
        return k < t.size() && src.substr(t[k].begin, t[k].end - t[k].begin) == text;
    };
    struct Insert {
        size_t at;
        std::string text;
    };
    std::vector<Insert> inserts;
    const std::string step = std::string(kJsStepFunction) + "()";
    for (size_t k = 0; k + 1 < t.size(); ++k) {
        if (t[k].kind != Kind::Word || (k > 0 && is(k - 1, "."))) continue;
        if (is(k, "function")) {
            // A step on entry: endless recursion, tail calls included (which
            // the engine runs without growing its stack), is counted too.
            size_t open = k + 1;
            if (open < t.size() && t[open].kind == Kind::Word) ++open;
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
            if (body + 1 < t.size() && t[body + 1].kind == Kind::String &&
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

} // namespace cronsage
