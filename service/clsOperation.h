#pragma once

// One loaded operation: the procedure to call, its ready-made argument list,
// and the schedule timer that holds the schedule and the enabled flag. When
// the schedule is due the operation does not run at once: it posts
// "startoperation:" with its ID to the service's own queue, so every run goes
// through the queue and StartOperation.

#include "shared/Clock.h"
#include "shared/DbValue.h"
#include "shared/ScheduleTimer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace cronsage {

// What an operation asks of the service around it.
struct OperationHost {
    // Posts a message to the service's own queue; does nothing once the
    // service is stopping.
    std::function<void(const std::string& message)> post;
    // The "Language" setting.
    std::function<DbValue()> language;
    // Runs the operation's statement in the script engine and reports its failure.
    std::function<void(std::int32_t operationId, const std::string& statement)> run;
    // One line for the run-time log.
    std::function<void(const std::string& line)> log;
};

class clsOperation {
public:
    clsOperation(const OperationHost& host, const Clock& clock);
    clsOperation(const clsOperation&) = delete;
    clsOperation& operator=(const clsOperation&) = delete;

    std::int32_t OperationID = 0;
    std::string Name;
    std::string Procedure;
    std::string Parameters;

    bool Enabled() const { return rmTimer.Enabled(); }
    void SetEnabled(bool enabled) { rmTimer.SetEnabled(enabled); }
    void SetScheduleType(int type) { rmTimer.SetScheduleType(type); }
    void SetIncrementType(int type) { rmTimer.SetIncrementType(type); }
    // False (and nothing set) outside the timer's 16-bit range.
    bool SetIncrementInterval(std::int64_t interval);
    void SetExecuteDate(const std::string& date) { rmTimer.SetExecuteDate(date); }
    void SetExecuteTime(const std::string& time) { rmTimer.SetExecuteTime(time); }

    // Runs the procedure now, if the operation is enabled.
    void StartOperation();
    // A hook that changes nothing.
    void StopOperation() {}

    // The statement StartOperation runs in the given language; empty for a
    // language that is neither word.
    std::string Statement(const std::string& language) const;

    ScheduleTimer rmTimer;

private:
    void ScheduledEvent();

    const OperationHost& host_;
};

} // namespace cronsage
