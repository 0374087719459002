#pragma once

// The rules every run of the service passes, around the script host:
// - moments missed while the service was not running (found at its start from
//   each operation's last due moment, which is kept in the database) or when
//   the schedule's timer fired more than a minute late: one history row per
//   operation and gap, and one run made up when the operation asks for it;
// - one run at a time per operation: a start request that arrived while the
//   operation ran, or while a request for it waited already, is recorded as
//   skipped instead of running again;
// - retries of a failed run, each try numbered, the failure reported after
//   the last one only;
// - a desktop notification of a failure when no manager of this app folder
//   runs, once per failure streak, and one when the operation works again.

#include "service/clsOperation.h"
#include "shared/Clock.h"
#include "shared/ScheduleQueue.h"
#include "shared/modRunHistory.h"
#include "shared/modSchedule.h"

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace cronsage {

class clsDBConnection;
class clsOperationList;

class clsRunPolicy {
public:
    // A timer that fires later than this counts its moments as missed.
    static constexpr qint64 kLateAfterMs = 60 * 1000;

    struct Hooks {
        // Posts a start request to the service's own queue.
        std::function<void(const std::string& message)> post;
        // Whether a manager of this app folder runs.
        std::function<bool()> managerRunning;
        // Shows a desktop notification; false when none can be shown.
        std::function<bool(const std::string& summary, const std::string& body)> notify;
    };

    clsRunPolicy(clsDBConnection& db, clsOperationList& operations, const Clock& clock,
                 Hooks hooks);
    clsRunPolicy(const clsRunPolicy&) = delete;
    clsRunPolicy& operator=(const clsRunPolicy&) = delete;

    // At the service's start, with the operations loaded: records the moments
    // missed while it was not running (made up in due order where asked),
    // arms the retries that waited, and keeps now as every operation's last
    // due moment.
    void AtStart();
    // The operation (-1: every loaded one) counts its moments from now on: it
    // was reloaded, or the service continues after a pause.
    void Baseline(std::int64_t id);
    // The schedule raised the operation for `due`.
    void Due(std::int64_t id, const QDateTime& due);

    // Whether a start request runs, and as what.
    struct Start {
        bool run = true;
        bool late = false;
        std::int32_t attempt = 0;  // the try's number when retries are set
        std::int32_t attempts = 0; // the tries allowed, else 0
        bool reportFailure = true; // false: another try follows a failure
    };
    // The queued request requestId (0: none) asks for a run of the operation;
    // a request that is not taken is recorded as skipped here.
    Start Admit(std::int64_t id, std::int64_t requestId);
    // The run admitted last has begun.
    void Began(std::int64_t id, const QDateTime& started);
    // It has ended and is on record: a retry is armed, or the failure streak
    // notified. line: the failing line, 0 when unknown.
    void Ended(const clsOperation& op, const RunRecord& run, std::int32_t line);
    // The operation is gone: nothing of it waits any more.
    void Forget(std::int64_t id);

    // The moment the operation's next try waits for; none when none waits.
    std::optional<QDateTime> RetryAt(std::int64_t id) const;
    // The waiting tries, one entry per operation (tests move their clock and
    // look with CheckDue).
    ScheduleQueue& Retries() { return retries_; }

private:
    struct LastRun {
        std::int64_t queuedAtStart = 0; // the highest request number when it began
        std::int64_t queuedAtEnd = 0;   // ... and when it ended
        QDateTime started;
        QDateTime ended;
        bool done = false;
    };

    std::int64_t QueueSequence() const;
    void KeepLastDue(std::int64_t id, const QDateTime& moment);
    void RecordGap(const clsOperation& op, const MomentsFound& found, std::string_view why);
    void RecordSkipped(std::int64_t id, std::string_view why);
    void PostStart(std::int64_t id);
    void Notify(const std::string& body);
    bool Busy(const QDateTime& moment) const;

    clsDBConnection& db_;
    clsOperationList& operations_;
    const Clock& clock_;
    Hooks hooks_;
    ScheduleQueue retries_;
    std::map<std::int64_t, LastRun> lastRuns_;
    std::map<std::int64_t, std::int32_t> nextAttempt_; // a try that waits, by operation
    std::set<std::int64_t> late_;                      // a made-up run is queued
    std::set<std::int64_t> failing_;                   // a failure was notified
    QDateTime busySince_;                              // back-to-back runs, from
    QDateTime busyUntil_;                              // ... to
};

} // namespace cronsage
