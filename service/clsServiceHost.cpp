#include "service/clsServiceHost.h"

#include "service/modServiceLog.h"
#include "shared/ErrorReport.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBSettings.h"
#include "shared/modErrorBox.h"
#include "shared/modMessageBox.h"
#include "shared/modProcess.h"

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

void clsServiceHost::RunProcedure(const std::string& procedureText,
                                  const std::function<void(const ScriptErrorInfo&)>& ended) {
    if (ScriptControl1.ExecuteStatement(procedureText)) {
        ScriptControl1.ClearError();
        if (ended) ended({});
        return;
    }
    const ScriptErrorInfo error = ScriptControl1.Error();
    ScriptControl1.ClearError();
    if (ended) ended(error);
    const ErrorReport report{procedureText, error.number, error.line,
                             error.column,  error.source, error.description};
    if (CountProcesses(kManagerReceiver) < 1) {
        // The service's box face writes it to the log; nobody is waited for.
        MsgBox(ErrorBoxText(report), kErrorBoxTitle, vbOKOnly, vbCritical);
        return;
    }
    settings_.Message(kManagerReceiver, report.Text());
    LogError("procedure failed, reported to the manager: " + procedureText + ": error " +
             std::to_string(error.number) + " " + error.description);
}

} // namespace cronsage
