/*
 * Turns VBScript text into tokens one at a time, as the token stream asks for them. next() skips
 * blanks, comments and joined lines, picks a branch by the first character, and hands the finished
 * token out through emit(), or stops for good through fail(). What one call must remember for the
 * following one (position, line start, blank seen, type of the last token) lives in the lexer's
 * fields. VbsTokenStream buffers the results under absolute indexes, drops them from the front on
 * request, and shares its error record with the lexer.
 */
#include "script/vbscript/VBScriptLexer.h"

#include "script/core/ScriptLocale.h"
#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptErrors.h"

#include <cmath>
#include <cstdlib>

namespace cronsage {

namespace {

// One row of the keyword table. Names must be in lower case, because findKeyword folds the source
// word and then compares exactly. The order of rows carries no meaning, since the search is
// linear.
struct KeywordEntry {
    std::u16string_view name;
    Kw kw;
    bool reserved;
};

// Contextual words (Default, Error, Explicit, Get, Preserve, Property, Resume,
// Step) stay usable as names.
constexpr KeywordEntry kKeywords[] = {
    {u"and", Kw::And, true},
    {u"byref", Kw::ByRef, true},
    {u"byval", Kw::ByVal, true},
    {u"call", Kw::Call, true},
    {u"case", Kw::Case, true},
    {u"class", Kw::Class, true},
    {u"const", Kw::Const, true},
    {u"default", Kw::Default, false},
    {u"dim", Kw::Dim, true},
    {u"do", Kw::Do, true},
    {u"each", Kw::Each, true},
    {u"else", Kw::Else, true},
    {u"elseif", Kw::ElseIf, true},
    {u"empty", Kw::Empty, true},
    {u"end", Kw::End, true},
    {u"eqv", Kw::Eqv, true},
    {u"erase", Kw::Erase, true},
    {u"error", Kw::Error, false},
    {u"exit", Kw::Exit, true},
    {u"explicit", Kw::Explicit, false},
    {u"false", Kw::False, true},
    {u"for", Kw::For, true},
    {u"function", Kw::Function, true},
    {u"get", Kw::Get, false},
    {u"goto", Kw::GoTo, true},
    {u"if", Kw::If, true},
    {u"imp", Kw::Imp, true},
    {u"in", Kw::In, true},
    {u"is", Kw::Is, true},
    {u"let", Kw::Let, true},
    {u"loop", Kw::Loop, true},
    {u"me", Kw::Me, true},
    {u"mod", Kw::Mod, true},
    {u"new", Kw::New, true},
    {u"next", Kw::Next, true},
    {u"not", Kw::Not, true},
    {u"nothing", Kw::Nothing, true},
    {u"null", Kw::Null, true},
    {u"on", Kw::On, true},
    {u"option", Kw::Option, true},
    {u"or", Kw::Or, true},
    {u"preserve", Kw::Preserve, false},
    {u"private", Kw::Private, true},
    {u"property", Kw::Property, false},
    {u"public", Kw::Public, true},
    {u"redim", Kw::ReDim, true},
    {u"resume", Kw::Resume, false},
    {u"select", Kw::Select, true},
    {u"set", Kw::Set, true},
    {u"step", Kw::Step, false},
    {u"stop", Kw::Stop, true},
    {u"sub", Kw::Sub, true},
    {u"then", Kw::Then, true},
    {u"to", Kw::To, true},
    {u"true", Kw::True, true},
    {u"until", Kw::Until, true},
    {u"wend", Kw::Wend, true},
    {u"while", Kw::While, true},
    {u"with", Kw::With, true},
    {u"xor", Kw::Xor, true},
};

// Folds ASCII letters alone, which is enough for keywords, radix prefixes and exponents. Other
// characters come back unchanged.
char16_t lower(char16_t c) {
    return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
}

const KeywordEntry* findKeyword(std::u16string_view name) {
    // The length test also keeps the copy inside buf, so a keyword longer than nine letters would
    // need both numbers raised.
    if (name.size() < 2 || name.size() > 9) return nullptr;
    char16_t buf[9];
    for (size_t i = 0; i < name.size(); ++i)
        buf[i] = lower(name[i]);
    std::u16string_view key(buf, name.size());
    for (const auto& k : kKeywords)
        if (k.name == key) return &k;
    return nullptr;
}

// Works on single UTF-16 units. From 0xC0 up everything counts as a letter except the
// multiplication and division signs, so accented and non-Latin names pass, and so does each half
// of a surrogate pair. The underscore is left out: it may continue a name but not begin one.
bool isLetter(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}
bool isDigit(char16_t c) {
    return c >= '0' && c <= '9';
}
// Besides space and tab this takes the no-break space, vertical tab and form feed. Line breaks are
// excluded because they are tokens of their own.
bool isBlank(char16_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x0B || c == 0x0C;
}

// Counted in UTF-16 units. For a bracketed name the brackets are not included.
constexpr size_t kMaxIdentifier = 255;

} // namespace

// A forward-only scanner over text it does not own. Once next() has returned false, it returns
// false on every later call.
class VbsLexer {
public:
    VbsLexer(std::u16string_view s, LexError& e) : src_(s), err_(e) {}

