#pragma once

// A clock that stands still until a test sets or advances it. It may be set
// from another thread while a run blocks the one that reads it.

#include "shared/Clock.h"

#include <QDateTime>
#include <mutex>

namespace cronsage {

class FakeClock final : public Clock {
public:
    FakeClock();
    explicit FakeClock(const QDateTime& now) : now_(now) {}

    QDateTime Now() const override {
        const std::lock_guard lock(mutex_);
        return now_;
    }
    void Set(const QDateTime& now) {
        const std::lock_guard lock(mutex_);
        now_ = now;
    }
    void AdvanceMSecs(qint64 ms) {
        const std::lock_guard lock(mutex_);
        now_ = now_.addMSecs(ms);
    }
    void AdvanceSecs(qint64 seconds) { AdvanceMSecs(seconds * 1000); }

private:
    mutable std::mutex mutex_;
    QDateTime now_;
};

} // namespace cronsage
