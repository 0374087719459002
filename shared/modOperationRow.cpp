#include "shared/modOperationRow.h"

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

} // namespace cronsage
