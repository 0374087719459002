/*
 * Shows a message box request as a Qt dialog and turns the outcome back into an answer code. Show
 * builds the dialog, blocks in exec until it closes, then has Answer read which button was
 * clicked. ButtonOf serves both directions, so the buttons offered and the answers recognised come
 * from the same table.
 */
#include "gui/QtMessageBoxFace.h"

#include "gui/modMessageIcon.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace cronsage {

namespace {

QMessageBox::StandardButton ButtonOf(int answer) {
    switch (answer) {
    case vbOK:
        return QMessageBox::Ok;
    case vbCancel:
        return QMessageBox::Cancel;
    case vbAbort:
        return QMessageBox::Abort;
    case vbRetry:
        return QMessageBox::Retry;
    case vbIgnore:
        return QMessageBox::Ignore;
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    default:
        // NoButton is zero, so an unlisted code adds nothing to the set built from these values.
        return QMessageBox::NoButton;
    }
}

} // namespace

std::unique_ptr<QMessageBox> QtMessageBoxFace::Build(const MessageBoxRequest& box) {
    auto dialog = std::make_unique<QMessageBox>(QApplication::activeWindow());
    dialog->setWindowTitle(QString::fromStdString(box.title));
    dialog->setTextFormat(Qt::PlainText);
    QString text = QString::fromStdString(box.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    dialog->setText(text);
    dialog->setIcon(MessageIcon(box.icon));
    QMessageBox::StandardButtons all;
    for (const int answer : ButtonAnswers(box.buttons))
        all |= ButtonOf(answer);
    dialog->setStandardButtons(all);
    dialog->setDefaultButton(ButtonOf(DefaultAnswer(box)));
    // Without a Cancel button Qt's own choice stands: the single button, or
    // the one that rejects.
    if (all.testFlag(QMessageBox::Cancel)) dialog->setEscapeButton(QMessageBox::Cancel);
    return dialog;
}

int QtMessageBoxFace::Answer(const MessageBoxRequest& box, const QMessageBox& dialog) {
    if (QAbstractButton* clicked = dialog.clickedButton()) {
        const QMessageBox::StandardButton button = dialog.standardButton(clicked);
        // Searching the box's own answers inverts ButtonOf without a second table; a click that
        // matches none falls through to the safe answer.
        for (const int answer : ButtonAnswers(box.buttons))
            if (ButtonOf(answer) == button) return answer;
    }
    return SafeAnswer(box);
}

int QtMessageBoxFace::Show(const MessageBoxRequest& box) {
    std::unique_ptr<QMessageBox> dialog = Build(box);
    // The active window may close while the box waits, and takes its
    // children with it.
    const QPointer<QMessageBox> alive(dialog.get());
    dialog->exec();
    // A null pointer here means the parent already deleted the dialog, so the unique_ptr must let
    // go of it; destroying it again would be a double delete.
    if (!alive) {
        (void)dialog.release();
        return SafeAnswer(box);
    }
    return Answer(box, *dialog);
}

} // namespace cronsage
