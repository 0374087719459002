/*
 * Recognises a command line that asks for one operation, runs that operation once and turns the
 * outcome into an exit status. RunOnceFromCommandLine checks the arguments and settles the data
 * folder, then RunOnce opens the database, fills an OperationHost with callbacks and starts the
 * operation through a clsOperationList. The run callback records the start, has the clsServiceHost
 * run the procedure and records the end. The callbacks and RunOnce share the local status, while
 * the signal handler and the host share gStopRequest.
 */
#include "service/modRunOnce.h"

#include "service/clsOperationList.h"
#include "service/clsServiceHost.h"
#include "service/modServiceLog.h"
#include "shared/MessageVocabulary.h"
#include "shared/ScriptLanguage.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modConfig.h"
#include "shared/modDataFolder.h"
#include "shared/modRunHistory.h"

#include <QCoreApplication>
#include <atomic>
#include <charconv>
#include <csignal>
#include <iostream>
#include <string>

namespace cronsage {

namespace {

// Zero while no stop is asked for, afterwards the number of the signal, such as 15 for SIGTERM.
// The host is given its address.
std::atomic<int> gStopRequest{0};

extern "C" void OnStopSignal(int signal) {
    gStopRequest.store(signal);
}

int Usage(std::string_view why) {
    std::cerr << "CronsageSvc: " << why << "\nUsage: CronsageSvc " << kRunOnceOption
              << " ID [--data DIR]\n";
    return kRunOnceUsage;
}

// The callbacks capture locals by reference and status is read right after StartOperation, so a
// run counts only if it finishes inside that call.
int RunOnce(const std::string& dataFolder, std::int64_t id, const Clock& clock) {
    clsDBConnection connection(dataFolder);
    if (!connection.isOpen()) {
        std::cerr << "CronsageSvc: the database " << DatabasePath(dataFolder)
                  << " cannot be opened: " << connection.lastErrorDescription() << '\n';
        return kRunOnceFailure;
    }
    (void)EnsureRunHistory(connection.database());
    clsDBSettings settings(connection);

    // A stop or an interrupt ends the worker and is recorded, as in the service.
    struct sigaction action {};
    // The flags stay zero, so SA_RESTART is off and a blocking system call that the signal
    // interrupts can return with EINTR instead of carrying on unnoticed.
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    const RunTimeLimitSetting limit = RunTimeLimit(dataFolder);
    if (!limit.problem.empty()) LogError(limit.problem);
    clsServiceHost host(settings, std::chrono::seconds(limit.seconds), &gStopRequest);
    // The error is for whoever asked for this run, on standard error, not
    // for a manager that happens to run.
    host.SetManagerProbe([] { return false; });

    // Starts as failure, so every path on which the script reports no outcome, such as a refusal,
    // ends with 1.
    int status = kRunOnceFailure;
    OperationHost operationHost;
    operationHost.language = [&] {
        return ParseScriptLanguage(settings.GetSetting("Language").toText());
    };
    operationHost.log = [](const std::string& line) { LogInfo(line); };
    operationHost.refuse = [&](const std::string& procedure, const std::string& why) {
        host.ReportRefusal(procedure, why);
    };
    operationHost.run = [&](std::int64_t runId, const OperationCall& call) {
        const std::string& statement = call.statement;
        const QDateTime started = clock.Now();
        // The start is recorded before the script may do anything. If that fails, the callback
        // returns without running it and status keeps its failure value.
        const RunMark mark =
            BeginRun(connection, kServiceReceiver, 0, {runId, started, {}, 0, {}, statement});
        if (!mark.failure.empty()) {
            std::cerr << "CronsageSvc: operation " << runId
                      << " not run, its start cannot be recorded: " << mark.failure << '\n';
            return;
        }
        host.RunProcedure(call, [&](const ScriptErrorInfo& outcome) {
            // Failing to record the end is only logged: the exit status still tells how the script
            // went, 0 for error number 0 and 3 for any other number.
            const std::string why = FinishRun(
                connection, mark,
                {runId, started, clock.Now(), outcome.number, outcome.description, statement});
            if (!why.empty())
                LogError("the run of operation " + std::to_string(runId) +
                         " was not recorded: " + why);
            status = outcome.number == 0 ? kRunOnceSuccess : kRunOnceScriptError;
        });
    };

    clsOperationList operations(connection, operationHost, clock);
    const auto load = operations.LoadOperations(id);
    clsOperation* operation = operations.Item(id);
    // The most telling reason comes first: a failed load, then the first entry the load skipped,
    // and only then a missing operation.
    if (!load.ok || operation == nullptr) {
        std::cerr << "CronsageSvc: operation " << id << " cannot be run: ";
        if (!load.ok)
            std::cerr << load.error;
        else if (!load.skipped.empty())
            std::cerr << load.skipped.front();
        else
            std::cerr << "there is no such operation";
        std::cerr << '\n';
        return kRunOnceFailure;
    }
    // Has to come before StartOperation, since the stored operation may be disabled.
    operation->SetEnabled(true);
    operations.StartOperation(id);
    return status;
}

} // namespace

// The option counts only as the first argument; otherwise the empty result lets the caller go on
// with its own options.
std::optional<int> RunOnceFromCommandLine(int argc, char** argv, const Clock& clock) {
    if (argc < 2 || std::string_view(argv[1]) != kRunOnceOption) return std::nullopt;
    std::optional<std::int64_t> id;
    std::string dataFolder;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A "--data" with no value after it falls through to the last branches and ends as a usage
        // error, as a bad ID or an unexpected argument. When the folder is given twice, the later
        // one wins.
        if (arg == "--data" && i + 1 < argc) {
            dataFolder = WithTrailingSlash(argv[++i]);
        } else if (arg.starts_with("--data=")) {
            dataFolder = WithTrailingSlash(arg.substr(7));
        } else if (!id) {
            std::int64_t value = 0;
            const auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
            // from_chars stops at the first character that does not fit, so "12x" is caught by the
            // end test, a number too large for 64 bits by the error, and 0 or -3 by the range
            // test.
            if (error != std::errc() || end != arg.data() + arg.size() || value < 1)
                return Usage("'" + std::string(arg) + "' is not an operation ID");
            id = value;
        } else {
            return Usage("unexpected argument '" + std::string(arg) + "'");
        }
    }
    if (!id) return Usage("missing operation ID");
    // Made only after the arguments are accepted, and alive until RunOnce has returned.
    QCoreApplication app(argc, argv);
    if (dataFolder.empty()) {
        const DataFolderPlace& place = ThisDataFolder();
        if (const DataFolderReady ready = PrepareDataFolder(place); !ready.error.empty()) {
            std::cerr << "CronsageSvc: " << ready.error << '\n';
            return kRunOnceFailure;
        }
        dataFolder = place.dataFolder;
    }
    return RunOnce(dataFolder, *id, clock);
}

} // namespace cronsage
