// The editor's colouring rules: the class of every character of a line in
// each language, states carried over lines, and the colour each class takes.

#include "manager/editor/modSyntax.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// One letter per character: k keyword, b built-in, s string, n number,
// o operator, c comment, a annotation, . plain.
std::string Classes(SyntaxLanguage language, const QString& line, int state = kSyntaxNormal,
                    int* endState = nullptr) {
    // Starts with all characters plain, one letter per UTF-16 unit, and lets the spans overwrite
    // their ranges. Characters that no span covers therefore show as a dot, just like a span of
    // class Plain.
    std::string shown(static_cast<std::size_t>(line.size()), '.');
    const SyntaxLine result = HighlightLine(language, line, state);
    for (const SyntaxSpan& span : result.spans) {
        const char letter = [&] {
            switch (span.kind) {
            case SyntaxClass::Keyword:
                return 'k';
            case SyntaxClass::Builtin:
                return 'b';
            case SyntaxClass::String:
                return 's';
            case SyntaxClass::Number:
                return 'n';
            case SyntaxClass::Operator:
                return 'o';
            case SyntaxClass::Comment:
                return 'c';
            case SyntaxClass::Annotation:
                return 'a';
            case SyntaxClass::Plain:
                break;
            }
            return '.';
        }();
        for (int i = span.start; i < span.start + span.length; ++i)
            shown[static_cast<std::size_t>(i)] = letter;
    }
    // Written after the line is done, while state came in by value, so a caller may pass the same
    // variable for both and chain lines.
    if (endState) *endState = result.endState;
    return shown;
}

struct LineCase {
    const char* name;
    SyntaxLanguage language;
    const char* line;
    // Must have one letter per UTF-16 unit of the line, not per byte: "Größe" counts five although
    // it takes seven bytes in UTF-8.
    const char* classes;
};

// Lets gtest show the row's name in a failure instead of the raw bytes of the struct.
void PrintTo(const LineCase& row, std::ostream* out) {
    *out << row.name;
}

class SyntaxLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SyntaxLineTest, ClassesEveryCharacter) {
    const LineCase& row = GetParam();
    // Compares the whole string at once, so a span that is one character too long or too short
    // fails too.
    EXPECT_EQ(Classes(row.language, QString::fromUtf8(row.line)), row.classes)
        << "line: " << row.line;
}

constexpr auto VB = SyntaxLanguage::VBScript;
constexpr auto JS = SyntaxLanguage::JScript;

