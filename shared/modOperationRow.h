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

// Operations.MissedRuns: what becomes of moments that passed while the
// service was not running or its timer fired late.
inline constexpr int kMissedSkip = 0;    // recorded as missed, not run
inline constexpr int kMissedRunOnce = 1; // recorded, and run once as soon as possible
// The limits of Operations.RetryCount and RetryDelayMinutes.
inline constexpr int kMaxRetryCount = 10;
inline constexpr int kMaxRetryDelayMinutes = 24 * 60;
// The delay offered when retries are first chosen.
inline constexpr int kSuggestedRetryDelayMinutes = 5;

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
    // What the service does with moments it missed, and how often it tries a
    // run that failed again; Null, a missing column or a value out of range
    // reads as the nearest allowed value (0: skip, no retries).
    int missedRuns = kMissedSkip;
    int retryCount = 0;
    int retryDelayMinutes = 0;
};

// The current row of rs; a field that is missing or Null reads as above.
OperationRow ReadOperationRow(const Recordset& rs);

// Why the row cannot become a running operation: no procedure name, missing
// schedule codes or enabled flag, a code beyond the integer range, or an
// interval beyond the schedule timer's 16-bit range. None when it can.
std::optional<std::string> OperationRowProblem(const OperationRow& row);

class Database;

// Gives a database made before them the later columns of Operations
// (Calendar; MissedRuns, RetryCount and RetryDelayMinutes, each 0 by
// default), in one transaction; a database that has them all, or has no
// Operations table, is not written to. A database that cannot take them
// (read-only) gives the store's failure.
DbStatus EnsureOperationColumns(Database& db);

// The run choices as stored: a value out of range becomes the nearest
// allowed one.
int MissedRunsValue(std::int64_t stored);
int RetryCountValue(std::int64_t stored);
int RetryDelayValue(std::int64_t stored);

} // namespace cronsage
