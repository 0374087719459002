#include "shared/modRunHistory.h"

#include "shared/Database.h"
#include "shared/MessageVocabulary.h"
#include "shared/Statement.h"
#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"

namespace cronsage {

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS RunHistory ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " OperationID INTEGER NOT NULL,"
    " StartedUtc TEXT NOT NULL,"
    " EndedUtc TEXT NOT NULL,"
    " Outcome INTEGER NOT NULL DEFAULT 0,"
    " Description TEXT,"
    " ProcedureText TEXT,"
    " Kind INTEGER NOT NULL DEFAULT 0,"
    " Late INTEGER NOT NULL DEFAULT 0,"
    " Try INTEGER NOT NULL DEFAULT 0,"
    " Tries INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS RunHistoryByOperation ON RunHistory (OperationID, ID);"
    "CREATE TABLE IF NOT EXISTS RunInProgress ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " OperationID INTEGER NOT NULL,"
    " StartedUtc TEXT NOT NULL,"
    " ProcedureText TEXT);"
    "CREATE TABLE IF NOT EXISTS OperationDue ("
    " OperationID INTEGER PRIMARY KEY,"
    " LastDueUtc TEXT,"
    " RetryUtc TEXT,"
    " RetryTry INTEGER NOT NULL DEFAULT 0);";

// The columns a history made before missed runs and retries lacks.
constexpr const char* kAddRunColumns =
    "ALTER TABLE RunHistory ADD COLUMN Kind INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE RunHistory ADD COLUMN Late INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE RunHistory ADD COLUMN Try INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE RunHistory ADD COLUMN Tries INTEGER NOT NULL DEFAULT 0;";

constexpr std::string_view kDueTable = "OperationDue";

constexpr std::string_view kInProgressTable = "RunInProgress";

RunRecord ReadRecord(const Recordset& rs) {
    RunRecord run;
    run.operationId = rs.field("OperationID")->toInt64();
    run.started = RunMomentFromText(rs.field("StartedUtc")->toText());
    run.ended = RunMomentFromText(rs.field("EndedUtc")->toText());
    run.number = static_cast<std::int32_t>(rs.field("Outcome")->toInt64());
    run.description = rs.field("Description")->toText();
    run.procedure = rs.field("ProcedureText")->toText();
    const auto number = [&rs](const char* name) {
        return static_cast<std::int32_t>(rs.field(name).value_or(DbValue()).toInt64());
    };
    const std::int32_t kind = number("Kind");
    run.kind = kind == 1 ? RunKind::Missed : kind == 2 ? RunKind::Skipped : RunKind::Run;
    run.late = number("Late") != 0;
    run.attempt = number("Try");
    run.attempts = number("Tries");
    return run;
}

std::string Failure(const DbStatus& status) {
    return status ? std::string() : status.message();
}

} // namespace

