#pragma once

// One row of Operations as the programs read it. Every field is read
// leniently, so the manager can list a row the service would refuse to run;
// OperationRowProblem says why the service cannot use it.

#include "shared/DbStatus.h"
#include "shared/Recordset.h"

#include <cstdint>
#include <optional>
#include <string>

namespace cronsage {

struct OperationRow {
    std::int64_t id = 0;
    std::string name;
    std::string procName;
    std::optional<std::int64_t> scheduleType;  // none when the column is Null
    std::optional<std::int64_t> incrementType; // none when the column is Null
    std::int64_t incrementInterval = 0;        // Null reads as 0
    std::string executeDate;                   // as stored
    std::string executeTime;                   // as stored
    std::optional<bool> enabled;               // none when the column is Null
    std::string calendar;                      // Null or a missing column read as ""
};

// The current row of rs; a field that is missing or Null reads as above.
OperationRow ReadOperationRow(const Recordset& rs);

// Why the row cannot become a running operation: no procedure name, missing
// schedule codes or enabled flag, a code beyond the integer range, or an
// interval beyond the schedule timer's 16-bit range. None when it can.
std::optional<std::string> OperationRowProblem(const OperationRow& row);

class Database;

// Gives a database made before calendar schedules its Operations.Calendar
// column, in one transaction; a database that has it, or has no Operations
// table, is not written to. A database that cannot take it (read-only)
// gives the store's failure.
DbStatus EnsureCalendarColumn(Database& db);

} // namespace cronsage
