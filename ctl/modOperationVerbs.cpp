/*
 * Turns the words after a verb into changes of stored operations and returns the exit status.
 * Adding and editing share one path: the arguments are read, the database is opened, the
 * annotations are loaded, and an OperationDraft is filled, changed by ApplyOptions and handed to
 * CheckAndSave. Missed runs and retries travel beside the draft in RunChoices and join the record
 * after the check. The annotations must be loaded before ApplyOptions, which looks up procedures
 * and parameters in them. Removing, enabling and disabling skip the draft and work through
 * ForEachOperation, one operand at a time. The service is told of a change after the store has
 * accepted it.
 */
#include "ctl/modOperationVerbs.h"

#include "base/modText.h"
#include "ctl/modCtlArguments.h"
#include "ctl/modCtlStore.h"
#include "operations/modOperationDraft.h"
#include "operations/modOperationStore.h"
#include "operations/modScript.h"
#include "operations/modWizardRules.h"
#include "operations/modWizardStore.h"
#include "shared/MessageVocabulary.h"

#include <charconv>
#include <functional>
#include <span>

namespace cronsage {

namespace {

// The number is how many values an option takes; --every has two, the count and the unit. Both add
// and edit read with this table, so add refuses --name and --enabled by itself.
constexpr CtlOptionSpec kChangeOptions[] = {
    {"--procedure", 1}, {"--param", 1},    {"--manual", 0},      {"--once", 1},    {"--every", 2},
    {"--start", 1},     {"--calendar", 1}, {"--disabled", 0},    {"--enabled", 0}, {"--name", 1},
    {"--missed", 1},    {"--retries", 1},  {"--retry-delay", 1},
};
// RunAddVerb insists on exactly one of these, while ApplyOptions acts on the one LastOf returns,
// or on none.
constexpr std::string_view kScheduleOptions[] = {"--manual", "--once", "--every", "--calendar"};

// What becomes of missed moments and failed runs; not part of the wizard's
// checks, so it is read here and set on the checked record.
struct RunChoices {
    // These defaults are what add starts from. RunEditVerb fills the struct by position from the
    // stored row, so the order of the three fields must stay as it is.
    int missedRuns = kMissedSkip;
    int retryCount = 0;
    int retryDelayMinutes = 0;
};

// A failure of the input itself (exit 1) or of the command line (exit 2).
struct Refusal {
    std::string text;
    bool usage = false;
};

// Writes the message and yields the status the verb returns, so a caller can return its result
// directly.
int Refuse(CtlContext& context, std::string_view verb, const Refusal& refusal) {
    return refusal.usage ? CtlUsageError(context, verb, refusal.text)
                         : CtlError(context, verb, refusal.text);
}

// "DATE TIME": the date up to the first blank, the time after it.
std::optional<Refusal> SplitMoment(std::string_view option, std::string_view text,
                                   std::string& date, std::string& time) {
    // Trimming first keeps a leading blank from producing an empty date. For " 1/5/2027 9:00 AM"
    // the first blank then stands at index 8, giving the date "1/5/2027" and the time "9:00 AM".
    // Neither half is validated here; both go into the draft as text.
    const std::string_view trimmed = Trimmed(text);
    const auto blank = trimmed.find(' ');
    if (blank == std::string_view::npos)
        return Refusal{"option '" + std::string(option) +
                           "' takes \"DATE TIME\", such as \"1/5/2027 9:00 AM\" or "
                           "\"2027-01-05 21:00\"",
                       true};
    date = std::string(trimmed.substr(0, blank));
    // Trimmed again so that several blanks between date and time do not end up in the time; the
    // blank before AM or PM stays.
    time = std::string(Trimmed(trimmed.substr(blank + 1)));
    return std::nullopt;
}

// A Boolean parameter's value as the wizard's list shows it.
std::optional<std::string> ShownBoolean(std::string_view text) {
    // Case and surrounding blanks do not matter for these words: " YES " is read as "yes".
    const std::string word = Lower(Trimmed(text));
    for (const char* yes : {"true", "yes", "on", "1", "-1"})
        if (word == yes) return std::string(kYesEnabled);
    for (const char* no : {"false", "no", "off", "0"})
        if (word == no) return std::string(kNoDisabled);
    // The wizard's own two labels are accepted too, so a value can be given just as the list shows
    // it.
    if (SameText(text, kYesEnabled)) return std::string(kYesEnabled);
    if (SameText(text, kNoDisabled)) return std::string(kNoDisabled);
    // No value means the text is neither; ApplyOptions turns that into a refusal.
    return std::nullopt;
}

// Tries the name as written first and its KeyName form second, so an exact name wins. The result
// points into the annotated procedures and is null when neither form is declared.
const clsProcedure* FindProcedure(std::string_view name) {
    if (const clsProcedure* found = AnnotatedProcedures().Item(name)) return found;
    return AnnotatedProcedures().Item(KeyName(name));
}

// The rows of a procedure's parameters, as the wizard lists them when the
// procedure is chosen.
std::vector<DraftParam> FreshParams(const clsProcedure& procedure) {
    // One row for each declared parameter, in declared order. RunEditVerb depends on that order
    // when it finds a stored parameter's row by its number.
    std::vector<DraftParam> params;
    for (const auto& parameter : procedure.Parameters)
        params.push_back({parameter->ParamName, {}, std::nullopt});
    return params;
}

// The new operation as the wizard starts it: a set schedule an hour ahead on
// the nearest full hour (30 to 90 minutes away), every day, enabled.
OperationDraft FreshDraft(const CtlContext& context) {
    // The current time is taken in the context's zone, because the draft keeps date and time as
    // plain text without a zone.
    const QDateTime first = NewScheduleStart(context.clock.Now().toTimeZone(context.zone));
    OperationDraft draft;
    // RunEditVerb also begins with this draft and lays the stored values over it, so these
    // settings remain where the stored row has no usable type or interval.
    draft.scheduleType = stSet;
    draft.incrementType = itDays;
    draft.interval = {1, false};
    draft.executeDate = MonthFirstDate(first.date());
    draft.executeTime = FormatTime12(first.time()).toStdString();
    return draft;
}

// The declared names joined with ", " for error messages, or "none", so that a message never ends
// in an empty list.
std::string ProcedureList() {
    std::string names;
    for (const auto& procedure : AnnotatedProcedures())
        names += (names.empty() ? "" : ", ") + procedure->ProcedureName;
    return names.empty() ? std::string("none") : names;
}

// Applies the options of add and edit to the draft.
std::optional<Refusal> ApplyOptions(const CtlArguments& read, const std::string& language,
                                    OperationDraft& draft) {
    // The order of the steps matters: the procedure is settled before the parameters, since
    // choosing another one replaces all parameter rows, and the schedule before --start, which
    // depends on its type.
    if (const auto name = read.Value("--name")) draft.name = std::string(*name);
    if (const auto wanted = read.Value("--procedure")) {
        const clsProcedure* procedure = FindProcedure(*wanted);
        if (procedure == nullptr)
            return Refusal{"the active " + language + " script declares no procedure \"" +
                           std::string(*wanted) + "\" (declared: " + ProcedureList() + ")"};
        // Naming the procedure the draft already has keeps its parameter values; a different one
        // starts with fresh rows. For add the draft has no procedure yet, so the rows are always
        // built here.
        if (!SameText(procedure->ProcedureName, draft.procName)) {
            draft.procName = procedure->ProcedureName;
            draft.params = FreshParams(*procedure);
        }
    }
    // Looked up again from the draft, because edit may run without --procedure and then uses the
    // stored operation's procedure.
    const clsProcedure* procedure = AnnotatedProcedures().Item(draft.procName);
    for (const std::string_view given : read.Values("--param")) {
        // The first '=' separates name and value, so a value may contain more of them:
        // "filter=a=b" sets filter to "a=b". "filter=" gives an empty value.
        const auto eq = given.find('=');
        if (eq == std::string_view::npos)
            return Refusal{"option '--param' takes NAME=VALUE, not '" + std::string(given) + "'",
                           true};
        const std::string_view name = given.substr(0, eq);
        const std::string_view value = given.substr(eq + 1);
        const clsParameter* declared = nullptr;
        if (procedure != nullptr) {
            // The same two attempts as in FindProcedure: the name as written, then its KeyName
            // form.
            declared = procedure->Parameters.Item(name);
            if (declared == nullptr) declared = procedure->Parameters.Item(KeyName(name));
        }
        if (declared == nullptr) {
            std::string names;
            if (procedure != nullptr)
                for (const auto& parameter : procedure->Parameters)
                    names += (names.empty() ? "" : ", ") + parameter->ParamName;
            return Refusal{"the procedure " + draft.procName + " has no parameter \"" +
                           std::string(name) + "\" (declared: " + (names.empty() ? "none" : names) +
                           ")"};
        }
        // The row is matched by the declared name, not by what was typed, which may be the KeyName
        // form.
        DraftParam* row = nullptr;
        for (DraftParam& param : draft.params)
            if (SameText(param.name, declared->ParamName)) row = &param;
        if (row == nullptr) continue;
        // What edit kept from the stored value belongs to that value and must not outlive it once
        // a new one is given. A parameter given twice ends with the later value, as the options
        // are applied in turn.
        row->kept.reset();
        // A Boolean is turned into the wizard's label here, since the draft holds values as shown.
        // Other kinds stay as typed and are judged by CheckOperationDraft.
        if (ParamKindOf(declared->ParamType) == ParamKind::Boolean) {
            const auto shown = ShownBoolean(value);
            if (!shown)
                return Refusal{"The value of \"" + ParamRowText(declared->ParamName) +
                               "\" must be true or false (yes, no, on, off, 1, 0)."};
            row->shown = *shown;
        } else {
            row->shown = std::string(value);
        }
    }

    // With no schedule option none of the branches below applies, and edit keeps the stored
    // schedule.
    const std::string_view schedule = read.LastOf(kScheduleOptions);
    if (schedule == "--manual") {
        draft.scheduleType = stManual;
    } else if (schedule == "--once") {
        draft.scheduleType = stSet;
        if (auto bad =
                SplitMoment("--once", *read.Value("--once"), draft.executeDate, draft.executeTime))
            return bad;
    } else if (schedule == "--every") {
        draft.scheduleType = stIncrement;
        std::string_view count;
        std::string_view unit;
        // --every has two values, so its option entry is read directly. If it is given more than
        // once, the last count and unit win, always as a pair.
        for (const auto& given : read.options)
            if (given.name == "--every") {
                count = given.values[0];
                unit = given.values[1];
            }
        const std::string word = Lower(unit);
        if (word == "minute" || word == "minutes")
            draft.incrementType = itMinutes;
        else if (word == "hour" || word == "hours")
            draft.incrementType = itHours;
        else if (word == "day" || word == "days")
            draft.incrementType = itDays;
        else
            return Refusal{"'" + std::string(unit) + "' is not minutes, hours or days", true};
        long long n = 0;
        // The whole text must be digits of a number from 1: "1.5" and "2x" stop before the end,
        // "0" is too small, and a number too large for long long gives an error.
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), n);
        if (error != std::errc() || end != count.data() + count.size() || n < 1)
            return Refusal{
                "'" + std::string(count) + "' is not a whole number of " + word + " from 1", true};
        // One is the wizard's "every day" (or hour, minute); more its interval box.
        draft.interval =
            n == 1 ? IntervalReading{1, false} : ReadIncrementInterval(std::string(count));
    } else if (schedule == "--calendar") {
        draft.scheduleType = stCalendar;
        // The expression is taken over unread; a wrong one is found by the check before saving,
        // not here.
        draft.calendar = std::string(*read.Value("--calendar"));
    }
    // Tested against the draft's type after the schedule options were applied, so edit can move
    // the start of a stored repeating schedule without repeating --every.
    if (const auto start = read.Value("--start")) {
        if (draft.scheduleType != stIncrement && draft.scheduleType != stSet)
            return Refusal{"option '--start' is for schedules with --every", true};
        if (auto bad = SplitMoment("--start", *start, draft.executeDate, draft.executeTime))
            return bad;
    }
    // Refused as a pair because the two assignments below would otherwise let --enabled win
    // silently. With neither, the draft's state stays.
    if (read.Has("--enabled") && read.Has("--disabled"))
        return Refusal{"options '--enabled' and '--disabled' exclude each other", true};
    if (read.Has("--disabled")) draft.enabled = false;
    if (read.Has("--enabled")) draft.enabled = true;
    return std::nullopt;
}

