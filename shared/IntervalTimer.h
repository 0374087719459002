#pragma once

// A repeating timer on the program's event loop: OnTicking runs once per
// Interval while Enabled, always between other handlers on the main thread.

#include <functional>
#include <memory>

class QTimer;

namespace cronsage {

class IntervalTimer {
public:
    IntervalTimer();
    ~IntervalTimer();
    IntervalTimer(const IntervalTimer&) = delete;
    IntervalTimer& operator=(const IntervalTimer&) = delete;

    // Milliseconds between ticks; 0 or less never ticks.
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    std::function<void()> OnTicking;

private:
    void apply();

    std::unique_ptr<QTimer> timer_;
    int interval_ = 0;
    bool enabled_ = false;
};

} // namespace cronsage