std::string RunMomentText(const QDateTime& moment) {
    return moment.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

QDateTime RunMomentFromText(std::string_view text) {
    return QDateTime::fromString(
               QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
               Qt::ISODateWithMs)
        .toUTC();
}

namespace {

// Whether the query finds a row; the store's failure else.
DbStatus Finds(Database& db, const char* sql, bool& found) {
    Statement probe;
    if (DbStatus status = probe.prepare(db, sql); !status) return status;
    if (DbStatus stepped = probe.step(); !stepped) return stepped;
    found = probe.hasRow();
    return {};
}

// Whether RunHistory has the Kind column (the store's engine has no
// table-valued pragmas: the columns are walked).
DbStatus HasKindColumn(Database& db, bool& found) {
    Statement columns;
    if (DbStatus status = columns.prepare(db, "PRAGMA table_info(RunHistory);"); !status)
        return status;
    found = false;
    DbStatus status = columns.step();
    for (; status && columns.hasRow(); status = columns.step())
        if (columns.column(1).toText() == "Kind") found = true; // cid, name, type, ...
    return status;
}

} // namespace

DbStatus EnsureRunHistory(Database& db) {
    // Asking first keeps an open of a database that has the tables free of
    // any write.
    bool history = false;
    bool marks = false;
    bool due = false;
    bool kindColumn = false;
    constexpr const char* kTable = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ";
    if (DbStatus s = Finds(db, (std::string(kTable) + "'RunHistory';").c_str(), history); !s)
        return s;
    if (DbStatus s = Finds(db, (std::string(kTable) + "'RunInProgress';").c_str(), marks); !s)
        return s;
    if (DbStatus s = Finds(db, (std::string(kTable) + "'OperationDue';").c_str(), due); !s)
        return s;
    if (history)
        if (DbStatus s = HasKindColumn(db, kindColumn); !s) return s;
    if (history && marks && due && kindColumn) return {};
    Transaction unit(db);
    if (DbStatus begun = unit.begin(TransactionMode::Immediate); !begun) return begun;
    // Another program may have made them while this one waited for the lock.
    if (history)
        if (DbStatus s = HasKindColumn(db, kindColumn); !s) return s;
    if (history && !kindColumn)
        if (DbStatus added = db.exec(kAddRunColumns); !added) return added;
    if (DbStatus made = db.exec(kCreate); !made) return made;
    return unit.commit();
}

namespace {

// Inserts the run and trims its operation's history, in the caller's unit.
std::string InsertRun(clsDBConnection& db, const RunRecord& run) {
    if (DbStatus s = db.dbQuery(
            "INSERT INTO RunHistory (OperationID, StartedUtc, EndedUtc, Outcome, Description, "
            "ProcedureText, Kind, Late, Try, Tries) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
            {run.operationId, RunMomentText(run.started), RunMomentText(run.ended), run.number,
             run.description, run.procedure, static_cast<std::int32_t>(run.kind), run.late ? 1 : 0,
             run.attempt, run.attempts});
        !s)
        return s.message();
    return Failure(db.dbQuery(
        "DELETE FROM RunHistory WHERE OperationID = ? AND ID <= (SELECT ID FROM RunHistory "
        "WHERE OperationID = ? ORDER BY ID DESC LIMIT 1 OFFSET ?);",
        {run.operationId, run.operationId, kRunHistoryKept}));
}

} // namespace

std::string RecordRun(clsDBConnection& db, const RunRecord& run) {
    if (!db.isTable(kRunHistoryTable)) return "the database has no run history";
    Transaction unit(db.database());
    if (DbStatus begun = unit.begin(TransactionMode::Immediate); !begun) return begun.message();
    if (std::string why = InsertRun(db, run); !why.empty()) return why;
    if (DbStatus committed = unit.commit(); !committed) return committed.message();
    return {};
}

RunMark BeginRun(clsDBConnection& db, std::string_view receiver, std::int64_t messageId,
                 const RunRecord& run) {
    const bool marked = db.isTable(kInProgressTable);
    Transaction unit(db.database());
    if (DbStatus begun = unit.begin(TransactionMode::Immediate); !begun)
        return {0, begun.message()};
    if (messageId > 0) {
        if (DbStatus s = db.dbQuery("DELETE FROM MessageQueue WHERE MessageTo = ? AND ID <= ?;",
                                    {receiver, messageId});
            !s)
            return {0, s.message()};
    }
    RunMark mark;
    if (marked) {
        if (DbStatus s =
                db.dbQuery("INSERT INTO RunInProgress (OperationID, StartedUtc, ProcedureText) "
                           "VALUES (?, ?, ?);",
                           {run.operationId, RunMomentText(run.started), run.procedure});
            !s)
            return {0, s.message()};
        mark.id = db.lastInsertRowId();
    }
    if (DbStatus committed = unit.commit(); !committed) return {0, committed.message()};
    return mark;
}

std::string FinishRun(clsDBConnection& db, const RunMark& mark, const RunRecord& run) {
    if (mark.id == 0) return RecordRun(db, run);
    Transaction unit(db.database());
    if (DbStatus begun = unit.begin(TransactionMode::Immediate); !begun) return begun.message();
    if (DbStatus s = db.dbQuery("DELETE FROM RunInProgress WHERE ID = ?;", {mark.id}); !s)
        return s.message();
    if (db.isTable(kRunHistoryTable))
        if (std::string why = InsertRun(db, run); !why.empty()) return why;
    if (DbStatus committed = unit.commit(); !committed) return committed.message();
    return {};
}

int RecoverInterruptedRuns(clsDBConnection& db) {
    if (!db.isTable(kInProgressTable)) return 0;
    Recordset rs;
    if (!db.rsQuery(rs, "SELECT * FROM RunInProgress ORDER BY ID;")) return 0;
    int recovered = 0;
    for (; !rs.eof(); rs.moveNext()) {
        RunRecord run;
        run.operationId = rs.field("OperationID")->toInt64();
        run.started = RunMomentFromText(rs.field("StartedUtc")->toText());
        // When it ended is not known; its start is the last moment on record.
        run.ended = run.started;
        run.number = kRunInterruptedNumber;
        run.description = std::string(kRunInterrupted);
        run.procedure = rs.field("ProcedureText")->toText();
        if (FinishRun(db, {rs.field("ID")->toInt64(), {}}, run).empty()) ++recovered;
    }
    return recovered;
}

std::vector<RunRecord> ReadRunHistory(clsDBConnection& db, std::int64_t operationId, int limit) {
    std::vector<RunRecord> runs;
    if (!db.isTable(kRunHistoryTable)) return runs;
    Recordset rs;
    if (!db.rsQuery(rs, "SELECT * FROM RunHistory WHERE OperationID = ? ORDER BY ID DESC LIMIT ?;",
                    {operationId, limit}))
        return runs;
    runs.reserve(rs.rowCount());
    for (; !rs.eof(); rs.moveNext())
        runs.push_back(ReadRecord(rs));
    return runs;
}

std::map<std::int64_t, RunRecord> LastRuns(clsDBConnection& db) {
    std::map<std::int64_t, RunRecord> last;
    if (!db.isTable(kRunHistoryTable)) return last;
    Recordset rs;
    // The manager asks every minute: walk the operations the index holds one
    // seek at a time and take each one's newest run by another seek, instead
    // of grouping every row of the history.
    // (The walk's column is qualified everywhere: a bare name would bind to
    // RunHistory's own ID.)
    if (!db.rsQuery(rs, "WITH RECURSIVE ops(op) AS ("
                        "SELECT MIN(OperationID) FROM RunHistory UNION ALL "
                        "SELECT (SELECT MIN(OperationID) FROM RunHistory "
                        "WHERE OperationID > ops.op) FROM ops WHERE ops.op IS NOT NULL) "
                        "SELECT h.* FROM ops JOIN RunHistory h ON h.ID = "
                        "(SELECT MAX(ID) FROM RunHistory WHERE OperationID = ops.op);"))
        return last;
    for (; !rs.eof(); rs.moveNext()) {
        RunRecord run = ReadRecord(rs);
        last.emplace(run.operationId, std::move(run));
    }
    return last;
}

std::int64_t NewestRunId(clsDBConnection& db) {
    if (!db.isTable(kRunHistoryTable)) return 0;
    Recordset rs;
    if (!db.rsQuery(rs, "SELECT MAX(ID) FROM RunHistory;")) return 0;
    const auto id = rs.field(0);
    return id ? id->toInt64() : 0;
}

std::map<std::int64_t, RunRecord> LastRunsAfter(clsDBConnection& db, std::int64_t afterId) {
    std::map<std::int64_t, RunRecord> last;
    if (!db.isTable(kRunHistoryTable)) return last;
    Recordset rs;
    if (!db.rsQuery(rs, "SELECT * FROM RunHistory WHERE ID > ? ORDER BY ID;", {afterId}))
        return last;
    for (; !rs.eof(); rs.moveNext()) {
        RunRecord run = ReadRecord(rs);
        last.insert_or_assign(run.operationId, std::move(run));
    }
    return last;
}

std::string DeleteRunHistory(clsDBConnection& db, std::int64_t operationId) {
    if (db.isTable(kDueTable)) {
        if (DbStatus s =
                db.dbQuery("DELETE FROM OperationDue WHERE OperationID = ?;", {operationId});
            !s)
            return s.message();
    }
    if (!db.isTable(kRunHistoryTable)) return {};
    return Failure(db.dbQuery("DELETE FROM RunHistory WHERE OperationID = ?;", {operationId}));
}

std::string ClearRunHistory(clsDBConnection& db) {
    if (db.isTable(kDueTable)) {
        if (DbStatus s = db.dbQuery("DELETE FROM OperationDue;"); !s) return s.message();
    }
    if (!db.isTable(kRunHistoryTable)) return {};
    return Failure(db.dbQuery("DELETE FROM RunHistory;"));
}

std::map<std::int64_t, DueState> ReadDueStates(clsDBConnection& db) {
    std::map<std::int64_t, DueState> states;
    if (!db.isTable(kDueTable)) return states;
    Recordset rs;
    if (!db.rsQuery(rs, "SELECT * FROM OperationDue;")) return states;
    for (; !rs.eof(); rs.moveNext()) {
        DueState state;
        state.lastDue = RunMomentFromText(rs.field("LastDueUtc")->toText());
        state.retryAt = RunMomentFromText(rs.field("RetryUtc")->toText());
        state.retryAttempt = static_cast<std::int32_t>(rs.field("RetryTry")->toInt64());
        states.emplace(rs.field("OperationID")->toInt64(), state);
    }
    return states;
}

std::string WriteLastDue(clsDBConnection& db, const std::map<std::int64_t, QDateTime>& moments) {
    if (moments.empty()) return {};
    if (!db.isTable(kDueTable)) return "the database keeps no due moments";
    Transaction unit(db.database());
    if (DbStatus begun = unit.begin(TransactionMode::Immediate); !begun) return begun.message();
    for (const auto& [id, moment] : moments) {
        // (The store's engine predates upserts: a row first, then the value.)
        if (DbStatus s =
                db.dbQuery("INSERT OR IGNORE INTO OperationDue (OperationID) VALUES (?);", {id});
            !s)
            return s.message();
        if (DbStatus s = db.dbQuery("UPDATE OperationDue SET LastDueUtc = ? WHERE OperationID = ?;",
                                    {RunMomentText(moment), id});
            !s)
            return s.message();
    }
    if (DbStatus committed = unit.commit(); !committed) return committed.message();
    return {};
}

std::string WriteRetry(clsDBConnection& db, std::int64_t operationId, const QDateTime& at,
                       std::int32_t attempt) {
    if (!db.isTable(kDueTable)) return "the database keeps no due moments";
    const DbValue when = at.isValid() ? DbValue(RunMomentText(at)) : DbValue();
    Transaction unit(db.database());
    if (DbStatus begun = unit.begin(TransactionMode::Immediate); !begun) return begun.message();
    if (DbStatus s = db.dbQuery("INSERT OR IGNORE INTO OperationDue (OperationID) VALUES (?);",
                                {operationId});
        !s)
        return s.message();
    if (DbStatus s =
            db.dbQuery("UPDATE OperationDue SET RetryUtc = ?, RetryTry = ? WHERE OperationID = ?;",
                       {when, at.isValid() ? attempt : 0, operationId});
        !s)
        return s.message();
    if (DbStatus committed = unit.commit(); !committed) return committed.message();
    return {};
}

RunRequestState RunRequestStateOf(clsDBConnection& db, std::int64_t operationId) {
    Recordset rs;
    if (db.isTable(kInProgressTable) &&
        db.rsQuery(rs, "SELECT 1 FROM RunInProgress WHERE OperationID = ? LIMIT 1;",
                   {operationId}) &&
        !rs.eof())
        return RunRequestState::Running;
    const std::string request = std::string(kVerbStartOperation) + std::string(kVerbSeparator) +
                                std::to_string(operationId);
    if (db.rsQuery(rs,
                   "SELECT 1 FROM MessageQueue WHERE MessageTo = ? AND MessageText = ? LIMIT 1;",
                   {kServiceReceiver, request}) &&
        !rs.eof())
        return RunRequestState::Waiting;
    return RunRequestState::Free;
}

RunOutcome ClassifyRun(const RunRecord& run) {
    if (run.kind == RunKind::Missed) return RunOutcome::Missed;
    if (run.kind == RunKind::Skipped) return RunOutcome::Skipped;
    if (run.number == kRunInterruptedNumber && run.description == kRunInterrupted)
        return RunOutcome::Interrupted;
    if (run.number != 0)
        return run.attempts > 0 && run.attempt < run.attempts ? RunOutcome::Retrying
                                                              : RunOutcome::Failed;
    return run.late ? RunOutcome::Late : RunOutcome::Ok;
}

std::string RunOutcomeText(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::Ok:
        return "OK";
    case RunOutcome::Late:
        return "OK, late";
    case RunOutcome::Failed:
        return "Failed";
    case RunOutcome::Retrying:
        return "Failed, tried again";
    case RunOutcome::Interrupted:
        return "Interrupted";
    case RunOutcome::Missed:
        return "Missed";
    case RunOutcome::Skipped:
        return "Skipped";
    }
    return {};
}

std::string RunNote(const RunRecord& run) {
    std::string note;
    if (run.attempts > 0)
        note = "try " + std::to_string(run.attempt) + " of " + std::to_string(run.attempts);
    if (run.late) note += note.empty() ? "late" : ", late";
    return note;
}

std::string MissedDescription(int count, const QDateTime& first, const QDateTime& last, bool more,
                              std::string_view why, const QTimeZone& zone) {
    const QDateTime from = first.toTimeZone(zone);
    const QDateTime to = last.toTimeZone(zone);
    const QString fromText = from.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    std::string text = "Missed ";
    if (more) text += "more than ";
    text += std::to_string(count) + (count == 1 && !more ? " run " : " runs ");
    if (count == 1 && !more) {
        text += "at " + fromText.toStdString();
    } else {
        // The second moment names its date only when it is another day.
        const QString toText = to.date() == from.date()
                                   ? to.toString(QStringLiteral("HH:mm"))
                                   : to.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        text += "between " + fromText.toStdString() + " and " + toText.toStdString();
    }
    text += ": ";
    text += why;
    return text;
}

} // namespace cronsage
