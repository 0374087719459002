#include "service/WindowsService.h"

#include "base/modText.h"
#include "service/clsLogSummary.h"
#include "service/clsOperationList.h"
#include "service/clsRunPolicy.h"
#include "service/clsServiceHost.h"
#include "service/modServiceLog.h"
#include "shared/MessageVocabulary.h"
#include "shared/MessageWake.h"
#include "shared/ScriptLanguage.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/clsInstanceLock.h"
#include "shared/modCommon.h"
#include "shared/modConfig.h"
#include "shared/modDesktopNotify.h"
#include "shared/modRunHistory.h"

#include <QTimer>
#include <charconv>

namespace cronsage {

namespace {

// A message quoted in the log: one line, not endless.
std::string Quoted(const std::string& text) {
    return LogValue(text);
}

} // namespace

std::optional<std::int64_t> OperationIdOf(const std::string& argument) {
    const std::string_view digits = Trimmed(argument);
    if (digits.empty()) return std::nullopt;
    const char* begin = digits.data();
    const char* end = digits.data() + digits.size();
    if (*begin == '+') ++begin;
    std::int64_t id = 0;
    auto [ptr, ec] = std::from_chars(begin, end, id);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return id;
}

WindowsService::WindowsService(std::string appFolder, const Clock& clock)
    : appFolder_(std::move(appFolder)), clock_(clock), notifier_(DesktopNotify),
      drainContext_(std::make_unique<QObject>()) {
    ServiceTimer.SetInterval(kTickMs);
    ServiceTimer.OnTicking = [this] { ProcessMessages(); };
    Controller.OnStopService = [this] { StopService(); };
    Controller.OnPauseService = [this] { return PauseService(); };
    Controller.OnContinueService = [this] { return ContinueService(); };

    operationHost_.post = [this](const std::string& message) { PostToSelf(message); };
    operationHost_.language = [this]() -> std::optional<ScriptLanguage> {
        if (!settings_ || !connection_) return std::nullopt;
        // Asked before every run: only the one column, not the row with both
        // scripts.
        return ParseScriptLanguage(settings_->GetSetting("Language").toText());
    };
    operationHost_.run = [this](std::int64_t id, const OperationCall& call) {
        const std::string& statement = call.statement;
        if (!host_ || !connection_) return;
        RunRecord run = admitted_;
        run.operationId = id;
        run.started = clock_.Now();
        run.procedure = statement;
        // The request leaves the queue in the unit that puts the run on
        // record: a crash from here on finds the run marked, never the
        // request again.
        const RunMark mark = BeginRun(*connection_, kServiceReceiver, requestId_, run);
        if (!mark.failure.empty()) {
            LogError("operation " + std::to_string(id) + " not run now, its start cannot be " +
                     "recorded: " + mark.failure + "; the request stays queued");
            requestBlocked_ = true;
            return;
        }
        requestId_ = 0;
        if (policy_) policy_->Began(id, run.started);
        host_->RunProcedure(
            call, [&](const ScriptErrorInfo& outcome) { RecordRunOf(mark, run, outcome); },
            reportFailure_);
    };
    operationHost_.due = [this](std::int64_t id, const QDateTime& due) {
        if (policy_) policy_->Due(id, due);
    };
    operationHost_.refuse = [this](const std::string& procedure, const std::string& why) {
        if (host_) host_->ReportRefusal(procedure, why);
    };
    // While operations load, their complaints (a schedule that cannot be
    // armed) go into the load's summary instead of a line each.
    operationHost_.log = [this](const std::string& line) {
        if (loadLog_)
            loadLog_->Add(line);
        else
            LogInfo(line);
    };
}

WindowsService::~WindowsService() {
    ServiceTimer.SetEnabled(false);
    wake_.reset();
    policy_.reset();
    operations_.reset();
    host_.reset();
    settings_.reset();
    connection_.reset();
}

bool WindowsService::ManagerRunning() const {
    return clsInstanceLock::IsHeld(appFolder_ + std::string(kManagerLockFile));
}

void WindowsService::PostToManager(std::string_view message) {
    if (const DbStatus posted = settings_->Message(kManagerReceiver, message); !posted)
        LogError("the manager cannot be told " + Quoted(std::string(message)) + ": " +
                 posted.message());
}

ServiceError WindowsService::InitializeService() {
    connection_ =
        std::make_unique<clsDBConnection>(appFolder_, DbConnectionOptions{busyTimeoutMs_, {}});
    if (!connection_->isOpen()) {
        const std::string why = connection_->lastErrorDescription();
        connection_.reset();
        return {errStartFailed, "The database " + DatabasePath(appFolder_) + " cannot be opened" +
                                    (why.empty() ? "" : ": " + why) + "."};
    }
    settings_ = std::make_unique<clsDBSettings>(*connection_);
    operations_ = std::make_unique<clsOperationList>(*connection_, operationHost_, clock_);
    Controller.StartService();
    const RunTimeLimitSetting limit = RunTimeLimit(appFolder_);
    if (!limit.problem.empty()) LogError(limit.problem);
    host_ = std::make_unique<clsServiceHost>(*settings_, std::chrono::seconds(limit.seconds),
                                             &clsServiceController::PendingRequest());
    host_->SetManagerProbe([this] { return ManagerRunning(); });
    policy_ = std::make_unique<clsRunPolicy>(
        *connection_, *operations_, clock_,
        clsRunPolicy::Hooks{[this](const std::string& message) { PostToSelf(message); },
                            [this] { return ManagerRunning(); },
                            [this](const std::string& summary, const std::string& body) {
                                return notifier_ && notifier_(summary, body);
                            }});

    clsLogSummary summary;
    loadLog_ = &summary;
    const auto load = operations_->LoadOperations(-1);
    loadLog_ = nullptr;
    if (!load.ok) {
        policy_.reset();
        operations_.reset();
        host_.reset();
        settings_.reset();
        connection_.reset();
        return {errStartFailed, "The database " + DatabasePath(appFolder_) +
                                    " cannot be read: " + load.error + "."};
    }
    for (const auto& line : load.skipped)
        summary.Add(line);
    for (const auto& line : summary.Take())
        LogError(line);
    if (const int interrupted = RecoverInterruptedRuns(*connection_); interrupted > 0)
        LogError(std::to_string(interrupted) + (interrupted == 1 ? " run was" : " runs were") +
                 " interrupted when the service last ended; recorded, not run again");
    // Moments that passed while the service was not running.
    policy_->AtStart();
    wake_ = std::make_unique<MessageWake>(*connection_, appFolder_, ServiceTimer);
    // Through the event loop, never inside the start: the service reports
    // ready first, and a stop between runs is seen.
    wake_->OnLook = [this] { ScheduleDrain(); };
    wake_->OnLog = [](const std::string& line) { LogLine(LogLevel::Warning, line); };
    wake_->Start(messageWatch_);

    int enabled = 0;
    for (const auto& op : operations_->Items())
        enabled += op->Enabled() ? 1 : 0;
    LogInfo("started: " + std::to_string(load.loaded) + " operations loaded, " +
            std::to_string(enabled) + " enabled");
    Controller.NotifyReady();
    return {};
}

void WindowsService::TerminateService() {
    if (!settings_) return;
    Controller.NotifyStopping();
    for (const std::string& message : unposted_)
        LogError("not run, the service stopped while the database was locked: " + Quoted(message));
    unposted_.clear();
    if (host_) host_->EndScript();
    wake_.reset();
    policy_.reset();
    operations_.reset(); // Clear, then release
    host_.reset();
    settings_.reset();
    connection_.reset();
    LogInfo("stopped");
    if (OnTerminated) OnTerminated();
}

void WindowsService::StopService() {
    ServiceTimer.SetEnabled(false);
    TerminateService();
}

bool WindowsService::PauseService() {
    if (!settings_) return false;
    operations_->Clear();
    if (host_) host_->EndScript();
    paused_ = true;
    if (ManagerRunning()) PostToManager(kMessageStatusPaused);
    Controller.NotifyStatus("Paused");
    LogInfo("paused");
    return true;
}

bool WindowsService::ContinueService() {
    if (!settings_) return false;
    host_->UpdateScript();
    paused_ = false;
    ReportLoad("continue", -1);
    // Moments of the pause were paused, not missed.
    policy_->Baseline(-1);
    if (ManagerRunning()) PostToManager(kMessageStatusResumed);
    Controller.NotifyStatus("Running");
    LogInfo("continued: " + std::to_string(operations_->Count()) + " operations loaded");
    return true;
}

void WindowsService::RecordRunOf(const RunMark& mark, RunRecord run,
                                 const ScriptErrorInfo& outcome) {
    if (!connection_) return;
    run.ended = clock_.Now();
    run.number = outcome.number;
    run.description = outcome.description;
    // A retry is kept before the try is on record, so whoever sees the try
    // sees the retry too.
    if (policy_ && operations_)
        if (const clsOperation* op = operations_->Item(run.operationId))
            policy_->Ended(*op, run, outcome.line);
    const std::string why = FinishRun(*connection_, mark, run);
    if (!why.empty())
        LogError("the run of operation " + std::to_string(run.operationId) +
                 " was not recorded: " + why);
}

void WindowsService::ReportLoad(const char* occasion, std::int64_t id) {
    clsLogSummary summary;
    loadLog_ = &summary;
    const auto load = operations_->LoadOperations(id);
    loadLog_ = nullptr;
    if (!load.ok)
        LogError(std::string(occasion) + ": " + load.error + "; the service keeps running");
    for (const auto& line : load.skipped)
        summary.Add(line);
    for (const auto& line : summary.Take())
        LogError(line);
}

void WindowsService::PostToSelf(const std::string& message) {
    if (!settings_) return;
    unposted_.push_back(message);
    if (PostWaiting()) ScheduleDrain();
}

bool WindowsService::PostWaiting() {
    while (!unposted_.empty() && settings_) {
        const std::string& message = unposted_.front();
        if (const DbStatus posted = settings_->Message(kServiceReceiver, message); !posted) {
            if (!postsWaited_)
                LogError("due " + Quoted(message) + " waits: it cannot be queued (" +
                         posted.message() + "); tried again every second");
            postsWaited_ = true;
            if (!retryPending_) {
                // A second later, whatever else wakes the service.
                retryPending_ = true;
                QTimer::singleShot(1000, drainContext_.get(), [this] {
                    retryPending_ = false;
                    ProcessMessages();
                });
            }
            return false;
        }
        if (postsWaited_) LogInfo("queued after waiting: " + Quoted(message));
        unposted_.erase(unposted_.begin());
    }
    postsWaited_ = false;
    return true;
}

void WindowsService::ScheduleDrain() {
    if (drainPending_) return;
    drainPending_ = true;
    QMetaObject::invokeMethod(
        drainContext_.get(),
        [this] {
            drainPending_ = false;
            ProcessMessages();
        },
        Qt::QueuedConnection);
}

void WindowsService::ProcessMessages() {
    if (!settings_) return;
    // Never inside a running pass: a procedure that pumps events would
    // otherwise start the next run in the middle of its own.
    if (processing_) {
        passAgain_ = true;
        return;
    }
    // Due runs that waited for the lock go first, in their order.
    if (!PostWaiting()) return;
    if (!settings_->MessageWaiting(kServiceReceiver)) return;
    processing_ = true;
    passAgain_ = false;
    // A flood of malformed messages writes a few lines and a count.
    clsLogSummary ignored("messages ignored");
    ignoredLog_ = &ignored;
    // Read, not taken: each message leaves the queue once it has been
    // handled (a run's request with its start mark, the others in one delete
    // at the end of the pass or with the next run's mark), so whatever a
    // crash or a stop cuts off stays queued for the next pass.
    const auto waiting = settings_->PeekMessages(kServiceReceiver, -1);
    if (waiting.empty() && !settings_->TakeFailure().empty())
        LogError("messages not taken: " + settings_->TakeFailure() +
                 "; they stay queued for a later pass");
    std::int64_t handledThrough = 0;
    std::size_t left = 0; // messages a stop, a failed start or the service's end left queued
    for (std::size_t next = 0; next < waiting.size(); ++next) {
        // A stop or pause asked for between runs ends the pass at once.
        if (clsServiceController::PendingRequest().load() != 0) {
            left = waiting.size() - next;
            break;
        }
        requestId_ = waiting[next].id;
        requestBlocked_ = false;
        Dispatch(waiting[next].text);
        if (requestBlocked_) {
            left = waiting.size() - next;
            break;
        }
        handledThrough = waiting[next].id;
        if (!settings_) { // a handler stopped the service
            left = waiting.size() - next - 1;
            break;
        }
    }
    requestId_ = 0;
    ignoredLog_ = nullptr;
    for (const auto& line : ignored.Take())
        LogInfo(line);
    if (settings_ && handledThrough > 0 &&
        !settings_->DeleteMessagesThrough(kServiceReceiver, handledThrough))
        LogError(settings_->TakeFailure() + "; they may be handled again");
    if (left > 0)
        LogInfo(std::to_string(left) + (left == 1 ? " message stays" : " messages stay") +
                " queued for a later pass");
    processing_ = false;
    if (passAgain_ && settings_) ScheduleDrain();
}

void WindowsService::Ignored(const std::string& line) {
    if (ignoredLog_)
        ignoredLog_->Add(line);
    else
        LogInfo(line);
}

void WindowsService::Dispatch(const std::string& message) {
    std::string argument = message;
    const std::string verb = Lower(NextToken(argument, kVerbSeparator));
    const bool takesId =
        verb == kVerbUpdateOperation || verb == kVerbRemoveOperation || verb == kVerbStartOperation;
    std::optional<std::int64_t> id;
    if (takesId) {
        id = OperationIdOf(argument);
        if (!id) {
            Ignored("ignored message " + Quoted(message) + ": not an operation ID");
            return;
        }
    }
    if (verb == kVerbUpdateOperation) {
        // A new operation is loaded at once, but a paused service arms nothing.
        if (operations_->Exists(*id) || !paused_) ReportLoad("update operation", *id);
        // A changed schedule counts its moments from now on.
        policy_->Baseline(*id);
        LogInfo("operation " + std::to_string(*id) +
                (operations_->Exists(*id) ? " reloaded" : " not loaded"));
    } else if (verb == kVerbRemoveOperation) {
        if (operations_->Exists(*id)) {
            operations_->Remove(*id);
            policy_->Forget(*id);
            LogInfo("operation " + std::to_string(*id) + " removed");
        }
    } else if (verb == kVerbUpdateOperations) {
        if (paused_) {
            Ignored("ignored " + Quoted(message) + " while paused");
            return;
        }
        ReportLoad("update operations", -1);
        LogInfo("all operations reloaded: " + std::to_string(operations_->Count()));
    } else if (verb == kVerbUpdateScript) {
        operations_->StopOperations();
        const std::string before = host_->Language();
        host_->UpdateScript();
        LogInfo("script reloaded");
        // Argument lists are written in the language's literals: a switch
        // rewrites them, or every run would be refused until the next load.
        if (host_->Language() != before && !paused_) ReportLoad("language switch", -1);
    } else if (verb == kVerbStopOperations) {
        operations_->StopOperations();
    } else if (verb == kVerbStartOperation) {
        if (operations_->Exists(*id)) {
            const clsRunPolicy::Start start = policy_->Admit(*id, requestId_);
            if (!start.run) return; // recorded as skipped; the request is done with
            admitted_ = {};
            admitted_.late = start.late;
            admitted_.attempt = start.attempt;
            admitted_.attempts = start.attempts;
            reportFailure_ = start.reportFailure;
            operations_->StartOperation(*id);
        } else
            Ignored("ignored " + Quoted(message) + ": operation " + std::to_string(*id) +
                    " is not loaded");
    } else {
        Ignored("ignored unknown message " + Quoted(message));
    }
}

} // namespace cronsage
