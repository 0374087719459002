#include "shared/modRunHistory.h"

#include "shared/Database.h"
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
    " ProcedureText TEXT);"
    "CREATE INDEX IF NOT EXISTS RunHistoryByOperation ON RunHistory (OperationID, ID);"
    "CREATE TABLE IF NOT EXISTS RunInProgress ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " OperationID INTEGER NOT NULL,"
    " StartedUtc TEXT NOT NULL,"
    " ProcedureText TEXT);";

constexpr std::string_view kInProgressTable = "RunInProgress";

RunRecord ReadRecord(const Recordset& rs) {
    RunRecord run;
    run.operationId = rs.field("OperationID")->toInt64();
    run.started = RunMomentFromText(rs.field("StartedUtc")->toText());
    run.ended = RunMomentFromText(rs.field("EndedUtc")->toText());
    run.number = static_cast<std::int32_t>(rs.field("Outcome")->toInt64());
    run.description = rs.field("Description")->toText();
    run.procedure = rs.field("ProcedureText")->toText();
    return run;
}

std::string Failure(clsDBConnection& db) {
    return db.lastErrorNumber() == 0 ? std::string() : db.lastErrorDescription();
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

DbStatus EnsureRunHistory(Database& db) {
    // Asking first keeps an open of a database that has the table free of
    // any write.
    Statement probe;
    if (DbStatus status = probe.prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                            "AND name = 'RunHistory';");
        !status)
        return status;
    if (DbStatus stepped = probe.step(); !stepped) return stepped;
    Statement marks;
    if (DbStatus status = marks.prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                            "AND name = 'RunInProgress';");
        !status)
        return status;
    if (DbStatus stepped = marks.step(); !stepped) return stepped;
    if (probe.hasRow() && marks.hasRow()) return {};
    marks.finalize();
    probe.finalize();
    return db.exec(kCreate);
}

namespace {

// Inserts the run and trims its operation's history, in the caller's unit.
std::string InsertRun(clsDBConnection& db, const RunRecord& run) {
    db.dbQuery("INSERT INTO RunHistory (OperationID, StartedUtc, EndedUtc, Outcome, Description, "
               "ProcedureText) VALUES (?, ?, ?, ?, ?, ?);",
               {run.operationId, RunMomentText(run.started), RunMomentText(run.ended), run.number,
                run.description, run.procedure});
    if (std::string why = Failure(db); !why.empty()) return why;
    db.dbQuery("DELETE FROM RunHistory WHERE OperationID = ? AND ID <= (SELECT ID FROM RunHistory "
               "WHERE OperationID = ? ORDER BY ID DESC LIMIT 1 OFFSET ?);",
               {run.operationId, run.operationId, kRunHistoryKept});
    return Failure(db);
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
        db.dbQuery("DELETE FROM MessageQueue WHERE MessageTo = ? AND ID <= ?;",
                   {receiver, messageId});
        if (std::string why = Failure(db); !why.empty()) return {0, why};
    }
    RunMark mark;
    if (marked) {
        db.dbQuery("INSERT INTO RunInProgress (OperationID, StartedUtc, ProcedureText) "
                   "VALUES (?, ?, ?);",
                   {run.operationId, RunMomentText(run.started), run.procedure});
        if (std::string why = Failure(db); !why.empty()) return {0, why};
        mark.id = db.lastInsertRowId();
    }
    if (DbStatus committed = unit.commit(); !committed) return {0, committed.message()};
    return mark;
}

std::string FinishRun(clsDBConnection& db, const RunMark& mark, const RunRecord& run) {
    if (mark.id == 0) return RecordRun(db, run);
    Transaction unit(db.database());
    if (DbStatus begun = unit.begin(TransactionMode::Immediate); !begun) return begun.message();
    db.dbQuery("DELETE FROM RunInProgress WHERE ID = ?;", {mark.id});
    if (std::string why = Failure(db); !why.empty()) return why;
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
    if (!db.isTable(kRunHistoryTable)) return {};
    db.dbQuery("DELETE FROM RunHistory WHERE OperationID = ?;", {operationId});
    return Failure(db);
}

std::string ClearRunHistory(clsDBConnection& db) {
    if (!db.isTable(kRunHistoryTable)) return {};
    db.dbQuery("DELETE FROM RunHistory;");
    return Failure(db);
}

} // namespace cronsage
