#include "shared/modMessageBox.h"

#include "tests/support/ScriptedMessageBox.h"
#include "shared/modCommon.h"

#include <gtest/gtest.h>
#include <sstream>

namespace cronsage {
namespace {

TEST(modMessageBox, CombinedFlagsAreSplitAndTitleDefaults) {
    ScopedScriptedMessageBox scripted;
    scripted->answers = {vbNo};
    EXPECT_EQ(MsgBox("Remove it?", "Cronsage", vbYesNo + vbQuestion + vbDefaultButton2), vbNo);
    EXPECT_EQ(MsgBox("Done.", "", vbOKOnly, vbInformation), vbOK); // queue empty: default
    ASSERT_EQ(scripted->boxes.size(), 2u);
    const auto& first = scripted->boxes[0];
    EXPECT_EQ(first.text, "Remove it?");
    EXPECT_EQ(first.title, "Cronsage");
    EXPECT_EQ(first.buttons, vbYesNo);
    EXPECT_EQ(first.icon, vbQuestion);
    EXPECT_EQ(first.defaultButton, 1);
    EXPECT_EQ(scripted->boxes[1].title, ProgramName());
    EXPECT_EQ(scripted->boxes[1].icon, vbInformation);
}

TEST(modMessageBox, GuardRestoresThePreviousFace) {
    ScopedScriptedMessageBox outer;
    {
        ScopedScriptedMessageBox inner;
        MsgBox("inner", "t");
        EXPECT_EQ(inner->boxes.size(), 1u);
    }
    MsgBox("outer", "t");
    ASSERT_EQ(outer->boxes.size(), 1u);
    EXPECT_EQ(outer->boxes[0].text, "outer");
}

TEST(modMessageBox, DefaultAndSafeAnswers) {
    struct Case {
        int buttons, defaultButton, expectedDefault, expectedSafe;
    };
    const Case cases[] = {
        {vbOKOnly, 0, vbOK, vbOK},
        {vbOKCancel, 0, vbOK, vbCancel},
        {vbOKCancel, 1, vbCancel, vbCancel},
        {vbAbortRetryIgnore, 2, vbIgnore, vbIgnore},
        {vbYesNoCancel, 0, vbYes, vbNo},
        {vbYesNo, 1, vbNo, vbNo},
        {vbRetryCancel, 0, vbRetry, vbCancel},
        {vbYesNo, 3, vbYes, vbNo}, // no fourth button: the first
    };
    for (const auto& c : cases) {
        MessageBoxRequest box{"t", "x", c.buttons, 0, c.defaultButton};
        EXPECT_EQ(DefaultAnswer(box), c.expectedDefault) << c.buttons << "/" << c.defaultButton;
        EXPECT_EQ(SafeAnswer(box), c.expectedSafe) << c.buttons;
    }
}

TEST(modMessageBox, TerminalFaceReadsAnswers) {
    struct Case {
        const char* input;
        bool interactive;
        int buttons, defaultButton, expected;
    };
    const Case cases[] = {
        {"y\n", true, vbYesNo, 0, vbYes},
        {"NO\n", true, vbYesNo, 0, vbNo},
        {"\n", true, vbYesNo, 1, vbNo},                   // Enter takes the default
        {"maybe\nc\n", true, vbYesNoCancel, 0, vbCancel}, // asked again
        {"", true, vbYesNo, 0, vbNo},                     // input closed
        {"y\n", false, vbYesNo, 0, vbNo},                 // no terminal: never asked
        {"", false, vbOKCancel, 0, vbCancel},
        {"", true, vbOKOnly, 0, vbOK},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream out, err;
        TerminalMessageBoxFace face(in, out, err, c.interactive);
        EXPECT_EQ(face.Show({"Continue?", "Utility", c.buttons, vbQuestion, c.defaultButton}),
                  c.expected)
            << c.input;
        EXPECT_NE(out.str().find("Utility: Continue?"), std::string::npos);
    }
    std::istringstream in;
    std::ostringstream out, err;
    TerminalMessageBoxFace face(in, out, err, true);
    face.Show({"Cannot open the database.", "Utility", vbOKOnly, vbCritical, 0});
    EXPECT_EQ(err.str(), "Utility: Cannot open the database.\n");
    EXPECT_TRUE(out.str().empty());
}

TEST(modMessageBox, LogFaceWritesOneEntry) {
    std::ostringstream journal, plain;
    const MessageBoxRequest box{"Line one\r\nline two\nthree", "CronsageSvc", vbYesNo, vbCritical,
                                1};
    EXPECT_EQ(LogMessageBoxFace(journal, true).Show(box), vbNo);
    EXPECT_EQ(journal.str(), "<3>CronsageSvc: Line one | line two | three\n");
    LogMessageBoxFace(plain, false).Show(box);
    EXPECT_EQ(plain.str(), "CronsageSvc: Line one | line two | three\n");
}

} // namespace
} // namespace cronsage
