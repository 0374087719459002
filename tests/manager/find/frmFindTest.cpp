// The find window on the offscreen platform over an editor of its own: both
// layouts and their least measures, the state a fresh window takes, the
// enabled states, searches and replacements reaching the editor (with the
// miss report), and reopening, which keeps the window's state until it closes.
#include "manager/find/frmFind.h"

#include "manager/editor/CodeEdit.h"
#include "shared/modMessageBox.h"
#include "tests/support/RowName.h"
#include "tests/support/ScriptedMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace cronsage {
namespace {

// Two lines with a character outside the BMP before the matches, so UTF-16
// units, CR LF and the editor's own positions must all agree.
const QString kScript = QString::fromUtf8("' 😀 café\r\nDim café\r\nCAFÉ = café");

// Each test gets its own owner window, editor and message recorder. The find window is exercised
// through its public controls and by calling Command1_Click with the button's index: 0 finds, 1
// closes, 2 replaces and 3 replaces all.
class FindWindowTest : public ::testing::Test {
protected:
    // The modified flag is cleared after the text goes in, so a later check of Modified() reports
    // only what the find window did to the text.
    void SetUp() override {
        owner.resize(400, 300);
        editor = new CodeEdit(&owner);
        editor->SetText(kScript);
        editor->SetModified(false);
        owner.show();
    }

    // The editor is handed over as a function that reads the member when called, not as a pointer
    // fixed at opening. Calling this again within a test returns the same window until that window
    // has been closed.
    frmFind& Open() {
        window = ShowFind(&owner, [this] { return editor; });
        return *window;
    }

    // Start and length count UTF-16 units, so the emoji takes two places and the first "café" in
    // kScript starts at 5, not 4.
    TextSelection Selection() const { return {editor->SelStart(), editor->SelLength()}; }
    // The start is set before the length because the length is measured from it. A length of 0
    // leaves only a caret.
    void SelectInEditor(int start, int length) {
        editor->SetSelStart(start);
        editor->SetSelLength(length);
    }

    QWidget owner;
    // Owned by the owner widget, which deletes it as a child; the fixture must not delete it.
    CodeEdit* editor = nullptr;
    frmFind* window = nullptr;
    // Message boxes end up here as entries with text, title and icon, so a test can count them and
    // read what was reported.
    ScopedScriptedMessageBox boxes;
};

// ---- Layouts ----

struct LayoutRow {
    const char* what;
    bool replace;
    // The caption carries dots while a press would only open the replace layout, and loses them
    // once a press really replaces.
    QString replaceCaption;
    int leastHeight; // pixels
};

class FindLayoutTest : public FindWindowTest, public ::testing::WithParamInterface<LayoutRow> {};

TEST_P(FindLayoutTest, ShowsItsControlsWithoutOverlapAtLeastTheDesignSize) {
    const LayoutRow& row = GetParam();
    frmFind& w = Open();
    // The layout is set explicitly in both rows, and the pending events are then processed so that
    // visibility and geometry are settled before they are measured.
    w.ShowReplace(row.replace);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.ReplaceShown(), row.replace);
    EXPECT_EQ(w.Label3->isVisible(), row.replace);
    EXPECT_EQ(w.Text2->isVisible(), row.replace);
    EXPECT_EQ(w.Command1[3]->isVisible(), row.replace);
    EXPECT_EQ(w.Command1[2]->text(), row.replaceCaption);
    EXPECT_FALSE(w.Check1[0]->isVisible());
    EXPECT_GE(w.width(), 374);
    EXPECT_GE(w.height(), row.leastHeight);
    // Equal minimum and maximum sizes are how a fixed-size window shows itself in Qt: there is no
    // room left for resizing.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "a fixed border";

