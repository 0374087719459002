/*
 * Splits one line of script into coloured spans and works out the state the next line starts in.
 * HighlightLine picks the scanner for the language; VbLine looks at the line alone, while JsLine
 * also takes the state the line before ended in, so lines have to be scanned in order for block
 * comments and continued strings to come out right. Both walk the line once from left to right,
 * trying longer constructs before single operators, and collect their spans in a Scanner. Text
 * that belongs to no class gets no span and keeps the editor's plain colour.
 */
#include "manager/editor/modSyntax.h"

#include <QSet>
#include <initializer_list>

namespace cronsage {

namespace {

// With folded set the words are stored in lower case, so a lookup has to lower its word first or
// it finds nothing.
QSet<QString> Words(std::initializer_list<const char*> words, bool folded) {
    QSet<QString> set;
    for (const char* word : words)
        set.insert(folded ? QString::fromLatin1(word).toLower() : QString::fromLatin1(word));
    return set;
}

// VBScript names compare without case; the sets hold them folded.
const QSet<QString>& VbKeywords() {
    // Built on the first call and kept for the life of the program, since the scanner asks for it
    // on nearly every word.
    static const QSet<QString> words = Words(
        {"And",      "As",      "Boolean", "ByRef",    "ByVal",   "Call",     "Case",    "Class",
         "Const",    "Default", "Dim",     "Do",       "Each",    "Else",     "ElseIf",  "Empty",
         "End",      "Eqv",     "Erase",   "Error",    "Exit",    "Explicit", "False",   "For",
         "Function", "Get",     "GoTo",    "If",       "Imp",     "In",       "Is",      "Let",
         "Loop",     "Me",      "Mod",     "New",      "Next",    "Not",      "Nothing", "Null",
         "On",       "Option",  "Or",      "Preserve", "Private", "Property", "Public",  "ReDim",
         "Resume",   "Select",  "Set",     "Step",     "Stop",    "Sub",      "Then",    "To",
         "True",     "Until",   "Wend",    "While",    "With",    "Xor"},
        true);
    return words;
}

// Looked up only after the keywords, so a word in both sets would be coloured as a keyword.
const QSet<QString>& VbBuiltins() {
    static const QSet<QString> words = Words(
        {"Abs", "Array", "Asc", "AscB", "AscW", "Atn", "CBool", "CByte", "CCur", "CDate", "CDbl",
         "Chr", "ChrB", "ChrW", "CInt", "CLng", "Cos", "CreateObject", "CSng", "CStr", "Date",
         "DateAdd", "DateDiff", "DatePart", "DateSerial", "DateValue", "Day", "Err", "Escape",
         "Eval", "Execute", "ExecuteGlobal", "Exp", "Filter", "Fix", "FormatCurrency",
         "FormatDateTime", "FormatNumber", "FormatPercent", "GetLocale", "GetObject", "GetRef",
         "Hex", "Hour", "InputBox", "InStr", "InStrRev", "Int", "IsArray", "IsDate", "IsEmpty",
         "IsNull", "IsNumeric", "IsObject", "Join", "LBound", "LCase", "Left", "Len", "Log",
         "LTrim", "Mid", "Minute", "Month", "MonthName", "MsgBox", "Now", "Oct", "Randomize",
         "Replace", "RGB", "Right", "Rnd", "Round", "RTrim", "ScriptEngine", "Second", "SetLocale",
         "Sgn", "Sin", "Space", "Split", "Sqr", "StrComp", "String", "StrReverse", "Tan", "Time",
         "Timer", "TimeSerial", "TimeValue", "Trim", "TypeName", "UBound", "UCase", "Unescape",
         "VarType", "Weekday", "WeekdayName", "Year",
         // The constants a script meets most.
         "vbCr", "vbLf", "vbCrLf", "vbNewLine", "vbTab", "vbNullString", "vbNullChar", "vbOKOnly",
         "vbOKCancel", "vbAbortRetryIgnore", "vbYesNoCancel", "vbYesNo", "vbRetryCancel",
         "vbCritical", "vbQuestion", "vbExclamation", "vbInformation", "vbDefaultButton1",
         "vbDefaultButton2", "vbDefaultButton3", "vbOK", "vbCancel", "vbAbort", "vbRetry",
         "vbIgnore", "vbYes", "vbNo", "vbTrue", "vbFalse", "vbUseDefault", "vbBinaryCompare",
         "vbTextCompare", "vbObjectError", "vbSunday", "vbMonday", "vbTuesday", "vbWednesday",
         "vbThursday", "vbFriday", "vbSaturday", "vbGeneralDate", "vbLongDate", "vbShortDate",
         "vbLongTime", "vbShortTime"},
        true);
    return words;
}

// JScript tells case apart, so these are held as written: "function" is a keyword here, while
// "Function" is found among the built-in names.
const QSet<QString>& JsKeywords() {
    static const QSet<QString> words = Words(
        {"break",  "case",  "catch",   "continue", "debugger", "default", "delete", "do",
         "else",   "false", "finally", "for",      "function", "if",      "in",     "instanceof",
         "new",    "null",  "return",  "switch",   "this",     "throw",   "true",   "try",
         "typeof", "var",   "void",    "while",    "with"},
        false);
    return words;
}

const QSet<QString>& JsBuiltins() {
    static const QSet<QString> words = Words({"ActiveXObject", "Array",
                                              "Boolean",       "Date",
                                              "decodeURI",     "decodeURIComponent",
                                              "encodeURI",     "encodeURIComponent",
                                              "Enumerator",    "Error",
                                              "escape",        "eval",
                                              "Function",      "GetObject",
                                              "Infinity",      "isFinite",
                                              "isNaN",         "JSON",
                                              "Math",          "NaN",
                                              "Number",        "Object",
                                              "parseFloat",    "parseInt",
                                              "RegExp",        "ScriptEngine",
                                              "String",        "undefined",
                                              "unescape"},
                                             false);
    return words;
}

bool IsSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Tests the ASCII digits alone; QChar::isDigit would also accept digits of other scripts, which
// are no number in a script.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsHexDigit(QChar c) {
    const QChar lower = c.toLower();
    return IsDigit(c) || (lower >= QLatin1Char('a') && lower <= QLatin1Char('f'));
}

// The annotation parser's rule: the mark first on the line, then "cronsage",
// a colon and one of the kinds Sub, Function or Enum.
bool IsAnnotation(QStringView line, int markStart, int markLength) {
    // Code before the mark makes it an ordinary comment, so only blanks and tabs may come first.
    for (int i = 0; i < markStart; ++i)
        if (!IsSpace(line[i])) return false;
    const QStringView body = line.mid(markStart + markLength);
    if (!body.startsWith(QLatin1String("cronsage"), Qt::CaseInsensitive)) return false;
    const auto colon = body.indexOf(QLatin1Char(':'));
    if (colon < 0) return false;
    // The kind has to follow the first colon directly and end in a colon of its own, in either
    // case: "'cronsage:Sub:" matches, "'cronsage: Sub:" does not because of the blank.
    const QStringView rest = body.mid(colon + 1);
    for (const char* kind : {"sub:", "function:", "enum:"})
        if (rest.startsWith(QLatin1String(kind), Qt::CaseInsensitive)) return true;
    return false;
}

// Holds the line being scanned and the spans found so far. It keeps only a view of the text, so
// the line must outlive it. Callers add spans from left to right without overlap, which the
// merging in Add depends on.
class Scanner {
public:
    explicit Scanner(QStringView line) : line_(line), n_(static_cast<int>(line.size())) {}

