#pragma once

// The texts of the list's run columns and of the history window: when an
// operation runs next, when it last ran and how that went. Pure functions of
// the stored fields, the moment and the time zone, so they are tested
// without widgets or waiting.

#include "shared/modRunHistory.h"
#include "shared/modSchedule.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdint>
#include <optional>
#include <string>

namespace cronsage {

// "2030-03-31 02:00" in zone: the next due moment of an enabled schedule;
// empty for manual and disabled operations and when nothing is due any more
// (or the fields cannot be used).
std::string NextRunText(const ScheduleFields& fields, bool enabled, const QDateTime& now,
                        const QTimeZone& zone);
// The moment NextRunText shows; none where it shows nothing.
std::optional<QDateTime> NextRunMoment(const ScheduleFields& fields, bool enabled,
                                       const QDateTime& now, const QTimeZone& zone);

// "2030-03-31 02:00:05": a run's start in zone.
std::string RunStartText(const RunRecord& run, const QTimeZone& zone);

// "OK", or the error number and description: "1000: it broke"; a try, a
// late run, missed moments and skipped requests say so (ClassifyRun).
std::string RunResultText(const RunRecord& run);

// How the Last Result cell shows a run: worked, failed, or not made (missed
// moments, a skipped request), by ClassifyRun.
enum class RunLook { Ok, Failed, Missed };
RunLook RunLookOf(const RunRecord& run);

// How long the run took: "0.25 s", "59 s", "2 min 5 s", "3 h 20 min"; empty
// for rows that are no runs.
std::string RunDurationText(const RunRecord& run);

} // namespace cronsage
