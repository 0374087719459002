// The editor's tools for writing code: comment and uncomment as one undo
// step, indentation kept and shifted, matched brackets, and the colours the
// highlighter gives each language.

#include "manager/editor/CodeEdit.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

// Gives each test an editor of its own that is already on screen. A test loads a text in a
// language, sets the selection by offset, runs a command or a key press, and reads text, caret or
// colours back. Offsets count UTF-16 units with CR LF as two, so in "a\r\nb" the b is at 3.
class CodeEditToolsTest : public ::testing::Test {
protected:
    CodeEditToolsTest() {
        editor.resize(400, 300);
        editor.show();
        // Delivers the pending show and layout events now, so that key clicks and focus changes in
        // a test body meet a widget that is already up.
        QCoreApplication::processEvents();
    }

    // Replaces language and text together. Loading leaves nothing to undo: the CommentLines rows
    // that change nothing expect CanUndo to be false right after it.
    void Load(const char* language, const QString& text) {
        editor.SetScriptLanguage(QString::fromLatin1(language));
        editor.SetText(text);
    }

    CodeEdit editor;
};

// --- CommentLines ----------------------------------------------------------------

struct CommentCase {
    const char* name;
    const char* language;
    const char* text;
    // Selection before the command; a length of 0 is a bare caret, which still touches its own
    // line.
    int selStart;
    int selLength;
    bool comment;
    const char* expected;
};

// gtest finds this by argument-dependent lookup and prints the row's name in a failure, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const CommentCase& row, std::ostream* out) {
    *out << row.name;
}

class CommentLinesTest : public CodeEditToolsTest,
                         public ::testing::WithParamInterface<CommentCase> {};

TEST_P(CommentLinesTest, ChangesTheTouchedLinesInOneUndoStep) {
    const CommentCase& row = GetParam();
    const QString before = QString::fromUtf8(row.text);
    Load(row.language, before);
    editor.SetSelStart(row.selStart);
    editor.SetSelLength(row.selLength);
    editor.CommentLines(row.comment);
    EXPECT_EQ(editor.Text(), QString::fromUtf8(row.expected));
    // Rows whose expected text equals the input take the other branch, so a command that changes
    // nothing must also leave no empty step on the undo stack.
    if (editor.Text() != before) {
        EXPECT_TRUE(editor.Modified());
        editor.Undo();
        EXPECT_EQ(editor.Text(), before) << "one undo step takes the whole change back";
    } else {
        EXPECT_FALSE(editor.CanUndo()) << "nothing changed, nothing to undo";
    }
}