    // These are compared by geometry(), which is relative to the parent, so only controls placed
    // directly in the window belong in this list. The option buttons sit inside Frame1 and are
    // checked separately below.
    const std::vector<QWidget*> controls{
        w.Label1, w.Text1,     w.Label3,      w.Text2,       w.Frame1,      w.Label2,
        w.Combo1, w.Check1[1], w.Command1[0], w.Command1[1], w.Command1[2], w.Command1[3]};
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QWidget* a = controls[i];
        // The find layout hides Label3, Text2 and Command1[3]; a hidden control may keep a stale
        // place, so it is left out of the comparison.
        if (!a->isVisible()) continue;
        SCOPED_TRACE(a->metaObject()->className());
        EXPECT_TRUE(w.rect().contains(a->geometry())) << "inside the window";
        EXPECT_GE(a->width(), a->sizeHint().width()) << "text not clipped";
        // Starting at i + 1 compares a pair once and keeps a control from being tested against
        // itself. Controls may touch, since rectangles intersect only when they share a pixel.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if (controls[j]->isVisible()) {
                EXPECT_FALSE(a->geometry().intersects(controls[j]->geometry()))
                    << "overlaps control " << j;
            }
        }
    }
    // The options' coordinates are relative to Frame1, so they are held against the frame's inner
    // area, which excludes its title and border.
    for (QRadioButton* option : {w.Option1[0], w.Option1[2]})
        EXPECT_TRUE(w.Frame1->contentsRect().contains(option->geometry()));
}

INSTANTIATE_TEST_SUITE_P(Layouts, FindLayoutTest,
                         ::testing::Values(LayoutRow{"find only", false, "&Replace...", 122},
                                           LayoutRow{"find and replace", true, "&Replace", 154}),
                         RowNameOfWhat{});

// Each access key reaches one control: Alt+A once meant both "All Text" and
// "Replace All". Labels lend theirs to the field they name.
TEST_F(FindWindowTest, NoAccessKeyServesTwoControls) {
    frmFind& w = Open();
    // The replace layout is used because it also shows Label3 and Command1[3], so their keys
    // compete with the others.
    w.ShowReplace(true);
    QCoreApplication::processEvents();
    const std::vector<QString> captions{
        w.Label1->text(),      w.Label3->text(),     w.Label2->text(),      w.Option1[0]->text(),
        w.Option1[2]->text(),  w.Check1[1]->text(),  w.Command1[0]->text(), w.Command1[1]->text(),
        w.Command1[2]->text(), w.Command1[3]->text()};
    std::vector<QChar> keys;
    for (const QString& caption : captions) {
        const qsizetype at = caption.indexOf(u'&');
        // Besides requiring a key, this stops the test before caption.at(at + 1) could read past
        // the end when the ampersand is missing or comes last.
        ASSERT_TRUE(at >= 0 && at + 1 < caption.size()) << caption.toStdString() << " has a key";
        // Access keys ignore case, so "&Replace" and a caption with "&r" would clash; both count
        // as r.
        const QChar key = caption.at(at + 1).toLower();
        EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0)
            << "the key of " << caption.toStdString() << " is taken";
        // Added only after the count, otherwise a key would find itself and the check would fail
        // for the first caption.
        keys.push_back(key);
    }
}

TEST_F(FindWindowTest, OpensAsAToolWindowOfItsOwnerInTheFindLayoutGoingDown) {
    // With no selection the window starts on the whole text, and the Selected Text option is
    // disabled.
    SelectInEditor(0, 0);
    frmFind& w = Open();
    EXPECT_EQ(w.windowTitle(), "Find");
    EXPECT_EQ(w.parentWidget(), &owner);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(w.isModal());
    EXPECT_FALSE(w.ReplaceShown());
    ASSERT_EQ(w.Combo1->count(), 3);
    EXPECT_EQ(w.Combo1->itemText(0), "All");
    EXPECT_EQ(w.Combo1->itemText(1), "Down");
    EXPECT_EQ(w.Combo1->itemText(2), "Up");
    EXPECT_EQ(w.Combo1->currentText(), "Down");
    EXPECT_TRUE(w.Option1[0]->isChecked());
    EXPECT_FALSE(w.Option1[2]->isEnabled());
    EXPECT_FALSE(w.Check1[1]->isChecked());
    EXPECT_TRUE(w.Command1[0]->isDefault());
    EXPECT_TRUE(w.Model().AllForward());
    // Opening alone captures nothing; the selection is taken at the first search.
    EXPECT_EQ(w.Model().Captured(), TextSelection{});
}

