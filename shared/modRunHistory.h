#pragma once

// The runs of each operation: the service records every run it makes (when it
// started and ended, in UTC, its outcome and the statement it ran), the
// manager shows them. The table is not part of the delivered schema: whichever
// program opens the database first creates it, so older databases gain it on
// their first open and keep working where it cannot be made. Backups leave it
// out; it goes with its operation and with a reset.

#include "shared/DbStatus.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

class Database;
class clsDBConnection;

inline constexpr std::string_view kRunHistoryTable = "RunHistory";
// Runs kept per operation; older ones are dropped as new ones arrive.
inline constexpr int kRunHistoryKept = 100;

// What a history row stands for: a run, moments the service missed, or a
// start request it did not take because the operation was running or
// waiting already.
enum class RunKind : std::int32_t { Run = 0, Missed = 1, Skipped = 2 };

struct RunRecord {
    std::int64_t operationId = 0;
    QDateTime started;       // UTC; for missed moments the first of them
    QDateTime ended;         // UTC; for missed moments the last of them
    std::int32_t number = 0; // 0: the run worked, else the script's error number
    std::string description; // the error's description, empty when it worked
    std::string procedure;   // the statement that ran
    RunKind kind = RunKind::Run;
    bool late = false;         // a run made up for missed moments
    std::int32_t attempt = 0;  // the try's number when retries are set, else 0
    std::int32_t attempts = 0; // the tries allowed, else 0
};

// How a history row reads, for every list and window that shows one.
enum class RunOutcome {
    Ok,          // the run worked
    Late,        // a run made up for missed moments worked
    Failed,      // the run failed and no try follows
    Retrying,    // a try failed and another follows
    Interrupted, // the service ended during the run
    Missed,      // moments passed without a run
    Skipped,     // a start request not taken: running or waiting already
};
RunOutcome ClassifyRun(const RunRecord& run);
// A short word for the outcome: "OK", "OK, late", "Failed", ...
std::string RunOutcomeText(RunOutcome outcome);
// What the row adds to its outcome: "try 2 of 4", "late", both, or empty.
std::string RunNote(const RunRecord& run);

// The descriptions of the rows that are not runs.
inline constexpr std::string_view kSkippedStillRunning = "Skipped: still running";
inline constexpr std::string_view kSkippedAlreadyWaiting = "Skipped: already waiting";
inline constexpr std::string_view kMissedServiceStopped = "the service was not running";
inline constexpr std::string_view kMissedTimerLate =
    "the service's timer fired late (the computer was asleep, or the service was held up)";
// "Missed 3 runs between 2027-01-04 09:00 and 11:00: <why>", the moments
// read in zone.
std::string MissedDescription(int count, const QDateTime& first, const QDateTime& last, bool more,
                              std::string_view why, const QTimeZone& zone);

// The description a run gets when the service ended while it ran; recorded at
// the service's next start, with the run-time's "User interrupt" number.
inline constexpr std::string_view kRunInterrupted = "Interrupted: the service ended during the run";
inline constexpr std::int32_t kRunInterruptedNumber = 18;

// Creates the tables and their index when they are missing (the history, and
// the runs in progress). A database that
// cannot take them (read-only, say) gives the store's failure; the caller
// works on without history.
DbStatus EnsureRunHistory(Database& db);

// Stores one run and drops that operation's runs beyond the last
// kRunHistoryKept, as one unit. The reason on failure (no table, a busy
// database), else empty; nothing is half-written.
std::string RecordRun(clsDBConnection& db, const RunRecord& run);

// A run that has begun: the row that stands for it while it runs; 0 when the
// database keeps no history.
struct RunMark {
    std::int64_t id = 0;
    std::string failure; // why the run must not begin, else empty
};

// Marks the run as in progress and, in the same unit, deletes the receiver's
// queued messages up to the one that asked for the run (messageId, 0: none):
// the request is gone exactly when the run is on record, so a crash neither
// loses it nor lets it run twice. A failure changes nothing.
RunMark BeginRun(clsDBConnection& db, std::string_view receiver, std::int64_t messageId,
                 const RunRecord& run);

// Stores the ended run in place of its mark (RecordRun and the mark's
// delete as one unit).
std::string FinishRun(clsDBConnection& db, const RunMark& mark, const RunRecord& run);

// Records every run still marked in progress (the service ended while they
// ran) as ended with kRunInterrupted; the number recorded.
int RecoverInterruptedRuns(clsDBConnection& db);

// The operation's runs, newest first, at most limit of them; none when the
// database has no history.
std::vector<RunRecord> ReadRunHistory(clsDBConnection& db, std::int64_t operationId,
                                      int limit = kRunHistoryKept);

// The newest run of every operation that has one, by operation ID.
std::map<std::int64_t, RunRecord> LastRuns(clsDBConnection& db);

// The ID of the newest run recorded, 0 when there is none (or no history):
// it moves on whenever a run ends. One look-up.
std::int64_t NewestRunId(clsDBConnection& db);

// The newest run of every operation that ran after the run afterId, by
// operation ID; one seek when none did.
std::map<std::int64_t, RunRecord> LastRunsAfter(clsDBConnection& db, std::int64_t afterId);

// Deletes the operation's runs in the running unit of work; the reason on
// failure, else empty (also when the database has no history).
std::string DeleteRunHistory(clsDBConnection& db, std::int64_t operationId);

// Deletes every run; as DeleteRunHistory.
std::string ClearRunHistory(clsDBConnection& db);

// What the service keeps of an operation's schedule between its runs: the
// last due moment it dealt with (run, skipped or recorded as missed), and a
// retry that waits (its moment and the try's number; none when none waits).
struct DueState {
    QDateTime lastDue; // UTC; invalid when none is kept
    QDateTime retryAt; // UTC; invalid when no retry waits
    std::int32_t retryAttempt = 0;
};

// Every operation's state, by operation ID; none without the table.
std::map<std::int64_t, DueState> ReadDueStates(clsDBConnection& db);
// Keeps these operations' last due moments, in one unit.
std::string WriteLastDue(clsDBConnection& db, const std::map<std::int64_t, QDateTime>& moments);
// Keeps (or, with an invalid moment, clears) the operation's waiting retry.
std::string WriteRetry(clsDBConnection& db, std::int64_t operationId, const QDateTime& at,
                       std::int32_t attempt);

// Whether a start request for the operation would find it busy: running now
// (its run is marked in progress) or waiting already (a start request for it
// is queued for the service).
enum class RunRequestState { Free, Running, Waiting };
RunRequestState RunRequestStateOf(clsDBConnection& db, std::int64_t operationId);

// How a moment is stored: "2025-03-09T09:05:00.250Z".
std::string RunMomentText(const QDateTime& moment);
QDateTime RunMomentFromText(std::string_view text);

} // namespace cronsage
