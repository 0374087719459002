#include "service/clsServiceHost.h"

#include "script/core/AutomationErrors.h"
#include "service/modServiceLog.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBSettings.h"
#include "shared/modErrorBox.h"
#include "shared/modMessageBox.h"

#include <csignal>

namespace cronsage {

namespace {

// The number and source of a run the service refused itself: the run-time's
// "Invalid procedure call or argument", which the manager shows like any
// script error.
constexpr std::int32_t kRefusedNumber = 5;
constexpr const char* kRefusedSource = "Cronsage service";

} // namespace

clsServiceHost::clsServiceHost(clsDBSettings& settings, std::chrono::seconds runTimeLimit,
                               const std::atomic<int>* stopRequest)
    : settings_(settings) {
    ScriptControl1.Host().log = [](const std::string& line) { LogInfo(line); };
    SetRunTimeLimit(runTimeLimit);
    SetStopRequest(stopRequest);
    UpdateScript();
}

clsServiceHost::~clsServiceHost() {
    EndScript();
}

void clsServiceHost::SetRunTimeLimit(std::chrono::seconds limit) {
    runTimeLimit_ = limit.count() > 0 ? limit : std::chrono::seconds(0);
    ScriptControl1.SetTimeLimit(runTimeLimit_);
}

void clsServiceHost::SetStopRequest(const std::atomic<int>* flag) {
    stopRequest_ = flag;
    ScriptControl1.SetInterrupt(flag);
}

void clsServiceHost::UpdateScript() {
    const DbValue language = settings_.GetSetting("Language");
    if (language.kind() != DbValue::Kind::Text) return; // keeps its previous code
    ScriptControl1.Reset();
    loadError_.reset();
    ScriptControl1.SetAllowUI(false);
    ScriptControl1.SetUseSafeSubset(false);
    if (!ScriptControl1.SetLanguage(language.text())) {
        ScriptControl1.ClearError();
        return;
    }
    const DbValue code = settings_.GetSetting(language.text() + "Text");
    if (code.kind() == DbValue::Kind::Text && !ScriptControl1.AddCode(code.text())) {
        // Reported now, where its line and column mean something, and not
        // later as a procedure that seems to be missing.
        loadError_ = ScriptControl1.Error();
        ScriptControl1.ClearError();
        Report(Describe("(loading the stored " + language.text() + " script)", *loadError_));
        return;
    }
    ScriptControl1.ClearError();
}

void clsServiceHost::EndScript() {
    ScriptControl1.Reset();
    ScriptControl1.ClearError();
}

ErrorReport clsServiceHost::Describe(const std::string& procedureText,
                                     ScriptErrorInfo error) const {
    if (error.number == autoErr::kUserInterrupt) {
        const int request = stopRequest_ ? stopRequest_->load() : 0;
        if (request == SIGUSR1)
            error.description = "the service was paused while the procedure ran";
        else if (request != 0)
            error.description = "the service was stopped while the procedure ran";
        else if (runTimeLimit_.count() > 0)
            error.description = "the procedure ran longer than the time limit of " +
                                std::to_string(runTimeLimit_.count()) +
                                " seconds (RunTimeLimit in cronsage.conf)";
    }
    return ErrorReport{procedureText, error.number, error.line,
                       error.column,  error.source, error.description};
}

void clsServiceHost::RunProcedure(const std::string& procedureText,
                                  const std::function<void(const ScriptErrorInfo&)>& ended) {
    if (loadError_) {
        LogError("not run, the script did not load (error " + std::to_string(loadError_->number) +
                 " at line " + std::to_string(loadError_->line) + ", column " +
                 std::to_string(loadError_->column) + "): " + LogValue(procedureText));
        return;
    }
    if (ScriptControl1.ExecuteStatement(procedureText)) {
        ScriptControl1.ClearError();
        if (ended) ended({});
        return;
    }
    const ScriptErrorInfo error = ScriptControl1.Error();
    ScriptControl1.ClearError();
    const ErrorReport report = Describe(procedureText, error);
    if (ended) {
        ScriptErrorInfo outcome = error;
        outcome.description = report.description;
        ended(outcome);
    }
    Report(report);
}

void clsServiceHost::ReportRefusal(const std::string& procedure, const std::string& why) {
    Report(ErrorReport{procedure, kRefusedNumber, 0, 0, kRefusedSource, "not run: " + why});
}

void clsServiceHost::SetManagerProbe(std::function<bool()> managerRunning) {
    managerRunning_ = std::move(managerRunning);
}

void clsServiceHost::Report(const ErrorReport& report) {
    if (!managerRunning_ || !managerRunning_()) {
        // The service's box face writes it to the log; nobody is waited for.
        MsgBox(ErrorBoxText(report), kErrorBoxTitle, vbOKOnly, vbCritical);
        return;
    }
    settings_.Message(kManagerReceiver, report.Text());
    LogError("reported to the manager: " + LogValue(report.proc) + ": error " +
             std::to_string(report.number) + " " + LogValue(report.description));
}

} // namespace cronsage