TEST_F(FindWindowTest, OpensInSelectedTextWhenTheEditorHasASelection) {
    SelectInEditor(3, 5);
    frmFind& w = Open();
    EXPECT_TRUE(w.Option1[2]->isEnabled());
    EXPECT_TRUE(w.Option1[2]->isChecked());
    EXPECT_EQ(w.Model().Captured(), TextSelection{}) << "captured at the first search";
}

// ---- Enabled states ----

struct ButtonRow {
    const char* what;
    const char* findText;
    int selLength;
    bool locked;
    // The expected enabled states: findNext for Command1[0], selectedText for Option1[2], and
    // replace for both Command1[2] and Command1[3].
    bool findNext, selectedText, replace;
};

class FindButtonsTest : public FindWindowTest, public ::testing::WithParamInterface<ButtonRow> {};

// The selection and the lock are set after opening, so the states must follow the editor's current
// condition. In the row with empty find text, setText changes nothing and QLineEdit emits no
// signal, so its states are those already in place.
TEST_P(FindButtonsTest, FollowTheFindTextAndTheEditor) {
    const ButtonRow& row = GetParam();
    frmFind& w = Open();
    w.ShowReplace(true);
    SelectInEditor(3, row.selLength);
    editor->SetLocked(row.locked);
    w.Text1->setText(QString::fromUtf8(row.findText)); // a change refreshes
    EXPECT_EQ(w.Command1[0]->isEnabled(), row.findNext);
    EXPECT_EQ(w.Option1[2]->isEnabled(), row.selectedText);
    // Replacing depends on the lock and not on the find text: the buttons stay enabled with an
    // empty field, where a press does nothing.
    EXPECT_EQ(w.Command1[2]->isEnabled(), row.replace);
    EXPECT_EQ(w.Command1[3]->isEnabled(), row.replace);
}

INSTANTIATE_TEST_SUITE_P(
    States, FindButtonsTest,
    ::testing::Values(ButtonRow{"empty find text", "", 0, false, false, false, true},
                      ButtonRow{"find text", "café", 0, false, true, false, true},
                      ButtonRow{"a selection", "x", 4, false, true, true, true},
                      ButtonRow{"locked editor", "x", 4, true, true, true, false}),
    RowNameOfWhat{});

TEST_F(FindWindowTest, ALockedEditorIsNeverChanged) {
    frmFind& w = Open();
    w.ShowReplace(true);
    editor->SetLocked(true);
    w.Text1->setText(QStringLiteral("café"));
    w.Text2->setText(QStringLiteral("tea"));
    SelectInEditor(7, 4);
    // Calling the handler directly goes round the disabled buttons, so the lock has to hold inside
    // the replacing code as well.
    w.Command1_Click(2);
    w.Command1_Click(3);
    EXPECT_EQ(editor->Text(), kScript);
}

// ---- Searching the editor ----

TEST_F(FindWindowTest, DownSelectsEachMatchThenReportsTheMissAndKeepsTheLast) {
    SelectInEditor(0, 0);
    frmFind& w = Open();
    w.Text1->setText(QStringLiteral("café"));
    EXPECT_FALSE(w.Option1[2]->isEnabled());
    // Counted in kScript: the first line is 9 units plus CR LF, so "Dim" starts at 11 and its
    // "café" at 15; the third line starts at 21 with "CAFÉ", found because Match Case is off; the
    // last match is at 28.
    const std::vector<TextSelection> matches{{5, 4}, {15, 4}, {21, 4}, {28, 4}};
    for (const TextSelection& match : matches) {
        w.Command1_Click(0);
        EXPECT_EQ(Selection(), match);
    }
    EXPECT_EQ(editor->SelText(), QString::fromUtf8("café"));
    EXPECT_TRUE(w.Option1[2]->isEnabled()) << "the scope follows the editor's selection";
    EXPECT_TRUE(boxes->boxes.empty());
    // The fifth press finds nothing after 28. Down does not wrap to the top, and the miss leaves
    // the last match selected.
    w.Command1_Click(0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "No match found.");
    EXPECT_EQ(boxes->boxes[0].title, "Notepad");
    EXPECT_EQ(boxes->boxes[0].icon, vbInformation);
    EXPECT_EQ(Selection(), (TextSelection{28, 4}));
}

