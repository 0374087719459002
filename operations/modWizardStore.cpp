#include "operations/modWizardStore.h"

#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"

namespace cronsage {

namespace {

std::string Why(clsDBConnection& db, const char* fallback) {
    const std::string& why = db.lastErrorDescription();
    return why.empty() ? std::string(fallback) : why;
}

// Runs one write; false (with the store's reason in error) when it failed.
bool Write(clsDBConnection& db, std::string_view sql, std::initializer_list<DbValue> params,
           std::string& error) {
    const DbStatus written = db.dbQuery(sql, params);
    if (written) return true;
    error = written.message();
    return false;
}

} // namespace

SaveResult SaveOperationRecord(clsDBConnection& db, std::int64_t editId,
                               const OperationRecord& record) {
    SaveResult result;
    // Every way out before the commit rolls the unit back.
    Transaction unit(db.database());
    if (const DbStatus begun = unit.begin(TransactionMode::Immediate); !begun) {
        result.error = begun.message();
        return result;
    }
    result = WriteOperationRecord(db, editId, record);
    if (!result.error.empty()) return result;
    if (const DbStatus committed = unit.commit(); !committed)
        return SaveResult{0, committed.message()};
    return result;
}

SaveResult WriteOperationRecord(clsDBConnection& db, std::int64_t editId,
                                const OperationRecord& record) {
    SaveResult result;
    const auto fail = [&](std::string why) {
        result.id = 0;
        result.error = std::move(why);
        return result;
    };

    const DbValue calendar = record.calendar.empty() ? DbValue() : DbValue(record.calendar);
    std::int64_t id = editId;
    if (id == 0) {
        if (!Write(
                db,
                "INSERT INTO Operations (Name, Enabled, ProcName, ScheduleType, ExecuteDate, "
                "ExecuteTime, IncrementType, IncrementInterval, Calendar, MissedRuns, RetryCount, "
                "RetryDelayMinutes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                {record.name, record.enabled, record.procName, record.scheduleType,
                 record.executeDate, record.executeTime, record.incrementType,
                 record.incrementInterval, calendar, MissedRunsValue(record.missedRuns),
                 RetryCountValue(record.retryCount), RetryDelayValue(record.retryDelayMinutes)},
                result.error))
            return fail(result.error);
        id = db.lastInsertRowId();
    } else {
        if (!Write(db,
                   "UPDATE Operations SET Name = ?, Enabled = ?, ProcName = ?, ScheduleType = ?, "
                   "ExecuteDate = ?, ExecuteTime = ?, IncrementType = ?, IncrementInterval = ?, "
                   "Calendar = ?, MissedRuns = ?, RetryCount = ?, RetryDelayMinutes = ? WHERE "
                   "ID = ?;",
                   {record.name, record.enabled, record.procName, record.scheduleType,
                    record.executeDate, record.executeTime, record.incrementType,
                    record.incrementInterval, calendar, MissedRunsValue(record.missedRuns),
                    RetryCountValue(record.retryCount), RetryDelayValue(record.retryDelayMinutes),
                    id},
                   result.error))
            return fail(result.error);
        if (db.changes() == 0) return fail("the operation no longer exists");
    }

    if (!Write(db, "DELETE FROM OperationParams WHERE ParentID = ?;", {id}, result.error))
        return fail(result.error);
    int position = 0;
    for (const StoredParam& param : record.params) {
        ++position;
        if (!Write(db,
                   "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                   "VALUES (?, ?, ?, ?);",
                   {id, position, ParamTypeCode(param.type), param.value}, result.error))
            return fail(result.error);
    }
    result.id = id;
    return result;
}

LoadedOperation LoadOperationRecord(clsDBConnection& db, std::int64_t id) {
    LoadedOperation loaded;
    Recordset rs;
    if (!db.rsQuery(rs, "SELECT * FROM Operations WHERE ID = ?;", {id}) &&
        db.lastErrorNumber() != 0) {
        loaded.error = Why(db, "the operation cannot be read");
        return loaded;
    }
    if (rs.eof()) {
        loaded.error = "the operation no longer exists";
        return loaded;
    }
    loaded.row = ReadOperationRow(rs);
    Recordset params;
    if (!db.rsQuery(params,
                    "SELECT ParamNum, ParamType, ParamValue FROM OperationParams "
                    "WHERE ParentID = ? ORDER BY ParamNum;",
                    {id}) &&
        db.lastErrorNumber() != 0) {
        loaded.error = Why(db, "the parameters cannot be read");
        return loaded;
    }
    for (; !params.eof(); params.moveNext()) {
        LoadedParam param;
        param.paramNum = params.field(0).value_or(DbValue()).toInt64();
        const std::int64_t code = params.field(1).value_or(DbValue()).toInt64();
        const auto type = ParseParamType(code);
        if (!type) {
            loaded.error = "parameter " + std::to_string(param.paramNum) + " has the type code " +
                           std::to_string(code) + ", which no version of Cronsage writes";
            return loaded;
        }
        param.type = *type;
        param.value = params.field(2).value_or(DbValue()).toText();
        loaded.params.push_back(std::move(param));
    }
    return loaded;
}

} // namespace cronsage