    // Drops empty ranges and joins a span to the one before when both touch and share a class. The
    // two characters of "<>" arrive as 0 to 1 and 1 to 2 and leave as one operator span of length
    // 2.
    void Add(int start, int end, SyntaxClass kind) {
        if (end <= start) return;
        if (!out_.spans.empty()) {
            SyntaxSpan& last = out_.spans.back();
            if (last.kind == kind && last.start + last.length == start) {
                last.length = end - last.start;
                return;
            }
        }
        out_.spans.push_back({start, end - start, kind});
    }
    // Past the end this gives a null character, which is no digit, letter or mark, so the scanners
    // can look ahead and loop without testing the length each time. A negative index is not
    // caught.
    QChar At(int i) const { return i < n_ ? line_[i] : QChar(); }

    QStringView line_;
    int n_;
    SyntaxLine out_;
};

// Digits, a fraction and an exponent from i; returns the end.
int DecimalEnd(const Scanner& s, int i) {
    while (IsDigit(s.At(i)))
        ++i;
    if (s.At(i) == QLatin1Char('.')) {
        ++i;
        while (IsDigit(s.At(i)))
            ++i;
    }
    // The exponent counts only if a digit follows the optional sign. "12.5e-3" is taken whole, but
    // in "1e+" the number ends after the 1 and the "e" is left to be scanned as a word.
    if (s.At(i).toLower() == QLatin1Char('e')) {
        int j = i + 1;
        if (s.At(j) == QLatin1Char('+') || s.At(j) == QLatin1Char('-')) ++j;
        if (IsDigit(s.At(j))) {
            i = j;
            while (IsDigit(s.At(i)))
                ++i;
        }
    }
    return i;
}

// Needs no start state, because no string or comment is carried from one line to the next here.
// Each branch must move i forward, or the loop would not end.
SyntaxLine VbLine(QStringView line) {
    Scanner s(line);
    const QString operators = QStringLiteral("+-*/\\^&=<>(),.:_");
    int i = 0;
    while (i < s.n_) {
        const QChar c = line[i];
        if (IsSpace(c)) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            s.Add(i, s.n_,
                  IsAnnotation(line, i, 1) ? SyntaxClass::Annotation : SyntaxClass::Comment);
            i = s.n_;
        } else if (c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < s.n_) {
                if (line[j] == QLatin1Char('"')) {
                    // A quote followed by another does not close the string. In "a""b" the quotes
                    // at 2 and 3 are passed over as a pair and the one at 5 closes it, giving a
                    // span of 6. An unclosed string runs to the line's end.
                    if (s.At(j + 1) != QLatin1Char('"')) {
                        ++j;
                        break;
                    }
                    ++j; // a doubled quote stands for one
                }
                ++j;
            }
            s.Add(i, j, SyntaxClass::String);
            i = j;
        } else if (IsDigit(c) || (c == QLatin1Char('.') && IsDigit(s.At(i + 1)))) {
            const int end = DecimalEnd(s, i);
            s.Add(i, end, SyntaxClass::Number);
            i = end;
        } else if (c == QLatin1Char('&') &&
                   (s.At(i + 1).toLower() == QLatin1Char('h') ||
                    s.At(i + 1).toLower() == QLatin1Char('o')) &&
                   IsHexDigit(s.At(i + 2))) {
            // Reached only with a digit after the prefix, so a plain "&" stays the joining
            // operator. For "&HFF&" j goes from 2 to 4 over the digits, then to 5 over the closing
            // "&".
            int j = i + 2;
            while (IsHexDigit(s.At(j)))
                ++j;
            if (s.At(j) == QLatin1Char('&')) ++j;
            s.Add(i, j, SyntaxClass::Number);
            i = j;
        } else if (c == QLatin1Char('#') && line.indexOf(QLatin1Char('#'), i + 1) > i + 1) {
            // A date literal.
            const int end = static_cast<int>(line.indexOf(QLatin1Char('#'), i + 1)) + 1;
            // At least one character has to stand between the two marks: "#1/2#" is a span of 5,
            // while "##" or a lone "#" is passed over uncoloured.
            s.Add(i, end, SyntaxClass::Number);
            i = end;
        } else if (c.isLetter() || (c == QLatin1Char('_') && s.At(i + 1).isLetterOrNumber())) {
            int j = i + 1;
            while (s.At(j).isLetterOrNumber() || s.At(j) == QLatin1Char('_'))
                ++j;
            // Lowered to match the folded sets, so "DIM" and "Dim" are both found.
            const QString word = line.mid(i, j - i).toString().toLower();
            // A name right after a dot belongs to an object, so "Left" in "box.Left" is not
            // coloured as the built-in function.
            const bool member = i > 0 && line[i - 1] == QLatin1Char('.');
            // The whole word is compared, so "Remark" starts no comment. It must be tested before
            // the word sets, as it swallows the rest of the line, quotes included.
            if (!member && word == QLatin1String("rem") && (j == s.n_ || IsSpace(line[j]))) {
                s.Add(i, s.n_, SyntaxClass::Comment);
                j = s.n_;
            } else if (!member && VbKeywords().contains(word)) {
                s.Add(i, j, SyntaxClass::Keyword);
            } else if (!member && VbBuiltins().contains(word)) {
                s.Add(i, j, SyntaxClass::Builtin);
            }
            i = j;
        } else if (c == QLatin1Char('[')) {
            // A bracketed name is a name, whatever it holds.
            const auto close = line.indexOf(QLatin1Char(']'), i + 1);
            // Skipped without a span, so "[Sub]" is not coloured as a keyword. With no closing
            // bracket the rest of the line is skipped.
            i = close < 0 ? s.n_ : static_cast<int>(close) + 1;
        } else if (operators.contains(c)) {
            s.Add(i, i + 1, SyntaxClass::Operator);
            ++i;
        } else {
            ++i;
        }
    }
    // A member is not moved on return by itself; the explicit move saves copying the span list.
    return std::move(s.out_);
}

