// The script editor's contract with the main window: CR LF text, positions in
// UTF-16 units on that text, the change and mouse events, the marked line.

#include "manager/editor/CodeEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QSignalSpy>
#include <QSyntaxHighlighter>
#include <QTest>
#include <QTimer>
#include <concepts>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <ostream>

// Failure messages show texts with their line breaks spelled out.
void PrintTo(const QString& text, std::ostream* out) {
    // The replacements work in place, so they run on a copy. A text of a, CR, LF, b prints as
    // "a\r\nb" on one line.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    *out << '"' << shown.toStdString() << '"';
}

namespace cronsage {
namespace {

// Failure messages name the table row.
template <typename Row>
requires requires(const Row& row) {
    { row.name } -> std::convertible_to<const char*>;
}
// The constraint keeps this overload away from types without a usable name field. It sits in the
// namespace of the row structs because GoogleTest finds PrintTo by argument-dependent lookup.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// Names each table row after its name field.
struct RowName {
    // A template, so the one functor serves each table whatever its row type. GoogleTest wants
    // these names unique within a suite and made of letters, digits and underscores, which binds
    // the name field of a new row.
    template <typename Row> std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

// Gives each test its own editor, already shown at a fixed size, because the tests below read
// caret rectangles, send keys and grab pixels.
class CodeEditTest : public ::testing::Test {
protected:
    CodeEditTest() {
        editor.resize(400, 300);
        editor.show();
        // Lets the pending show and resize events arrive first, so that a test which measures
        // geometry does not see a layout still to be done.
        QCoreApplication::processEvents();
    }

    // Where a 1-based line sits in the editor's own coordinates.
    QRect LineRect(int line) {
        QTextCursor cursor(editor.document()->findBlockByNumber(line - 1));
        const QRect rect = editor.cursorRect(cursor);
        // cursorRect answers in viewport coordinates. The gutter lies left of the viewport, so the
        // corner is mapped to match an image grabbed from the whole editor.
        return QRect(editor.viewport()->mapTo(&editor, rect.topLeft()), rect.size());
    }

