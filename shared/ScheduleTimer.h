#pragma once

// A timer that raises ScheduledEvent when its stored schedule is due. It
// arms one single-shot timer for the next due moment and looks again at
// least once a minute, so long waits are covered in steps and a changed
// system clock or a resume from suspend is noticed. Events arrive through
// the program's event loop, never inside a setter.

#include "shared/Clock.h"
#include "shared/modSchedule.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTimer;

namespace cronsage {

class ScheduleTimer {
public:
    // Longest wait before the timer looks at the clock again.
    static constexpr qint64 kMaxCheckDelayMs = 60 * 1000;

    // zone: the zone the date and time texts are read in; by default the
    // system's zone, as it is at each look.
    explicit ScheduleTimer(const Clock& clock = SystemClock::Instance(),
                           std::optional<QTimeZone> zone = std::nullopt);
    ~ScheduleTimer();
    ScheduleTimer(const ScheduleTimer&) = delete;
    ScheduleTimer& operator=(const ScheduleTimer&) = delete;

    // Armed or not; reads back the value last written. A disabled timer
    // raises nothing, from the moment it is disabled; runs missed while
    // disabled are not made up.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    int ScheduleType() const { return fields_.scheduleType; }
    void SetScheduleType(int scheduleType);
    int IncrementType() const { return fields_.incrementType; }
    void SetIncrementType(int incrementType);
    std::int16_t IncrementInterval() const { return fields_.incrementInterval; }
    void SetIncrementInterval(std::int16_t interval);
    const std::string& ExecuteDate() const { return fields_.executeDate; }
    void SetExecuteDate(const std::string& date);
    const std::string& ExecuteTime() const { return fields_.executeTime; }
    void SetExecuteTime(const std::string& time);

    // The schedule is due.
    std::function<void()> ScheduledEvent;
    // Why a schedule could not be armed; by default a warning in the log.
    std::function<void(const std::string&)> OnLog;

    // The due moment the timer waits for; none while unarmed.
    std::optional<QDateTime> NextDue() const { return due_; }
    // The delay of the pending look at the clock in milliseconds, -1 when none.
    qint64 CheckDelay() const { return checkDelay_; }

    // What the timer does when its wait ends: raises ScheduledEvent if the due
    // moment has come, then arms for the next. Tests call it after moving
    // their clock.
    void CheckDue();

private:
    void rearm();
    void arm(const QDateTime& now);
    QTimeZone zone() const;

    const Clock& clock_;
    std::optional<QTimeZone> zone_;
    std::unique_ptr<QTimer> timer_;
    ScheduleFields fields_;
    bool enabled_ = false;
    std::optional<QDateTime> due_;
    std::optional<QDateTime> lastFired_;
    qint64 checkDelay_ = -1;
    std::string lastProblem_;
};

} // namespace cronsage
