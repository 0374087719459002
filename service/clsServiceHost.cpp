#include "service/clsServiceHost.h"

#include "shared/ErrorReport.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBSettings.h"
#include "shared/modMessageBox.h"
#include "shared/modProcess.h"
#include "service/modServiceLog.h"

namespace cronsage {

clsServiceHost::clsServiceHost(clsDBSettings& settings) : settings_(settings) {
    ScriptControl1.Host().log = [](const std::string& line) { LogInfo(line); };
    UpdateScript();
}

clsServiceHost::~clsServiceHost() {
    EndScript();
}

void clsServiceHost::UpdateScript() {
    const DbValue language = settings_.GetSetting("Language");
    if (language.kind() != DbValue::Kind::Text) return; // keeps its previous code
    ScriptControl1.Reset();
    ScriptControl1.SetAllowUI(false);
    ScriptControl1.SetUseSafeSubset(false);
    if (!ScriptControl1.SetLanguage(language.text())) {
        ScriptControl1.ClearError();
        return;
    }
    const DbValue code = settings_.GetSetting(language.text() + "Text");
    if (code.kind() == DbValue::Kind::Text) ScriptControl1.AddCode(code.text());
    ScriptControl1.ClearError();
}

void clsServiceHost::EndScript() {
    ScriptControl1.Reset();
    ScriptControl1.ClearError();
}

std::string clsServiceHost::ErrorBoxText(const std::string& procedureText,
                                         const ScriptErrorInfo& error) {
    std::string text = "An error occured while trying to run a scripted procedure.\r\n\r\n";
    text += "Procedure: " + procedureText + "\r\n";
    text += "Number: " + std::to_string(error.number) + "\r\n";
    if (!error.source.empty()) text += "Source: " + error.source + "\r\n";
    if (error.line > 0) text += "Line: " + std::to_string(error.line) + "\r\n";
    if (error.column > 0) text += "Column: " + std::to_string(error.column) + "\r\n";
    text += "Description: " + error.description + "\r\n";
    return text;
}

void clsServiceHost::RunProcedure(const std::string& procedureText) {
    if (ScriptControl1.ExecuteStatement(procedureText)) {
        ScriptControl1.ClearError();
        return;
    }
    const ScriptErrorInfo error = ScriptControl1.Error();
    ScriptControl1.ClearError();
    if (CountProcesses(kManagerReceiver) < 1) {
        // The service's box face writes it to the log; nobody is waited for.
        MsgBox(ErrorBoxText(procedureText, error), "Cronsage", vbOKOnly, vbCritical);
        return;
    }
    ErrorReport report{procedureText, error.number, error.line,
                       error.column,  error.source, error.description};
    settings_.Message(kManagerReceiver, report.Text());
    LogError("procedure failed, reported to the manager: " + procedureText + ": error " +
             std::to_string(error.number) + " " + error.description);
}

} // namespace cronsage