// A JScript string body from i (after the opening quote); returns the end and
// whether a backslash at the line's end continues it.
int JsStringEnd(const Scanner& s, int i, QChar quote, bool& continued) {
    continued = false;
    while (i < s.n_) {
        const QChar c = s.line_[i];
        if (c == QLatin1Char('\\')) {
            // A backslash as the last character has nothing to escape on this line, so the string
            // goes on in the next. Elsewhere it and the character after it are skipped together,
            // which keeps an escaped quote from closing the string.
            if (i + 1 >= s.n_) {
                continued = true;
                return s.n_;
            }
            i += 2;
            continue;
        }
        ++i;
        if (c == quote) return i;
    }
    return s.n_;
}

// First finishes what the line before left open, then scans the rest as code. regexAllowed follows
// the last token seen: it is true where an expression may start and false after a value, and
// blanks and comments leave it as it was.
SyntaxLine JsLine(QStringView line, int startState) {
    Scanner s(line);
    const QString operators = QStringLiteral("+-*/%=<>!&|^~?:;,.()[]{}");
    // Whether a "/" here starts a regular expression rather than dividing.
    bool regexAllowed = true;
    int i = 0;
    if (startState == kSyntaxBlockComment) {
        const auto close = line.indexOf(QLatin1String("*/"));
        if (close < 0) {
            // An empty line adds no span here but still passes the state on, so a block comment
            // survives blank lines.
            s.Add(0, s.n_, SyntaxClass::Comment);
            s.out_.endState = kSyntaxBlockComment;
            return std::move(s.out_);
        }
        i = static_cast<int>(close) + 2;
        s.Add(0, i, SyntaxClass::Comment);
    } else if (startState == kSyntaxDoubleString || startState == kSyntaxSingleString) {
        bool continued = false;
        const QChar quote =
            startState == kSyntaxDoubleString ? QLatin1Char('"') : QLatin1Char('\'');
        i = JsStringEnd(s, 0, quote, continued);
        s.Add(0, i, SyntaxClass::String);
        if (continued) {
            s.out_.endState = startState;
            return std::move(s.out_);
        }
        // The string that just closed is a value, so a "/" after it divides.
        regexAllowed = false;
    }
    while (i < s.n_) {
        const QChar c = line[i];
        const QChar next = s.At(i + 1);
        if (IsSpace(c)) {
            ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            s.Add(i, s.n_,
                  IsAnnotation(line, i, 2) ? SyntaxClass::Annotation : SyntaxClass::Comment);
            i = s.n_;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const auto close = line.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0) {
                s.Add(i, s.n_, SyntaxClass::Comment);
                s.out_.endState = kSyntaxBlockComment;
                return std::move(s.out_);
            }
            s.Add(i, static_cast<int>(close) + 2, SyntaxClass::Comment);
            i = static_cast<int>(close) + 2;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            bool continued = false;
            const int end = JsStringEnd(s, i + 1, c, continued);
            s.Add(i, end, SyntaxClass::String);
            if (continued) {
                // The state records which quote is open, since the other kind may appear inside
                // the string without closing it.
                s.out_.endState = c == QLatin1Char('"') ? kSyntaxDoubleString : kSyntaxSingleString;
                return std::move(s.out_);
            }
            i = end;
            regexAllowed = false;
        } else if (IsDigit(c) || (c == QLatin1Char('.') && IsDigit(next))) {
            int end = i;
            // Hexadecimal has to be tried first; DecimalEnd would stop after the 0 of "0x1F" and
            // leave "x1F" to be read as a name.
            if (c == QLatin1Char('0') && next.toLower() == QLatin1Char('x')) {
                end = i + 2;
                while (IsHexDigit(s.At(end)))
                    ++end;
            } else {
                end = DecimalEnd(s, i);
            }
            s.Add(i, end, SyntaxClass::Number);
            i = end;
            regexAllowed = false;
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            int j = i + 1;
            while (s.At(j).isLetterOrNumber() || s.At(j) == QLatin1Char('_') ||
                   s.At(j) == QLatin1Char('$'))
                ++j;
            const QString word = line.mid(i, j - i).toString();
            const bool member = i > 0 && line[i - 1] == QLatin1Char('.');
            // A name is a value, so in "a / b" the slash divides. Only a keyword, below, can allow
            // a regular expression again, and a member such as "x.return" is no keyword.
            regexAllowed = false;
            if (!member && JsKeywords().contains(word)) {
                s.Add(i, j, SyntaxClass::Keyword);
                // After "return", "typeof" and the like an expression starts.
                regexAllowed = word != QLatin1String("this") && word != QLatin1String("true") &&
                               word != QLatin1String("false") && word != QLatin1String("null");
            } else if (!member && JsBuiltins().contains(word)) {
                s.Add(i, j, SyntaxClass::Builtin);
            }
            i = j;
        } else if (c == QLatin1Char('/') && regexAllowed) {
            // A regular expression literal up to its unescaped closing slash,
            // then its flags; without one on the line it is a slash.
            int j = i + 1;
            // Inside square brackets a slash needs no escape. In "/[/]/g" the slash at 2 is passed
            // over, the one at 4 closes the literal and the flag takes the span to 6.
            bool inClass = false;
            bool closed = false;
            while (j < s.n_) {
                const QChar r = line[j];
                if (r == QLatin1Char('\\')) {
                    // May step one past the line's end when the backslash is last; the loop then
                    // stops with closed still false, and the slash becomes an operator.
                    j += 2;
                    continue;
                }
                ++j;
                if (r == QLatin1Char('[')) inClass = true;
                if (r == QLatin1Char(']')) inClass = false;
                if (r == QLatin1Char('/') && !inClass) {
                    closed = true;
                    break;
                }
            }
            if (closed) {
                while (s.At(j).isLetter())
                    ++j;
                s.Add(i, j, SyntaxClass::String);
                i = j;
                regexAllowed = false;
            } else {
                s.Add(i, i + 1, SyntaxClass::Operator);
                ++i;
            }
        } else if (operators.contains(c)) {
            s.Add(i, i + 1, SyntaxClass::Operator);
            // A closing parenthesis or index bracket ends a value, so "(a) / b" divides; after
            // other operators, such as "=" or "(", an operand is due and a slash may open a
            // regular expression.
            regexAllowed = c != QLatin1Char(')') && c != QLatin1Char(']');
            ++i;
        } else {
            ++i;
        }
    }
    return std::move(s.out_);
}

} // namespace

