#include "shared/Clock.h"

namespace cronsage {

QDateTime SystemClock::Now() const {
    return QDateTime::currentDateTimeUtc();
}

const SystemClock& SystemClock::Instance() {
    static const SystemClock clock;
    return clock;
}

} // namespace cronsage