    // The next token into `out`; false after End, or at a lexical error (with
    // `err_` set).
    bool next(Token& out) {
        // References to the fields, so a blank or a continuation noted here is still known if the
        // token it affects comes out of a later call.
        bool& space = space_;
        bool& continued = continued_;
        while (pos_ < src_.size()) {
            char16_t c = src_[pos_];
            if (isBlank(c)) {
                ++pos_;
                space = true;
                continue;
            }
            if (c == '\r' || c == '\n') {
                // The token is made before newline() moves the counters, so it carries the line it
                // ends, not the one that follows.
                Token t = make(Tok::Newline, space);
                newline();
                // The first token of a line counts as having a space before it, so a leading
                // `.Name` is told apart from `a.Name`.
                space = true;
                return emit(out, std::move(t));
            }
            if (c == '\'') {
                // The line break itself is left in place, so a commented line still yields its
                // Newline and ends the statement.
                skipComment();
                continue;
            }
            // When this is not a continuation, the underscore falls through to the switch below
            // and is reported as an invalid character.
            if (c == '_' && continuation()) {
                space = true;
                continued = true;
                continue;
            }
            // End is a placeholder type here. What matters is that line and column are taken
            // before pos_ moves, so errors found later in the token, such as an unterminated
            // string, point at its start.
            Token t = make(Tok::End, space);
            // A continued line that starts with `.Name` goes on with the chain
            // of the line before.
            if (continued && c == '.' && (last_ == Tok::Name || last_ == Tok::RParen))
                t.spaceBefore = false;
            // Both flags describe just the token now being read, so they are cleared once it has
            // its copy.
            continued = false;
            space = false;
            if (isLetter(c)) {
                size_t start = pos_;
                while (pos_ < src_.size() &&
                       (isLetter(src_[pos_]) || isDigit(src_[pos_]) || src_[pos_] == '_'))
                    ++pos_;
                std::u16string_view name = src_.substr(start, pos_ - start);
                if (name.size() > kMaxIdentifier) return fail(vbsErr::kIdentifierTooLong, t);
                // The lookup covers plain names only. A bracketed name never gets here, so `[end]`
                // stays an ordinary identifier.
                const KeywordEntry* k = findKeyword(name);
                // Rem starts a comment, except as a member name (`o.Rem`).
                const bool afterDot = last_ == Tok::Dot && !t.spaceBefore;
                // The whole word has been read by now, so `Reminder` is not mistaken for a
                // comment. With a blank after the dot, as in `o. Rem`, the word does start one.
                if (!afterDot && name.size() == 3 && lower(name[0]) == 'r' &&
                    lower(name[1]) == 'e' && lower(name[2]) == 'm') {
                    skipComment();
                    space = true;
                    continue;
                }
                t.type = Tok::Name;
                t.text = std::u16string(name);
                // Keywords keep the type Name and their spelling in the source. It is kw and
                // reserved that let the parser tell them from identifiers.
                if (k) {
                    t.kw = k->kw;
                    t.reserved = k->reserved;
                }
                return emit(out, std::move(t));
            }
            // Must be tested before the switch, where a dot becomes Tok::Dot: `.5` is a number,
            // `.Name` is not.
            if (isDigit(c) || (c == '.' && pos_ + 1 < src_.size() && isDigit(src_[pos_ + 1]))) {
                if (!number(t)) return fail(vbsErr::kInvalidNumber, t);
                return emit(out, std::move(t));
            }
            switch (c) {
            case '"': {
                ++pos_;
                std::u16string text;
                for (;;) {
                    // A string cannot span lines. The line break or the end of the text before a
                    // closing quote is an error.
                    if (pos_ >= src_.size() || src_[pos_] == '\r' || src_[pos_] == '\n')
                        return fail(vbsErr::kUnterminatedString, t);
                    if (src_[pos_] == '"') {
                        // A doubled quote stands for one quote in the text: `"a""b"` yields a"b.
                        // Any other quote closes the literal.
                        if (pos_ + 1 < src_.size() && src_[pos_ + 1] == '"') {
                            text += u'"';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    text += src_[pos_++];
                }
                t.type = Tok::String;
                t.text = std::move(text);
                break;
            }
            case '[': {
                // start is the first character after the bracket. Everything up to `]` is taken as
                // it stands, blanks and punctuation included, which lets a name hold characters a
                // plain one cannot.
                size_t start = ++pos_;
                while (pos_ < src_.size() && src_[pos_] != ']' && src_[pos_] != '\r' &&
                       src_[pos_] != '\n')
                    ++pos_;
                if (pos_ >= src_.size() || src_[pos_] != ']')
                    return fail(vbsErr::kExpectedRBracket, t);
                if (pos_ - start > kMaxIdentifier) return fail(vbsErr::kIdentifierTooLong, t);
                t.type = Tok::Name;
                t.bracketed = true;
                t.text = std::u16string(src_.substr(start, pos_ - start));
                ++pos_;
                break;
            }
            case '#': {
                // Like strings and bracketed names, a date must close on its own line. The text
                // between the signs goes to parseDate without them.
                size_t start = ++pos_;
                while (pos_ < src_.size() && src_[pos_] != '#' && src_[pos_] != '\r' &&
                       src_[pos_] != '\n')
                    ++pos_;
                if (pos_ >= src_.size() || src_[pos_] != '#') return fail(vbsErr::kSyntax, t);
                double d = 0;
                // A date literal is always in the US forms, whatever SetLocale chose.
                if (!parseDate(src_.substr(start, pos_ - start), d, defaultLocale()))
                    return fail(vbsErr::kSyntax, t);
                ++pos_;
                t.type = Tok::Date;
                t.value = Variant::date(d);
                break;
            }
            case '&':
                // The radix test comes first because `&` is also the concatenation operator. It
                // only looks ahead, so pos_ is still on the `&` in either branch.
                if (startsRadixNumber()) {
                    if (!radixNumber(t)) return fail(vbsErr::kInvalidNumber, t);
                } else {
                    t.type = Tok::Amp;
                    ++pos_;
                }
                break;
            case '(':
                t.type = Tok::LParen;
                ++pos_;
                break;
            case ')':
                t.type = Tok::RParen;
                ++pos_;
                break;
            case ',':
                t.type = Tok::Comma;
                ++pos_;
                break;
            case '.':
                t.type = Tok::Dot;
                ++pos_;
                break;
            case ':':
                t.type = Tok::Colon;
                ++pos_;
                break;
            case '+':
                t.type = Tok::Plus;
                ++pos_;
                break;
            case '-':
                t.type = Tok::Minus;
                ++pos_;
                break;
            case '*':
                t.type = Tok::Star;
                ++pos_;
                break;
            case '/':
                t.type = Tok::Slash;
                ++pos_;
                break;
            case '\\':
                t.type = Tok::Backslash;
                ++pos_;
                break;
            case '^':
                t.type = Tok::Caret;
                ++pos_;
                break;
            case '=':
                t.type = Tok::Eq;
                ++pos_;
                break;
            case '<':
                // The longest match wins: `<>` and `<=` are tried before a plain `<`. The bounds
                // test covers a text that ends right after the sign.
                ++pos_;
                if (pos_ < src_.size() && src_[pos_] == '>') {
                    t.type = Tok::Ne;
                    ++pos_;
                } else if (pos_ < src_.size() && src_[pos_] == '=') {
                    t.type = Tok::Le;
                    ++pos_;
                } else
                    t.type = Tok::Lt;
                break;
            case '>':
                ++pos_;
                if (pos_ < src_.size() && src_[pos_] == '=') {
                    t.type = Tok::Ge;
                    ++pos_;
                } else if (pos_ < src_.size() && src_[pos_] == '<') {
                    // `><` is read as the same operator as `<>`.
                    t.type = Tok::Ne;
                    ++pos_;
                } else
                    t.type = Tok::Gt;
                break;
            default:
                return fail(vbsErr::kInvalidCharacter, t);
            }
            // `=<` and `=>` are accepted as <= and >= as well.
            if (t.type == Tok::Eq && pos_ < src_.size() &&
                (src_[pos_] == '<' || src_[pos_] == '>')) {
                // The second sign has to touch the `=`. With a blank between them, as in `= <`,
                // two separate tokens come out.
                t.type = src_[pos_] == '<' ? Tok::Le : Tok::Ge;
                ++pos_;
            }
            return emit(out, std::move(t));
        }
        // The text ends with a Newline, then End.
        if (tail_ == 2) return false;
        // tail_ goes from 0 to 1 with the Newline and from 1 to 2 with End. The extra Newline
        // means a last statement without a line break is still terminated. If the text already
        // ends with one, a second Newline follows.
        out = make(tail_++ == 0 ? Tok::Newline : Tok::End, true);
        return true;
    }

private:
    // Columns start at 1 and count UTF-16 units from the start of the line, so a tab is one
    // column.
    Token make(Tok type, bool space) const {
        Token t;
        t.type = type;
        t.spaceBefore = space;
        t.line = line_;
        t.column = static_cast<int32_t>(pos_ - lineStart_) + 1;
        return t;
    }

    // Expects pos_ to be on a line break. CR LF is taken as one break, so such files do not count
    // each line twice; a lone CR or LF counts as one too.
    void newline() {
        if (src_[pos_] == '\r' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
        ++line_;
        lineStart_ = pos_;
    }

    void skipComment() {
        while (pos_ < src_.size() && src_[pos_] != '\r' && src_[pos_] != '\n')
            ++pos_;
    }

    // `_` at the end of a line (blanks allowed after it) joins the next line.
    bool continuation() {
        // The scan runs on a copy of the position, so a refusal leaves pos_ on the underscore for
        // the caller.
        size_t p = pos_ + 1;
        if (p < src_.size() && (isLetter(src_[p]) || isDigit(src_[p]) || src_[p] == '_'))
            return false;
        while (p < src_.size() && isBlank(src_[p]))
            ++p;
        if (p < src_.size() && src_[p] != '\r' && src_[p] != '\n') return false;
        pos_ = p;
        // The end of the text right after `_` is accepted as well, and then there is no line break
        // to step over.
        if (pos_ < src_.size()) newline();
        return true;
    }

    // Reads an unsigned decimal literal. The sign is a token of its own, so `-32768` arrives as
    // Minus and the Long 32768. A false return leaves the token without a value, and next() turns
    // it into a lexical error.
    bool number(Token& t) {
        size_t start = pos_;
        bool isFloat = false;
        while (pos_ < src_.size() && isDigit(src_[pos_]))
            ++pos_;
        if (pos_ < src_.size() && src_[pos_] == '.') {
            isFloat = true;
            ++pos_;
            while (pos_ < src_.size() && isDigit(src_[pos_]))
                ++pos_;
        }
        if (pos_ < src_.size() && lower(src_[pos_]) == 'e') {
            size_t p = pos_ + 1;
            if (p < src_.size() && (src_[p] == '+' || src_[p] == '-')) ++p;
            // An exponent needs at least one digit, so `1e` and `1e+` are errors rather than a 1
            // followed by a name.
            if (p >= src_.size() || !isDigit(src_[p])) return false;
            while (p < src_.size() && isDigit(src_[p]))
                ++p;
            pos_ = p;
            isFloat = true;
        }
        // A number must not run into a name: `12abc` is an error, not two tokens.
        if (pos_ < src_.size() && (isLetter(src_[pos_]) || src_[pos_] == '_')) return false;
        std::string ascii;
        ascii.reserve(pos_ - start);
        // Only digits, a dot, an exponent letter and its sign can be in this range, so narrowing
        // to char loses nothing.
        for (size_t i = start; i < pos_; ++i)
            ascii += static_cast<char>(src_[i]);
        double d = std::strtod(ascii.c_str(), nullptr);
        // A literal too large for a Double, such as 1e999, becomes infinity in strtod and is
        // refused here.
        if (!std::isfinite(d)) return false;
        t.type = Tok::Number;
        // A whole number takes the smallest type that holds it: 32767 is Integer, 32768 is Long,
        // 2147483648 is Double. A dot or an exponent makes it a Double whatever its size, so `1.`
        // and `1e3` are Doubles.
        if (!isFloat && d <= 32767)
            t.value = Variant::integer(static_cast<int16_t>(d));
        else if (!isFloat && d <= 2147483647.0)
            t.value = Variant::long_(static_cast<int32_t>(d));
        else
            t.value = Variant::double_(d);
        return true;
    }

    // `&` starts a number only when a digit of its radix follows: `"a" &hName`
    // and `x &h` are concatenations.
    bool startsRadixNumber() const {
        auto digitAt = [&](size_t i, unsigned radix) {
            if (i >= src_.size()) return false;
            const char16_t c = lower(src_[i]);
            if (radix == 16) return isDigit(c) || (c >= 'a' && c <= 'f');
            return c >= '0' && c <= '7';
        };
        if (pos_ + 1 >= src_.size()) return false;
        const char16_t next = lower(src_[pos_ + 1]);
        if (next == 'h') return digitAt(pos_ + 2, 16);
        if (next == 'o') return digitAt(pos_ + 2, 8);
        // With no radix letter the digits are octal: `&17` is 15, while in `&9` the sign is an
        // operator because 9 is no octal digit.
        return digitAt(pos_ + 1, 8);
    }

    // &Hxxxx, &Oooo and &ooo. Without a suffix the digits are 16 bits when they
    // fit (&HFFFF is -1); a trailing & reads them as 32 bits, an Integer when
    // the value fits one (&HFF& is Integer 255, &HFFFF& is Long 65535).
    bool radixNumber(Token& t) {
        // Relies on startsRadixNumber having said yes, which guarantees a character after the `&`
        // and so makes the unchecked reads below valid.
        ++pos_;
        unsigned radix = 8;
        if (lower(src_[pos_]) == 'h') {
            radix = 16;
            ++pos_;
        } else if (lower(src_[pos_]) == 'o') {
            ++pos_;
        }
        uint64_t v = 0;
        size_t digits = 0;
        while (pos_ < src_.size()) {
            char16_t c = lower(src_[pos_]);
            unsigned d;
            if (isDigit(c))
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else
                break;
            // Hex letters are decoded in both radixes so that a digit too big for octal is an
            // error: `&O78` fails instead of ending at the 7.
            if (d >= radix) return false;
            v = v * radix + d;
            // Testing after each digit keeps v within 32 bits, so the next multiplication by 16
            // cannot overflow the 64-bit value, however many digits follow.
            if (v > 0xFFFFFFFFull) return false;
            ++digits;
            ++pos_;
        }
        if (digits == 0) return false;
        bool forceLong = false;
        if (pos_ < src_.size() && src_[pos_] == '&') {
            forceLong = true;
            ++pos_;
        }
        t.type = Tok::Number;
        // Reads the 32 bits as signed, so `&HFFFFFFFF&` becomes -1, which then fits an Integer.
        // Without the suffix the same digits give a Long -1.
        const int32_t as32 = static_cast<int32_t>(static_cast<uint32_t>(v));
        if (!forceLong && v <= 0xFFFF)
            t.value = Variant::integer(static_cast<int16_t>(static_cast<uint16_t>(v)));
        else if (forceLong && as32 >= -32768 && as32 <= 32767)
            t.value = Variant::integer(static_cast<int16_t>(as32));
        else
            t.value = Variant::long_(static_cast<int32_t>(static_cast<uint32_t>(v)));
        return true;
    }

    // Every token from the main loop leaves through here, because the tests for Rem and for a
    // chain continued on the next line depend on last_.
    bool emit(Token& out, Token&& t) {
        last_ = t.type;
        out = std::move(t);
        return true;
    }

    // Records the error at the token's start, then moves to the end of the text with tail_ at 2,
    // so neither a Newline nor an End follows the error.
    bool fail(int32_t number, const Token& at) {
        err_.number = number;
        err_.line = at.line;
        err_.column = at.column;
        tail_ = 2;
        pos_ = src_.size();
        return false;
    }

    // A view, so the source text must outlive the lexer and the stream that owns it.
    std::u16string_view src_;
    // Refers to the stream's own record, which is how finish() can return an error that was found
    // here.
    LexError& err_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    int32_t line_ = 1;
    // True from the start, so the first token of the text is treated like the first one on any
    // line.
    bool space_ = true;
    bool continued_ = false;
    Tok last_ = Tok::Newline; // the type of the token produced last
    int tail_ = 0;            // 1: the final Newline produced, 2: End produced
};

VbsTokenStream::VbsTokenStream(std::u16string_view src)
    : lexer_(std::make_unique<VbsLexer>(src, err_)) {
    end_.type = Tok::End;
}

// Defined here because the header only declares VbsLexer, and unique_ptr needs the complete type
// to delete it.
VbsTokenStream::~VbsTokenStream() = default;

// Lexes until token i is in the buffer or the lexer stops. Indexes count from the start of the
// text, so buf_ covers base_ up to base_ + buf_.size(). After a lexical error no End is stored,
// and at() then falls back on end_.
void VbsTokenStream::fill(size_t i) {
    while (base_ + buf_.size() <= i) {
        Token t;
        if (!lexer_->next(t)) {
            done_ = true;
            return;
        }
        buf_.push_back(std::move(t));
    }
}

// With tokens 10 to 12 buffered, releaseBefore(12) drops 10 and 11 and base_ becomes 12. It stops
// at an empty buffer, so base_ never runs ahead of what has been lexed.
void VbsTokenStream::releaseBefore(size_t i) {
    while (base_ < i && !buf_.empty()) {
        buf_.pop_front();
        ++base_;
    }
}

// Each token overwrites the one before, so memory does not grow with the text. The buffer is left
// alone, and at() lexes nothing more afterwards. An error number of 0 means the whole text was
// read without a lexical error.
const LexError& VbsTokenStream::finish() {
    Token t;
    while (!done_)
        done_ = !lexer_->next(t);
    return err_;
}

} // namespace cronsage
