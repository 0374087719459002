/*
 * Prepares a script control for the manager's window: it allows user interface calls, switches the
 * safe subset off, sets the time limit and installs the callbacks behind message and input boxes.
 * The callbacks capture nothing, so they do not depend on anything local to this call. Text
 * crosses between the script's UTF-16 strings and Qt's at this border.
 */
#include "manager/modEngine.h"

#include "script/clsScriptControl.h"
#include "shared/modMessageBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QString>

namespace cronsage {

void ConfigureManagerEngine(clsScriptControl& control) {
    control.SetAllowUI(true);
    control.SetUseSafeSubset(false);
    // An endless loop in top-level code or a console line must not take the
    // window with it.
    control.SetTimeLimit(kManagerScriptTimeLimit);
    ScriptHost& host = control.Host();
    host.messageBox = [](const std::u16string& text, const std::u16string& title, int flags) {
        return MsgBox(QString::fromStdU16String(text).toStdString(),
                      QString::fromStdU16String(title).toStdString(), flags);
    };
    host.inputBox = [](const std::u16string& prompt, const std::u16string& title,
                       std::u16string& text) {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(QApplication::activeWindow(), QString::fromStdU16String(title),
                                  QString::fromStdU16String(prompt), QLineEdit::Normal,
                                  QString::fromStdU16String(text), &ok);
        // Cancel leaves text as the script passed it, while an empty answer confirmed with OK does
        // replace it.
        if (ok) text = answer.toStdU16String();
        return ok;
    };
}

} // namespace cronsage
