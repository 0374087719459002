/*
 * Makes operation drafts, either fresh ones with default values or ones read from stored rows laid
 * over those defaults, and hands drafts to the shared checks. Stored parameter values are turned
 * into the text shown for their type. The current time is always taken in the context's zone, for
 * the default start as well as for the year of the checks.
 */
#include "ctl/modCtlDraft.h"

#include "base/modText.h"
#include "operations/modScript.h"
#include "operations/modWizardRules.h"

namespace cronsage {

OperationDraft FreshDraft(const CtlContext& context) {
    const QDateTime first = NewScheduleStart(context.clock.Now().toTimeZone(context.zone));
    OperationDraft draft;
    draft.scheduleType = stSet;
    draft.incrementType = itDays;
    draft.interval = {1, false};
    // Date and time come from the same moment, so a start past midnight gets the next day's date.
    draft.executeDate = MonthFirstDate(first.date());
    draft.executeTime = FormatTime12(first.time()).toStdString();
    return draft;
}

// The rows keep the order of declaration; DraftOfStored turns a parameter's number into an index
// on that ground.
std::vector<DraftParam> FreshParams(const clsProcedure& procedure) {
    std::vector<DraftParam> params;
    for (const auto& parameter : procedure.Parameters)
        params.push_back({parameter->ParamName, {}, std::nullopt});
    return params;
}

const clsProcedure* FindProcedure(const clsAnnotationCatalogue& annotations,
                                  std::string_view name) {
    // The name as given is tried first, so it wins over a procedure that only its KeyName form
    // would find.
    if (const clsProcedure* found = annotations.Procedures().Item(name)) return found;
    return annotations.Procedures().Item(KeyName(name));
}

std::string ProcedureList(const clsAnnotationCatalogue& annotations) {
    std::string names;
    for (const auto& procedure : annotations.Procedures())
        names += (names.empty() ? "" : ", ") + procedure->ProcedureName;
    return names.empty() ? std::string("none") : names;
}

std::optional<std::string> ShownBoolean(std::string_view text) {
    // The fixed words are compared trimmed and in lower case, so " YES " counts as yes. Other
    // numbers, such as "2", give none.
    const std::string word = Lower(Trimmed(text));
    for (const char* yes : {"true", "yes", "on", "1", "-1"})
        if (word == yes) return std::string(kYesEnabled);
    for (const char* no : {"false", "no", "off", "0"})
        if (word == no) return std::string(kNoDisabled);
    if (SameText(text, kYesEnabled)) return std::string(kYesEnabled);
    if (SameText(text, kNoDisabled)) return std::string(kNoDisabled);
    return std::nullopt;
}

StoredDraft DraftOfStored(const CtlContext& context, const clsAnnotationCatalogue& annotations,
                          const OperationRow& row, const std::vector<LoadedParam>& params,
                          bool keepUnnamedValues) {
    StoredDraft result;
    OperationDraft& draft = result.draft;
    // Starting from the fresh draft leaves a usable default wherever a stored value is absent or
    // out of range below.
    draft = FreshDraft(context);
    draft.name = row.name;
    // A row without the flag counts as disabled, although a fresh draft does not start from such a
    // row.
    draft.enabled = row.enabled.value_or(false);
    if (row.scheduleType && *row.scheduleType >= stManual && *row.scheduleType <= stCalendar)
        draft.scheduleType = static_cast<int>(*row.scheduleType);
    if (row.incrementType && *row.incrementType >= itMinutes && *row.incrementType <= itDays)
        draft.incrementType = static_cast<int>(*row.incrementType);
    // An interval of 1 or less keeps the fresh draft's 1.
    if (row.incrementInterval >= 2)
        draft.interval = ReadIncrementInterval(std::to_string(row.incrementInterval));
    draft.executeDate = row.executeDate;
    draft.executeTime = row.executeTime;
    draft.calendar = row.calendar.empty() ? std::string("Mon..Fri 09:00") : row.calendar;
    const clsProcedure* procedure = annotations.Procedures().Item(row.procName);
    // An undeclared procedure is not put in error: procedureDeclared stays false and the schedule
    // read so far is still returned.
    if (procedure == nullptr) return result;
    result.procedureDeclared = true;
    draft.procName = procedure->ProcedureName;
    draft.params = FreshParams(*procedure);
    for (const LoadedParam& param : params) {
        // Parameter numbers start at 1 and must be checked before they index the rows. With three
        // parameters, 0 and 4 are refused and 3 goes to params[2]. On a refusal the rows already
        // filled stay in the result.
        if (param.paramNum < 1 || param.paramNum > static_cast<std::int64_t>(draft.params.size())) {
            result.error = "parameter " + std::to_string(param.paramNum) +
                           " is not declared for the procedure " + DisplayName(row.procName);
            return result;
        }
        DraftParam& target = draft.params[static_cast<std::size_t>(param.paramNum - 1)];
        // Item counts from 1, so the number goes in without the subtraction above.
        const clsParameter* declared =
            procedure->Parameters.Item(static_cast<std::size_t>(param.paramNum));
        switch (param.type) {
        case ParamType::Boolean:
            target.shown = BooleanShownValue(param.value);
            break;
        case ParamType::Number:
        case ParamType::Text:
            target.shown = param.value;
            break;
        case ParamType::EnumMember: {
            const EnumShown shown = EnumShownValue(
                declared ? annotations.Enumerators().Item(declared->ParamType) : nullptr,
                param.value);
            target.shown = shown.shown;
            // Without keepUnnamedValues only the shown text is passed on, and the caller cannot
            // tell from kept that a value had no member.
            if (keepUnnamedValues) target.kept = shown.kept;
            break;
        }
        }
    }
    return result;
}

DraftCheck CheckDraft(const CtlContext& context, const clsAnnotationCatalogue& annotations,
                      const OperationDraft& draft) {
    // The zone matters at the turn of the year: 23:30 UTC on 31 December 2026 is already 2027 at
    // +01:00.
    return CheckOperationDraft(draft, context.clock.Now().toTimeZone(context.zone).date().year(),
                               annotations.Procedures(), annotations.Enumerators());
}

} // namespace cronsage
