/*
 * Checks an operation as entered and turns it into the record to store. CheckOperationDraft stops
 * at the first problem and returns its sentence through Refused; the record is handed out only
 * after the last parameter has passed, so a result holds either a record or an error.
 * OperationRows runs that check first and then, for an enabled set schedule, asks NextMoments
 * whether a run is still to come. A passed moment is reported beside the record and does not
 * refuse it.
 */
#include "operations/modOperationDraft.h"

#include "operations/modScript.h"
#include "shared/CalendarEvent.h"

namespace cronsage {

namespace {

// The record stays unset, which is how callers recognise a refusal; paramIndex keeps -1 unless one
// parameter row is to blame.
DraftCheck Refused(std::string why, int paramIndex = -1) {
    DraftCheck check;
    check.error = std::move(why);
    check.paramIndex = paramIndex;
    return check;
}

} // namespace

DraftCheck CheckOperationDraft(const OperationDraft& draft, int referenceYear,
                               const KeyedCollection<clsProcedure>& procedures,
                               const KeyedCollection<clsEnumerator>& enumerators) {
    if (draft.name.empty()) return Refused("You must enter a name for this operation.");
    if (draft.procName.empty()) return Refused("You must specify what this operation should do.");

    OperationRecord record;
    record.name = draft.name;
    record.enabled = draft.enabled;
    record.procName = draft.procName;
    record.scheduleType = draft.scheduleType;
    record.incrementType = draft.incrementType;
    record.executeDate = draft.executeDate;
    record.executeTime = TrimmedValue(draft.executeTime);
    record.missedRuns = draft.missedRuns;
    record.retryCount = draft.retryCount;
    record.retryDelayMinutes = draft.retryDelayMinutes;
    if (record.scheduleType == stCalendar) {
        record.calendar = TrimmedValue(draft.calendar);
        // The parse serves only as a check: the record keeps the trimmed expression, not the
        // parsed event.
        const CalendarParse parsed = ParseCalendarEvent(record.calendar);
        if (!parsed.event)
            return Refused(record.calendar.empty()
                               ? std::string("Enter a calendar expression, for example "
                                             "Mon..Fri 09:00.")
                               : "The calendar expression \"" + record.calendar +
                                     "\" cannot be read: " + parsed.error.message + ".");
    }

    // This applies to every schedule type, so an interval that is too large is refused even where
    // the schedule is manual or calendar.
    if (draft.interval.tooLarge)
        return Refused("The interval must be a whole number from 2 to " +
                       std::to_string(kMaxIncrementInterval) + ".");
    record.incrementInterval = draft.interval.value;

    // Manual and calendar schedules have no start; the texts are kept as they are.
    if (record.scheduleType != stManual && record.scheduleType != stCalendar) {
        // The date is replaced by the form StoredScheduleDate returns, whereas the time below is
        // only tested and keeps its trimmed text.
        const auto date = StoredScheduleDate(record.executeDate, referenceYear);
        if (!date)
            return Refused("The starting date \"" + record.executeDate +
                           "\" cannot be read. Enter it as month/day/year, for example 1/5/2015 "
                           "for 5 January 2015.");
        record.executeDate = *date;
        if (!ParseScheduleTime(record.executeTime))
            return Refused("The time \"" + record.executeTime +
                           "\" cannot be read. Enter it as hours and minutes, for example 9:05 "
                           "AM or 21:05.");
    }

    // The procedure may be null when the script no longer declares it. The first parameter is then
    // refused as undeclared, while a draft without parameters still passes.
    const clsProcedure* procedure = procedures.Item(draft.procName);
    for (std::size_t i = 0; i < draft.params.size(); ++i) {
        const DraftParam& param = draft.params[i];
        const int index = static_cast<int>(i);
        const std::string shownName = ParamRowText(param.name);
        const clsParameter* declared =
            procedure != nullptr ? procedure->Parameters.Item(param.name) : nullptr;
        if (declared == nullptr)
            return Refused("The parameter \"" + shownName +
                               "\" is no longer declared for this procedure.",
                           index);
        // The declared type, not anything in the draft, decides how the shown value is read; the
        // enumerations are passed along because a type may be the name of one.
        const StoredParamResult stored =
            StoredParamForm(declared->ParamType, param.shown, param.kept, shownName, enumerators);
        if (!stored.param) return Refused(stored.error, index);
        record.params.push_back(*stored.param);
    }

    DraftCheck check;
    check.record = std::move(record);
    return check;
}

FinishRows OperationRows(const OperationDraft& draft, const QDateTime& now, const QTimeZone& zone,
                         const KeyedCollection<clsProcedure>& procedures,
                         const KeyedCollection<clsEnumerator>& enumerators) {
    FinishRows rows;
    // The year is taken in the schedule's zone, not in that of now: 23:30 UTC on 31 December
    // already belongs to the next year one hour further east.
    rows.check =
        CheckOperationDraft(draft, now.toTimeZone(zone).date().year(), procedures, enumerators);
    if (!rows.check.record) return rows;
    const OperationRecord& record = *rows.check.record;
    if (record.scheduleType != stSet || !record.enabled) return rows;
    // The moment as the service will read it from the stored row.
    ScheduleFields fields;
    fields.scheduleType = record.scheduleType;
    fields.incrementType = record.incrementType;
    fields.incrementInterval = static_cast<std::int16_t>(record.incrementInterval);
    fields.executeDate = record.executeDate;
    fields.executeTime = record.executeTime;
    // One moment is enough to know that a run is still ahead. When there is none, the outlook's
    // own sentence becomes the question to ask.
    const ScheduleOutlook outlook = NextMoments(true, fields, now, zone, 1);
    if (outlook.moments.empty()) rows.passedMoment = outlook.sentence;
    return rows;
}

} // namespace cronsage
