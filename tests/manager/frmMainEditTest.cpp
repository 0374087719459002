// The main window's Edit menu, the editor's pop-up and the immediate console
// on the offscreen platform: what each command does to the editor and the
// clipboard, when each is offered, and what each console line runs and shows.

#include "manager/editor/CodeEdit.h"
#include "manager/frmMain.h"
#include "manager/modConsole.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modErrorBox.h"
#include "shared/modMessageBox.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Failure messages show texts as text.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace cronsage {
namespace {

// The annotation line is 35 characters long and its line break two, so the Function line starts at
// offset 37 and the indented line at 56. Tests that put the caret at 45, or select 60 characters
// from 3, count on these lengths, and longer or shorter text would move them onto other lines.
const std::string kVB = "'Cronsage:Function:Twice(N:Numeric)\r\n"
                        "Function Twice(n)\r\n"
                        "\tTwice = n * 2\r\n"
                        "End Function";
// The two slashes push the second line to offset 38, so offset 45 still falls inside the word
// "function".
const std::string kJS = "//Cronsage:Function:Twice(N:Numeric)\r\n"
                        "function Twice(n) {\r\n"
                        "\treturn n * 2;\r\n"
                        "}";

// Each test gets a fresh folder and database but no window until it calls Open, so it can still
// change the stored settings and scripts that the window loads.
class EditWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EXPECT_TRUE(db.dbQuery(
            "UPDATE Settings SET Language = 'VBScript', ShowScript = 1, VBScriptText = ?, "
            "JScriptText = ? WHERE ID = 1;",
            {kVB, kJS}));
        // The clipboard is shared by the whole process. Text left by an earlier test would switch
        // Paste on and change the fifth digit of MenuState.
        QGuiApplication::clipboard()->clear();
    }

    // The language is stored before the window is built, because the window takes it from the
    // settings when it loads. A second call builds the new window first and then destroys the old
    // one, so a reference from the earlier call is dangling afterwards.
    frmMain& Open(const char* language = "VBScript") {
        EXPECT_TRUE(settings.SetSetting("Language", language));
        ManagerSeams seams;
        seams.serviceRunning = [] { return false; };
        seams.controlService = [](ServiceCommand) { return ServiceControlResult{true, ""}; };
        // Nothing is shown here. The seam notes which menu was asked for and the state of the Edit
        // items at that moment, so a test can tell that the refresh came before the pop-up and not
        // after it.
        seams.popupMenu = [this](QMenu& menu, const QPoint&) {
            popups.push_back(&menu);
            popupStates.push_back(MenuState());
        };
        window = std::make_unique<frmMain>(ManagerContext{folder.path(), db, settings, seams});
        window->Load();
        window->Timer1.SetEnabled(false);
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }

    // The enabled state of the Edit menu's items, one digit each: Undo, Redo,
    // Cut, Copy, Paste, Delete, Select All, Comment, Uncomment, Find.
    std::string MenuState() const {
        std::string state;
        // The order of this list is what the state strings of the menu cases and the substr(2, 2)
        // in the right-click test index into. A new item belongs at the end, and the strings then
        // need one more digit.
        for (const QAction* item :
             {window->mnuUndo, window->mnuRedo, window->mnuCut, window->mnuCopy, window->mnuPaste,
              window->mnuDelete, window->mnuSelectAll, window->mnuComment, window->mnuUncomment,
              window->mnuFind})
            state += item->isEnabled() ? '1' : '0';
        return state;
    }

    // Types into the console as a user does, then presses Enter.
    void Console(const QString& typed, bool enter = true) {
        // Real key events, one per character, take the same path as a user's typing, so the hint
        // gives way and the mark gets its blank. Setting the text directly would skip those key
        // events.
        QTest::keyClicks(window->txtDebug, typed);
        if (enter) QTest::keyClick(window->txtDebug, Qt::Key_Return);
    }
    // The colour is compared with the window's own placeholder colour and not with a fixed value,
    // so the check holds under another palette.
    bool ConsoleGrey() const {
        return window->txtDebug->palette().color(QPalette::Text) ==
               window->palette().color(QPalette::PlaceholderText);
    }

    // Members are destroyed in reverse order, so the window goes first, while the database, the
    // settings and the folder it was given still exist. Keep it last.
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};
    ScopedScriptedMessageBox boxes;
    std::vector<QMenu*> popups;
    std::vector<std::string> popupStates;
    std::unique_ptr<frmMain> window;
};

