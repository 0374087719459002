/*
 * Splits script text into word, number, string, regular expression and punctuation tokens that
 * hold offsets into the text. The constructor runs scan to fill t_ and then gives each token its
 * line, so the object can be queried as soon as it exists. While scanning, regexMayFollow looks at
 * the last token pushed to tell a division from a regular expression. The queries take token
 * indexes and read the caller's text, which must outlive the object.
 */
#include "script/jscript/JsTokens.h"

#include <algorithm>
#include <cctype>

namespace cronsage {

namespace {

// The cast keeps a byte of 0x80 or more from reaching isalnum as a negative value. Such bytes
// count as word characters, so a letter encoded as several of them stays within one word.
bool wordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

constexpr std::string_view kKeywords[] = {
    "break",  "case",  "catch",   "continue", "debugger", "default", "delete", "do",
    "else",   "false", "finally", "for",      "function", "if",      "in",     "instanceof",
    "new",    "null",  "return",  "switch",   "this",     "throw",   "true",   "try",
    "typeof", "var",   "void",    "while",    "with"};

} // namespace

bool isJsKeyword(std::string_view word) {
    return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
}

JsTokens::JsTokens(std::string_view source) : s_(source) {
    scan();
    int line = 1;
    size_t pos = 0;
    for (JsToken& t : t_) {
        line += static_cast<int>(std::count(s_.begin() + static_cast<long>(pos),
                                            s_.begin() + static_cast<long>(t.begin), '\n'));
        t.line = line;
        pos = t.begin;
    }
}

bool JsTokens::isName(size_t k) const {
    return k < t_.size() && t_[k].kind == JsTokenKind::Word &&
           (!isJsKeyword(text(k)) || text(k) == "this");
}

bool JsTokens::endsExpression(size_t k) const {
    if (k >= t_.size()) return false;
    if (isName(k) || is(k, "true") || is(k, "false") || is(k, "null")) return true;
    return t_[k].kind == JsTokenKind::String || t_[k].kind == JsTokenKind::Number ||
           t_[k].kind == JsTokenKind::Regex || is(k, ")") || is(k, "]");
}

// k must be an opening bracket. The three kinds share one depth count, so the kinds need not
// agree: for "(a]" the index of "]" is returned.
size_t JsTokens::matchForward(size_t k) const {
    int depth = 0;
    for (size_t j = k; j < t_.size(); ++j) {
        if (is(j, "(") || is(j, "[") || is(j, "{")) {
            ++depth;
        } else if (is(j, ")") || is(j, "]") || is(j, "}")) {
            if (--depth == 0) return j;
        }
    }
    return std::string_view::npos;
}

size_t JsTokens::matchBack(size_t k) const {
    int depth = 0;
    // Testing j before decrementing it visits k down to 0 without wrapping the unsigned index.
    for (size_t j = k + 1; j-- > 0;) {
        if (is(j, ")") || is(j, "]") || is(j, "}")) {
            ++depth;
        } else if (is(j, "(") || is(j, "[") || is(j, "{")) {
            if (--depth == 0) return j;
        }
    }
    return std::string_view::npos;
}

bool JsTokens::regexMayFollow() const {
    if (t_.empty()) return true;
    const JsToken& t = t_.back();
    std::string_view w = s_.substr(t.begin, t.end - t.begin);
    switch (t.kind) {
    case JsTokenKind::Number:
    case JsTokenKind::String:
    case JsTokenKind::Regex:
        return false;
    case JsTokenKind::Word:
        // After "return" a slash begins a regular expression; after a name or one of these value
        // keywords it divides.
        return isJsKeyword(w) && w != "this" && w != "true" && w != "false" && w != "null";
    case JsTokenKind::Punct:
        return w != ")" && w != "]" && w != "}";
    }
    return true;
}

void JsTokens::scan() {
    size_t i = 0;
    const size_t n = s_.size();
    while (i < n) {
        char c = s_[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < n && s_[i + 1] == '/') {
            while (i < n && s_[i] != '\n' && s_[i] != '\r')
                ++i;
        } else if (c == '/' && i + 1 < n && s_[i + 1] == '*') {
            size_t e = s_.find("*/", i + 2);
            i = e == std::string_view::npos ? n : e + 2;
        } else if (c == '\'' || c == '"') {
            size_t b = i++;
            // A backslash skips two characters, so an escaped quote does not end the string. That
            // step can pass the end of the text, hence the clamp below.
            while (i < n && s_[i] != c && s_[i] != '\n')
                i += s_[i] == '\\' ? 2 : 1;
            i = std::min(i + 1, n);
            t_.push_back({JsTokenKind::String, b, i});
        } else if (c == '/' && regexMayFollow()) {
            size_t b = i++;
            bool inClass = false;
            // Inside [ ] a slash is plain text, so /[/]/ is one token.
            while (i < n && s_[i] != '\n' && (inClass || s_[i] != '/')) {
                if (s_[i] == '\\')
                    ++i;
                else if (s_[i] == '[')
                    inClass = true;
                else if (s_[i] == ']')
                    inClass = false;
                ++i;
            }
            i = std::min(i + 1, n);
            while (i < n && wordChar(s_[i]))
                ++i;
            t_.push_back({JsTokenKind::Regex, b, i});
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s_[i + 1])))) {
            size_t b = i;
            while (i < n && (wordChar(s_[i]) || s_[i] == '.'))
                ++i;
            t_.push_back({JsTokenKind::Number, b, i});
        } else if (wordChar(c)) {
            size_t b = i;
            while (i < n && wordChar(s_[i]))
                ++i;
            t_.push_back({JsTokenKind::Word, b, i});
        } else {
            // Operators come out one character at a time: "==" gives two tokens.
            t_.push_back({JsTokenKind::Punct, i, i + 1});
            ++i;
        }
    }
}

} // namespace cronsage