// A whole number from 0 to most, or none.
std::optional<int> WholeNumberUpTo(std::string_view text, int most) {
    int n = 0;
    // Reading must use up the whole text, so an empty text, "3x" and a number beyond int are
    // refused. With most 10, "10" passes, while "11" and "-1" do not.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 0 || n > most)
        return std::nullopt;
    return n;
}

// Applies --missed, --retries and --retry-delay to the choices, with the
// wizard's limits; as in the wizard, no retries means no delay, and retries
// newly set without a delay get the wizard's suggested one.
std::optional<Refusal> ApplyRunChoices(const CtlArguments& read, RunChoices& choices) {
    // An option not given leaves its choice as it came in: the defaults for add, the stored values
    // for edit.
    if (const auto missed = read.Value("--missed")) {
        if (*missed == "skip")
            choices.missedRuns = kMissedSkip;
        else if (*missed == "run-once")
            choices.missedRuns = kMissedRunOnce;
        else
            return Refusal{"'" + std::string(*missed) +
                           "' is not what to do with a missed run: skip or run-once"};
    }
    // Must be noted before --retries changes the count, since it tells retries newly set from
    // retries merely changed. Going from 0 to 3 brings the suggested delay; going from 2 with a
    // delay of 0 to 4 keeps the 0.
    const bool hadRetries = choices.retryCount > 0;
    if (const auto retries = read.Value("--retries")) {
        const auto n = WholeNumberUpTo(*retries, kMaxRetryCount);
        if (!n)
            return Refusal{"'" + std::string(*retries) +
                           "' is not a number of tries after a failed run from 0 to " +
                           std::to_string(kMaxRetryCount)};
        choices.retryCount = *n;
    }
    if (const auto delay = read.Value("--retry-delay")) {
        const auto n = WholeNumberUpTo(*delay, kMaxRetryDelayMinutes);
        if (!n)
            return Refusal{"'" + std::string(*delay) +
                           "' is not a number of minutes between tries from 0 to " +
                           std::to_string(kMaxRetryDelayMinutes)};
        // Compares with the count after --retries was applied, so both options may come in one
        // command in either order. A delay of 0 is accepted without retries, as it changes
        // nothing.
        if (*n > 0 && choices.retryCount == 0)
            return Refusal{"option '--retry-delay' is for operations tried again: give "
                           "--retries from 1",
                           true};
        choices.retryDelayMinutes = *n;
    } else if (!hadRetries && choices.retryCount > 0) {
        choices.retryDelayMinutes = kSuggestedRetryDelayMinutes;
    }
    // Comes last so that it also clears a stored delay: an operation with 3 retries and 10
    // minutes, edited with --retries=0, ends with 0 and 0.
    if (choices.retryCount == 0) choices.retryDelayMinutes = 0;
    return std::nullopt;
}

