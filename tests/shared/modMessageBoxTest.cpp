/*
 * Checks message boxes without a screen. MsgBox turns its arguments into a request and passes it
 * to the face in use; the scripted guard puts in a face that records requests and hands out queued
 * answers. Two pure functions choose the default and the safe answer for a set of buttons. The
 * terminal and log faces are tested directly on string streams, including the cases where nobody
 * can answer.
 */
#include "shared/modMessageBox.h"

#include "shared/modCommon.h"
#include "tests/support/RowName.h"
#include "tests/support/ScriptedMessageBox.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

namespace cronsage {
namespace {

TEST(modMessageBox, CombinedFlagsAreSplitAndTitleDefaults) {
    ScopedScriptedMessageBox scripted;
    scripted->answers = {vbNo};
    // One number carries the buttons, the icon and the preset button, and the request holds them
    // separately. vbDefaultButton2 arrives as 1, because the request counts buttons from zero.
    EXPECT_EQ(MsgBox("Remove it?", "Cronsage", vbYesNo + vbQuestion + vbDefaultButton2), vbNo);
    // Here the icon comes as an argument of its own. The single queued answer is used up, so the
    // box gets its default.
    EXPECT_EQ(MsgBox("Done.", "", vbOKOnly, vbInformation), vbOK); // queue empty: default
    ASSERT_EQ(scripted->boxes.size(), 2u);
    const auto& first = scripted->boxes[0];
    EXPECT_EQ(first.text, "Remove it?");
    EXPECT_EQ(first.title, "Cronsage");
    EXPECT_EQ(first.buttons, vbYesNo);
    EXPECT_EQ(first.icon, vbQuestion);
    EXPECT_EQ(first.defaultButton, 1);
    // An empty title is replaced by the program's name before the face sees the request.
    EXPECT_EQ(scripted->boxes[1].title, ProgramName());
    EXPECT_EQ(scripted->boxes[1].icon, vbInformation);
}

TEST(modMessageBox, GuardRestoresThePreviousFace) {
    ScopedScriptedMessageBox outer;
    {
        // The inner guard is destroyed at the end of the block and has to put the outer face back.
        // The outer one then holds only the second box.
        ScopedScriptedMessageBox inner;
        MsgBox("inner", "t");
        EXPECT_EQ(inner->boxes.size(), 1u);
    }
    MsgBox("outer", "t");
    ASSERT_EQ(outer->boxes.size(), 1u);
    EXPECT_EQ(outer->boxes[0].text, "outer");
}

struct AnswerCase {
    const char* what;
    // The preset counts from zero, so 1 means the second button.
    int buttons, defaultButton, expectedDefault, expectedSafe;
};

void PrintTo(const AnswerCase& row, std::ostream* os) {
    *os << row.what;
}

class modMessageBoxAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(modMessageBoxAnswers, DefaultAndSafe) {
    const AnswerCase& c = GetParam();
    const MessageBoxRequest box{"t", "x", c.buttons, 0, c.defaultButton};
    EXPECT_EQ(DefaultAnswer(box), c.expectedDefault);
    EXPECT_EQ(SafeAnswer(box), c.expectedSafe);
}

// The safe answer ignores the preset and takes the declining button: No for yes-no-cancel,
// although Cancel is there too. A preset of 3 on a yes-no box points past its two buttons, so the
// default falls back to the first, Yes.
INSTANTIATE_TEST_SUITE_P(
    ButtonSets, modMessageBoxAnswers,
    ::testing::Values(AnswerCase{"ok only", vbOKOnly, 0, vbOK, vbOK},
                      AnswerCase{"ok cancel", vbOKCancel, 0, vbOK, vbCancel},
                      AnswerCase{"ok cancel, second preset", vbOKCancel, 1, vbCancel, vbCancel},
                      AnswerCase{"abort retry ignore, third preset", vbAbortRetryIgnore, 2,
                                 vbIgnore, vbIgnore},
                      AnswerCase{"yes no cancel", vbYesNoCancel, 0, vbYes, vbNo},
                      AnswerCase{"yes no, second preset", vbYesNo, 1, vbNo, vbNo},
                      AnswerCase{"retry cancel", vbRetryCancel, 0, vbRetry, vbCancel},
                      AnswerCase{"no fourth button: the first", vbYesNo, 3, vbYes, vbNo}),
    RowNameOfWhat());

struct TerminalCase {
    const char* what;
    const char* input;
    bool interactive;
    int buttons, defaultButton, expected;
};

void PrintTo(const TerminalCase& row, std::ostream* os) {
    *os << row.what;
}

class TerminalMessageBoxFaceTest : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalMessageBoxFaceTest, ReadsTheAnswer) {
    const TerminalCase& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream out, err;
    TerminalMessageBoxFace face(in, out, err, c.interactive);
    EXPECT_EQ(face.Show({"Continue?", "Utility", c.buttons, vbQuestion, c.defaultButton}),
              c.expected);
    // The text must be printed in every row, also where no answer is read.
    EXPECT_NE(out.str().find("Utility: Continue?"), std::string::npos);
}

// "maybe" fits no button, so the next line "c" is read and gives Cancel. Enter takes the preset,
// but closed input does not: with Yes preset the result is still the safe No. Without a terminal
// even a waiting "y" is left unused.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TerminalMessageBoxFaceTest,
    ::testing::Values(TerminalCase{"first letter", "y\n", true, vbYesNo, 0, vbYes},
                      TerminalCase{"word in capitals", "NO\n", true, vbYesNo, 0, vbNo},
                      TerminalCase{"Enter takes the default", "\n", true, vbYesNo, 1, vbNo},
                      TerminalCase{"asked again after a wrong answer", "maybe\nc\n", true,
                                   vbYesNoCancel, 0, vbCancel},
                      TerminalCase{"input closed", "", true, vbYesNo, 0, vbNo},
                      TerminalCase{"no terminal: never asked", "y\n", false, vbYesNo, 0, vbNo},
                      TerminalCase{"no terminal, ok cancel", "", false, vbOKCancel, 0, vbCancel},
                      TerminalCase{"a plain box asks nothing", "", true, vbOKOnly, 0, vbOK}),
    RowNameOfWhat());

TEST(TerminalMessageBoxFace, AlarmsGoToStandardError) {
    std::istringstream in;
    std::ostringstream out, err;
    TerminalMessageBoxFace face(in, out, err, true);
    face.Show({"Cannot open the database.", "Utility", vbOKOnly, vbCritical, 0});
    // The whole text is compared, so a box with only an OK button must add no prompt after its
    // message.
    EXPECT_EQ(err.str(), "Utility: Cannot open the database.\n");
    EXPECT_TRUE(out.str().empty());
}

TEST(modMessageBox, LogFaceWritesOneEntry) {
    std::ostringstream journal, plain;
    // Both kinds of line break are in the text, and each becomes " | ", which keeps the entry on
    // one line.
    const MessageBoxRequest box{"Line one\r\nline two\nthree", "CronsageSvc", vbYesNo, vbCritical,
                                1};
    // The log face has nobody to ask, so it returns an answer by itself after writing.
    EXPECT_EQ(LogMessageBoxFace(journal, true).Show(box), vbNo);
    // The first flag puts the priority mark in front, "<3>" for a critical box; without it the
    // entry is otherwise the same.
    EXPECT_EQ(journal.str(), "<3>CronsageSvc: Line one | line two | three\n");
    LogMessageBoxFace(plain, false).Show(box);
    EXPECT_EQ(plain.str(), "CronsageSvc: Line one | line two | three\n");
}

} // namespace
} // namespace cronsage