// --- The Edit menu -------------------------------------------------------------------

struct MenuCase {
    const char* name;
    std::function<void(frmMain&)> arrange;
    const char* state;
};

// GoogleTest finds this function by the argument's type and uses it to print the parameter.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const MenuCase& row, std::ostream* out) {
    *out << row.name;
}

class EditMenuStateTest : public EditWindowTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(EditMenuStateTest, FollowsTheEditorWhenTheMenuOpens) {
    frmMain& w = Open();
    GetParam().arrange(w);
    // The signal stands for opening the menu without showing it. The items are refreshed in answer
    // to it, so without it the check could read an earlier state.
    Q_EMIT w.mnuEdit->aboutToShow();
    EXPECT_EQ(MenuState(), GetParam().state);
}

// Read the digits in the order of MenuState: "0011011111" has Cut, Copy, Delete, Select All,
// Comment, Uncomment and Find on, with Paste off because SetUp emptied the clipboard. Comment and
// Uncomment are off with the caret at 0 and on from 1. The last argument turns the row's name into
// the test's name, so it may hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    States, EditMenuStateTest,
    ::testing::Values(
        MenuCase{"FreshAtTheStart", [](frmMain&) {}, "0000001001"},
        MenuCase{"CaretAfterTheStart", [](frmMain& w) { w.CodeEdit1->SetSelStart(1); },
                 "0000001111"},
        MenuCase{"AfterAnEdit",
                 [](frmMain& w) {
                     w.CodeEdit1->SetSelStart(5);
                     w.CodeEdit1->SetSelText("x");
                 },
                 "1000001111"},
        MenuCase{"AfterAnUndo",
                 [](frmMain& w) {
                     w.CodeEdit1->SetSelStart(5);
                     w.CodeEdit1->SetSelText("x");
                     w.CodeEdit1->Undo();
                 },
                 "0100001111"},
        MenuCase{"Selection",
                 [](frmMain& w) {
                     w.CodeEdit1->SetSelStart(2);
                     w.CodeEdit1->SetSelLength(3);
                 },
                 "0011011111"},
        MenuCase{"ClipboardText", [](frmMain&) { QGuiApplication::clipboard()->setText("x"); },
                 "0000101001"},
        MenuCase{"EmptyText", [](frmMain& w) { w.CodeEdit1->SetText(""); }, "0000000001"},
        MenuCase{"ScriptHidden", [](frmMain& w) { w.ViewScriptCommand(); }, "0000001000"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(EditWindowTest, RightClickOnTheEditorShowsTheEditMenuRefreshed) {
    frmMain& w = Open();
    w.CodeEdit1->SetSelStart(2);
    w.CodeEdit1->SetSelLength(4);
    QTest::mouseClick(w.CodeEdit1->viewport(), Qt::RightButton, {}, QPoint(40, 5));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], w.mnuEdit);
    // The selection was made without opening the menu, and in a fresh window these two digits are
    // 0, so "11" shows that the pop-up path refreshes the items itself.
    EXPECT_EQ(popupStates[0].substr(2, 2), "11") << "Cut and Copy follow the selection";
    QTest::mouseClick(w.CodeEdit1->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(EditWindowTest, ClipboardRoundTripKeepsTheTextAndPutsTheCaretAfterThePaste) {
    frmMain& w = Open();
    // Positions count UTF-16 units, and a line break counts as two. The selection from 2 takes
    // "Grüße" (5), a blank (1), the emoji (2), the break (2) and "b" (1), which makes 11.
    w.CodeEdit1->SetText(QString::fromUtf8("a Grüße 😀\r\nb\r\nc"));
    w.CodeEdit1->SetSelStart(2);
    w.CodeEdit1->SetSelLength(11);
    w.EditCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Grüße 😀\nb"))
        << "the desktop gets LF line ends";
    w.EditCut();
    EXPECT_EQ(w.CodeEdit1->Text(), "a \r\nc");
    // Five units are left after the cut, so 5 is the end of the text. The clipboard's LF comes
    // back as CR LF, which is why the caret moves on by 11 and not by 10.
    w.CodeEdit1->SetSelStart(5);
    w.EditPaste();
    EXPECT_EQ(w.CodeEdit1->Text(), QString::fromUtf8("a \r\ncGrüße 😀\r\nb"));
    EXPECT_EQ(w.CodeEdit1->SelStart(), 5 + 11) << "after the inserted text";
    EXPECT_EQ(w.CodeEdit1->SelLength(), 0);
    w.EditSelectAll();
    EXPECT_EQ(w.CodeEdit1->SelText(), w.CodeEdit1->Text());
}

TEST_F(EditWindowTest, DeleteWithoutASelectionRemovesOneWholeCharacter) {
    frmMain& w = Open();
    w.CodeEdit1->SetText(QString::fromUtf8("ab\r\n😀c"));
    // The caret stays at 1, so the deletes take what follows it in turn: "b", then the two units
    // of the line break, then the two units of the emoji. Taking one unit at a time would leave
    // half a break or a lone surrogate.
    w.CodeEdit1->SetSelStart(1);
    w.EditDelete();
    EXPECT_EQ(w.CodeEdit1->Text(), QString::fromUtf8("a\r\n😀c"));
    w.EditDelete();
    EXPECT_EQ(w.CodeEdit1->Text(), QString::fromUtf8("a😀c")) << "a line break goes whole";
    w.EditDelete();
    EXPECT_EQ(w.CodeEdit1->Text(), "ac") << "a surrogate pair goes whole";
    w.CodeEdit1->SetSelStart(0);
    w.CodeEdit1->SetSelLength(2);
    w.EditDelete();
    EXPECT_EQ(w.CodeEdit1->Text(), "");
}

TEST_F(EditWindowTest, CommentAndUncommentFromTheMenuInTheActiveLanguage) {
    frmMain& w = Open("JScript");
    w.CodeEdit1->SetSelStart(45); // inside "function Twice"
    // A disabled action ignores trigger(), and the items get their state when the menu opens. The
    // signal therefore goes out before each command; without it Undo, which is off in a fresh
    // window, would do nothing.
    Q_EMIT w.mnuEdit->aboutToShow();
    w.mnuComment->trigger();
    EXPECT_TRUE(w.CodeEdit1->Text().contains("\r\n//function Twice(n) {\r\n"));
    Q_EMIT w.mnuEdit->aboutToShow();
    w.mnuUncomment->trigger();
    EXPECT_EQ(w.CodeEdit1->Text().toStdString(), kJS);
    Q_EMIT w.mnuEdit->aboutToShow();
    w.mnuUndo->trigger();
    EXPECT_TRUE(w.CodeEdit1->Text().contains("//function")) << "Undo takes one step back";
}

// Undo of Comment (and of Uncomment) puts the caret and the selection back
// where they were before, from the menu and from the keys; Redo puts them
// where the command left them. (The editor alone would leave the caret at the
// last line it changed.)
struct UndoCaretCase {
    const char* name;
    bool keys; // Ctrl+Z / Ctrl+Shift+Z in the editor, else the menu
    int start; // the selection before the command
    int length;
};

void PrintTo(const UndoCaretCase& row, std::ostream* out) {
    *out << row.name;
}

class UndoCommentCaretTest : public EditWindowTest,
                             public ::testing::WithParamInterface<UndoCaretCase> {};

TEST_P(UndoCommentCaretTest, UndoAndRedoKeepTheCaret) {
    frmMain& w = Open("VBScript");
    const QString original = w.CodeEdit1->Text();
    w.CodeEdit1->SetSelStart(GetParam().start);
    w.CodeEdit1->SetSelLength(GetParam().length);
    Q_EMIT w.mnuEdit->aboutToShow();
    w.mnuComment->trigger();
    // Stops the test if Comment changed nothing, since the comparison after Undo would then pass
    // without proving anything.
    ASSERT_NE(w.CodeEdit1->Text(), original);
    // Comment marks lengthen the lines and can shift the selection, so the place that Redo must
    // restore is recorded here and not worked out by hand.
    const int afterStart = w.CodeEdit1->SelStart();
    const int afterLength = w.CodeEdit1->SelLength();
    // True steps back and false steps forward. The keys go straight to the editor, while the menu
    // path needs its refresh first, because Redo is off until something has been undone.
    auto undo = [&](bool back) {
        if (GetParam().keys) {
            QTest::keySequence(w.CodeEdit1, back ? QKeySequence::Undo : QKeySequence::Redo);
        } else {
            Q_EMIT w.mnuEdit->aboutToShow();
            (back ? w.mnuUndo : w.mnuRedo)->trigger();
        }
    };
    undo(true);
    EXPECT_EQ(w.CodeEdit1->Text(), original);
    EXPECT_EQ(w.CodeEdit1->SelStart(), GetParam().start);
    EXPECT_EQ(w.CodeEdit1->SelLength(), GetParam().length);
    undo(false);
    EXPECT_NE(w.CodeEdit1->Text(), original);
    EXPECT_EQ(w.CodeEdit1->SelStart(), afterStart);
    EXPECT_EQ(w.CodeEdit1->SelLength(), afterLength);
}

INSTANTIATE_TEST_SUITE_P(Commands, UndoCommentCaretTest,
                         ::testing::Values(UndoCaretCase{"CaretByMenu", false, 45, 0},
                                           UndoCaretCase{"CaretByKeys", true, 45, 0},
                                           UndoCaretCase{"LinesByMenu", false, 3, 60},
                                           UndoCaretCase{"LinesByKeys", true, 3, 60}),
                         [](const auto& row) { return std::string(row.param.name); });

// --- The immediate console -------------------------------------------------------------

TEST_F(EditWindowTest, HintGivesWayToTheFirstCharacterAndComesBackWhenTheLineEmpties) {
    // The hint is real text in the line and not Qt's own placeholder, so typing, deleting, caret
    // keys and clicks on it all need handling, and the test goes through them one by one.
    frmMain& w = Open();
    EXPECT_EQ(w.txtDebug->text(), kConsoleHint);
    EXPECT_TRUE(ConsoleGrey());
    Console("x", false);
    EXPECT_EQ(w.txtDebug->text(), "x");
    EXPECT_FALSE(ConsoleGrey());
    QTest::keyClick(w.txtDebug, Qt::Key_Backspace);
    EXPECT_EQ(w.txtDebug->text(), kConsoleHint);
    EXPECT_TRUE(ConsoleGrey());
    QTest::keyClick(w.txtDebug, Qt::Key_End);
    EXPECT_EQ(w.txtDebug->text(), kConsoleHint) << "moving keys leave the hint";
    QTest::keyClick(w.txtDebug, Qt::Key_Delete);
    EXPECT_EQ(w.txtDebug->text(), kConsoleHint) << "nothing to delete on the hint";
    // The caret is moved off the start first. Otherwise it could already be at 0 and the check
    // after the click would prove nothing.
    w.txtDebug->setCursorPosition(5);
    QTest::mouseClick(w.txtDebug, Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(w.txtDebug->cursorPosition(), 0) << "a click on the hint goes to its start";
}

struct TypingCase {
    const char* name;
    const char* typed;
    const char* line;
};

void PrintTo(const TypingCase& row, std::ostream* out) {
    *out << row.name;
}

class ConsoleTypingTest : public EditWindowTest,
                          public ::testing::WithParamInterface<TypingCase> {};

TEST_P(ConsoleTypingTest, MarksOnlyTheFirstCharacter) {
    frmMain& w = Open();
    Console(QString::fromUtf8(GetParam().typed), false);
    EXPECT_EQ(w.txtDebug->text(), QString::fromUtf8(GetParam().line));
    EXPECT_TRUE(boxes->boxes.empty());
}

// A "!" or "?" typed as the first character gets a blank after it, and later ones stay as typed:
// "?!a ? 1 : 2" turns into "? !a ? 1 : 2", longer by a single blank. A line without a mark is left
// alone.
INSTANTIATE_TEST_SUITE_P(Typing, ConsoleTypingTest,
                         ::testing::Values(TypingCase{"OnTheHint", "?", "? "},
                                           TypingCase{"ExecuteThenCode", "!x = 1", "! x = 1"},
                                           TypingCase{"JsNotAndConditional", "?!a ? 1 : 2",
                                                      "? !a ? 1 : 2"},
                                           TypingCase{"JsNotEqual", "?a != b", "? a != b"},
                                           TypingCase{"NoMark", "1+1", "1+1"}),
                         [](const auto& row) { return std::string(row.param.name); });

struct RunCase {
    const char* name;
    const char* language;
    const char* typed;
    const char* line;               // the console's line afterwards
    std::vector<std::string> boxes; // texts of the boxes shown, in order
};

void PrintTo(const RunCase& row, std::ostream* out) {
    *out << row.name;
}

class ConsoleRunTest : public EditWindowTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ConsoleRunTest, RunsTheLineAgainstTheEditorsScript) {
    frmMain& w = Open(GetParam().language);
    Console(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(w.txtDebug->text(), QString::fromUtf8(GetParam().line));
    // Collecting the texts lets one comparison check the number, the order and the wording of the
    // boxes. An empty expected list means that no box may appear.
    std::vector<std::string> shown;
    for (const MessageBoxRequest& box : boxes->boxes)
        shown.push_back(box.text);
    EXPECT_EQ(shown, GetParam().boxes);
}

const std::string kUsage = kConsoleUsage.toStdString();

// "?" replaces the line with the value, so "?Twice(21)" ends as 42, while "!" leaves the statement
// standing. An array has no text to show and leaves the line as it was. Empty gives an empty text,
// which brings the hint back.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleRunTest,
    ::testing::Values(
        RunCase{"VbEvaluate", "VBScript", "?Twice(21)", "42", {}},
        RunCase{"VbEvaluateOnePlusOne", "VBScript", "?1+1", "2", {}},
        RunCase{"VbExecute",
                "VBScript",
                "!MsgBox \"hi \" & Twice(2)",
                "! MsgBox \"hi \" & Twice(2)",
                {"hi 4"}},
        RunCase{"VbArrayLeavesTheLine", "VBScript", "?Array(1, 2)", "? Array(1, 2)", {}},
        RunCase{"VbEmptyBringsTheHint",
                "VBScript",
                "?Empty",
                "Type ! or ? and a statement to debug.",
                {}},
        RunCase{"JsEvaluate", "JScript", "?Twice(2) != 4 ? 'no' : 'yes'", "yes", {}},
        RunCase{"JsExecute", "JScript", "!var s = 'a'", "! var s = 'a'", {}},
        RunCase{"NoMarkShowsUsage", "VBScript", "Twice(1)", "Twice(1)", {kUsage}},
        RunCase{"VbErrorWithoutLine",
                "VBScript",
                "?1/0",
                "? 1/0",
                {"The line typed in the console failed.\r\n\r\n"
                 "Procedure: ? 1/0\r\nNumber: 11\r\nSource: VBScript runtime error\r\n"
                 "Description: Division by zero\r\n"}}),
    [](const auto& row) { return std::string(row.param.name); });

// A fault inside a procedure the console called marks that line of the
// script (the run-time heading); one in the console's own line, which is no
// line of the script, marks nothing and shows neither line nor column (the
// console's heading). Both languages: the script's line 5 is the fault.
struct ConsoleFaultCase {
    const char* name;
    const char* language;
    const char* typed;
    int markedLine;
    const char* lineText;    // in the box, or "" for none
    const char* description; // in the box
};

void PrintTo(const ConsoleFaultCase& row, std::ostream* out) {
    *out << row.name;
}

class ConsoleFaultLineTest : public EditWindowTest,
                             public ::testing::WithParamInterface<ConsoleFaultCase> {};

TEST_P(ConsoleFaultLineTest, MarksTheRealLineOrNone) {
    const bool js = std::string_view(GetParam().language) == "JScript";
    EXPECT_TRUE(db.dbQuery(
        js ? "UPDATE Settings SET JScriptText = ? WHERE ID = 1;"
           : "UPDATE Settings SET VBScriptText = ? WHERE ID = 1;",
        {std::string(js ? "// a comment\r\n//Cronsage:Function:Go()\r\nfunction Go() {\r\n"
                          "  var x = 1;\r\n  return Divide_By(x, 0);\r\n}"
                        : "' a comment\r\n'Cronsage:Function:Go()\r\nFunction Go()\r\n"
                          "  x = 1\r\n  Go = Divide_By(x, 0)\r\nEnd Function")}));
    frmMain& w = Open(GetParam().language);
    Console(QString::fromUtf8(GetParam().typed));
    ASSERT_EQ(boxes->boxes.size(), 1u);
    const std::string& text = boxes->boxes[0].text;
    EXPECT_NE(text.find(GetParam().description), std::string::npos) << text;
    // An empty lineText points at its terminating zero, which is false here and picks the branch
    // for faults in the console's own line.
    if (*GetParam().lineText) {
        EXPECT_NE(text.find(GetParam().lineText), std::string::npos) << text;
        EXPECT_TRUE(text.starts_with(kRunErrorHeading)) << text;
    } else {
        EXPECT_EQ(text.find("Line: "), std::string::npos) << text;
        EXPECT_EQ(text.find("Column: "), std::string::npos) << "no column without a line";
        EXPECT_TRUE(text.starts_with(kConsoleErrorHeading)) << text;
    }
    EXPECT_EQ(w.CodeEdit1->MarkedLine(), GetParam().markedLine);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ConsoleFaultLineTest,
    ::testing::Values(ConsoleFaultCase{"JsInsideTheScript", "JScript", "?Go()", 5, "Line: 5\r\n",
                                       "'Divide_By' is undefined"},
                      ConsoleFaultCase{"JsInTheConsoleLine", "JScript", "!Divide_By(1, 2)", 0, "",
                                       "'Divide_By' is undefined"},
                      ConsoleFaultCase{"VbInsideTheScript", "VBScript", "?Go()", 5, "Line: 5\r\n",
                                       "Type mismatch: 'Divide_By'"},
                      ConsoleFaultCase{"VbStatementInTheConsoleLine", "VBScript",
                                       "!y = Divide_By(1, 2)", 0, "", "Type mismatch: 'Divide_By'"},
                      ConsoleFaultCase{"VbExpressionInTheConsoleLine", "VBScript",
                                       "?Divide_By(1, 2)", 0, "", "Type mismatch: 'Divide_By'"},
                      ConsoleFaultCase{"VbSyntaxInTheConsoleLine", "VBScript", "!y = (", 0, "",
                                       "Expected expression"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(EditWindowTest, EnterOnTheHintShowsTheUsageBoxAlone) {
    frmMain& w = Open();
    QTest::keyClick(w.txtDebug, Qt::Key_Return);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    const MessageBoxRequest& box = boxes->boxes[0];
    EXPECT_EQ(box.text, kUsage);
    EXPECT_EQ(box.title, "Cronsage");
    EXPECT_EQ(box.buttons, vbOKOnly);
    EXPECT_EQ(box.icon, 0);
    EXPECT_EQ(w.txtDebug->text(), kConsoleHint);
}

TEST_F(EditWindowTest, ErrorsShowWithoutALinePieceAndNegativeNumbersToo) {
    frmMain& w = Open();
    // vbObjectError is -2147221504, so adding 7 gives the -2147221497 expected below, shown with
    // its sign.
    Console("!Err.Raise vbObjectError + 7, \"Mine\", \"Own failure\"");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    const std::string& text = boxes->boxes[0].text;
    EXPECT_NE(text.find("Number: -2147221497\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Procedure: ! Err.Raise"), std::string::npos) << text;
    EXPECT_EQ(text.find("Line:"), std::string::npos) << text;
    EXPECT_EQ(w.CodeEdit1->MarkedLine(), 0) << "no script line is marked";
}

TEST_F(EditWindowTest, TheLineRunsTheUnsavedScriptAndAFaultyScriptStopsIt) {
    frmMain& w = Open();
    // Nothing is saved here, so the 3 can come from the editor's text alone; the stored script has
    // no Three.
    w.CodeEdit1->SetText(QString::fromStdString(kVB) +
                         "\r\nFunction Three()\r\nThree = 3\r\nEnd Function");
    Console("?Three()");
    EXPECT_EQ(w.txtDebug->text(), "3");
    w.CodeEdit1->SetText("Function (");
    // The 3 of the first run is still in the line. Selecting it makes the typed text replace it
    // instead of joining it.
    w.txtDebug->selectAll();
    Console("?1");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_NE(boxes->boxes[0].text.find("Procedure: N/A or Unknown"), std::string::npos);
    EXPECT_EQ(w.txtDebug->text(), "? 1") << "the line did not run";
}

TEST_F(EditWindowTest, AnEndlessLoopEndsInTheTimeLimitAndTheWindowStaysUsable) {
    for (const char* language : {"VBScript", "JScript"}) {
        SCOPED_TRACE(language);
        // Both languages run in one fixture, so the boxes of the first round must go before the
        // count of 1 is checked again.
        boxes->boxes.clear();
        frmMain& w = Open(language);
        // Set after Open, because each round has a new window with its own script control.
        w.ScriptControl1.SetTimeLimit(std::chrono::milliseconds(300));
        Console(QString::fromLatin1(language[0] == 'V' ? "!Do: Loop" : "!for (;;) {}"));
        ASSERT_EQ(boxes->boxes.size(), 1u);
        EXPECT_NE(boxes->boxes[0].text.find("Number: 18\r\n"), std::string::npos)
            << boxes->boxes[0].text;
        // The interrupted line is still in the console and must be replaced. The second run shows
        // that the same control takes more work after the time limit ended the first.
        w.txtDebug->selectAll();
        Console("?20 + 22");
        EXPECT_EQ(w.txtDebug->text(), "42");
        EXPECT_EQ(boxes->boxes.size(), 1u);
    }
}

} // namespace
} // namespace cronsage