// Checks the draft as the wizard does, refuses a name another operation
// has, saves it and tells the service; the ID, or 0 when refused.
std::int64_t CheckAndSave(CtlContext& context, std::string_view verb, clsDBConnection& db,
                          std::int64_t editId, const OperationDraft& draft,
                          const RunChoices& choices) {
    // The check gets the current year of the context's zone, which can differ from the machine's
    // around New Year. It yields either a record or an error text; nothing is stored before there
    // is a record.
    DraftCheck check =
        CheckOperationDraft(draft, context.clock.Now().toTimeZone(context.zone).date().year(),
                            AnnotatedProcedures(), AnnotatedEnumerators());
    if (!check.record) {
        CtlError(context, verb, check.error);
        return 0;
    }
    // Operations are named on this command line, so a name stays one operation's.
    for (const std::int64_t other : OperationsNamed(db, draft.name))
        if (other != editId) {
            CtlError(context, verb,
                     "an operation named \"" + draft.name + "\" exists already (ID " +
                         std::to_string(other) + ")");
            return 0;
        }
    check.record->missedRuns = choices.missedRuns;
    check.record->retryCount = choices.retryCount;
    check.record->retryDelayMinutes = choices.retryDelayMinutes;
    // An editId of 0 stores a new operation, another value changes that one; the ID to report
    // comes back in the result.
    const SaveResult saved = SaveOperationRecord(db, editId, *check.record);
    if (!saved.error.empty()) {
        CtlError(context, verb, "The operation could not be saved: " + saved.error + ".");
        return 0;
    }
    // Sent after the save succeeded, so a refused or failed change sends nothing. The message is
    // the verb, a colon and the ID.
    TellService(context, db, std::string(kVerbUpdateOperation) + ":" + std::to_string(saved.id));
    return saved.id;
}