// Some rows rest on context. A doubled quote stays inside a VBScript string, so "a""b" is one run
// of six. A name after a dot is plain even when it is spelled End. Rem starts a comment only as a
// whole word, and an annotation needs a kind after the name and no code before it. In JScript a
// slash after = or return opens a regular expression, in which "[/]" does not end it, while a
// slash after a name or number divides.
INSTANTIATE_TEST_SUITE_P(
    Lines, SyntaxLineTest,
    ::testing::Values(
        // VBScript
        LineCase{"VbStatement", VB, "Dim x: x = Len(\"a\"\"b\") + 1.5E3",
                 "kkk..o...o.bbbosssssso.o.nnnnn"},
        LineCase{"VbKeywordsIgnoreCase", VB, "END sub", "kkk.kkk"},
        LineCase{"VbComment", VB, "x = 1 ' it's 2", "..o.n.cccccccc"},
        LineCase{"VbRemComment", VB, "Rem x = \"a\"", "ccccccccccc"},
        LineCase{"VbRemIsNoPrefix", VB, "Remove = 1", ".......o.n"},
        LineCase{"VbAnnotation", VB, "'Cronsage:Function:Go(A:String)",
                 "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        LineCase{"VbIndentedAnnotation", VB, "\t'cronsage:Sub:Go", ".aaaaaaaaaaaaaaaa"},
        LineCase{"VbCommentAfterCodeIsNoAnnotation", VB, "x 'Cronsage:Sub:Go",
                 "..cccccccccccccccc"},
        LineCase{"VbCommentWithoutKindIsNoAnnotation", VB, "'Cronsage is here",
                 "ccccccccccccccccc"},
        LineCase{"VbUnterminatedString", VB, "s = \"open", "..o.sssss"},
        LineCase{"VbHexAndDate", VB, "x = &HFF& + #1/2/2025#", "..o.nnnnn.o.nnnnnnnnnn"},
        LineCase{"VbMemberIsNoKeyword", VB, "Err.Number = d.Count", "bbbo.......o..o....."},
        LineCase{"VbMemberNamedLikeKeyword", VB, "o.End", ".o..."},
        LineCase{"VbBracketedName", VB, "[End If] = 1", ".........o.n"},
        LineCase{"VbConstant", VB, "MsgBox \"x\", vbOKOnly", "bbbbbb.ssso.bbbbbbbb"},
        LineCase{"VbNonAsciiName", VB, "Größe = \"ä\"", "......o.sss"},
        LineCase{"VbLineContinuation", VB, "x = a & _", "..o...o.o"},
        // JScript
        LineCase{"JsStatement", JS, "var s = 'a\\'b' + 0x1F;", "kkk...o.ssssss.o.nnnno"},
        LineCase{"JsCaseMatters", JS, "Var If if", ".......kk"},
        LineCase{"JsLineComment", JS, "x++; // done", ".ooo.ccccccc"},
        LineCase{"JsAnnotation", JS, "//Cronsage:Enum:E(A:1)", "aaaaaaaaaaaaaaaaaaaaaa"},
        LineCase{"JsOneLineBlockComment", JS, "a /* b */ c", "..ccccccc.."},
        LineCase{"JsRegExp", JS, "r = /a\\/[/]b/gi;", "..o.ssssssssssso"},
        LineCase{"JsDivisionIsNoRegExp", JS, "h = w / 2 / 3;", "..o...o.n.o.no"},
        LineCase{"JsReturnRegExp", JS, "return /x/;", "kkkkkk.ssso"},
        LineCase{"JsBuiltinAndMember", JS, "Math.max(a.length)", "bbbbo...o.o......o"},
        LineCase{"JsNotAndConditional", JS, "b = !a ? 1 : 2;", "..o.o..o.n.o.no"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SyntaxStateTest, JScriptBlockCommentSpansLines) {
    int state = kSyntaxNormal;
    // The state goes in by value and comes back through the pointer, so each call continues where
    // the line before ended.
    EXPECT_EQ(Classes(JS, "x = 1; /* a", state, &state), "..o.no.cccc");
    EXPECT_EQ(state, kSyntaxBlockComment);
    // Inside the comment neither the keyword nor the quotes count; the string state must not start
    // here.
    EXPECT_EQ(Classes(JS, "var 'in' \"comment\"", state, &state), "cccccccccccccccccc");
    EXPECT_EQ(state, kSyntaxBlockComment);
    EXPECT_EQ(Classes(JS, "end */ y = 2", state, &state), "cccccc...o.n");
    EXPECT_EQ(state, kSyntaxNormal);
}

TEST(SyntaxStateTest, JScriptStringContinuedByABackslash) {
    int state = kSyntaxNormal;
    // The backslash as last character keeps the string open. Which quote opened it is part of the
    // state, here the double one.
    EXPECT_EQ(Classes(JS, "s = \"one \\", state, &state), "..o.ssssss");
    EXPECT_EQ(state, kSyntaxDoubleString);
    // The rest up to and including the closing quote is string, four characters, and then normal
    // colouring resumes.
    EXPECT_EQ(Classes(JS, "two\"; if", state, &state), "sssso.kk");
    EXPECT_EQ(state, kSyntaxNormal);
}

TEST(SyntaxStateTest, VBScriptCarriesNoState) {
    int state = kSyntaxBlockComment;
    EXPECT_EQ(Classes(VB, "x = 1 /* a", state, &state), "..o.n.oo..");
    EXPECT_EQ(state, kSyntaxNormal);
}

TEST(SyntaxStateTest, NoLanguageColoursNothing) {
    EXPECT_TRUE(HighlightLine(SyntaxLanguage::None, u"Dim x = \"a\"", kSyntaxNormal).spans.empty());
    // Language names match in their exact case; the lower-case spelling yields no language.
    EXPECT_EQ(SyntaxLanguageOf(u"vbscript"), SyntaxLanguage::None);
    EXPECT_EQ(SyntaxLanguageOf(u"JScript"), SyntaxLanguage::JScript);
}

TEST(SyntaxColorTest, EachClassTakesTheColourOfItsLanguage) {
    // The colour slot expected for one class in each language, numbered from 1 as in
    // SetSyntaxColor.
    struct Row {
        SyntaxClass kind;
        int vb;
        int js;
    };
    // With the manager's colours: annotations red, comments green, keywords
    // navy, strings maroon, operators grey in both languages.
    const std::vector<Row> rows{{SyntaxClass::Annotation, 1, 1}, {SyntaxClass::Comment, 2, 2},
                                {SyntaxClass::Number, 3, 6},     {SyntaxClass::Operator, 4, 4},
                                {SyntaxClass::String, 5, 3},     {SyntaxClass::Keyword, 6, 5},
                                {SyntaxClass::Builtin, 6, 5},    {SyntaxClass::Plain, 7, 7}};
    // The languages number their slots differently: numbers take 3 in VBScript but 6 in JScript,
    // strings 5 and 3, keywords 6 and 5. Built-ins share the keyword slot in both.
    for (const Row& row : rows) {
        // A scoped enum has no stream output, so its number is printed to tell which row failed.
        EXPECT_EQ(SyntaxColorIndex(VB, row.kind), row.vb) << static_cast<int>(row.kind);
        EXPECT_EQ(SyntaxColorIndex(JS, row.kind), row.js) << static_cast<int>(row.kind);
    }
    EXPECT_EQ(CommentMark(VB), "'");
    EXPECT_EQ(CommentMark(JS), "//");
}

} // namespace
} // namespace cronsage
