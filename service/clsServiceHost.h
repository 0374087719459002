#pragma once

// The service's script host: the engine worker holding the shared script of
// the current language (clsEngineWorker: a process of its own, ended when a
// run passes its time limit or a stop comes), and the one place where a
// failed procedure call is reported, to the manager when it runs, otherwise
// into the log.

#include "service/clsEngineWorker.h"
#include "service/clsOperation.h"
#include "shared/ErrorReport.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace cronsage {

class clsDBSettings;

// The history's description of a run refused because the script does not
// load: "Not run: the script does not load: line 12, column 3: <why>".
std::string NotLoadedText(const ScriptErrorInfo& loadError);

class clsServiceHost {
public:
    // Loads the stored script (UpdateScript), as the hidden form's load did,
    // under the run-time limit and stop request (see the setters below).
    explicit clsServiceHost(clsDBSettings& settings,
                            std::chrono::seconds runTimeLimit = std::chrono::seconds(0),
                            const std::atomic<int>* stopRequest = nullptr);
    // Resets the engine (EndScript).
    ~clsServiceHost();
    clsServiceHost(const clsServiceHost&) = delete;
    clsServiceHost& operator=(const clsServiceHost&) = delete;

    // Resets the engine and loads the stored script of the current language.
    // A script the engine rejects (a syntax error) is reported once, with its
    // line and column; until the next load, runs are refused with a line in
    // the log and a history row (NotLoadedText) instead of failing on a
    // missing procedure.
    void UpdateScript();
    // Drops all code and ends the worker.
    void EndScript();
    // Executes one statement; a failure is reported and never reaches the caller.
    // ended, when given, learns the outcome (number 0: it worked) before
    // anyone is told of a failure. reportFailure false: a failure goes to
    // ended and the log only (a try that another try follows).
    void RunProcedure(const std::string& procedureText,
                      const std::function<void(const ScriptErrorInfo&)>& ended = {},
                      bool reportFailure = true);
    // Calls an operation's procedure with its arguments as values (as its
    // statement when they are not); reported as its statement.
    void RunProcedure(const OperationCall& call,
                      const std::function<void(const ScriptErrorInfo&)>& ended = {},
                      bool reportFailure = true);
    // Reports a run refused before its statement was built: `procedure` names
    // the operation, `why` the value that could not be used.
    void ReportRefusal(const std::string& procedure, const std::string& why);

    // The longest one run (or the loading of the script) may take; 0: no limit.
    void SetRunTimeLimit(std::chrono::seconds limit);
    // A flag set (to the signal's number) when a stop or pause request
    // arrives: a running procedure's worker is ended at once and the run
    // fails with an error saying so.
    void SetStopRequest(const std::atomic<int>* flag);
    // Whether the manager of this app folder runs: a failure is then sent to
    // it; otherwise (and without a probe) it goes to the log.
    void SetManagerProbe(std::function<bool()> managerRunning);

    // The load error of the stored script, when it did not load.
    const std::optional<ScriptErrorInfo>& LoadError() const { return loadError_; }

    // The language of the loaded script ("VBScript", "JScript"); empty
    // before the first load.
    const std::string& Language() const { return language_; }
    // The worker's process ID while one runs, else 0.
    pid_t WorkerId() const { return worker_.WorkerId(); }

private:
    ScriptErrorInfo Describe(const clsEngineWorker::Outcome& outcome) const;
    ErrorReport ReportOf(const std::string& procedureText, const ScriptErrorInfo& error) const;
    void Report(const ErrorReport& report);
    void Run(const std::string& procedureText,
             const std::function<clsEngineWorker::Outcome()>& call,
             const std::function<void(const ScriptErrorInfo&)>& ended, bool reportFailure);

    clsDBSettings& settings_;
    std::chrono::seconds runTimeLimit_{0};
    const std::atomic<int>* stopRequest_ = nullptr;
    std::function<bool()> managerRunning_;
    std::optional<ScriptErrorInfo> loadError_;
    std::string language_;
    clsEngineWorker worker_;
};

} // namespace cronsage