// Runs each for the operation of every operand, saying which cannot be
// found; a failure of any makes the status a failure, the others still run.
int ForEachOperation(CtlContext& context, std::string_view verb, clsDBConnection& db,
                     std::span<const std::string_view> operands,
                     const std::function<int(const FoundOperation&)>& each) {
    // Keeps the status of the last failure; a later success does not reset it. If the second of
    // three operands is not found, the first and third are still handled and the result is
    // kCtlFailure.
    int status = kCtlSuccess;
    for (const std::string_view operand : operands) {
        const auto found = FindOperationOrSay(context, verb, db, operand);
        const int done = found ? each(*found) : kCtlFailure;
        if (done != kCtlSuccess) status = done;
    }
    return status;
}

// Switches the stored flag directly, without annotations or the draft check, so it also works for
// an operation whose procedure the active script no longer declares. No options are accepted, only
// operands.
int SetEnabled(std::span<const std::string_view> arguments, CtlContext& context,
               std::string_view verb, bool enabled) {
    CtlArguments read;
    if (auto problem = ReadCtlArguments(arguments, {}, read))
        return CtlUsageError(context, verb, *problem);
    if (read.operands.empty()) return CtlUsageError(context, verb, "missing NAME|ID");
    auto db = OpenCtlDatabase(context, verb);
    if (!db) return kCtlFailure;
    return ForEachOperation(context, verb, *db, read.operands, [&](const FoundOperation& found) {
        // Each operation is changed and announced on its own; if a later one fails, the earlier
        // ones stay changed.
        if (const std::string why = SetOperationEnabled(*db, found.id, enabled); !why.empty())
            return CtlError(context, verb, "The operation could not be changed: " + why + ".");
        TellService(context, *db,
                    std::string(kVerbUpdateOperation) + ":" + std::to_string(found.id));
        return kCtlSuccess;
    });
}

} // namespace

