/*
 * Reads the operation list and carries out the manager's changes to single operations.
 * ReadOperationList turns each stored row into display texts and, where the row is usable, into
 * the schedule fields from which run times are worked out. The writing functions report through a
 * text in which empty means success, so each failure must yield some words. Deletion touches
 * several tables and therefore goes through InTransaction, while enabling is one statement and
 * runs by itself.
 */
#include "operations/modOperationStore.h"

#include "operations/modScheduleText.h"
#include "operations/modScript.h"
#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"
#include "shared/modOperationRow.h"
#include "shared/modRunHistory.h"

#include <functional>

namespace cronsage {

namespace {

// Runs the statements as one transaction: committed when all of them succeed,
// rolled back at the first failure. The one place the manager groups writes.
std::string InTransaction(clsDBConnection& db, const std::function<bool()>& statements) {
    // Rolls back on every way out that does not reach the commit.
    Transaction unit(db.database());
    if (const DbStatus begun = unit.begin(TransactionMode::Immediate); !begun)
        return begun.message();
    if (!statements()) {
        // The message is copied out before unit is destroyed, because the rollback then runs on
        // the same connection.
        const std::string why = db.lastErrorDescription();
        // An empty text would tell the caller that the change succeeded, so a failure without a
        // description gets a general one.
        return why.empty() ? "the change was not made" : why;
    }
    if (const DbStatus committed = unit.commit(); !committed) return committed.message();
    return {};
}

} // namespace

OperationListRead ReadOperationList(clsDBConnection& db) {
    OperationListRead read;
    Recordset rs;
    if (!db.rsQuery(rs, "SELECT * FROM Operations ORDER BY Name;")) {
        read.error = db.lastErrorDescription();
        if (read.error.empty()) read.error = "the operations cannot be read";
        return read;
    }
    read.rows.reserve(rs.rowCount());
    for (; !rs.eof(); rs.moveNext()) {
        const OperationRow row = ReadOperationRow(rs);
        const ScheduleText texts =
            ScheduleTexts(row.scheduleType, row.incrementType, row.incrementInterval,
                          row.executeDate, row.executeTime, row.calendar);
        ScheduleFields fields;
        // A row with a problem is still listed, but keeps default schedule fields and never counts
        // as running. The optional type columns are dereferenced only once this check has passed.
        const bool usable = !OperationRowProblem(row);
        if (usable) {
            fields.scheduleType = static_cast<int>(*row.scheduleType);
            fields.incrementType = static_cast<int>(*row.incrementType);
            fields.incrementInterval = static_cast<std::int16_t>(row.incrementInterval);
            fields.executeDate = row.executeDate;
            fields.executeTime = row.executeTime;
            fields.calendar = row.calendar;
        }
        read.rows.push_back({row.id, row.name,
                             row.enabled ? (*row.enabled ? "True" : "False") : std::string(),
                             DisplayName(row.procName), texts.type, texts.schedule, fields,
                             usable && row.enabled.value_or(false)});
    }
    return read;
}

std::optional<bool> StoredEnabled(clsDBConnection& db, std::int64_t id) {
    Recordset rs;
    if (!db.rsQuery(rs, "SELECT Enabled FROM Operations WHERE ID = ?;", {id}) || rs.eof())
        return std::nullopt;
    // A null flag is reported as none, the same as a missing row, rather than as disabled.
    const DbValue value = rs.field(0).value_or(DbValue());
    if (value.isNull()) return std::nullopt;
    return value.toBool();
}

std::string SetOperationEnabled(clsDBConnection& db, std::int64_t id, bool enabled) {
    if (const DbStatus set =
            db.dbQuery("UPDATE Operations SET Enabled = ? WHERE ID = ?;", {enabled, id});
        !set)
        return set.message();
    // An UPDATE that matches no row is not an error in SQL, so only the change count shows that
    // the operation is gone.
    if (db.changes() == 0) return "the operation no longer exists";
    return {};
}

std::string DeleteOperation(clsDBConnection& db, std::int64_t id) {
    return InTransaction(db, [&] {
        // Parameters go before the operation they refer to through ParentID.
        if (!db.dbQuery("DELETE FROM OperationParams WHERE ParentID = ?;", {id})) return false;
        if (!db.dbQuery("DELETE FROM Operations WHERE ID = ?;", {id})) return false;
        // DeleteRunHistory returns an error text, so empty is turned into true here. If it fails,
        // the two deletions above are undone as well, and the reason reported is the connection's
        // last error.
        return DeleteRunHistory(db, id).empty();
    });
}

} // namespace cronsage