TEST_F(FindWindowTest, AllTurnsAtTheEndToTheClosestMatchBeforeTheCaret) {
    // The caret stands right before "CAFÉ". With Match Case on, the search runs forward to 28,
    // then turns and walks backward from the starting point through 15 and 5.
    SelectInEditor(21, 0);
    frmFind& w = Open();
    w.Combo1->setCurrentIndex(0);
    w.Check1[1]->setChecked(true);
    w.Text1->setText(QStringLiteral("café"));
    w.Command1_Click(0);
    EXPECT_EQ(Selection(), (TextSelection{28, 4}));
    w.Command1_Click(0);
    EXPECT_EQ(Selection(), (TextSelection{15, 4})) << "turned: CAFÉ is skipped by Match Case";
    w.Command1_Click(0);
    EXPECT_EQ(Selection(), (TextSelection{5, 4}));
    EXPECT_FALSE(w.Model().AllForward());
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(FindWindowTest, SelectedTextWalksOnlyTheSelectionMadeBeforeSearching) {
    SelectInEditor(11, 21); // "Dim café\r\nCAFÉ = café"
    frmFind& w = Open();
    ASSERT_TRUE(w.Option1[2]->isChecked());
    // The captured range runs from 11 to 23. The match at 15 ends at 19 and fits; "CAFÉ" at 21
    // would end at 25 and is refused, although it lay inside the selection present at opening.
    SelectInEditor(11, 12); // "Dim café\r\nCA": the selection at the first search counts
    w.Text1->setText(QStringLiteral("CAFÉ"));
    w.Command1_Click(0);
    EXPECT_EQ(Selection(), (TextSelection{15, 4}));
    w.Command1_Click(0);
    EXPECT_EQ(boxes->boxes.size(), 1u) << "CAFÉ at 21 reaches past the captured selection";
    EXPECT_EQ(Selection(), (TextSelection{15, 4}));
    EXPECT_EQ(w.Model().Captured(), (TextSelection{11, 12}));
}

// ---- Replacing ----

TEST_F(FindWindowTest, ReplaceFirstOpensItsLayoutThenReplacesAndFindsOnAsOneUndoStep) {
    SelectInEditor(5, 4);
    frmFind& w = Open();
    // Opening with a selection checks Selected Text, so the whole text has to be chosen by hand
    // for the search to go on past the first match.
    w.Option1[0]->setChecked(true);
    w.Text1->setText(QStringLiteral("CAFÉ"));
    w.Text2->setText(QStringLiteral("tea"));
    w.Command1_Click(2);
    EXPECT_TRUE(w.ReplaceShown());
    EXPECT_EQ(editor->Text(), kScript) << "the first press only opens the layout";

    // The selected "café" equals the find text when case is ignored, so it is replaced. "tea" is
    // one unit shorter, which moves the next match from 15 to 14.
    w.Command1_Click(2);
    const QString once = QString::fromUtf8("' 😀 tea\r\nDim café\r\nCAFÉ = café");
    EXPECT_EQ(editor->Text(), once);
    EXPECT_EQ(Selection(), (TextSelection{14, 4})) << "the next match is selected";
    EXPECT_TRUE(editor->Modified());

    SelectInEditor(0, 1); // not the find text: only the next match is found
    w.Command1_Click(2);
    EXPECT_EQ(editor->Text(), once);
    EXPECT_EQ(Selection(), (TextSelection{14, 4}));

    // One undo brings back the original text, so the press that only found a match left no undo
    // step of its own.
    editor->Undo();
    EXPECT_EQ(editor->Text(), kScript);
}

TEST_F(FindWindowTest, ReplaceAllOverTheWholeTextFollowsMatchCase) {
    frmFind& w = Open();
    w.ShowReplace(true);
    w.Option1[0]->setChecked(true);
    w.Text1->setText(QStringLiteral("café"));
    w.Text2->setText(QStringLiteral("thé"));
    w.Check1[1]->setChecked(true);
    // Match Case is on, so the three lower-case words change and "CAFÉ" stays. The second run
    // turns it off, and "THÉ" then matches all three "thé".
    w.Command1_Click(3);
    EXPECT_EQ(editor->Text(), QString::fromUtf8("' 😀 thé\r\nDim thé\r\nCAFÉ = thé"));
    w.Check1[1]->setChecked(false);
    w.Text1->setText(QStringLiteral("THÉ"));
    w.Text2->setText(QStringLiteral("x"));
    w.Command1_Click(3);
    EXPECT_EQ(editor->Text(), QString::fromUtf8("' 😀 x\r\nDim x\r\nCAFÉ = x"));
    // A single undo takes back the three replacements of the second run together and leaves those
    // of the first run alone.
    editor->Undo();
    EXPECT_EQ(editor->Text(), QString::fromUtf8("' 😀 thé\r\nDim thé\r\nCAFÉ = thé"));
}

// Replace All says how many it replaced and leaves the caret in the text
// where it was (moved by the replacements before it); undone, the caret is
// where it was before too.
TEST_F(FindWindowTest, ReplaceAllSaysHowManyAndKeepsTheCaret) {
    editor->SetText(QStringLiteral("ab ab\r\nDim x\r\nab"));
    SelectInEditor(9, 0); // "Dim |x"
    frmFind& w = Open();
    w.ShowReplace(true);
    w.Option1[0]->setChecked(true);
    w.Text1->setText(QStringLiteral("ab"));
    w.Text2->setText(QStringLiteral("abcd"));
    w.Command1_Click(3);
    EXPECT_EQ(editor->Text(), QStringLiteral("abcd abcd\r\nDim x\r\nabcd"));
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "3 occurrences replaced.");
    // Two matches lie before the caret and each grows by two units, so 9 becomes 13. The third
    // match lies behind the caret and does not move it.
    EXPECT_EQ(Selection(), (TextSelection{13, 0})) << "still before the x";
    editor->Undo();
    EXPECT_EQ(editor->Text(), QStringLiteral("ab ab\r\nDim x\r\nab"));
    EXPECT_EQ(Selection(), (TextSelection{9, 0})) << "undone, where it was";
    editor->Redo();
    EXPECT_EQ(Selection(), (TextSelection{13, 0}));

    w.Text1->setText(QStringLiteral("Dim"));
    w.Text2->setText(QStringLiteral("Const"));
    w.Command1_Click(3);
    ASSERT_EQ(boxes->boxes.size(), 2u);
    // A count of one takes the singular wording, and a count of zero gives the same message as a
    // failed search.
    EXPECT_EQ(boxes->boxes[1].text, "1 occurrence replaced.");
    w.Text1->setText(QStringLiteral("nowhere"));
    w.Command1_Click(3);
    ASSERT_EQ(boxes->boxes.size(), 3u);
    EXPECT_EQ(boxes->boxes[2].text, "No match found.");
}