    CodeEdit editor;
};

// --- The text with CR LF line ends ------------------------------------------

struct RoundTripCase {
    const char* name;
    QString input;
    // What Text() must return: each CR LF, lone CR or lone LF of the input comes back as one CR
    // LF.
    QString expected;
};

class CodeEditRoundTrip : public CodeEditTest,
                          public ::testing::WithParamInterface<RoundTripCase> {};

// Checks the normalised text, then that positions count on it too: "a\nb" has three characters
// going in, but its end reads back as 4.
TEST_P(CodeEditRoundTrip, GivesBackCrLfText) {
    editor.SetText(GetParam().input);
    EXPECT_EQ(editor.Text(), GetParam().expected);
    // The selection counts on the same text: its end is the text's length.
    editor.SetSelStart(std::numeric_limits<int>::max());
    EXPECT_EQ(editor.SelStart(), GetParam().expected.size());
    editor.SetSelStart(0);
    // The step before left the caret at the end, where any length is cut to 0. Hence the return to
    // position 0, from which an oversized length covers the whole text.
    editor.SetSelLength(std::numeric_limits<int>::max());
    EXPECT_EQ(editor.SelText(), GetParam().expected);
}

// In "Mixed", the first CR stands alone, the second pairs with the LF after it, and the later LF
// and CR stand alone, which makes four breaks. LF followed by CR is not a pair, so it gives two.
INSTANTIATE_TEST_SUITE_P(
    Texts, CodeEditRoundTrip,
    ::testing::Values(RoundTripCase{"Empty", "", ""}, RoundTripCase{"Lf", "a\nb", "a\r\nb"},
                      RoundTripCase{"LoneCr", "a\rb", "a\r\nb"},
                      RoundTripCase{"CrLf", "a\r\nb", "a\r\nb"},
                      RoundTripCase{"LfThenCrIsTwoBreaks", "a\n\rb", "a\r\n\r\nb"},
                      RoundTripCase{"Mixed", "a\r\r\nb\nc\r", "a\r\n\r\nb\r\nc\r\n"},
                      RoundTripCase{"TrailingBreaksKept", "x\r\n\r\n\r\n", "x\r\n\r\n\r\n"},
                      RoundTripCase{"LeadingBreakKept", "\nx", "\r\nx"},
                      RoundTripCase{"OnlyABreak", "\n", "\r\n"},
                      RoundTripCase{"NonAscii", QString::fromUtf8("Grüße\n😀\u00A0Ω\t€\n"),
                                    QString::fromUtf8("Grüße\r\n😀\u00A0Ω\t€\r\n")}),
    RowName());

// --- Selection in UTF-16 units on the CR LF text ------------------------------

// "Grüße" 0-4, CR LF 5-6, the emoji 7-8 (two UTF-16 units), "x" 9, CR LF 10-11, "Ω" 12.
const QString kMixedText = QString::fromUtf8("Grüße\r\n😀x\r\nΩ");

// The requested start and length may lie outside the text or inside a pair. The expected values
// are what the editor reads back after clamping and snapping.
struct SelectionCase {
    const char* name;
    int start;
    int length;
    int expectedStart;
    int expectedLength;
    QString expectedText;
};

class CodeEditSelection : public CodeEditTest,
                          public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(CodeEditSelection, SelectsInUtf16UnitsOnCrLfText) {
    const SelectionCase& row = GetParam();
    editor.SetText(kMixedText);
    // The start goes first because the length is counted from the start as adjusted, not as asked
    // for: -3 with length 2 becomes 0 with length 2 and selects "Gr".
    editor.SetSelStart(row.start);
    editor.SetSelLength(row.length);
    EXPECT_EQ(editor.SelStart(), row.expectedStart);
    EXPECT_EQ(editor.SelLength(), row.expectedLength);
    EXPECT_EQ(editor.SelText(), row.expectedText);
}

// Start 6 with length 4 first snaps to 5, and 5 + 4 = 9 lies just after the emoji, so the length
// stays 4. Start 5 with length 3 ends at 8, inside the emoji; that end snaps back to 7 and leaves
// length 2. Start 9 with length 100 is cut at 13, which leaves 4.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CodeEditSelection,
    ::testing::Values(SelectionCase{"WholeText", 0, 13, 0, 13, kMixedText},
                      SelectionCase{"CharacterOutsideBmp", 7, 2, 7, 2, QString::fromUtf8("😀")},
                      SelectionCase{"AfterCharacterOutsideBmp", 9, 1, 9, 1, "x"},
                      SelectionCase{"AcrossLineBreak", 4, 5, 4, 5, QString::fromUtf8("e\r\n😀")},
                      SelectionCase{"LineBreakAlone", 5, 2, 5, 2, "\r\n"},
                      SelectionCase{"LastCharacter", 12, 1, 12, 1, QString::fromUtf8("Ω")},
                      SelectionCase{"StartPastEnd", 100, 5, 13, 0, ""},
                      SelectionCase{"LengthPastEnd", 9, 100, 9, 4, QString::fromUtf8("x\r\nΩ")},
                      SelectionCase{"NegativeStart", -3, 2, 0, 2, "Gr"},
                      SelectionCase{"NegativeLength", 3, -1, 3, 0, ""},
                      // A position between CR and LF is the end of its line.
                      SelectionCase{"StartInsideLineBreak", 6, 4, 5, 4, QString::fromUtf8("\r\n😀")},
                      // So is one inside a surrogate pair the position before it.
                      SelectionCase{"EndInsideSurrogatePair", 5, 3, 5, 2, "\r\n"},
                      SelectionCase{"StartInsideSurrogatePair", 8, 2, 7, 2, QString::fromUtf8("😀")},
                      SelectionCase{"EndInsideLineBreak", 3, 3, 3, 2, QString::fromUtf8("ße")}),
    RowName());

// The loop includes text.size(), since the caret may stand after the last character. Positions
// such as 3, between CR and LF, and 7, inside the first emoji, must read back as 2 and 6.
TEST_F(CodeEditTest, EveryPositionReadsBackExceptInsideAPair) {
    const QString text = QString::fromUtf8("ab\r\n\r\n😀\r\nc😀😀\r\n");
    editor.SetText(text);
    for (int position = 0; position <= text.size(); ++position) {
        editor.SetSelStart(position);
        // The first condition guards the look at the character before position 0. Testing for CR
        // alone is enough because each CR in this text is followed by LF.
        const bool insidePair = position > 0 && (text[position - 1] == QLatin1Char('\r') ||
                                                 text[position - 1].isHighSurrogate());
        EXPECT_EQ(editor.SelStart(), insidePair ? position - 1 : position)
            << "position " << position;
    }
}

TEST_F(CodeEditTest, ShiftRightSelectsACharacterOutsideBmpAsTwoUnits) {
    editor.SetText(QString::fromUtf8("a\r\n😀x"));
    editor.SetSelStart(3);
    // One key press moves over the whole surrogate pair, from 3 to 5, so the user cannot cut the
    // emoji in half.
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor.SelStart(), 3);
    EXPECT_EQ(editor.SelLength(), 2);
    EXPECT_EQ(editor.SelText(), QString::fromUtf8("😀"));
}

struct ReplaceCase {
    const char* name;
    int start;
    int length;
    QString replacement;
    QString expectedText;
    // Counted on the text after its breaks are normalised: "1\n2" inserted at 2 becomes four
    // units, so the caret ends at 6 and not at 5.
    int expectedCaret;
};

class CodeEditReplace : public CodeEditTest, public ::testing::WithParamInterface<ReplaceCase> {};

// The same path covers inserting (length 0), deleting (empty replacement) and replacing. In
// "DeleteAcrossLineBreak" the three units from 1 are "b", CR and LF, so the two lines join into
// "acd".
TEST_P(CodeEditReplace, SelTextReplacesTheSelection) {
    const ReplaceCase& row = GetParam();
    editor.SetText("ab\r\ncd");
    editor.SetSelStart(row.start);
    editor.SetSelLength(row.length);
    editor.SetSelText(row.replacement);
    EXPECT_EQ(editor.Text(), row.expectedText);
    // The caret ends after the inserted text, nothing selected.
    EXPECT_EQ(editor.SelStart(), row.expectedCaret);
    EXPECT_EQ(editor.SelLength(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, CodeEditReplace,
    ::testing::Values(ReplaceCase{"InsertAtCaret", 1, 0, "X", "aXb\r\ncd", 2},
                      ReplaceCase{"DeleteAcrossLineBreak", 1, 3, "", "acd", 1},
                      ReplaceCase{"LfBecomesCrLf", 2, 0, "1\n2", "ab1\r\n2\r\ncd", 6},
                      ReplaceCase{"LoneCrBecomesCrLf", 6, 0, "\re", "ab\r\ncd\r\ne", 9},
                      ReplaceCase{"TrailingBreak", 0, 0, "x\r\n", "x\r\nab\r\ncd", 3},
                      ReplaceCase{"CharacterOutsideBmp", 4, 1, QString::fromUtf8("😀"),
                                  QString::fromUtf8("ab\r\n😀d"), 6},
                      ReplaceCase{"WholeText", 0, 6, QString::fromUtf8("ü"), QString::fromUtf8("ü"),
                                  1}),
    RowName());

// --- Change and Modified ------------------------------------------------------

// Colours every character, as a syntax highlighter does.
class PaintEverything : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    // setFormat changes only how the block is drawn, not its characters, which is why the
    // "Highlighting" row expects no Change.
    void highlightBlock(const QString& text) override {
        QTextCharFormat format;
        format.setForeground(Qt::red);
        setFormat(0, static_cast<int>(text.size()), format);
    }
};

struct ChangeCase {
    const char* name;
    // Runs on an unlocked editor that holds "abc\r\ndef" with its Modified flag cleared.
    std::function<void(CodeEdit&)> action;
    // One expectation for both the Change signal and the Modified flag, which must agree.
    bool changes;
};

class CodeEditChange : public CodeEditTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(CodeEditChange, ChangeAndModifiedFollowTheText) {
    editor.SetText("abc\r\ndef");
    editor.SetModified(false);
    // The spy is attached after the text is loaded and the flag cleared, so only what the action
    // does is counted.
    QSignalSpy change(&editor, &CodeEdit::Change);
    GetParam().action(editor);
    // Only whether Change came is compared, not how often, so an action may raise it more than
    // once.
    EXPECT_EQ(!change.isEmpty(), GetParam().changes);
    EXPECT_EQ(editor.Modified(), GetParam().changes);
    editor.SetModified(false);
    EXPECT_FALSE(editor.Modified());
}

// "SetTextSame" passes a bare LF, yet expects no change: the text is compared after its breaks are
// normalised, and "abc\ndef" then equals what is loaded.
INSTANTIATE_TEST_SUITE_P(
    Actions, CodeEditChange,
    ::testing::Values(
        ChangeCase{"SetTextOther", [](CodeEdit& e) { e.SetText("other"); }, true},
        ChangeCase{"SetTextSame", [](CodeEdit& e) { e.SetText("abc\ndef"); }, false},
        ChangeCase{"SetSelText",
                   [](CodeEdit& e) {
                       e.SetSelStart(1);
                       e.SetSelText("x");
                   },
                   true},
        ChangeCase{"Typing", [](CodeEdit& e) { QTest::keyClicks(&e, "x"); }, true},
        ChangeCase{"UndoOfTyping",
                   [](CodeEdit& e) {
                       QTest::keyClicks(&e, "x");
                       // Clearing the flag between the typing and the undo leaves Undo as the one
                       // step that can set it again.
                       e.SetModified(false);
                       e.Undo();
                   },
                   true},
        ChangeCase{"BackspaceAtStart",
                   [](CodeEdit& e) {
                       // With the caret at 0 and nothing selected, Backspace has nothing to
                       // remove, so a key press alone must not count as a change.
                       e.SetSelStart(0);
                       QTest::keyClick(&e, Qt::Key_Backspace);
                   },
                   false},
        ChangeCase{"TypingWhileLocked",
                   [](CodeEdit& e) {
                       e.SetLocked(true);
                       QTest::keyClicks(&e, "x");
                   },
                   false},
        ChangeCase{"Selecting",
                   [](CodeEdit& e) {
                       e.SetSelStart(2);
                       e.SetSelLength(3);
                   },
                   false},
        ChangeCase{"GoToPosition", [](CodeEdit& e) { e.GoToPosition(2, 2); }, false},
        ChangeCase{"MarkingALine", [](CodeEdit& e) { e.SetMarkedLine(1); }, false},
        ChangeCase{"Colouring", [](CodeEdit& e) { e.SetSyntaxColor(7, "112233"); }, false},
        ChangeCase{"Language", [](CodeEdit& e) { e.SetScriptLanguage("JScript"); }, false},
        ChangeCase{"Formatting",
                   [](CodeEdit& e) {
                       // Qt's document also announces a content change when only formatting is
                       // applied. Change must therefore depend on the characters and not simply
                       // pass that signal on.
                       QTextCursor cursor(e.document());
                       cursor.select(QTextCursor::Document);
                       QTextCharFormat bold;
                       bold.setFontWeight(QFont::Bold);
                       cursor.mergeCharFormat(bold);
                   },
                   false},
        ChangeCase{"Highlighting",
                   [](CodeEdit& e) {
                       // The document given to the constructor becomes the highlighter's parent
                       // and deletes it, so the test does not.
                       auto* highlighter = new PaintEverything(e.document());
                       highlighter->rehighlight();
                       // A new highlighter also queues a first pass of its own. It has to run
                       // here, before the caller reads the spy and the flag.
                       QCoreApplication::processEvents();
                   },
                   false}),
    RowName());

// Covers all three kinds of break in one paste. The inserted text takes 11 units after normalising
// (x, CR LF, y, CR LF, z, CR LF and two for the emoji), so the caret moves from 1 to 12.
TEST_F(CodeEditTest, PastedLineBreaksBecomeOneLineBreakEach) {
    editor.SetText("ab");
    editor.SetSelStart(1);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("x\r\ny\rz\n😀"));
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.Text(), QString::fromUtf8("ax\r\ny\r\nz\r\n😀b"));
    EXPECT_EQ(editor.SelStart(), 12);
}

