#pragma once

// A light tokenizer of JScript source for the rewriting and diagnosing done
// before compiling: words, numbers, strings, regular expression literals and
// single punctuation characters, with comments skipped. Offsets are bytes of
// the source, which the tokens do not copy.

#include <cstddef>
#include <string_view>
#include <vector>

namespace cronsage {

enum class JsTokenKind { Word, Number, String, Regex, Punct };

struct JsToken {
    JsTokenKind kind;
    size_t begin, end;
    int line = 1; // 1-based
};

bool isJsKeyword(std::string_view word);

class JsTokens {
public:
    explicit JsTokens(std::string_view source);

    size_t size() const { return t_.size(); }
    const JsToken& operator[](size_t k) const { return t_[k]; }
    std::string_view text(size_t k) const {
        return s_.substr(t_[k].begin, t_[k].end - t_[k].begin);
    }
    bool is(size_t k, std::string_view v) const { return k < t_.size() && text(k) == v; }
    // An identifier (or this) that can name a value.
    bool isName(size_t k) const;
    // A token an expression can end with (so a following "(" is a call and
    // a following "[" an index).
    bool endsExpression(size_t k) const;
    // The matching close / open of the bracket at k; npos when unbalanced.
    size_t matchForward(size_t k) const;
    size_t matchBack(size_t k) const;
    // The 1-based line of token k.
    int lineOf(size_t k) const { return k < t_.size() ? t_[k].line : 0; }

private:
    bool regexMayFollow() const;
    void scan();

    std::string_view s_;
    std::vector<JsToken> t_;
};

} // namespace cronsage