// The names are compared exactly, with case. Any other text gives None, which means no colouring
// and no comment mark.
SyntaxLanguage SyntaxLanguageOf(QStringView language) {
    if (language == QLatin1String("VBScript")) return SyntaxLanguage::VBScript;
    if (language == QLatin1String("JScript")) return SyntaxLanguage::JScript;
    return SyntaxLanguage::None;
}

SyntaxLine HighlightLine(SyntaxLanguage language, QStringView line, int startState) {
    switch (language) {
    case SyntaxLanguage::VBScript:
        return VbLine(line);
    case SyntaxLanguage::JScript:
        return JsLine(line, startState);
    case SyntaxLanguage::None:
        break;
    }
    // Without a language there are no spans, so the line stays in the plain colour.
    return {};
}

// The result stays within 1 to 7, and the highlighter depends on that: it subtracts 1 and indexes
// its array of seven colours unchecked. A string gives 3 in JScript but 5 in VBScript, where 3 is
// the number colour.
int SyntaxColorIndex(SyntaxLanguage language, SyntaxClass kind) {
    // Each language's colour set puts navy, maroon and its number colour at
    // different indexes; keywords and built-in names share the keyword colour.
    const bool js = language == SyntaxLanguage::JScript;
    switch (kind) {
    case SyntaxClass::Annotation:
        return 1;
    case SyntaxClass::Comment:
        return 2;
    case SyntaxClass::Number:
        return js ? 6 : 3;
    case SyntaxClass::Operator:
        return 4;
    case SyntaxClass::String:
        return js ? 3 : 5;
    case SyntaxClass::Keyword:
    case SyntaxClass::Builtin:
        return js ? 5 : 6;
    case SyntaxClass::Plain:
        break;
    }
    return 7;
}

QString CommentMark(SyntaxLanguage language) {
    switch (language) {
    case SyntaxLanguage::VBScript:
        return QStringLiteral("'");
    case SyntaxLanguage::JScript:
        return QStringLiteral("//");
    case SyntaxLanguage::None:
        break;
    }
    // Empty when there is no language, so a caller has to be ready for a mark of length 0.
    return QString();
}

} // namespace cronsage