// The selection decides which lines are touched. In "a\r\nb\r\nc" a selection of 0 to 6 ends
// exactly where c starts, so a and b get a mark and c does not. In the indented Sub, 7 to 22
// covers three lines: the mark goes in behind the tab, and the empty line stays empty.
// Uncommenting takes one mark from the start of the code, so "''a" becomes "'a", while the quote
// in "a 'b" stays because code stands before it.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommentLinesTest,
    ::testing::Values(
        CommentCase{"VbCaretLine", "VBScript", "a = 1\r\nb = 2", 9, 0, true, "a = 1\r\n'b = 2"},
        CommentCase{"VbSelectionKeepsIndentAndSkipsBlankLines", "VBScript",
                    "Sub A\r\n\tx = 1\r\n\r\n\ty = 2\r\nEnd Sub", 7, 15, true,
                    "Sub A\r\n\t'x = 1\r\n\r\n\t'y = 2\r\nEnd Sub"},
        CommentCase{"SelectionEndingAtALineStartLeavesThatLine", "VBScript", "a\r\nb\r\nc", 0, 6,
                    true, "'a\r\n'b\r\nc"},
        CommentCase{"VbUncomment", "VBScript", "'a\r\n\t'b\r\nc", 1, 8, false, "a\r\n\tb\r\nc"},
        CommentCase{"UncommentRemovesOneMark", "VBScript", "''a", 1, 0, false, "'a"},
        CommentCase{"UncommentLeavesAnUncommentedLine", "VBScript", "a 'b", 1, 0, false, "a 'b"},
        CommentCase{"JsComment", "JScript", "if (a) {\r\n  f();\r\n}", 3, 16, true,
                    "//if (a) {\r\n  //f();\r\n//}"},
        CommentCase{"JsUncomment", "JScript", "//x = 1; // note\r\n/ y", 2, 0, false,
                    "x = 1; // note\r\n/ y"},
        CommentCase{"NonAsciiText", "JScript", "s = \"Grüße 😀\";", 5, 0, true,
                    "//s = \"Grüße 😀\";"},
        CommentCase{"NoLanguageChangesNothing", "Perl", "a", 1, 0, true, "a"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CodeEditToolsTest, CommentKeepsTheCaretOnItsCharacter) {
    Load("JScript", "a;\r\n  b();");
    editor.SetSelStart(8); // before "("
    editor.CommentLines(true);
    // The two slashes go in behind the indentation of the second line, left of the caret, so 8
    // moves to 10; removing them moves it back.
    EXPECT_EQ(editor.SelStart(), 10);
    editor.CommentLines(false);
    EXPECT_EQ(editor.SelStart(), 8);
}

// --- Keys -----------------------------------------------------------------------------

TEST_F(CodeEditToolsTest, EnterKeepsTheIndentationOfTheLine) {
    Load("VBScript", "\tIf a Then\r\nEnd If");
    editor.SetSelStart(10);
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(editor.Text(), "\tIf a Then\r\n\t\r\nEnd If");
    // 10 was the end of the first line; CR LF adds two and the copied tab one, which makes 13.
    EXPECT_EQ(editor.SelStart(), 13);
    // Inside the indentation only what is left of the caret is carried.
    Load("VBScript", "\t\tx");
    // The caret stands between the two tabs. One tab is carried to the new line and joins the one
    // that was right of the caret, so x keeps its two tabs.
    editor.SetSelStart(1);
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(editor.Text(), "\t\r\n\t\tx");
    // The line break and the copied indentation must go back together.
    editor.Undo();
    EXPECT_EQ(editor.Text(), "\t\tx") << "one undo step";
}

TEST_F(CodeEditToolsTest, TabAndShiftTabShiftTheSelectedLines) {
    Load("VBScript", "a\r\n\r\n    b\r\nc");
    editor.SetSelStart(0);
    // The selection runs from 0 to 9 and stops just before the b, yet afterwards it covers that
    // line to its end. The empty line between gets no tab.
    editor.SetSelLength(9);
    QTest::keyClick(&editor, Qt::Key_Tab);
    EXPECT_EQ(editor.Text(), "\ta\r\n\r\n\t    b\r\nc");
    EXPECT_EQ(editor.SelText(), "\ta\r\n\r\n\t    b") << "the shifted lines stay selected";
    // Qt reports Shift+Tab as Key_Backtab. Between them the two presses take the tab and then the
    // four spaces off b; a has no indentation left for the second press and stays as it is.
    QTest::keyClick(&editor, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(editor.Text(), "a\r\n\r\nb\r\nc");
    // Within one line Tab types a tab.
    editor.SetSelStart(0);
    // With a single character selected the key replaces it, so the a is gone and a tab stands in
    // its place.
    editor.SetSelLength(1);
    QTest::keyClick(&editor, Qt::Key_Tab);
    EXPECT_EQ(editor.Text(), "\t\r\n\r\nb\r\nc");
}

TEST_F(CodeEditToolsTest, CaretLineAndBracketsShowWhileTheEditorHasTheKeyboard) {
    Load("VBScript", "a\r\nf(x)");
    // Offset 4 is just before the "(" of the second line: a, CR, LF and f come first.
    editor.SetSelStart(4);
    editor.setFocus();
    QCoreApplication::processEvents();
    // The rest depends on real keyboard focus, so the test stops here if the platform did not
    // grant it.
    ASSERT_TRUE(editor.hasFocus());
    const auto shown = editor.extraSelections();
    // Fatal on a wrong size, because the next lines index the list.
    ASSERT_EQ(shown.size(), 3) << "caret line, bracket, match";
    EXPECT_TRUE(shown[0].format.property(QTextFormat::FullWidthSelection).toBool());
    EXPECT_EQ(shown[0].cursor.blockNumber(), 1);
    EXPECT_EQ(shown[1].cursor.selectedText(), "(");
    EXPECT_EQ(shown[2].cursor.selectedText(), ")");
    editor.clearFocus();
    EXPECT_EQ(editor.extraSelections().size(), 2) << "the brackets stay, the caret line goes";
}

// --- Brackets -------------------------------------------------------------------------

struct BracketCase {
    const char* name;
    const char* language;
    const char* text;
    // Caret offset, between two characters; the bracket may stand on either side of it.
    int caret;
    // Offset of the bracket found at the caret, or -1 for none.
    int bracket;
    // Offset of its partner, or -1 when there is no bracket or it is never closed.
    int match;
};

void PrintTo(const BracketCase& row, std::ostream* out) {
    *out << row.name;
}

class BracketTest : public CodeEditToolsTest, public ::testing::WithParamInterface<BracketCase> {};

TEST_P(BracketTest, FindsTheMatchOutsideStringsAndComments) {
    const BracketCase& row = GetParam();
    Load(row.language, QString::fromUtf8(row.text));
    editor.SetSelStart(row.caret);
    EXPECT_EQ(editor.BracketAtCaret(), row.bracket);
    EXPECT_EQ(editor.MatchingBracket(), row.match);
}

// In "f(g(1))" the brackets stand at 1, 3, 5 and 6: caret 1 is before the outer opening and pairs
// with 6, caret 7 is behind the last closing and pairs back with 1, caret 3 pairs 3 with 5. In
// "f((1)" the one closing bracket belongs to the inner pair, so the outer has no match. The case
// over several lines skips the brace in the comment at 15 and the one in the string at 25, and
// ends at 30.
INSTANTIATE_TEST_SUITE_P(
    Brackets, BracketTest,
    ::testing::Values(BracketCase{"BeforeAnOpening", "VBScript", "f(g(1))", 1, 1, 6},
                      BracketCase{"AfterAClosing", "VBScript", "f(g(1))", 7, 6, 1},
                      BracketCase{"NoneAtTheCaret", "VBScript", "f(g(1))", 3, 3, 5},
                      BracketCase{"NotABracket", "VBScript", "abc", 1, -1, -1},
                      BracketCase{"Unmatched", "VBScript", "f((1)", 1, 1, -1},
                      BracketCase{"StringsDoNotCount", "VBScript", "f(\")\")", 1, 1, 5},
                      BracketCase{"OverLinesAfterNonAscii", "JScript",
                                  "if (ä) {\r\n  // }\r\n  s = '}';\r\n}", 7, 7, 30},
                      BracketCase{"InsideACommentNone", "JScript", "/* ( */ (x)", 3, -1, -1}),
    [](const auto& row) { return std::string(row.param.name); });

// --- Colours --------------------------------------------------------------------------

QColor ColourAt(const CodeEdit& editor, int line, int column) {
    // Lines count from 1 here but blocks from 0; columns count from 0.
    const QTextBlock block = editor.document()->findBlockByNumber(line - 1);
    // A syntax highlighter puts its formats on the block's layout and not into the document's own
    // character formats, so they are read from there.
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (column >= range.start && column < range.start + range.length)
            return range.format.foreground().color();
    // An invalid colour says that no format covers the column and the text colour applies.
    return QColor();
}

// On a dark desktop the editor takes the dark background, and each syntax
// colour, chosen for a light one, is turned light enough to read there; a
// change of theme while the editor is open recolours it.
TEST_F(CodeEditToolsTest, ADarkPaletteGivesADarkEditorWithReadableColours) {
    // The application palette is shared by the whole process, so it is kept for putting back at
    // the end.
    const QPalette light = QApplication::palette();
    editor.SetSyntaxColor(2, "008000");
    Load("VBScript", "' a comment\r\nSub Go\r\nEnd Sub");
    EXPECT_EQ(editor.palette().color(QPalette::Base), light.color(QPalette::Base));
    EXPECT_EQ(ColourAt(editor, 1, 0), QColor("#008000"));

    QPalette dark = light;
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    QApplication::setPalette(dark);
    // The palette change reaches the open editor through events, so they must run before its
    // colours are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.palette().color(QPalette::Base), QColor(0x1e, 0x1e, 0x1e));
    EXPECT_GT(editor.palette().color(QPalette::Text).lightnessF(), 0.5);
    const QColor comment = ColourAt(editor, 1, 0);
    // The chosen green 008000 has a lightness of about 0.25 and a hue of 120; the shown colour
    // must pass 0.5 with the hue unchanged.
    EXPECT_GT(comment.lightnessF(), 0.5) << "readable on the dark background";
    EXPECT_EQ(comment.hslHue(), QColor("#008000").hslHue()) << "still green";

    // Restores the palette for later tests, and shows that the chosen colour comes back exactly
    // instead of being derived from the lightened one.
    QApplication::setPalette(light);
    QCoreApplication::processEvents();
    EXPECT_EQ(ColourAt(editor, 1, 0), QColor("#008000"));
}

TEST_F(CodeEditToolsTest, HighlighterPaintsEachClassInItsColour) {
    // The order is that of the colour slots, which count from 1, hence the index - 1 below. For
    // VBScript they are annotation, comment, number, operator, string, keyword and plain text.
    const char* colours[] = {"FF0000", "008000", "202020", "808080", "800000", "000080", "000000"};
    for (int index = 1; index <= 7; ++index)
        editor.SetSyntaxColor(index, QString::fromLatin1(colours[index - 1]));
    Load("VBScript", "'Cronsage:Sub:Go\r\nSub Go ' x\r\n  s = \"a\" & 12\r\nEnd Sub");
    EXPECT_EQ(ColourAt(editor, 1, 0), QColor("#FF0000")) << "annotation";
    EXPECT_EQ(ColourAt(editor, 2, 0), QColor("#000080")) << "keyword";
    EXPECT_EQ(ColourAt(editor, 2, 8), QColor("#008000")) << "comment";
    EXPECT_EQ(ColourAt(editor, 3, 6), QColor("#800000")) << "string";
    EXPECT_EQ(ColourAt(editor, 3, 10), QColor("#808080")) << "operator";
    EXPECT_EQ(ColourAt(editor, 3, 12), QColor("#202020")) << "number";
    // Slot 7 is set as well, but plain text gets no format at all, so the lookup finds nothing.
    EXPECT_FALSE(ColourAt(editor, 3, 2).isValid()) << "a name keeps the text colour";

    editor.SetSyntaxColor(6, "123456");
    EXPECT_EQ(ColourAt(editor, 4, 0), QColor("#123456")) << "a new colour recolours";
    editor.SetScriptLanguage("JScript");
    EXPECT_EQ(ColourAt(editor, 2, 0), QColor()) << "Sub is no JScript word";
}

TEST_F(CodeEditToolsTest, BlockCommentColoursTheLinesItSpansAndStopsWhereItEnds) {
    // Makes every slot black first, so that green can only come from the comment colour set next.
    for (int index = 1; index <= 7; ++index)
        editor.SetSyntaxColor(index, "000000");
    editor.SetSyntaxColor(2, "008000");
    Load("JScript", "a = 1;\r\nb();\r\nvar c;");
    // Offset 6 is the end of the first line. Only that line is edited, yet the third must turn
    // green, so the open comment has to be carried down.
    editor.SetSelStart(6);
    editor.SetSelText("/*");
    EXPECT_EQ(ColourAt(editor, 3, 0), QColor("#008000")) << "the comment runs to the end";
    editor.SetSelStart(13);
    editor.SetSelText("*/");
    EXPECT_EQ(ColourAt(editor, 2, 0), QColor("#008000"));
    EXPECT_NE(ColourAt(editor, 3, 0), QColor("#008000")) << "the next line is code again";
}

} // namespace
} // namespace cronsage