// Everything that can be judged from the command line alone is refused before the database is
// opened. From there on a failure leaves the store untouched, as CheckAndSave is the single step
// that writes.
int RunAddVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    constexpr std::string_view verb = "add";
    CtlArguments read;
    if (auto problem = ReadCtlArguments(arguments, kChangeOptions, read))
        return CtlUsageError(context, verb, *problem);
    if (read.operands.size() != 1)
        return CtlUsageError(context, verb,
                             read.operands.empty() ? "missing NAME" : "one NAME at a time");
    if (read.Has("--name") || read.Has("--enabled"))
        return CtlUsageError(context, verb, "'--name' and '--enabled' are options of 'edit'");
    if (!read.Has("--procedure")) return CtlUsageError(context, verb, "missing --procedure");
    // Counts how many different schedule options are present: none gives 0 and --manual with
    // --calendar gives 2, both refused. The same option given twice counts once.
    int schedules = 0;
    for (const std::string_view option : kScheduleOptions)
        schedules += read.Has(option) ? 1 : 0;
    if (schedules != 1)
        return CtlUsageError(context, verb,
                             "give one schedule: --manual, --once, --every or --calendar");
    auto db = OpenCtlDatabase(context, verb);
    if (!db) return kCtlFailure;
    // Must come before ApplyOptions, which searches the annotated procedures; the language
    // returned is used in its messages.
    const std::string language = LoadAnnotations(*db);
    OperationDraft draft = FreshDraft(context);
    draft.name = std::string(read.operands.front());
    if (auto refused = ApplyOptions(read, language, draft)) return Refuse(context, verb, *refused);
    RunChoices choices;
    if (auto refused = ApplyRunChoices(read, choices)) return Refuse(context, verb, *refused);
    const std::int64_t id = CheckAndSave(context, verb, *db, 0, draft, choices);
    // CheckAndSave has already written the reason, so nothing more is printed here.
    if (id == 0) return kCtlFailure;
    context.out << "Added operation " << id << " \"" << draft.name << "\".\n";
    return kCtlSuccess;
}

