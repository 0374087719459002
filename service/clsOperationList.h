#pragma once

// The service's loaded operations, keyed by ID in load order. Loads them from
// the database, all at once (start, continue) or one by one (a change the
// manager announced), each as a configured clsOperation armed in the list's
// one schedule queue.

#include "service/clsOperation.h"
#include "shared/Clock.h"
#include "shared/ScheduleQueue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace cronsage {

class clsDBConnection;

class clsOperationList {
public:
    clsOperationList(clsDBConnection& db, const OperationHost& host,
                     const Clock& clock = SystemClock::Instance(),
                     std::optional<QTimeZone> zone = std::nullopt);
    ~clsOperationList();
    clsOperationList(const clsOperationList&) = delete;
    clsOperationList& operator=(const clsOperationList&) = delete;

    // The ID must not be loaded yet.
    clsOperation& Add(std::int64_t id);
    // Stop hook, then drop; an ID that is not loaded changes nothing.
    void Remove(std::int64_t id);
    bool Exists(std::int64_t id) const { return index_.contains(id); }
    clsOperation* Item(std::int64_t id) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear();

    void StopOperation(std::int64_t id);
    void StartOperation(std::int64_t id);
    void StopOperations();

    // Arms the operation's schedule as it is now set (disarms it when the
    // operation is disabled).
    void Arm(const clsOperation& op);

    struct LoadResult {
        bool ok = true;                   // false: the operations could not be read at all
        std::string error;                // why, for the log or the start-up report
        int loaded = 0;                   // rows turned into operations
        std::vector<std::string> skipped; // one line per row that could not be used
    };
    // id -1: clear and load every operation; otherwise (re)load that one. A
    // row that cannot be used is skipped (a loaded operation of that ID is
    // left disarmed) and reported in the result. Rows are read as a stream.
    LoadResult LoadOperations(std::int64_t id);

    // The argument list of the operation, in the active language; none when
    // the parameters cannot be read.
    std::optional<std::string> BuildParameterList(std::int64_t id);

    // Operations in list order (for tests and counts).
    const std::vector<std::unique_ptr<clsOperation>>& Items() const { return items_; }
    // The schedules of the loaded operations, keyed by operation ID.
    ScheduleQueue& Schedule() { return schedule_; }

private:
    clsDBConnection& db_;
    const OperationHost& host_;
    std::vector<std::unique_ptr<clsOperation>> items_;
    std::unordered_map<std::int64_t, clsOperation*> index_;
    ScheduleQueue schedule_;
};

} // namespace cronsage
