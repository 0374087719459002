#pragma once

// The manager's reads and writes of Operations and OperationParams: the rows
// of the operation list, enabling and disabling, and removal. Widget-free, so
// the commands' effect on the database is tested on its own.

#include "shared/modSchedule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cronsage {

class clsDBConnection;

// One row of the operation list, its five cells as shown.
struct OperationListRow {
    std::int64_t id = 0;
    std::string name;
    std::string enabled;   // "True", "False", or "" when not stored
    std::string procedure; // in display form
    std::string type;
    std::string schedule;
    // What the run columns need: the schedule (a missing or unusable type
    // reads as manual) and whether it is enabled.
    ScheduleFields fields;
    bool runs = false;
    // Rows compare by what the list shows of them.
    friend bool operator==(const OperationListRow& a, const OperationListRow& b) {
        return a.id == b.id && a.name == b.name && a.enabled == b.enabled &&
               a.procedure == b.procedure && a.type == b.type && a.schedule == b.schedule;
    }
};

struct OperationListRead {
    std::vector<OperationListRow> rows; // by Name, as the store orders them
    std::string error;                  // why the operations could not be read; empty when read
};

OperationListRead ReadOperationList(clsDBConnection& db);

// The stored Enabled flag of the operation; none when the row is gone or
// cannot be read.
std::optional<bool> StoredEnabled(clsDBConnection& db, std::int64_t id);

// Each returns why it failed, or an empty text.
std::string SetOperationEnabled(clsDBConnection& db, std::int64_t id, bool enabled);
// Deletes the operation's parameters and the operation as one unit: both or
// neither.
std::string DeleteOperation(clsDBConnection& db, std::int64_t id);

} // namespace cronsage
