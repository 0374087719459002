/*
 * Runs procedures of the stored script in a worker process and turns what goes wrong into one
 * error form for the caller, the log and the manager. UpdateScript loads the code and keeps a
 * rejection in loadError_; while that is set, Run refuses calls without touching the worker. Both
 * RunProcedure overloads go through Run, which passes a failed outcome through Describe, hands the
 * result to the caller's ended callback and then to Report or the log. Report picks the manager or
 * the log anew each time by asking managerRunning_.
 */
#include "service/clsServiceHost.h"

#include "base/modText.h"
#include "script/core/AutomationErrors.h"
#include "service/modServiceLog.h"
#include "shared/MessageVocabulary.h"
#include "shared/ScriptLanguage.h"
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

} // namespace

std::string NotLoadedText(const ScriptErrorInfo& loadError) {
    std::string text = "Not run: the script does not load";
    if (loadError.line > 0) {
        text += ": line " + std::to_string(loadError.line);
        if (loadError.column > 0) text += ", column " + std::to_string(loadError.column);
    }
    return text + ": " + loadError.description;
}

clsServiceHost::clsServiceHost(clsDBSettings& settings, std::chrono::seconds runTimeLimit,
                               const std::atomic<int>* stopRequest)
    : settings_(settings) {
    // The log sink, time limit and stop flag are set before UpdateScript, because loading the
    // script already runs under them.
    worker_.OnLog = [](const std::string& line) { LogInfo(line); };
    SetRunTimeLimit(runTimeLimit);
    SetStopRequest(stopRequest);
    UpdateScript();
}

clsServiceHost::~clsServiceHost() {
    EndScript();
}

void clsServiceHost::SetRunTimeLimit(std::chrono::seconds limit) {
    // Zero and negative limits both become 0, which means no limit.
    runTimeLimit_ = limit.count() > 0 ? limit : std::chrono::seconds(0);
    worker_.SetTimeLimit(runTimeLimit_);
}

void clsServiceHost::SetStopRequest(const std::atomic<int>* flag) {
    stopRequest_ = flag;
    worker_.SetStopRequest(flag);
}

void clsServiceHost::UpdateScript() {
    const DbValue language = settings_.GetSetting("Language");
    if (language.kind() != DbValue::Kind::Text) return; // keeps its previous code
    const auto known = ParseScriptLanguage(language.text());
    if (!known) {
        LogError("the stored script language " + LogValue(language.text()) +
                 " is unknown: the script loaded before stays");
        return;
    }
    const std::string name(ScriptLanguageName(*known));
    // Reached only with a known language, so an unusable setting leaves the loaded script, its
    // language and its load error as they were. From here the old load error has to go, or Run
    // would keep refusing calls after a good load.
    loadError_.reset();
    language_ = name;
    const DbValue code = settings_.GetSetting(ScriptTextColumn(*known));
    // A code setting that is not text, such as a null, is loaded as an empty script.
    const auto loaded =
        worker_.Load(name, code.kind() == DbValue::Kind::Text ? code.text() : std::string());
    if (loaded.ok()) return;
    const ScriptErrorInfo error = Describe(loaded);
    // A script the engine rejects is reported now, where its line and column
    // mean something, and not later as a procedure that seems to be missing.
    // A worker that could not start or died is only reported: the next run
    // starts another and loads the script again.
    if (loaded.ending == clsEngineWorker::Ending::Returned) loadError_ = error;
    Report(ReportOf("(loading the stored " + name + " script)", error));
}

void clsServiceHost::EndScript() {
    worker_.End();
}

ScriptErrorInfo clsServiceHost::Describe(const clsEngineWorker::Outcome& outcome) const {
    ScriptErrorInfo error = outcome.error;
    using Ending = clsEngineWorker::Ending;
    // In these two cases the run was cut short, so the worker's own error, with any line and
    // column, is dropped for one that names the cause. Other endings keep the error the worker
    // gave.
    if (outcome.ending == Ending::TimeLimit || outcome.ending == Ending::Stopped) {
        error = {};
        error.number = autoErr::kUserInterrupt;
        error.source = "Cronsage service";
    }
    // request holds the signal's number; a value other than SIGUSR1 reads as a stop.
    if (outcome.ending == Ending::Stopped)
        error.description = outcome.request == SIGUSR1
                                ? "the service was paused while the procedure ran"
                                : "the service was stopped while the procedure ran";
    else if (outcome.ending == Ending::TimeLimit)
        error.description = "the procedure ran longer than the time limit of " +
                            std::to_string(runTimeLimit_.count()) +
                            " seconds (RunTimeLimit in cronsage.conf)";
    return error;
}

ErrorReport clsServiceHost::ReportOf(const std::string& procedureText,
                                     const ScriptErrorInfo& error) const {
    return ErrorReport{procedureText, error.number, error.line,
                       error.column,  error.source, error.description};
}

void clsServiceHost::RunProcedure(const std::string& procedureText,
                                  const std::function<void(const ScriptErrorInfo&)>& ended,
                                  bool reportFailure) {
    // Run calls the lambda before it returns, so capturing by reference is enough.
    Run(
        procedureText, [&] { return worker_.Run(procedureText); }, ended, reportFailure);
}

void clsServiceHost::RunProcedure(const OperationCall& call,
                                  const std::function<void(const ScriptErrorInfo&)>& ended,
                                  bool reportFailure) {
    if (!call.asValues) return RunProcedure(call.statement, ended, reportFailure);
    Run(
        call.statement, [&] { return worker_.Call(call.procedure, call.arguments); }, ended,
        reportFailure);
}

void clsServiceHost::Run(const std::string& procedureText,
                         const std::function<clsEngineWorker::Outcome()>& call,
                         const std::function<void(const ScriptErrorInfo&)>& ended,
                         bool reportFailure) {
    // reportFailure plays no part here: UpdateScript reported the load error once, and each
    // refused run adds just a log line and the call of ended.
    if (loadError_) {
        LogError("not run, the script did not load (error " + std::to_string(loadError_->number) +
                 " at line " + std::to_string(loadError_->line) + ", column " +
                 std::to_string(loadError_->column) + "): " + LogValue(procedureText));
        // The refused run goes into the history like any other, with the
        // load error's number and place, so the manager shows why.
        if (ended) {
            ScriptErrorInfo refused = *loadError_;
            refused.description = NotLoadedText(*loadError_);
            ended(refused);
        }
        return;
    }
    const auto outcome = call();
    if (outcome.ok()) {
        if (ended) ended({});
        return;
    }
    const ScriptErrorInfo error = Describe(outcome);
    // ended comes before the report, so the caller can put the run on record before the manager
    // hears of it.
    if (ended) ended(error);
    if (reportFailure) {
        Report(ReportOf(procedureText, error));
        return;
    }
    LogError("failed, tried again later: " + LogValue(procedureText) + ": error " +
             std::to_string(error.number) + " " + LogValue(error.description));
}

void clsServiceHost::ReportRefusal(const std::string& procedure, const std::string& why) {
    // Line and column are 0 because no script code was reached.
    Report(ErrorReport{procedure, kRefusedNumber, 0, 0, std::string(kServiceRefusalSource),
                       "not run: " + why});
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
    // A failed post is logged and goes no further; the script's failure is written to the log
    // below either way, so it is not lost with the message.
    if (const DbStatus posted = settings_.Message(kManagerReceiver, report.Text()); !posted)
        LogError("the report cannot be posted to the manager: " + posted.message());
    LogError("reported to the manager: " + LogValue(report.proc) + ": error " +
             std::to_string(report.number) + " " + LogValue(report.description));
}

} // namespace cronsage
