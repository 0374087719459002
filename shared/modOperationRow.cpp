#include "shared/modOperationRow.h"

#include "base/modText.h"
#include "shared/Database.h"
#include "shared/Statement.h"
#include "shared/Transaction.h"

#include <cstdint>
#include <limits>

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
    return row;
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

enum class CalendarColumn { Present, Missing, NoTable };

DbStatus FindCalendarColumn(Database& db, CalendarColumn& found) {
    Statement columns;
    if (DbStatus status = columns.prepare(db, "PRAGMA table_info(Operations);"); !status)
        return status;
    found = CalendarColumn::NoTable;
    DbStatus status = columns.step();
    for (; status && columns.hasRow(); status = columns.step()) {
        found = CalendarColumn::Missing;
        if (SameText(columns.column(1).toText(), "Calendar")) { // cid, name, type, ...
            found = CalendarColumn::Present;
            break;
        }
    }
    return status;
}

} // namespace

DbStatus EnsureCalendarColumn(Database& db) {
    // Asking first keeps an open of a database that has the column free of
    // any write.
    CalendarColumn found = CalendarColumn::NoTable;
    if (DbStatus status = FindCalendarColumn(db, found); !status) return status;
    if (found != CalendarColumn::Missing) return {};
    Transaction unit(db);
    if (DbStatus begun = unit.begin(TransactionMode::Immediate); !begun) return begun;
    // Another program may have added it while this one waited for the lock.
    if (DbStatus status = FindCalendarColumn(db, found); !status) return status;
    if (found == CalendarColumn::Missing)
        if (DbStatus added = db.exec("ALTER TABLE Operations ADD COLUMN Calendar TEXT;"); !added)
            return added;
    return unit.commit();
}

} // namespace cronsage
