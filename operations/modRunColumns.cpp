/*
 * Produces the texts and the look of the list's run columns. The next run is worked out from the
 * schedule fields and the current moment, while the other functions describe a recorded run.
 * Result and look both start from ClassifyRun, so they agree on what became of a run. Moments are
 * shown in the zone passed in, and a value that does not exist becomes an empty cell.
 */
#include "operations/modRunColumns.h"

#include <QString>
#include <cmath>

namespace cronsage {

std::optional<QDateTime> NextRunMoment(const ScheduleFields& fields, bool enabled,
                                       const QDateTime& now, const QTimeZone& zone) {
    if (!enabled || fields.scheduleType == stManual) return std::nullopt;
    const NextDue due = NextDueMoment(fields, now, zone);
    if (!due.when) return std::nullopt;
    return *due.when;
}

std::string NextRunText(const ScheduleFields& fields, bool enabled, const QDateTime& now,
                        const QTimeZone& zone) {
    const auto when = NextRunMoment(fields, enabled, now, zone);
    if (!when) return {};
    return when->toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
}

std::string RunStartText(const RunRecord& run, const QTimeZone& zone) {
    if (!run.started.isValid()) return {};
    return run.started.toTimeZone(zone)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

RunLook RunLookOf(const RunRecord& run) {
    // There is no default branch: the failing outcomes are listed and break out to the Failed look
    // below, as would a value outside the list.
    switch (ClassifyRun(run)) {
    case RunOutcome::Ok:
    case RunOutcome::Late:
        return RunLook::Ok;
    case RunOutcome::Missed:
    case RunOutcome::Skipped:
        return RunLook::Missed;
    case RunOutcome::Failed:
    case RunOutcome::Retrying:
    case RunOutcome::Interrupted:
        break;
    }
    return RunLook::Failed;
}

std::string RunResultText(const RunRecord& run) {
    const RunOutcome outcome = ClassifyRun(run);
    // Rows that are no runs say it all in their description.
    if (outcome == RunOutcome::Missed || outcome == RunOutcome::Skipped) return run.description;
    // A good run shows only its outcome word; the rest show number and description. A late first
    // try of three with number 5 and description "x" that is being retried reads "5: x (try 1 of
    // 3, late; tried again)".
    std::string text = outcome == RunOutcome::Ok || outcome == RunOutcome::Late
                           ? RunOutcomeText(outcome)
                           : std::to_string(run.number) + ": " + run.description;
    std::string note;
    if (run.attempts > 0)
        note = "try " + std::to_string(run.attempt) + " of " + std::to_string(run.attempts);
    if (run.late && outcome != RunOutcome::Late) note += note.empty() ? "late" : ", late";
    if (outcome == RunOutcome::Retrying) note += "; tried again";
    if (!note.empty()) text += " (" + note + ")";
    return text;
}

std::string RunDurationText(const RunRecord& run) {
    if (run.kind != RunKind::Run) return {};
    if (!run.started.isValid() || !run.ended.isValid()) return {};
    // A clock set back during the run could put the end before the start; the duration then counts
    // as zero.
    const qint64 ms = std::max<qint64>(0, run.started.msecsTo(run.ended));
    if (ms < 10'000) {
        // Rounds to hundredths of a second: 1234 ms becomes 123.4, then 123, and shows as "1.23
        // s".
        const double seconds = std::round(static_cast<double>(ms) / 10.0) / 100.0;
        return QString::number(seconds, 'f', 2).toStdString() + " s";
    }
    // From ten seconds on, fractions are cut off rather than rounded, so 59999 ms shows as "59 s".
    const qint64 seconds = ms / 1000;
    if (seconds < 60) return std::to_string(seconds) + " s";
    if (seconds < 3600)
        return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    // Hours drop the seconds: 3725 s leaves 125 s after the hour and shows as "1 h 2 min".
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
}

} // namespace cronsage
