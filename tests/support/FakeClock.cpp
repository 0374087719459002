/*
 * Starts a default clock at midnight UTC, whatever the machine's zone.
 */
#include "tests/support/FakeClock.h"

#include <QTimeZone>

namespace cronsage {

FakeClock::FakeClock() : now_(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc()) {}

} // namespace cronsage
