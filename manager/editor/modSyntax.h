#pragma once

// The script editor's colouring rules as a pure function of one line: which
// characters are keywords, built-in names, strings, numbers, operators,
// comments or annotation comments, in VBScript or JScript. A line starts in
// the state the previous line ended in, so a JScript block comment or a
// continued string carries over to the next lines.

#include <QString>
#include <QStringView>
#include <vector>

namespace cronsage {

enum class SyntaxLanguage { None, VBScript, JScript };

// "VBScript" or "JScript" as the editor's ScriptLanguage holds them; anything
// else colours nothing.
SyntaxLanguage SyntaxLanguageOf(QStringView language);

enum class SyntaxClass { Plain, Keyword, Builtin, String, Number, Operator, Comment, Annotation };

struct SyntaxSpan {
    int start = 0;
    int length = 0;
    SyntaxClass kind = SyntaxClass::Plain;
};

// The state a line ends in, to hand to the next line.
enum SyntaxState : int {
    kSyntaxNormal = 0,
    kSyntaxBlockComment = 1, // inside /* ... */
    kSyntaxDoubleString = 2, // a "..." string continued by a backslash at the line's end
    kSyntaxSingleString = 3, // the same for '...'
};

struct SyntaxLine {
    std::vector<SyntaxSpan> spans; // in order, not overlapping; plain text has none
    int endState = kSyntaxNormal;
};

SyntaxLine HighlightLine(SyntaxLanguage language, QStringView line, int startState);

// The editor's colour property (1 to 7) that colours a class in a language;
// colour 7 is the plain text's.
int SyntaxColorIndex(SyntaxLanguage language, SyntaxClass kind);

// The comment mark of a language: "'" or "//"; empty for no language.
QString CommentMark(SyntaxLanguage language);

} // namespace cronsage
