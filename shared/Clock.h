#pragma once

// Where the timers take "now" from, so a test can set the time instead of
// waiting for it.

#include <QDateTime>

namespace cronsage {

class Clock {
public:
    virtual ~Clock() = default;
    // The current moment. Callers read it in whatever zone they need; it is
    // an instant, not a wall-clock reading.
    virtual QDateTime Now() const = 0;
};

// The machine's clock.
class SystemClock final : public Clock {
public:
    QDateTime Now() const override;
    // One instance serves every timer that is given no clock.
    static const SystemClock& Instance();
};

} // namespace cronsage
