#pragma once

// Splits VBScript source (UTF-16) into tokens: names and keywords without regard
// to case, literals typed as the language types them, line continuations and
// comments dropped. The first lexical error stops the lexer.

#include "script/core/Variant.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace cronsage {

enum class Tok : uint8_t {
    End,
    Newline,
    Colon,
    Name,   // identifier or keyword (see Kw)
    Number, // value holds Integer, Long or Double
    String,
    Date,
    LParen,
    RParen,
    Comma,
    Dot, // `spaceBefore` tells `a.b` from a With's `.b`
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Amp,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
};

// Reserved words and the few contextual words the parser asks about.
enum class Kw : uint8_t {
    None,
    And,
    ByRef,
    ByVal,
    Call,
    Case,
    Class,
    Const,
    Default,
    Dim,
    Do,
    Each,
    Else,
    ElseIf,
    Empty,
    End,
    Eqv,
    Erase,
    Error,
    Exit,
    Explicit,
    False,
    For,
    Function,
    Get,
    GoTo,
    If,
    Imp,
    In,
    Is,
    Let,
    Loop,
    Me,
    Mod,
    New,
    Next,
    Not,
    Nothing,
    Null,
    On,
    Option,
    Or,
    Preserve,
    Private,
    Property,
    Public,
    ReDim,
    Resume,
    Select,
    Set,
    Step,
    Stop,
    Sub,
    Then,
    To,
    True,
    Until,
    Wend,
    While,
    With,
    Xor,
};

struct Token {
    Tok type = Tok::End;
    Kw kw = Kw::None;
    bool reserved = false; // a keyword that cannot name a variable
    bool spaceBefore = false;
    bool bracketed = false; // [name]
    int32_t line = 1;
    int32_t column = 1;
    std::u16string text; // names as written; string literal contents
    Variant value;       // Number and Date literals
};

struct LexError {
    int32_t number = 0;
    int32_t line = 0;
    int32_t column = 0;
};

class VbsLexer;

// The text's tokens, lexed as the parser asks for them. The parser forgets the
// tokens it has finished with, so a big text's tokens never exist all at once:
// only those of the statement being parsed are kept. Past the end (or after a
// lexical error) every index reads End.
class VbsTokenStream {
public:
    explicit VbsTokenStream(std::u16string_view src);
    ~VbsTokenStream();
    VbsTokenStream(const VbsTokenStream&) = delete;
    VbsTokenStream& operator=(const VbsTokenStream&) = delete;

    // References stay valid until releaseBefore passes them.
    const Token& at(size_t i) {
        if (i >= base_ + buf_.size() && !done_) fill(i);
        if (i < base_ + buf_.size()) return buf_[i - base_];
        return buf_.empty() || buf_.back().type != Tok::End ? end_ : buf_.back();
    }
    // Forgets the tokens before index i.
    void releaseBefore(size_t i);
    // Lexes the rest of the text, keeping nothing, so that a lexical error
    // anywhere in it is known (it outranks a parse error, as when the whole
    // text was lexed first).
    const LexError& finish();

private:
    void fill(size_t i);

    LexError err_;
    std::unique_ptr<VbsLexer> lexer_;
    std::deque<Token> buf_; // deque: growing it keeps references valid
    size_t base_ = 0;       // the index of buf_.front()
    bool done_ = false;
    Token end_;
};

} // namespace cronsage
