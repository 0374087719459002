#include "gui/QtMessageBoxFace.h"

#include <QMessageBox>
#include <utility>
#include <vector>

namespace cronsage {

int QtMessageBoxFace::Show(const MessageBoxRequest& box) {
    using Button = QMessageBox::StandardButton;
    static const std::vector<std::vector<std::pair<Button, int>>> kButtons = {
        {{QMessageBox::Ok, vbOK}},
        {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}},
        {{QMessageBox::Abort, vbAbort},
         {QMessageBox::Retry, vbRetry},
         {QMessageBox::Ignore, vbIgnore}},
        {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}},
        {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}},
        {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}},
    };
    const auto& buttons =
        kButtons[box.buttons >= 0 && box.buttons < static_cast<int>(kButtons.size())
                     ? static_cast<std::size_t>(box.buttons)
                     : 0];
    QMessageBox dialog;
    dialog.setWindowTitle(QString::fromStdString(box.title));
    QString text = QString::fromStdString(box.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    dialog.setText(text);
    switch (box.icon) {
    case vbCritical:
        dialog.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        dialog.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        dialog.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        dialog.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    QMessageBox::StandardButtons all;
    for (const auto& [button, answer] : buttons)
        all |= button;
    dialog.setStandardButtons(all);
    const std::size_t preset = static_cast<std::size_t>(box.defaultButton);
    dialog.setDefaultButton(buttons[preset < buttons.size() ? preset : 0].first);
    const int chosen = dialog.exec();
    for (const auto& [button, answer] : buttons)
        if (chosen == button) return answer;
    return SafeAnswer(box); // closed without a button
}

} // namespace cronsage
