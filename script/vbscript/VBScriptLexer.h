#pragma once

// Splits VBScript source (UTF-16) into tokens: names and keywords without regard
// to case, literals typed as the language types them, line continuations and
// comments dropped. The first lexical error stops the lexer.

#include "script/core/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Tokenises the whole text; on failure `err.number` is set and the tokens up to
// the error are returned.
std::vector<Token> lexVBScript(std::u16string_view src, LexError& err);

} // namespace cronsage
