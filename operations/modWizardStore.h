#pragma once

// The wizard's reads and writes: one operation with its parameters, read for
// editing and written as one unit. Widget-free, so the stored rows are tested
// on their own.

#include "operations/modWizardRules.h"
#include "shared/modOperationRow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cronsage {

class clsDBConnection;

// An operation as the wizard stores it; parameter i is ParamNum i + 1.
struct OperationRecord {
    std::string name;
    bool enabled = true;
    std::string procName;
    int scheduleType = stSet;
    std::string executeDate;
    std::string executeTime;
    int incrementType = itDays;
    std::int32_t incrementInterval = 1;
    std::string calendar; // the expression of a calendar schedule; stored as Null when empty
    int missedRuns = kMissedSkip;
    int retryCount = 0;
    int retryDelayMinutes = 0;
    std::vector<StoredParam> params;
};

struct SaveResult {
    std::int64_t id = 0; // the operation's ID once saved
    std::string error;   // why nothing was saved; empty when saved
};

// Writes the operation and replaces its parameter rows in one transaction:
// every statement is checked, and on any failure nothing stays changed.
// editId 0 makes a new operation; an editId whose row is gone is a failure.
SaveResult SaveOperationRecord(clsDBConnection& db, std::int64_t editId,
                               const OperationRecord& record);

// The writes of SaveOperationRecord inside a transaction the caller holds
// (several operations saved as one unit); on a failure the caller rolls back.
SaveResult WriteOperationRecord(clsDBConnection& db, std::int64_t editId,
                                const OperationRecord& record);

struct LoadedParam {
    std::int64_t paramNum = 0;
    ParamType type = ParamType::Text;
    std::string value;
};

struct LoadedOperation {
    OperationRow row;
    std::vector<LoadedParam> params; // by ParamNum
    std::string error;               // why it could not be read; empty when read
};

LoadedOperation LoadOperationRecord(clsDBConnection& db, std::int64_t id);

} // namespace cronsage