// A captured selection that starts at 0 must still count as captured. The search then narrows the
// editor's selection to one match, yet Replace All works on the captured range and leaves "café"
// on the third line alone.
TEST_F(FindWindowTest, ReplaceAllInSelectedTextWorksOnASelectionCapturedAtTheFirstCharacter) {
    SelectInEditor(0, 19); // "' 😀 café\r\nDim café"
    frmFind& w = Open();
    ASSERT_TRUE(w.Option1[2]->isChecked());
    w.ShowReplace(true);
    w.Text1->setText(QStringLiteral("café"));
    w.Text2->setText(QStringLiteral("tea"));
    w.Command1_Click(0); // captures, selects the first match
    ASSERT_EQ(Selection(), (TextSelection{5, 4}));
    w.Command1_Click(3);
    EXPECT_EQ(editor->Text(), QString::fromUtf8("' 😀 tea\r\nDim tea\r\nCAFÉ = café"));
    // Two replacements, each one unit shorter, shrink the range from 19 to 17.
    EXPECT_EQ(Selection(), (TextSelection{0, 17})) << "the replaced selection stays selected";
}

TEST_F(FindWindowTest, AnEmptyFindTextChangesNothing) {
    SelectInEditor(3, 0);
    frmFind& w = Open();
    w.ShowReplace(true);
    w.Text2->setText(QStringLiteral("x"));
    w.Command1_Click(2);
    w.Command1_Click(3);
    // Without a selection this option is disabled, so it is forced on to send the empty find text
    // through the Selected Text path too.
    w.Option1[2]->setEnabled(true);
    w.Option1[2]->setChecked(true);
    w.Command1_Click(3);
    EXPECT_EQ(editor->Text(), kScript);
    EXPECT_FALSE(editor->Modified());
    // An empty find text is not treated as a miss, so nothing is reported.
    EXPECT_TRUE(boxes->boxes.empty());
}

