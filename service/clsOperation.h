#pragma once

// One loaded operation: the procedure to call, its ready-made argument list,
// its schedule and enabled flag. A plain object: the operation list arms the
// schedule in its one schedule queue. When the schedule is due the operation
// does not run at once: it posts "startoperation:" with its ID to the
// service's own queue, so every run goes through the queue and StartOperation.

#include "service/modParameterList.h"
#include "shared/Clock.h"
#include "shared/DbValue.h"
#include "shared/ScriptLanguage.h"
#include "shared/modSchedule.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace cronsage {

// One run as it reaches the engine: the procedure and its arguments (text
// values as values), and the statement they stand for, which the history and
// the reports show. Arguments set as typed text (`asValues` false) go as the
// statement itself.
struct OperationCall {
    std::string statement;
    std::string procedure;
    std::span<const ScriptArgument> arguments;
    bool asValues = false;
};

// What an operation asks of the service around it.
struct OperationHost {
    // Posts a message to the service's own queue; does nothing once the
    // service is stopping.
    std::function<void(const std::string& message)> post;
    // The "Language" setting, read as the language; nothing when it is Null
    // or a name no program knows.
    std::function<std::optional<ScriptLanguage>()> language;
    // Runs the operation's call in the script engine and reports its failure.
    std::function<void(std::int64_t operationId, const OperationCall& call)> run;
    // One line for the run-time log.
    std::function<void(const std::string& line)> log;
    // Reports a run that was refused before any statement was built: the
    // operation (as the statement would have named it) and why.
    std::function<void(const std::string& procedure, const std::string& why)> refuse;
    // The schedule raised the operation for this moment (however late);
    // without it the operation posts its start request itself.
    std::function<void(std::int64_t operationId, const QDateTime& due)> due;
};

class clsOperation {
public:
    explicit clsOperation(const OperationHost& host);
    clsOperation(const clsOperation&) = delete;
    clsOperation& operator=(const clsOperation&) = delete;

    std::int64_t OperationID = 0;
    std::string Name;
    std::string Procedure;
    std::string Parameters;
    // What becomes of missed moments, and the tries of a failed run.
    int MissedRuns = 0; // kMissedSkip or kMissedRunOnce
    int RetryCount = 0;
    int RetryDelayMinutes = 0;

    // The schedule as the operation list arms it; changing these changes
    // nothing until the list arms the operation again.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    void SetScheduleType(int type) { schedule_.scheduleType = type; }
    void SetIncrementType(int type) { schedule_.incrementType = type; }
    // False (and nothing set) outside the schedule's 16-bit range.
    bool SetIncrementInterval(std::int64_t interval);
    void SetExecuteDate(const std::string& date) { schedule_.executeDate = date; }
    void SetExecuteTime(const std::string& time) { schedule_.executeTime = time; }
    void SetCalendar(const std::string& expression) { schedule_.calendar = expression; }
    const ScheduleFields& Schedule() const { return schedule_; }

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

    // The statement StartOperation runs in the given language.
    std::string Statement(ScriptLanguage language) const;
    // Why no statement may be built in the language; empty when it may.
    std::string RefusalFor(ScriptLanguage language) const;

    // The schedule is due: posts "startoperation:" with the ID.
    void ScheduledEvent();

private:
    const OperationHost& host_;
    ScheduleFields schedule_;
    bool enabled_ = false;
    std::string argumentProblem_;
    std::vector<ScriptArgument> arguments_;
    std::string argumentLanguage_; // empty: Parameters set directly, as typed
};

} // namespace cronsage
