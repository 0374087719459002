#pragma once

// The runs of each operation: the service records every run it makes (when it
// started and ended, in UTC, its outcome and the statement it ran), the
// manager shows them. The table is not part of the delivered schema: whichever
// program opens the database first creates it, so older databases gain it on
// their first open and keep working where it cannot be made. Backups leave it
// out; it goes with its operation and with a reset.

#include "shared/DbStatus.h"

#include <QDateTime>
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

struct RunRecord {
    std::int64_t operationId = 0;
    QDateTime started;       // UTC
    QDateTime ended;         // UTC
    std::int32_t number = 0; // 0: the run worked, else the script's error number
    std::string description; // the error's description, empty when it worked
    std::string procedure;   // the statement that ran
};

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

// How a moment is stored: "2025-03-09T09:05:00.250Z".
std::string RunMomentText(const QDateTime& moment);
QDateTime RunMomentFromText(std::string_view text);

} // namespace cronsage