// --- Undo and redo --------------------------------------------------------------

TEST_F(CodeEditTest, UndoAndRedoStepThroughEdits) {
    editor.SetText("one");
    // Loading a text is not itself an edit that can be undone; otherwise a user could undo back to
    // the state before the load.
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.CanRedo());

    editor.SetSelStart(3);
    editor.SetSelText(" two");
    ASSERT_TRUE(editor.CanUndo());
    editor.Undo();
    EXPECT_EQ(editor.Text(), "one");
    ASSERT_TRUE(editor.CanRedo());
    editor.Redo();
    EXPECT_EQ(editor.Text(), "one two");
    EXPECT_FALSE(editor.CanRedo());
}

TEST_F(CodeEditTest, SetTextStartsAFreshHistory) {
    editor.SetText("one");
    QTest::keyClicks(&editor, "xy");
    // Undoing leaves a redo step waiting, so the SetText below has old history to discard.
    editor.Undo();
    ASSERT_TRUE(editor.CanRedo());

    editor.SetText("loaded\r\n");
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.CanRedo());
    // With no history, Undo must do nothing: neither the earlier text nor the typed letters may
    // come back.
    editor.Undo();
    EXPECT_EQ(editor.Text(), "loaded\r\n");
}

// --- GoToPosition ---------------------------------------------------------------

