#pragma once

// The manager's reads and writes of Operations and OperationParams: the rows
// of the operation list, enabling and disabling, and removal. Widget-free, so
// the commands' effect on the database is tested on its own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cronsage {

class clsDBConnection;

// One row of the operation list, its five cells as shown.
struct OperationListRow {
    std::int32_t id = 0;
    std::string name;
    std::string enabled;   // "True", "False", or "" when not stored
    std::string procedure; // in display form
    std::string type;
    std::string schedule;
    friend bool operator==(const OperationListRow&, const OperationListRow&) = default;
};

struct OperationListRead {
    std::vector<OperationListRow> rows; // by Name, as the store orders them
    std::string error;                  // why the operations could not be read; empty when read
};

OperationListRead ReadOperationList(clsDBConnection& db);

// The stored Enabled flag of the operation; none when the row is gone or
// cannot be read.
std::optional<bool> StoredEnabled(clsDBConnection& db, std::int32_t id);

// Each returns why it failed, or an empty text.
std::string SetOperationEnabled(clsDBConnection& db, std::int32_t id, bool enabled);
// Deletes the operation's parameters and the operation as one unit: both or
// neither.
std::string DeleteOperation(clsDBConnection& db, std::int32_t id);

} // namespace cronsage
