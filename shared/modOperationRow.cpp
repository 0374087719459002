#include "shared/modOperationRow.h"

#include "base/modText.h"
#include "shared/Database.h"
#include "shared/Statement.h"
#include "shared/Transaction.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace cronsage {

namespace {

DbValue FieldOf(const Recordset& rs, const char* name) {
    return rs.field(name).value_or(DbValue());
}

std::optional<std::int64_t> WholeNumber(const DbValue& value) {
    if (value.isNull()) return std::nullopt;
    return value.toInt64();
}

bool FitsInt(std::int64_t value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

OperationRow ReadOperationRow(const Recordset& rs) {
    OperationRow row;
    row.id = FieldOf(rs, "ID").toInt64();
    row.name = FieldOf(rs, "Name").toText();
    row.procName = FieldOf(rs, "ProcName").toText();
    row.scheduleType = WholeNumber(FieldOf(rs, "ScheduleType"));
    row.incrementType = WholeNumber(FieldOf(rs, "IncrementType"));
    row.incrementInterval = FieldOf(rs, "IncrementInterval").toInt64();
    row.executeDate = FieldOf(rs, "ExecuteDate").toText();
    row.executeTime = FieldOf(rs, "ExecuteTime").toText();
    if (const DbValue enabled = FieldOf(rs, "Enabled"); !enabled.isNull())
        row.enabled = enabled.toBool();
    row.calendar = FieldOf(rs, "Calendar").toText();
    row.missedRuns = MissedRunsValue(FieldOf(rs, "MissedRuns").toInt64());
    row.retryCount = RetryCountValue(FieldOf(rs, "RetryCount").toInt64());
    row.retryDelayMinutes = RetryDelayValue(FieldOf(rs, "RetryDelayMinutes").toInt64());
    return row;
}

int MissedRunsValue(std::int64_t stored) {
    return stored == kMissedRunOnce ? kMissedRunOnce : kMissedSkip;
}

int RetryCountValue(std::int64_t stored) {
    return static_cast<int>(std::clamp<std::int64_t>(stored, 0, kMaxRetryCount));
}

int RetryDelayValue(std::int64_t stored) {
    return static_cast<int>(std::clamp<std::int64_t>(stored, 0, kMaxRetryDelayMinutes));
}

std::optional<std::string> OperationRowProblem(const OperationRow& row) {
    if (row.procName.empty()) return "it has no procedure name";
    if (!row.scheduleType || !row.incrementType) return "its schedule codes are missing";
    if (!FitsInt(*row.scheduleType) || !FitsInt(*row.incrementType))
        return "its schedule codes are beyond the integer range";
    if (!row.enabled) return "its enabled flag is missing";
    if (row.incrementInterval < INT16_MIN || row.incrementInterval > INT16_MAX)
        return "its interval " + std::to_string(row.incrementInterval) +
               " is beyond the timer's range (Overflow)";
    return std::nullopt;
}

namespace {

struct LaterColumn {
    const char* name;
    const char* definition;
};

// Added in this order to a database that lacks them.
constexpr LaterColumn kLaterColumns[] = {
    {"Calendar", "Calendar TEXT"},
    {"MissedRuns", "MissedRuns INTEGER NOT NULL DEFAULT 0"},
    {"RetryCount", "RetryCount INTEGER NOT NULL DEFAULT 0"},
    {"RetryDelayMinutes", "RetryDelayMinutes INTEGER NOT NULL DEFAULT 0"},
};

// Which later columns the table lacks; none (and noTable) without the table.
DbStatus FindMissingColumns(Database& db, std::vector<const LaterColumn*>& missing, bool& noTable) {
    Statement columns;
    if (DbStatus status = columns.prepare(db, "PRAGMA table_info(Operations);"); !status)
        return status;
    bool found[std::size(kLaterColumns)] = {};
    noTable = true;
    DbStatus status = columns.step();
    for (; status && columns.hasRow(); status = columns.step()) {
        noTable = false;
        const std::string name = columns.column(1).toText(); // cid, name, type, ...
        for (std::size_t i = 0; i < std::size(kLaterColumns); ++i)
            if (SameText(name, kLaterColumns[i].name)) found[i] = true;
    }
    missing.clear();
    if (!noTable)
        for (std::size_t i = 0; i < std::size(kLaterColumns); ++i)
            if (!found[i]) missing.push_back(&kLaterColumns[i]);
    return status;
}

} // namespace

DbStatus EnsureOperationColumns(Database& db) {
    // Asking first keeps an open of a database that has the columns free of
    // any write.
    std::vector<const LaterColumn*> missing;
    bool noTable = true;
    if (DbStatus status = FindMissingColumns(db, missing, noTable); !status) return status;
    if (missing.empty()) return {};
    Transaction unit(db);
    if (DbStatus begun = unit.begin(TransactionMode::Immediate); !begun) return begun;
    // Another program may have added them while this one waited for the lock.
    if (DbStatus status = FindMissingColumns(db, missing, noTable); !status) return status;
    for (const LaterColumn* column : missing)
        if (DbStatus added = db.exec(std::string("ALTER TABLE Operations ADD COLUMN ") +
                                     column->definition + ";");
            !added)
            return added;
    return unit.commit();
}

} // namespace cronsage
