#pragma once

// A clock that stands still until a test sets or advances it.

#include "shared/Clock.h"

#include <QDateTime>

namespace cronsage {

class FakeClock final : public Clock {
public:
    FakeClock();
    explicit FakeClock(const QDateTime& now) : now_(now) {}

    QDateTime Now() const override { return now_; }
    void Set(const QDateTime& now) { now_ = now; }
    void AdvanceMSecs(qint64 ms) { now_ = now_.addMSecs(ms); }
    void AdvanceSecs(qint64 seconds) { AdvanceMSecs(seconds * 1000); }

private:
    QDateTime now_;
};

} // namespace cronsage
