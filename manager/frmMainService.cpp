// The main window's service commands, the service's state and messages.
#include "manager/editor/CodeEdit.h"
#include "manager/frmMain.h"
#include "manager/history/clsRunColumns.h"
#include "manager/modManager.h"
#include "manager/modManagerMessage.h"
#include "operations/modScriptStore.h"
#include "shared/MessageVocabulary.h"
#include "shared/MessageWake.h"
#include "shared/clsDBSettings.h"
#include "shared/modErrorBox.h"
#include "shared/modMessageBox.h"
#include "shared/modServiceControl.h"

#include <QAction>
#include <QTreeWidget>

namespace cronsage {

namespace {

const QString kModifiedTitle = QStringLiteral("Cronsage*");

} // namespace

void frmMain::Toolbar1_ButtonClick(const QString& key) {
    if (key == QLatin1String("servicestart"))
        ControlService(ServiceCommand::Start);
    else if (key == QLatin1String("servicestop"))
        ControlService(ServiceCommand::Stop);
    else if (key == QLatin1String("servicepause"))
        ControlService(buttons_.paused ? ServiceCommand::Continue : ServiceCommand::Pause);
    else if (key == QLatin1String("add"))
        NewOperation();
    else if (key == QLatin1String("edit"))
        EditOperation();
    else if (key == QLatin1String("delete"))
        RemoveOperation();
    else if (key == QLatin1String("runselected"))
        RunSelected();
    else if (key == QLatin1String("stop"))
        StopOperation();
    else if (key == QLatin1String("save"))
        UpdateCommand();
}

void frmMain::ControlService(ServiceCommand command) {
    if (!runner_->Run(command)) return;
    // One request at a time; the buttons come back with its outcome.
    SetServiceCommandsEnabled(false);
}

void frmMain::SetServiceCommandsEnabled(bool enabled) {
    for (const char* key : {"servicestart", "servicestop", "servicepause"})
        Button(key)->setEnabled(enabled);
    mnuServiceStart->setEnabled(enabled && buttons_.start);
    mnuServiceStop->setEnabled(enabled && (buttons_.stop || buttons_.paused));
    mnuServicePause->setEnabled(enabled && buttons_.stop);
    mnuServiceContinue->setEnabled(enabled && buttons_.paused);
}

bool frmMain::ServiceControlBusy() const {
    return runner_->Busy();
}

void frmMain::ServiceControlFinished(ServiceCommand command, bool ok, const QString& description) {
    // The service also reports its pause; the window need not wait for that.
    if (ok && command == ServiceCommand::Pause)
        buttons_ = ApplyServiceStatus(buttons_, "paused");
    else if (ok && command == ServiceCommand::Continue)
        buttons_ = ApplyServiceStatus(buttons_, "resumed");
    // A start or stop that ended is looked at again: the lock file's last
    // change may have come before the lock was let go.
    ApplyServiceButtons(cronsage::ChangeServiceButton(buttons_, context_.seams.serviceRunning()));
    SetServiceCommandsEnabled(true);
    if (!ok) MsgBox(description.toStdString(), kTitle.toStdString(), vbOKOnly, vbExclamation);
}

void frmMain::Timer1_OnTicking() {
    ChangeServiceButton();
    UpdateTitle();
    DatabaseWritten();
}

void frmMain::DatabaseWritten() {
    LookAtQueue();
    // A run the service recorded shows in its row now, not at the minute.
    runColumns_->RefreshIfRunsChanged();
}

void frmMain::LookAtQueue() {
    // Hidden, the messages wait for the window (Load shows no box).
    if (!isVisible()) return;
    if (!context_.settings.MessageWaiting(kManagerReceiver)) return;
    for (const std::string& text : context_.settings.MessageQueue(kManagerReceiver, -1))
        HandleMessage(text);
}

void frmMain::UpdateTitle() {
    const bool modified = CodeEdit1->Modified();
    if (modified && windowTitle() != kModifiedTitle)
        setWindowTitle(kModifiedTitle);
    else if (!modified && windowTitle() != kTitle)
        setWindowTitle(kTitle);
}

void frmMain::StopLooking() {
    if (wake_) wake_->Stop();
    Timer1.SetEnabled(false);
}

void frmMain::ChangeServiceButton() {
    ApplyServiceButtons(cronsage::ChangeServiceButton(buttons_, context_.seams.serviceRunning()));
}

void frmMain::ApplyServiceButtons(ServiceButtons buttons) {
    buttons_ = buttons;
    Button("servicestart")->setVisible(buttons.start);
    Button("servicestop")->setVisible(buttons.stop);
    // The pause button pauses a running service and continues a paused one.
    QAction* pause = Button("servicepause");
    pause->setVisible(buttons.stop || buttons.paused);
    pause->setCheckable(true);
    pause->setChecked(buttons.paused);
    pause->setToolTip(CommandToolTip(buttons.paused ? *mnuServiceContinue : *mnuServicePause));
    if (!runner_->Busy()) SetServiceCommandsEnabled(true);
}

void frmMain::HandleMessage(const std::string& text) {
    const ManagerMessage message = ReadManagerMessage(text);
    switch (message.kind) {
    case ManagerMessage::Kind::Error:
        // The run is in the history before the service reports it.
        RefreshRunColumns();
        if (!isActiveWindow() && context_.seams.notify && message.report.number != 0)
            context_.seams.notify("Cronsage: " + message.report.proc + " failed",
                                  ErrorBoxText(message.report));
        ShowScriptError(message.report);
        break;
    case ManagerMessage::Kind::Status:
        ApplyServiceButtons(ApplyServiceStatus(buttons_, message.argument));
        break;
    case ManagerMessage::Kind::MalformedError:
        LogLine("ignored " + message.problem + ": \"" + text + "\"");
        break;
    case ManagerMessage::Kind::Reload:
        ReloadReplacedData();
        break;
    case ManagerMessage::Kind::Ignored:
        break;
    }
}

void frmMain::ReloadReplacedData() {
    RefreshOperationList();
    RefreshRunColumns();
    // Edits not yet stored are the user's: they stay unless the user lets
    // the restored script replace them.
    if (CodeEdit1->Modified() &&
        MsgBox("The data was restored or reset by another program.\r\n\r\nLoad the restored "
               "script and lose your changes to the script?",
               kTitle.toStdString(), vbYesNo | vbDefaultButton2, vbQuestion) != vbYes)
        return;
    CodeEdit1->SetScriptLanguage(LanguageWord(context_.settings.ReadSettings().settings));
    CodeEdit1->SetText(QString::fromStdString(
        LoadScriptText(context_.settings, CodeEdit1->ScriptLanguage().toStdString())));
    CodeEdit1->SetModified(false);
    CheckStoredScript();
    RefreshScriptMenu();
    SetSyntaxColors();
}
} // namespace cronsage
