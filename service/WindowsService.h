#pragma once

// The running service: its controller and message timer, and the program-wide
// objects from the start sequence to the stop sequence (connection, settings
// and queue, operation list, script host). Start, pause, continue and stop
// are its run cycle. A pass over the queue takes every waiting message: when
// the database was written (messages from the other programs, MessageWake),
// and at once, as a queued call on the event loop, after the service posted
// to its own queue. The 200 ms tick runs only where the app folder cannot be
// watched.

#include "script/core/ScriptEngine.h"
#include "service/clsOperation.h"
#include "service/clsServiceController.h"
#include "service/modCommandLine.h"
#include "shared/Clock.h"
#include "shared/IntervalTimer.h"
#include "shared/clsDBConnection.h"
#include "shared/modRunHistory.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cronsage {

class MessageWake;
class clsLogSummary;
class clsDBSettings;
class clsOperationList;
class clsRunPolicy;
class clsServiceHost;

class WindowsService {
public:
    static constexpr int kTickMs = 200;

    explicit WindowsService(std::string appFolder, const Clock& clock = SystemClock::Instance());
    ~WindowsService();
    WindowsService(const WindowsService&) = delete;
    WindowsService& operator=(const WindowsService&) = delete;

    clsServiceController Controller;
    IntervalTimer ServiceTimer;

    // The start sequence; an error ends the program with its report.
    ServiceError InitializeService();
    // The stop sequence: releases every object, then OnTerminated.
    void TerminateService();

    // Control events.
    void StopService();
    bool PauseService();
    bool ContinueService();

    // One pass: reads every waiting message for the service and acts on
    // each in turn, deleting it once handled; a start request leaves the
    // queue in the unit that marks its run as in progress. A stop or pause
    // request ends the pass between messages, and the rest stays queued. A
    // pass asked for while one runs (a script that pumps events) is put off
    // until that one has ended.
    void ProcessMessages();

    // How long the connection waits for another program's write lock; set
    // before InitializeService.
    void SetBusyTimeoutMs(int milliseconds) { busyTimeoutMs_ = milliseconds; }
    // Whether messages are learnt of from the file system (the default) or
    // on the tick only; set before InitializeService.
    void SetMessageWatch(bool watch) { messageWatch_ = watch; }
    // What wakes the passes; null while the service is not running.
    const MessageWake* Wake() const { return wake_.get(); }

    // Shows a desktop notification (false: none could be shown); the
    // session bus's notification service unless a test sets another.
    using Notifier = std::function<bool(const std::string& summary, const std::string& body)>;
    void SetNotifier(Notifier notifier) { notifier_ = std::move(notifier); }

    // Called when the stop sequence has released everything (the program
    // leaves its event loop).
    std::function<void()> OnTerminated;

    bool Running() const { return settings_ != nullptr; }
    bool Paused() const { return paused_; }
    clsOperationList* Operations() const { return operations_.get(); }
    clsServiceHost* Host() const { return host_.get(); }
    clsRunPolicy* Policy() const { return policy_.get(); }

private:
    void Dispatch(const std::string& message);
    // A message the pass does not act on: into the pass's summary.
    void Ignored(const std::string& line);
    void ReportLoad(const char* occasion, std::int64_t id);
    // Adds a finished run to the operation's history.
    void RecordRunOf(const RunMark& mark, RunRecord run, const ScriptErrorInfo& outcome);
    bool ManagerRunning() const;
    // Tells the manager of a change of state; a failure goes to the log.
    void PostToManager(std::string_view message);
    // Posts to the service's own queue and asks for a pass at once. A post
    // that finds the database locked past the busy timeout waits in memory,
    // in order, and is tried again before every pass until it is stored.
    void PostToSelf(const std::string& message);
    // Stores the posts that waited; false while the database stays locked.
    bool PostWaiting();
    void ScheduleDrain();

    std::string appFolder_;
    const Clock& clock_;
    OperationHost operationHost_;
    std::unique_ptr<clsDBConnection> connection_;
    std::unique_ptr<clsDBSettings> settings_;
    std::unique_ptr<clsOperationList> operations_;
    std::unique_ptr<clsServiceHost> host_;
    std::unique_ptr<clsRunPolicy> policy_; // before operations_ goes
    Notifier notifier_;
    std::unique_ptr<MessageWake> wake_;
    bool messageWatch_ = true;
    bool paused_ = false;
    int busyTimeoutMs_ = DbConnectionOptions{}.busyTimeoutMs;
    // Queued passes are delivered through this object, so none outlives the service.
    std::unique_ptr<QObject> drainContext_;
    bool drainPending_ = false;
    bool processing_ = false;
    bool passAgain_ = false;
    // The queued message being handled (0: none, or its run has begun and
    // taken it off the queue), and whether its run could not begin.
    std::int64_t requestId_ = 0;
    bool requestBlocked_ = false;
    // How the run being started counts (late, its try), set as it is admitted.
    RunRecord admitted_;
    bool reportFailure_ = true;
    std::vector<std::string> unposted_; // due runs not yet in the queue, oldest first
    bool retryPending_ = false;
    bool postsWaited_ = false;            // a post found the database locked
    clsLogSummary* loadLog_ = nullptr;    // set while operations load
    clsLogSummary* ignoredLog_ = nullptr; // set while a pass runs
};

// A message argument as an operation ID: a whole decimal number in the
// 64-bit range, blanks around allowed; none otherwise.
std::optional<std::int64_t> OperationIdOf(const std::string& argument);

} // namespace cronsage
