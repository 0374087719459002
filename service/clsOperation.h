#pragma once

// One loaded operation: the procedure to call, its ready-made argument list,
// and the schedule timer that holds the schedule and the enabled flag. When
// the schedule is due the operation does not run at once: it posts
// "startoperation:" with its ID to the service's own queue, so every run goes
// through the queue and StartOperation.

#include "service/modParameterList.h"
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
    // Runs one statement in the script engine and reports its failure.
    std::function<void(const std::string& statement)> run;
    // One line for the run-time log.
    std::function<void(const std::string& line)> log;
    // Reports a run that was refused before any statement was built: the
    // operation (as the statement would have named it) and why.
    std::function<void(const std::string& procedure, const std::string& why)> refuse;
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

    // The argument list and, when a stored value cannot become a literal, why
    // the operation must not run.
    void SetArguments(ArgumentList arguments);
    const std::string& ArgumentProblem() const { return argumentProblem_; }

    // Runs the procedure now, if the operation is enabled and its procedure
    // name and stored values are fit for a statement; a refused run is
    // reported through the host.
    void StartOperation();
    // A hook that changes nothing.
    void StopOperation() {}

    // The statement StartOperation runs in the given language; empty for a
    // language that is neither word.
    std::string Statement(const std::string& language) const;
    // Why no statement may be built in the language; empty when it may.
    std::string RefusalFor(const std::string& language) const;

    ScheduleTimer rmTimer;

private:
    void ScheduledEvent();

    const OperationHost& host_;
    std::string argumentProblem_;
    std::string argumentLanguage_; // empty: Parameters set directly, as typed
};

} // namespace cronsage
