#pragma once

// The service's loaded operations, keyed by ID in load order. Loads them from
// the database, all at once (start, continue) or one by one (a change the
// manager announced), each as a configured and armed clsOperation.

#include "shared/Clock.h"
#include "service/clsOperation.h"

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
                     const Clock& clock = SystemClock::Instance());
    ~clsOperationList();
    clsOperationList(const clsOperationList&) = delete;
    clsOperationList& operator=(const clsOperationList&) = delete;

    // The ID must not be loaded yet.
    clsOperation& Add(std::int32_t id);
    // Stop hook, then drop; an ID that is not loaded changes nothing.
    void Remove(std::int32_t id);
    bool Exists(std::int32_t id) const { return index_.contains(id); }
    clsOperation* Item(std::int32_t id) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear();

    void StopOperation(std::int32_t id);
    void StartOperation(std::int32_t id);
    void StopOperations();

    struct LoadResult {
        bool ok = true;                   // false: the operations could not be read at all
        std::string error;                // why, for the log or the start-up report
        int loaded = 0;                   // rows turned into operations
        std::vector<std::string> skipped; // one line per row that could not be used
    };
    // id -1: clear and load every operation; otherwise (re)load that one. A
    // row that cannot be used is skipped (a loaded operation of that ID is
    // left disarmed) and reported in the result.
    LoadResult LoadOperations(std::int32_t id);

    // The argument list of the operation, in the active language; none when
    // the parameters cannot be read.
    std::optional<std::string> BuildParameterList(std::int32_t id);

    // Operations in list order (for tests and counts).
    const std::vector<std::unique_ptr<clsOperation>>& Items() const { return items_; }

private:
    clsDBConnection& db_;
    const OperationHost& host_;
    const Clock& clock_;
    std::vector<std::unique_ptr<clsOperation>> items_;
    std::unordered_map<std::int32_t, clsOperation*> index_;
};

} // namespace cronsage