// Lines start at 0 ("first"), 7 ("second line") and 20 (the emoji and "z").
const QString kThreeLines = QString::fromUtf8("first\r\nsecond line\r\n😀z");

// Line and column count from 1, while expectedStart is an offset from 0 on the CR LF text.
struct GoToCase {
    const char* name;
    int line;
    int column;
    int expectedStart;
};

class CodeEditGoTo : public CodeEditTest, public ::testing::WithParamInterface<GoToCase> {};

TEST_P(CodeEditGoTo, PutsTheCaretOnTheClampedPosition) {
    editor.SetText(kThreeLines);
    // Starts with a selection, so the test also shows that GoToPosition drops it.
    editor.SetSelStart(1);
    editor.SetSelLength(3);
    editor.GoToPosition(GetParam().line, GetParam().column);
    EXPECT_EQ(editor.SelStart(), GetParam().expectedStart);
    EXPECT_EQ(editor.SelLength(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, CodeEditGoTo,
    ::testing::Values(GoToCase{"FirstCharacter", 1, 1, 0}, GoToCase{"MiddleOfLine", 2, 4, 10},
                      GoToCase{"EndOfLine", 2, 12, 18},
                      GoToCase{"AfterCharacterOutsideBmp", 3, 3, 22},
                      GoToCase{"InsideSurrogatePair", 3, 2, 20},
                      GoToCase{"ColumnBeyondLine", 1, 99, 5}, GoToCase{"ColumnZero", 2, 0, 7},
                      GoToCase{"LineZero", 0, 3, 2}, GoToCase{"NegativeLine", -5, 1, 0},
                      GoToCase{"LinePastEnd", 99, 1, 20}, GoToCase{"PastEndBothWays", 99, 99, 23}),
    RowName());

struct ScrollCase {
    const char* name;
    int line;
    int column;
    bool centred; // a line out of sight comes to the middle where the text allows
};

class CodeEditScroll : public CodeEditTest, public ::testing::WithParamInterface<ScrollCase> {};

// Jumps from the top of a long text and checks that the caret is fully visible, and that it is
// centred exactly when the row says so.
TEST_P(CodeEditScroll, ShowsTheCaret) {
    // 500 lines; line 2 is far wider than the editor.
    QString text = "first\r\n" + QString(1000, QLatin1Char('w'));
    for (int line = 3; line <= 500; ++line)
        text += QStringLiteral("\r\nline %1").arg(line);
    editor.SetText(text);
    // Each row starts from the top left, so whether its target is out of sight does not depend on
    // where loading left the view.
    editor.GoToPosition(1, 1);
    QCoreApplication::processEvents();
    editor.GoToPosition(GetParam().line, GetParam().column);
    QCoreApplication::processEvents();
    const QRect caret = editor.cursorRect();
    EXPECT_TRUE(editor.viewport()->rect().contains(caret))
        << "caret at " << caret.x() << "," << caret.y();
    // Centred means that the caret's middle lies within one caret height of the viewport's middle,
    // which leaves room for scrolling in whole lines.
    const int offCentre = std::abs(caret.center().y() - editor.viewport()->height() / 2);
    EXPECT_EQ(offCentre <= caret.height(), GetParam().centred) << "caret at " << caret.y();
}

INSTANTIATE_TEST_SUITE_P(Targets, CodeEditScroll,
                         ::testing::Values(ScrollCase{"FarDown", 400, 1, true},
                                           ScrollCase{"JustOutOfSight", 25, 1, true},
                                           ScrollCase{"LastLine", 500, 9, false},
                                           ScrollCase{"FarRight", 2, 900, false},
                                           ScrollCase{"PastTheEnd", 9999, 9999, false}),
                         RowName());

// --- The marked line --------------------------------------------------------------

struct MarkCase {
    const char* name;
    int marked;
    // A negative line reads back as 0, no mark. A line past the end is kept as given: 9 reads back
    // as 9 in a text of six lines, though nothing is drawn.
    int expectedRead;
    int bandLine; // 0: no line shows the mark
};

class CodeEditMark : public CodeEditTest, public ::testing::WithParamInterface<MarkCase> {};

// Checks the mark by its pixels: each of the six lines must show both band and sign if it is the
// marked one, and neither if it is not.
TEST_P(CodeEditMark, DrawsABandAndAGutterSign) {
    editor.SetText("line1\nline2\nline3\nline4\nline5\nline6");
    editor.SetMarkedLine(GetParam().marked);
    EXPECT_EQ(editor.MarkedLine(), GetParam().expectedRead);
    editor.clearFocus(); // the caret's line shows only while the editor has the keyboard
    const QImage image = editor.grab().toImage();
    // The viewport's left edge is also the gutter's width, so x from 0 up to textLeft covers the
    // gutter. textRight lies just inside the right edge, beyond these short texts.
    const int textLeft = editor.viewport()->x();
    const int textRight = textLeft + editor.viewport()->width() - 3;
    for (int line = 1; line <= 6; ++line) {
        const QRect rect = LineRect(line);
        const int middle = rect.center().y();
        const bool marked = line == GetParam().bandLine;
        // The band reaches past the end of the text to the right edge.
        const QColor right = image.pixelColor(textRight, middle);
        EXPECT_EQ(right != editor.palette().color(QPalette::Base), marked) << "line " << line;
        bool sign = false;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = 0; x < textLeft; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Looks for a clearly red pixel. Black, white and grey cannot match, because their
                // channels are equal and none is both above 150 and below 110.
                sign = sign || (pixel.red() > 150 && pixel.green() < 110 && pixel.blue() < 110);
            }
        EXPECT_EQ(sign, marked) << "line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, CodeEditMark,
                         ::testing::Values(MarkCase{"None", 0, 0, 0}, MarkCase{"First", 1, 1, 1},
                                           MarkCase{"Middle", 3, 3, 3}, MarkCase{"Last", 6, 6, 6},
                                           MarkCase{"PastTheEnd", 9, 9, 0},
                                           MarkCase{"Negative", -2, 0, 0}),
                         RowName());

// --- Locked -------------------------------------------------------------------------

TEST_F(CodeEditTest, LockedRefusesTypingButNotTheProgram) {
    editor.SetText("abc\r\ndef");
    editor.SetLocked(true);
    EXPECT_TRUE(editor.Locked());
    QTest::keyClicks(&editor, "zz");
    EXPECT_EQ(editor.Text(), "abc\r\ndef");

    editor.GoToPosition(2, 2);
    EXPECT_EQ(editor.SelStart(), 6);
    editor.SetSelText("Q");
    EXPECT_EQ(editor.Text(), "abc\r\ndQef");

    editor.SetLocked(false);
    EXPECT_FALSE(editor.Locked());
    // SetSelText left the caret after the "Q", so the first key accepted after unlocking lands
    // between "Q" and "e".
    QTest::keyClicks(&editor, "z");
    EXPECT_EQ(editor.Text(), "abc\r\ndQzef");
}

// --- Syntax colours -------------------------------------------------------------------

struct ColorCase {
    const char* name;
    // Valid from 1 to 7. The rows with 0 and 8 must change nothing and read back as an empty
    // string.
    int index;
    QString hex;
    QString expectedAtIndex;
};

class CodeEditColor : public CodeEditTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(CodeEditColor, StoresSevenColoursAndUsesTheSeventhForText) {
    // Gives each index a colour of its own, 000001 to 000007, so a refused value shows as the old
    // one: "12345" at index 3 leaves 000003. It also reveals a write that lands on the wrong
    // index.
    for (int index = 1; index <= 7; ++index)
        editor.SetSyntaxColor(index, QStringLiteral("00000%1").arg(index));
    editor.SetSyntaxColor(GetParam().index, GetParam().hex);
    EXPECT_EQ(editor.SyntaxColor(GetParam().index), GetParam().expectedAtIndex);
    for (int index = 1; index <= 7; ++index)
        if (index != GetParam().index) {
            EXPECT_EQ(editor.SyntaxColor(index), QStringLiteral("00000%1").arg(index));
        }
    // Holds for each row, including those that set another index or are refused: the palette's
    // text colour follows colour 7 alone.
    EXPECT_EQ(editor.palette().color(QPalette::Text), QColor("#" + editor.SyntaxColor(7)));
}

INSTANTIATE_TEST_SUITE_P(Colours, CodeEditColor,
                         ::testing::Values(ColorCase{"Plain", 4, "123456", "123456"},
                                           ColorCase{"LowerCaseReadsUpper", 1, "ff00aa", "FF00AA"},
                                           ColorCase{"TextColour", 7, "336699", "336699"},
                                           ColorCase{"TooShort", 3, "12345", "000003"},
                                           ColorCase{"NotHex", 3, "12345G", "000003"},
                                           ColorCase{"WithHash", 3, "#12345", "000003"},
                                           ColorCase{"IndexZero", 0, "FFFFFF", ""},
                                           ColorCase{"IndexEight", 8, "FFFFFF", ""}),
                         RowName());

TEST_F(CodeEditTest, SeventhColourPaintsThePlainText) {
    // Wide letters give many solidly coloured pixels. Edge smoothing blends the others with the
    // background, so the check below uses ranges instead of an exact colour.
    editor.SetText("WWWWWWWW");
    editor.SetSyntaxColor(7, "0000FF");
    // Grabs the viewport alone, so nothing painted in the gutter can count as text.
    const QImage image = editor.viewport()->grab().toImage();
    bool blue = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            blue = blue || (pixel.blue() > 200 && pixel.red() < 80 && pixel.green() < 80);
        }
    EXPECT_TRUE(blue);
}

// --- MouseDown ------------------------------------------------------------------------

struct MouseCase {
    const char* name;
    bool onGutter;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    // The left button reports 1, the right 2 and the middle 4.
    int expectedButton;
    // A sum of Shift 1, Ctrl 2 and Alt 4: Shift with Alt gives 5, all three give 7.
    int expectedShift;
};

class CodeEditMouse : public CodeEditTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(CodeEditMouse, ReportsButtonShiftAndPlace) {
    const MouseCase& row = GetParam();
    editor.SetText("some text\nmore");
    QWidget* target =
        row.onGutter ? editor.childAt(editor.viewport()->x() - 2, 20) : editor.viewport();
    ASSERT_NE(target, nullptr);
    // Makes sure the press goes where the row means it to: the point two pixels left of the
    // viewport must belong to another widget, the gutter.
    ASSERT_EQ(target == editor.viewport(), !row.onGutter);
    QSignalSpy mouse(&editor, &CodeEdit::MouseDown);
    const QPoint at(1, 7);
    QTest::mousePress(target, row.button, row.modifiers, at);
    QTest::mouseRelease(target, row.button, row.modifiers, at);
    // Exactly one signal for a press and its release: letting the button go must not report again.
    ASSERT_EQ(mouse.size(), 1);
    // The signal gives the place in the editor's coordinates, whichever child was pressed. A press
    // at x = 1 in the viewport is therefore reported further right by the gutter's width.
    const QPoint expected = target->mapTo(&editor, at);
    EXPECT_EQ(mouse[0][0].toInt(), row.expectedButton);
    EXPECT_EQ(mouse[0][1].toInt(), row.expectedShift);
    EXPECT_EQ(mouse[0][2].toInt(), expected.x());
    EXPECT_EQ(mouse[0][3].toInt(), expected.y());
}

INSTANTIATE_TEST_SUITE_P(
    Presses, CodeEditMouse,
    ::testing::Values(MouseCase{"Left", false, Qt::LeftButton, Qt::NoModifier, 1, 0},
                      MouseCase{"RightWithCtrl", false, Qt::RightButton, Qt::ControlModifier, 2, 2},
                      MouseCase{"MiddleWithShiftAlt", false, Qt::MiddleButton,
                                Qt::ShiftModifier | Qt::AltModifier, 4, 5},
                      MouseCase{"LeftWithAllThree", false, Qt::LeftButton,
                                Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 1, 7},
                      MouseCase{"RightOnGutter", true, Qt::RightButton, Qt::NoModifier, 2, 0}),
    RowName());

struct MenuCase {
    const char* name;
    QContextMenuEvent::Reason reason;
    // A right click has already raised MouseDown through its press, so its menu event must not
    // raise it again. The menu key comes without a press, so the event itself has to report one,
    // as the right button (2).
    bool raisesMouseDown;
};

class CodeEditMenu : public CodeEditTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(CodeEditMenu, LeavesTheMenuToTheWindow) {
    editor.SetText("abc");
    QSignalSpy mouse(&editor, &CodeEdit::MouseDown);
    // A built-in menu would wait for a choice; close it, and note that it came.
    bool popupSeen = false;
    // sendEvent returns only when the event is handled, so a menu running its own event loop would
    // hang the test. A timer of 0 ms fires inside such a loop too and closes the menu from there.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&popupSeen] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popupSeen = true;
            popup->close();
        }
    });
    closer.start(0);
    QContextMenuEvent event(GetParam().reason, QPoint(5, 5),
                            editor.viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(editor.viewport(), &event);
    EXPECT_FALSE(popupSeen);
    ASSERT_EQ(mouse.size(), GetParam().raisesMouseDown ? 1 : 0);
    if (GetParam().raisesMouseDown) {
        EXPECT_EQ(mouse[0][0].toInt(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Reasons, CodeEditMenu,
                         ::testing::Values(MenuCase{"Mouse", QContextMenuEvent::Mouse, false},
                                           MenuCase{"Keyboard", QContextMenuEvent::Keyboard, true}),
                         RowName());

TEST_F(CodeEditTest, UsesTheSystemFixedFont) {
    // A narrow and a wide letter take the same width only in a fixed-pitch font, so the check
    // needs no font name.
    const QFontMetrics metrics = editor.fontMetrics();
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')),
              metrics.horizontalAdvance(QLatin1Char('W')));
}

} // namespace
} // namespace cronsage

int main(int argc, char** argv) {
    // Widgets need a display; tests draw offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before the first fixture creates its widget and must
    // outlive the tests. Qt picks its platform plugin here, so the variable has to be set before
    // this line.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
