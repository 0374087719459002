#pragma once

// The checks an operation passes before it is saved, whoever makes it: the
// wizard's Finish and cronsagectl's add and edit hand over what was entered
// and get the record to store or the one sentence that refuses it, so both
// refuse the same things with the same words.

#include "operations/KeyedCollection.h"
#include "operations/clsEnumerator.h"
#include "operations/clsProcedure.h"
#include "operations/modWizardRules.h"
#include "operations/modWizardStore.h"

#include <optional>
#include <string>
#include <vector>

namespace cronsage {

// One parameter row as entered: its written name, its shown value and, for
// an enumeration, the loaded value it still shows unchanged.
struct DraftParam {
    std::string name;
    std::string shown;
    std::optional<std::string> kept;
};

// An operation as entered, before any of it is read.
struct OperationDraft {
    std::string name;
    std::string procName; // the written name
    bool enabled = true;
    int scheduleType = stSet;
    int incrementType = itDays;
    IntervalReading interval;
    std::string executeDate;
    std::string executeTime;
    std::string calendar;
    std::vector<DraftParam> params; // in the procedure's order
    int missedRuns = kMissedSkip;
    int retryCount = 0;
    int retryDelayMinutes = 0;
};

struct DraftCheck {
    std::optional<OperationRecord> record; // what to store; none when refused
    std::string error;                     // why it is refused
    int paramIndex = -1;                   // the refused parameter row, or -1
};

// Checks in the wizard's order: name, procedure, calendar expression,
// interval, start date and time (set and increment schedules only), then each
// parameter against its declaration. referenceYear reads two-digit years.
DraftCheck CheckOperationDraft(const OperationDraft& draft, int referenceYear,
                               const KeyedCollection<clsProcedure>& procedures,
                               const KeyedCollection<clsEnumerator>& enumerators);

// What Finish makes of the wizard's values before anything is written: the
// rows to store, or why they are refused (two-digit years read in now's
// year); and for an enabled set schedule whose moment has passed by now, the
// sentence to ask about before saving it anyway.
struct FinishRows {
    DraftCheck check;
    std::string passedMoment; // empty when nothing needs asking
};
FinishRows OperationRows(const OperationDraft& draft, const QDateTime& now, const QTimeZone& zone,
                         const KeyedCollection<clsProcedure>& procedures,
                         const KeyedCollection<clsEnumerator>& enumerators);

} // namespace cronsage
