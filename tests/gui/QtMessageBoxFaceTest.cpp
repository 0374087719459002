// The Qt face of the message box on an offscreen display: which buttons a box
// offers, what Escape answers, that texts stay plain, and where the box sits.
#include "gui/QtMessageBoxFace.h"

#include "tests/support/RowName.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace cronsage {
namespace {

using SB = QMessageBox::StandardButton;

// One row per button set. The first fields go into the request; offered, preset and onEscape are
// what the built dialog must then show and answer.
struct ButtonsCase {
    const char* what;
    int buttons;
    // Counts from 0 in the order of the set: 1 with vbOKCancel presets Cancel, and 2 with
    // vbAbortRetryIgnore presets Ignore.
    int defaultButton;
    QMessageBox::StandardButtons offered;
    SB preset;
    int onEscape; // 0: Escape does nothing
};

// GoogleTest finds this by argument-dependent lookup, so a failure prints the row's name instead
// of the raw bytes of the struct.
void PrintTo(const ButtonsCase& row, std::ostream* os) {
    *os << row.what;
}

class QtMessageBoxButtons : public ::testing::TestWithParam<ButtonsCase> {};

TEST_P(QtMessageBoxButtons, OfferPresetAndEscape) {
    const ButtonsCase& c = GetParam();
    const MessageBoxRequest box{"Go on?", "Cronsage", c.buttons, vbQuestion, c.defaultButton};
    const auto dialog = QtMessageBoxFace::Build(box);
    EXPECT_EQ(dialog->standardButtons(), c.offered);
    EXPECT_EQ(dialog->standardButton(dialog->defaultButton()), c.preset);

    // The box has to be visible before the key is sent; otherwise the visibility checks below
    // would say nothing about what Escape did.
    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    if (c.onEscape == 0) {
        EXPECT_EQ(dialog->clickedButton(), nullptr);
        EXPECT_TRUE(dialog->isVisible());
    } else {
        // Answer is read after the dialog has closed. It takes the request as well, and sets
        // without Cancel still need a result: vbNo for yes/no, vbAbort for abort/retry/ignore.
        EXPECT_EQ(QtMessageBoxFace::Answer(box, *dialog), c.onEscape);
        EXPECT_FALSE(dialog->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    ButtonSets, QtMessageBoxButtons,
    ::testing::Values(
        ButtonsCase{"ok only", vbOKOnly, 0, SB::Ok, SB::Ok, vbOK},
        ButtonsCase{"ok cancel, second preset", vbOKCancel, 1, SB::Ok | SB::Cancel, SB::Cancel,
                    vbCancel},
        ButtonsCase{"abort retry ignore, third preset", vbAbortRetryIgnore, 2,
                    SB::Abort | SB::Retry | SB::Ignore, SB::Ignore, vbAbort},
        ButtonsCase{"yes no cancel", vbYesNoCancel, 0, SB::Yes | SB::No | SB::Cancel, SB::Yes,
                    vbCancel},
        ButtonsCase{"yes no, second preset", vbYesNo, 1, SB::Yes | SB::No, SB::No, vbNo},
        ButtonsCase{"retry cancel", vbRetryCancel, 0, SB::Retry | SB::Cancel, SB::Retry, vbCancel},
        ButtonsCase{"unknown set is ok only", 9, 0, SB::Ok, SB::Ok, vbOK},
        ButtonsCase{"preset past the last button is the first", vbYesNo, 3, SB::Yes | SB::No,
                    SB::Yes, vbNo}),
    RowNameOfWhat());

TEST(QtMessageBoxFace, TextsStayPlain) {
    // The message mixes tags, an ampersand and a CR LF. The tags must come back literally, while
    // the line break must arrive as a single LF.
    const MessageBoxRequest box{"<b>Type mismatch</b> in <a href=\"x\">Run</a>\r\nline 2 & <br>",
                                "<i>Cronsage</i>", vbOKOnly, vbCritical, 0};
    const auto dialog = QtMessageBoxFace::Build(box);
    EXPECT_EQ(dialog->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->text().toStdString(),
              "<b>Type mismatch</b> in <a href=\"x\">Run</a>\nline 2 & <br>");
    EXPECT_EQ(dialog->windowTitle().toStdString(), "<i>Cronsage</i>");
    // This is the object name Qt gives the label that draws the text. Checking it shows that the
    // format reached the label and is not just a property of the box.
    const auto* label = dialog->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->icon(), QMessageBox::Critical);
}

TEST(QtMessageBoxFace, SitsOnTheActiveWindow) {
    // No window of this test is open yet, so the active window may be null. The comparison holds
    // either way.
    EXPECT_EQ(QtMessageBoxFace::Build({"t", "x"})->parentWidget(), QApplication::activeWindow());
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    // If the activation did not take effect, the parent check below would compare against the
    // wrong window, so the test stops here.
    ASSERT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QtMessageBoxFace::Build({"t", "x"})->parentWidget(), &window);
}

// Acts on the box Show opens, from inside its event loop.
void OnceTheBoxIsOpen(std::function<void(QMessageBox&)> act) {
    // A zero timer fires only when an event loop runs. It must therefore be queued before Show,
    // which blocks until the box is answered. The action is moved into the lambda because it runs
    // after this function has returned.
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* dialog = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The fatal assertion leaves only this lambda, which is enough to keep act from getting a
        // null box.
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

struct ShowCase {
    const char* what;
    int buttons;
    std::function<void(QMessageBox&)> act;
    int answer;
};

void PrintTo(const ShowCase& row, std::ostream* os) {
    *os << row.what;
}

class QtMessageBoxShow : public ::testing::TestWithParam<ShowCase> {};

TEST_P(QtMessageBoxShow, AnswersTheButtonPressed) {
    const ShowCase& c = GetParam();
    OnceTheBoxIsOpen(c.act);
    QtMessageBoxFace face;
    // The default index is fixed at 0, so Enter takes the first button: vbYes for vbYesNoCancel.
    EXPECT_EQ(face.Show({"Go on?", "Cronsage", c.buttons, vbQuestion, 0}), c.answer);
}

void PressEscape(QMessageBox& box) {
    QTest::keyClick(&box, Qt::Key_Escape);
}
void PressEnter(QMessageBox& box) {
    QTest::keyClick(&box, Qt::Key_Return);
}
// The button is captured by value, since the closure is stored in the table and runs much later.
// The row's set must contain the button, because the pointer looked up here is used unchecked.
std::function<void(QMessageBox&)> Click(SB button) {
    return [button](QMessageBox& box) { box.button(button)->click(); };
}

// done(0) closes the box without a button being clicked. Yes/no has no Cancel to fall back on, so
// the expected answer there is vbNo.
INSTANTIATE_TEST_SUITE_P(
    Actions, QtMessageBoxShow,
    ::testing::Values(ShowCase{"escape cancels", vbOKCancel, PressEscape, vbCancel},
                      ShowCase{"enter takes the preset", vbYesNoCancel, PressEnter, vbYes},
                      ShowCase{"retry clicked", vbAbortRetryIgnore, Click(SB::Retry), vbRetry},
                      ShowCase{"no clicked", vbYesNo, Click(SB::No), vbNo},
                      ShowCase{"closed by the program", vbYesNo,
                               [](QMessageBox& box) { box.done(0); }, vbNo}),
    RowNameOfWhat());

// The box is a child of the owner, so deleting the owner destroys the box while Show is still
// waiting on it. The answer must be vbNo although this set also has a Cancel button.
TEST(QtMessageBoxFace, OwnerClosingWhileTheBoxWaitsGivesTheSafeAnswer) {
    auto* owner = new QWidget;
    owner->show();
    QApplication::setActiveWindow(owner);
    // Turns null when the widget is destroyed, which proves at the end that the deletion really
    // took place during the wait.
    const QPointer<QWidget> watched(owner);
    OnceTheBoxIsOpen([owner](QMessageBox& box) {
        ASSERT_EQ(box.parentWidget(), owner);
        delete owner;
    });
    QtMessageBoxFace face;
    EXPECT_EQ(face.Show({"Remove it?", "Cronsage", vbYesNoCancel, vbQuestion, 0}), vbNo);
    EXPECT_TRUE(watched.isNull());
}

} // namespace
} // namespace cronsage
