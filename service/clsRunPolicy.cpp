/*
 * Decides what becomes of due moments and start requests: run, skip, make up once or try again. A
 * due moment goes through Due, which posts a start request; Admit judges a request, and Began and
 * Ended frame the run and note the queue's newest number at each end. Those numbers let Admit tell
 * a request that waited before a run from one that came during it. Due moments and retries are
 * also written to the database, where AtStart picks them up after a restart.
 */
#include "service/clsRunPolicy.h"

#include "service/clsOperationList.h"
#include "service/clsServiceController.h"
#include "service/modServiceLog.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/modOperationRow.h"

#include <algorithm>
#include <vector>

namespace cronsage {

namespace {

std::string Label(const clsOperation& op) {
    return "operation " + std::to_string(op.OperationID) + " \"" + op.Name + "\"";
}

} // namespace

clsRunPolicy::clsRunPolicy(clsDBConnection& db, clsOperationList& operations, const Clock& clock,
                           Hooks hooks)
    : db_(db), operations_(operations), clock_(clock), hooks_(std::move(hooks)), retries_(clock) {
    // The entry is taken out before the request is posted, and an operation removed while its
    // retry waited is not started.
    retries_.ScheduledEvent = [this](ScheduleQueue::Key id) {
        retries_.Remove(id);
        if (operations_.Exists(id)) PostStart(id);
    };
}

std::int64_t clsRunPolicy::QueueSequence() const {
    // The number the queue gave its newest message, even when that one is
    // gone already: requests numbered above it came later.
    Recordset rs;
    // SQLite adds the row for an AUTOINCREMENT table at its first insert, so no row means no
    // message yet. If both ends of a run read 0, Admit skips no request on its account.
    if (!db_.rsQuery(rs, "SELECT seq FROM sqlite_sequence WHERE name = 'MessageQueue';") ||
        rs.eof())
        return 0;
    return rs.field(0).value_or(DbValue()).toInt64();
}

// A failed write is logged and no more, so it does not hold up the run.
void clsRunPolicy::KeepLastDue(std::int64_t id, const QDateTime& moment) {
    if (std::string why = WriteLastDue(db_, {{id, moment}}); !why.empty())
        LogError("the last due moment of operation " + std::to_string(id) +
                 " was not kept: " + why);
}

void clsRunPolicy::PostStart(std::int64_t id) {
    if (hooks_.post)
        hooks_.post(std::string(kVerbStartOperation) + std::string(kVerbSeparator) +
                    std::to_string(id));
}

// The text reaches the log in both cases, so it is not lost when no hook is set or the hook
// returns false.
void clsRunPolicy::Notify(const std::string& body) {
    const std::string line = "Cronsage: " + body;
    if (hooks_.notify && hooks_.notify("Cronsage", body))
        LogInfo("desktop notification: " + LogValue(line));
    else
        LogInfo("no desktop notification (no session bus or no notification service): " +
                LogValue(line));
}

// Writes one history row for the whole gap, however many moments it holds, reaching from the first
// missed moment to the last. A made-up operation likewise runs once, not once per moment.
void clsRunPolicy::RecordGap(const clsOperation& op, const MomentsFound& found,
                             std::string_view why) {
    RunRecord row;
    row.operationId = op.OperationID;
    row.started = found.first;
    row.ended = found.last;
    row.kind = RunKind::Missed;
    row.description = MissedDescription(found.count, found.first, found.last, found.more, why,
                                        operations_.Schedule().Zone());
    const bool makeUp = op.MissedRuns == kMissedRunOnce;
    LogInfo(Label(op) + ": " + row.description + (makeUp ? "; run once now" : "; not run"));
    if (std::string failure = RecordRun(db_, row); !failure.empty())
        LogError("the missed runs of " + Label(op) + " were not recorded: " + failure);
    if (makeUp) {
        // Marked before the post, so that Admit finds the mark when the request arrives.
        late_.insert(op.OperationID);
        PostStart(op.OperationID);
    } else if (!hooks_.managerRunning || !hooks_.managerRunning()) {
        Notify("'" + op.Name + "': " + row.description);
    }
}

// Nothing ran, so the row starts and ends at the same moment.
void clsRunPolicy::RecordSkipped(std::int64_t id, std::string_view why) {
    const QDateTime now = clock_.Now();
    RunRecord row;
    row.operationId = id;
    row.started = now;
    row.ended = now;
    row.kind = RunKind::Skipped;
    row.description = std::string(why);
    LogInfo("operation " + std::to_string(id) + ": start request " + std::string(why));
    if (std::string failure = RecordRun(db_, row); !failure.empty())
        LogError("the skipped start of operation " + std::to_string(id) +
                 " was not recorded: " + failure);
}

void clsRunPolicy::AtStart() {
    const QDateTime now = clock_.Now();
    const auto states = ReadDueStates(db_);
    struct Gap {
        const clsOperation* op;
        MomentsFound found;
    };
    std::vector<Gap> gaps;
    std::map<std::int64_t, QDateTime> baseline;
    for (const auto& op : operations_.Items()) {
        // Set for disabled operations and those without a stored state as well, so the next start
        // counts from now and does not record the same gap twice.
        baseline[op->OperationID] = now;
        const auto state = states.find(op->OperationID);
        if (state == states.end()) continue;
        // The try number and its moment are restored together: Admit reads the one, the retry
        // queue waits for the other. This comes before the enabled test, which concerns missed
        // moments only.
        if (state->second.retryAt.isValid()) {
            nextAttempt_[op->OperationID] = state->second.retryAttempt;
            retries_.SetOnce(op->OperationID, state->second.retryAt);
        }
        if (!op->Enabled() || !state->second.lastDue.isValid() || state->second.lastDue >= now)
            continue;
        // The search begins one millisecond after the last due moment, which was dealt with
        // already. For an hourly operation last due at 08:00 and a start at 10:30, it finds 09:00
        // and 10:00.
        const MomentsFound found = MomentsBetween(op->Schedule(), state->second.lastDue.addMSecs(1),
                                                  now, operations_.Schedule().Zone());
        if (found.count > 0) gaps.push_back({op.get(), found});
    }
    // Made up in due order, as they would have run.
    std::stable_sort(gaps.begin(), gaps.end(),
                     [](const Gap& a, const Gap& b) { return a.found.last < b.found.last; });
    for (const Gap& gap : gaps)
        RecordGap(*gap.op, gap.found, kMissedServiceStopped);
    // Written after the gaps are recorded: if the service ends in between, the next start finds
    // the gaps again instead of losing them.
    if (std::string why = WriteLastDue(db_, baseline); !why.empty())
        LogError("the due moments of the operations were not kept: " + why +
                 "; moments missed until the next start may go unrecorded");
}

// A negative ID stands for all loaded operations. Moments before now no longer count as missed at
// the next start.
void clsRunPolicy::Baseline(std::int64_t id) {
    const QDateTime now = clock_.Now();
    std::map<std::int64_t, QDateTime> moments;
    if (id >= 0) {
        if (operations_.Exists(id)) moments[id] = now;
    } else {
        for (const auto& op : operations_.Items())
            moments[op->OperationID] = now;
    }
    if (std::string why = WriteLastDue(db_, moments); !why.empty())
        LogError("the due moments of the operations were not kept: " + why);
}

// Both ends count as busy. Before the first run the moments are invalid and nothing is busy.
bool clsRunPolicy::Busy(const QDateTime& moment) const {
    return busySince_.isValid() && busyUntil_.isValid() && moment >= busySince_ &&
           moment <= busyUntil_;
}

void clsRunPolicy::Due(std::int64_t id, const QDateTime& due) {
    const clsOperation* op = operations_.Item(id);
    if (!op) return;
    const QDateTime now = clock_.Now();
    // If the operation ran from 10:00 to 10:07, its own moment of 10:05 reaches this point only
    // afterwards and is recorded as skipped, not run a second time.
    const auto last = lastRuns_.find(id);
    if (last != lastRuns_.end() && last->second.done && due >= last->second.started &&
        due <= last->second.ended) {
        // Due while it ran itself: the event loop waited for that run.
        KeepLastDue(id, due);
        RecordSkipped(id, kSkippedStillRunning);
        return;
    }
    // Late behind other runs is no miss: they run one after another.
    if (due.msecsTo(now) > kLateAfterMs && !Busy(due)) {
        MomentsFound found =
            MomentsBetween(op->Schedule(), due, now, operations_.Schedule().Zone());
        // The moment that fired counts as missed even if the search does not find it, so the gap
        // has at least one moment.
        if (found.count == 0) found = {1, due, due, false};
        // Keeps the last moment of the gap, not the one that fired, so the next start does not
        // report the later ones again.
        KeepLastDue(id, found.last);
        RecordGap(*op, found, kMissedTimerLate);
        return;
    }
    KeepLastDue(id, due);
    PostStart(id);
}

// Say the queue stood at 40 when the last run began and at 43 when it ended: request 38 was
// already waiting, 42 came during the run, and both are skipped, while 44 runs. A request ID of 0
// or less is not checked. Must be called before Began for the same request, since Began raises the
// start number and the request would then count as one that had waited.
clsRunPolicy::Start clsRunPolicy::Admit(std::int64_t id, std::int64_t requestId) {
    Start start;
    const auto last = lastRuns_.find(id);
    if (requestId > 0 && last != lastRuns_.end()) {
        const LastRun& run = last->second;
        if (run.done && requestId > run.queuedAtStart && requestId <= run.queuedAtEnd) {
            RecordSkipped(id, kSkippedStillRunning);
            start.run = false;
            return start;
        }
        if (requestId <= run.queuedAtStart) {
            RecordSkipped(id, kSkippedAlreadyWaiting);
            start.run = false;
            return start;
        }
    }
    // An admitted start uses up the mark; a skipped one returns earlier and leaves it for the
    // next.
    start.late = late_.erase(id) > 0;
    const clsOperation* op = operations_.Item(id);
    if (op && op->RetryCount > 0) {
        start.attempts = op->RetryCount + 1;
        const auto waiting = nextAttempt_.find(id);
        // The stored try may exceed a retry count lowered since: try 5 with RetryCount 2 becomes
        // try 3 of 3, the last.
        start.attempt = waiting == nextAttempt_.end()
                            ? 1
                            : std::clamp<std::int32_t>(waiting->second, 1, start.attempts);
        start.reportFailure = start.attempt >= start.attempts;
    }
    return start;
}

void clsRunPolicy::Began(std::int64_t id, const QDateTime& started) {
    LastRun& run = lastRuns_[id];
    run = {};
    run.queuedAtStart = QueueSequence();
    run.started = started;
    // Whatever started this run, a try that waited is taken by it.
    retries_.Remove(id);
    // A run that starts within kLateAfterMs of the last one's end continues the same busy stretch,
    // so busySince_ stays. A moment that fell due behind several runs in a row is then still
    // covered by Busy.
    if (!busyUntil_.isValid() || busyUntil_.msecsTo(started) > kLateAfterMs) busySince_ = started;
    busyUntil_ = started;
}

void clsRunPolicy::Ended(const clsOperation& op, const RunRecord& run, std::int32_t line) {
    const std::int64_t id = op.OperationID;
    LastRun& last = lastRuns_[id];
    last.queuedAtEnd = QueueSequence();
    last.ended = run.ended;
    last.done = true;
    busyUntil_ = run.ended;
    // Forgotten in memory before the stop test, but the stored retry is not touched there, so
    // AtStart can take it up after a restart.
    const bool hadRetry = nextAttempt_.erase(id) > 0;
    // A run ended by a stop or pause is no failure of the operation's own.
    if (clsServiceController::PendingRequest().load() != 0) return;
    const bool failed = run.number != 0;
    // With RetryCount 2 there are three tries: failures of the first and second arm another, while
    // the third falls through to the clearing and the notice below.
    if (failed && run.attempts > 0 && run.attempt < run.attempts) {
        // The 64-bit factor keeps a large number of minutes from overflowing int.
        const QDateTime at = clock_.Now().addSecs(qint64{60} * op.RetryDelayMinutes);
        nextAttempt_[id] = run.attempt + 1;
        retries_.SetOnce(id, at);
        LogInfo(Label(op) + ": try " + std::to_string(run.attempt) + " of " +
                std::to_string(run.attempts) + " failed; the next at " + RunMomentText(at));
        if (std::string why = WriteRetry(db_, id, at, run.attempt + 1); !why.empty())
            LogError("the retry of " + Label(op) + " was not kept: " + why);
        return;
    }
    // An invalid moment stands for no retry, as AtStart tests. With retries configured it is
    // written even if none was held in memory.
    if (hadRetry || op.RetryCount > 0)
        if (std::string why = WriteRetry(db_, id, {}, 0); !why.empty())
            LogError("the retry of " + Label(op) + " was not cleared: " + why);
    if (!failed) {
        // Recovery is told only if the failure was, since the ID enters failing_ just before that
        // notice.
        if (failing_.erase(id) > 0) Notify("'" + op.Name + "' works again");
        return;
    }
    if (failing_.contains(id)) return;                            // once per streak
    if (hooks_.managerRunning && hooks_.managerRunning()) return; // the manager shows it
    failing_.insert(id);
    std::string body =
        "'" + op.Name + "' failed: " + std::to_string(run.number) + " " + run.description;
    if (line > 0) body += ", line " + std::to_string(line);
    Notify(body);
}

// Clears what is held in memory under the ID, so an operation added later with the same ID does
// not inherit a retry, a late mark or a failure streak.
void clsRunPolicy::Forget(std::int64_t id) {
    retries_.Remove(id);
    lastRuns_.erase(id);
    nextAttempt_.erase(id);
    late_.erase(id);
    failing_.erase(id);
}

std::optional<QDateTime> clsRunPolicy::RetryAt(std::int64_t id) const {
    if (!nextAttempt_.contains(id)) return std::nullopt;
    return retries_.NextDue(id);
}

} // namespace cronsage