// Rebuilds the draft from the stored operation, applies the options over it and checks the whole
// again. Stored values that no longer pass the check therefore refuse the edit, even when the
// options do not touch them.
int RunEditVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    constexpr std::string_view verb = "edit";
    CtlArguments read;
    if (auto problem = ReadCtlArguments(arguments, kChangeOptions, read))
        return CtlUsageError(context, verb, *problem);
    if (read.operands.size() != 1)
        return CtlUsageError(context, verb,
                             read.operands.empty() ? "missing NAME|ID" : "one NAME|ID at a time");
    auto db = OpenCtlDatabase(context, verb);
    if (!db) return kCtlFailure;
    const auto found = FindOperationOrSay(context, verb, *db, read.operands.front());
    if (!found) return kCtlFailure;
    const LoadedOperation loaded = LoadOperationRecord(*db, found->id);
    if (!loaded.error.empty())
        return CtlError(context, verb, "There was an error loading the operation: " + loaded.error);
    const std::string language = LoadAnnotations(*db);

    // The operation as the wizard shows it when it is edited.
    const OperationRow& row = loaded.row;
    OperationDraft draft = FreshDraft(context);
    draft.name = row.name;
    draft.enabled = row.enabled.value_or(false);
    // The stored number is cast only after it is known to lie between the first and last schedule
    // type; a missing or foreign one leaves the fresh draft's type. The increment type below is
    // treated alike.
    if (row.scheduleType && *row.scheduleType >= stManual && *row.scheduleType <= stCalendar)
        draft.scheduleType = static_cast<int>(*row.scheduleType);
    if (row.incrementType && *row.incrementType >= itMinutes && *row.incrementType <= itDays)
        draft.incrementType = static_cast<int>(*row.incrementType);
    // An interval of 0 or 1 keeps the fresh draft's {1, false}, the form for "every day"; from 2
    // it is read as the number in the interval box.
    if (row.incrementInterval >= 2)
        draft.interval = ReadIncrementInterval(std::to_string(row.incrementInterval));
    draft.executeDate = row.executeDate;
    draft.executeTime = row.executeTime;
    // An operation stored without a calendar expression gets a ready one instead of an empty text.
    draft.calendar = row.calendar.empty() ? std::string("Mon..Fri 09:00") : row.calendar;
    if (const clsProcedure* procedure = AnnotatedProcedures().Item(row.procName)) {
        draft.procName = procedure->ProcedureName;
        draft.params = FreshParams(*procedure);
        for (const LoadedParam& param : loaded.params) {
            // Stored parameters count from 1. With three declared, 1 to 3 are accepted and become
            // indexes 0 to 2 below; another number would reach outside the vector.
            if (param.paramNum < 1 ||
                param.paramNum > static_cast<std::int64_t>(draft.params.size()))
                return CtlError(context, verb,
                                "There was an error loading the operation: parameter " +
                                    std::to_string(param.paramNum) +
                                    " is not declared for the procedure " +
                                    DisplayName(row.procName));
            DraftParam& target = draft.params[static_cast<std::size_t>(param.paramNum - 1)];
            // This collection is asked with the number itself, counting from 1, unlike the vector
            // above.
            const clsParameter* declared =
                procedure->Parameters.Item(static_cast<std::size_t>(param.paramNum));
            // The draft holds values as the wizard shows them, so each stored value is turned back
            // into that form by its stored type.
            switch (param.type) {
            case ParamType::Boolean:
                target.shown = BooleanShownValue(param.value);
                break;
            case ParamType::Number:
            case ParamType::Text:
                target.shown = param.value;
                break;
            case ParamType::EnumMember: {
                // Without a declared parameter there is no enumeration to search, and null is
                // passed. The kept part goes along with the shown text until --param replaces the
                // value.
                const EnumShown shown = EnumShownValue(
                    declared ? AnnotatedEnumerators().Item(declared->ParamType) : nullptr,
                    param.value);
                target.shown = shown.shown;
                target.kept = shown.kept;
                break;
            }
            }
        }
    } else if (!read.Has("--procedure")) {
        return CtlError(context, verb,
                        "the active " + language + " script declares no procedure \"" +
                            row.procName +
                            "\"; choose one with --procedure (declared: " + ProcedureList() + ")");
    }
    if (auto refused = ApplyOptions(read, language, draft)) return Refuse(context, verb, *refused);
    // Starting from the stored choices lets options not given keep their values, and lets
    // ApplyRunChoices see whether there were retries before.
    RunChoices choices{row.missedRuns, row.retryCount, row.retryDelayMinutes};
    if (auto refused = ApplyRunChoices(read, choices)) return Refuse(context, verb, *refused);
    if (CheckAndSave(context, verb, *db, found->id, draft, choices) == 0) return kCtlFailure;
    return kCtlSuccess;
}

int RunRemoveVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    constexpr std::string_view verb = "remove";
    std::vector<std::string_view> words(arguments.begin(), arguments.end());
    bool yes = false;
    // The confirmation words are taken out before the arguments are read, because the reader gets
    // no option table here. They may stand anywhere among the names and hold for all of them.
    std::erase_if(words, [&](std::string_view arg) {
        const bool isYes = arg == "-y" || arg == "--yes";
        yes = yes || isYes;
        return isYes;
    });
    CtlArguments read;
    if (auto problem = ReadCtlArguments(words, {}, read))
        return CtlUsageError(context, verb, *problem);
    if (read.operands.empty()) return CtlUsageError(context, verb, "missing NAME|ID");
    auto db = OpenCtlDatabase(context, verb);
    if (!db) return kCtlFailure;
    return ForEachOperation(context, verb, *db, read.operands, [&](const FoundOperation& found) {
        const std::string label =
            "operation " + std::to_string(found.id) + " \"" + found.name + "\"";
        // Asked for each operation separately. Without a terminal nobody can answer, so nothing is
        // removed unless --yes was given.
        if (!yes) {
            if (!context.interactive)
                return CtlError(context, verb,
                                label + " not removed: there is no terminal to ask; give --yes");
            // Declining counts as a failure for the exit status, but the remaining operands are
            // still asked about.
            if (!CtlConfirm(context, "Remove " + label + " with its history?"))
                return CtlError(context, verb, label + " not removed");
        }
        if (const std::string why = DeleteOperation(*db, found.id); !why.empty())
            return CtlError(context, verb, "The operation could not be deleted: " + why + ".");
        // The service gets a different verb than for a change, again after the store has done its
        // part.
        TellService(context, *db,
                    std::string(kVerbRemoveOperation) + ":" + std::to_string(found.id));
        return kCtlSuccess;
    });
}

int RunEnableVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    return SetEnabled(arguments, context, "enable", true);
}

int RunDisableVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    return SetEnabled(arguments, context, "disable", false);
}

} // namespace cronsage