// ---- Opening again ----

TEST_F(FindWindowTest, OpeningAgainActivatesTheSameWindowWithItsStateUntilItCloses) {
    SelectInEditor(7, 14);
    frmFind& first = Open();
    first.ShowReplace(true);
    first.Combo1->setCurrentIndex(2);
    first.Text1->setText(QStringLiteral("café"));
    first.Command1_Click(0);
    // The range from 7 to 21 holds the "café" at 15. It must survive the reopening below, which
    // would otherwise take the editor's current selection in its place.
    ASSERT_EQ(first.Model().Captured(), (TextSelection{7, 14}));

    frmFind& again = Open();
    EXPECT_EQ(&again, &first);
    EXPECT_TRUE(again.ReplaceShown());
    EXPECT_EQ(again.Combo1->currentText(), "Up");
    EXPECT_EQ(again.Text1->text(), "café");
    EXPECT_EQ(again.Model().Captured(), (TextSelection{7, 14}));
    // Counting the owner's children shows that no second window was created behind the first.
    EXPECT_EQ(owner.findChildren<frmFind*>().size(), 1);

    again.Command1_Click(1);
    // The closed window is still read here, so it must outlive the click that closes it. The
    // address comparison below depends on this too, since a freed address could be used again.
    EXPECT_TRUE(first.Closed());
    EXPECT_FALSE(first.isVisible());
    frmFind& fresh = Open();
    EXPECT_NE(&fresh, &first);
    EXPECT_FALSE(fresh.ReplaceShown());
    EXPECT_EQ(fresh.Combo1->currentText(), "Down");
    EXPECT_TRUE(fresh.Text1->text().isEmpty());
}

TEST_F(FindWindowTest, EscapeClosesLikeCancel) {
    frmFind& w = Open();
    // The key goes to the find field, not to the window, so this also covers Escape travelling up
    // from the control being typed in.
    QTest::keyClick(w.Text1, Qt::Key_Escape);
    EXPECT_TRUE(w.Closed());
    frmFind& next = Open();
    EXPECT_NE(&next, &w) << "a closed window is not opened again";
    EXPECT_FALSE(next.Closed());
}

TEST_F(FindWindowTest, NoEditorMeansNoSearch) {
    // The function returns null, as when there is no editor to search. Typing and pressing Find
    // must cope with that quietly, without a miss report, and Replace stays disabled.
    frmFind& w = *ShowFind(&owner, [] { return static_cast<CodeEdit*>(nullptr); });
    window = &w;
    w.Text1->setText(QStringLiteral("café"));
    w.Command1_Click(0);
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_FALSE(w.Command1[2]->isEnabled());
}

} // namespace
} // namespace cronsage
