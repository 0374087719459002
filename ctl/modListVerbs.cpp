/*
 * Reports on stored operations and their runs. Each verb goes the same way: arguments are checked
 * before the database is opened, so a usage error touches no data; then the rows are read, and the
 * result goes out as JSON or as text. RunJson and AddRowFields build the JSON pieces that the
 * verbs share, so a run or an operation has the same keys wherever it appears. Next runs are
 * worked out from the context's clock, and moments are shown in the context's zone.
 */
#include "ctl/modListVerbs.h"

#include "ctl/modCtlArguments.h"
#include "ctl/modCtlOutput.h"
#include "ctl/modCtlStore.h"
#include "operations/modOperationStore.h"
#include "operations/modRunColumns.h"
#include "operations/modScheduleText.h"
#include "operations/modScript.h"
#include "operations/modWizardRules.h"
#include "operations/modWizardStore.h"
#include "shared/modRunHistory.h"

#include <QJsonArray>
#include <QJsonObject>
#include <charconv>
#include <map>

namespace cronsage {

namespace {

constexpr CtlOptionSpec kJsonOnly[] = {{"--json", 0}};
constexpr CtlOptionSpec kListOptions[] = {{"--json", 0}, {"--names", 0}};
constexpr CtlOptionSpec kHistoryOptions[] = {{"--json", 0}, {"--limit", 1}};

// Keeps a missing number apart from zero: no value becomes null, 0 stays 0.
QJsonValue OptionalNumber(const std::optional<std::int64_t>& value) {
    return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue(QJsonValue::Null);
}

// A run without a valid end still has the key "ended", with null, because IsoJson gives null for
// an invalid moment.
QJsonObject RunJson(const RunRecord& run, const QTimeZone& zone) {
    QJsonObject object;
    object[QStringLiteral("started")] = IsoJson(run.started, zone);
    object[QStringLiteral("ended")] = IsoJson(run.ended, zone);
    object[QStringLiteral("number")] = run.number;
    object[QStringLiteral("description")] = JsonString(run.description);
    object[QStringLiteral("statement")] = JsonString(run.procedure);
    object[QStringLiteral("result")] = JsonString(RunResultText(run));
    return object;
}

// The stored fields of a row, as JSON.
void AddRowFields(QJsonObject& object, const OperationRow& row) {
    object[QStringLiteral("id")] = static_cast<qint64>(row.id);
    object[QStringLiteral("name")] = JsonString(row.name);
    object[QStringLiteral("enabled")] =
        row.enabled ? QJsonValue(*row.enabled) : QJsonValue(QJsonValue::Null);
    // Both forms go out: procName as it is stored, procedure as DisplayName shows it.
    object[QStringLiteral("procName")] = JsonString(row.procName);
    object[QStringLiteral("procedure")] = JsonString(DisplayName(row.procName));
    object[QStringLiteral("scheduleType")] = OptionalNumber(row.scheduleType);
    object[QStringLiteral("incrementType")] = OptionalNumber(row.incrementType);
    object[QStringLiteral("incrementInterval")] = static_cast<qint64>(row.incrementInterval);
    object[QStringLiteral("executeDate")] = JsonString(row.executeDate);
    object[QStringLiteral("executeTime")] = JsonString(row.executeTime);
    // No calendar is null, unlike the date and time above, which stay strings even when empty.
    object[QStringLiteral("calendar")] =
        row.calendar.empty() ? QJsonValue(QJsonValue::Null) : JsonString(row.calendar);
    // The wording is worked out from the same columns that go out raw, so a reader of the JSON can
    // compare the two.
    const ScheduleText texts =
        ScheduleTexts(row.scheduleType, row.incrementType, row.incrementInterval, row.executeDate,
                      row.executeTime, row.calendar);
    object[QStringLiteral("missedRuns")] = row.missedRuns;
    object[QStringLiteral("retryCount")] = row.retryCount;
    object[QStringLiteral("retryDelayMinutes")] = row.retryDelayMinutes;
    object[QStringLiteral("type")] = JsonString(texts.type);
    object[QStringLiteral("schedule")] = JsonString(texts.schedule);
}

// Anything other than exactly "True" or "False", such as an empty value, shows as "?".
std::string EnabledWord(const std::string& stored) {
    return stored == "True" ? "yes" : stored == "False" ? "no" : "?";
}

} // namespace

// Joins several reads by operation ID. The list decides which operations appear and in what order;
// the last run and, for JSON, the full row are looked up for each item. An operation without a run
// still gets its line or object.
int RunListVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    constexpr std::string_view verb = "list";
    CtlArguments read;
    if (auto problem = ReadCtlArguments(arguments, kListOptions, read))
        return CtlUsageError(context, verb, *problem);
    if (!read.operands.empty())
        return CtlUsageError(context, verb,
                             "unexpected argument '" + std::string(read.operands.front()) + "'");
    const bool json = context.json || read.Has("--json");
    auto db = OpenCtlDatabase(context, verb);
    // OpenCtlDatabase has already written the reason, so only the exit code is left to give.
    if (!db) return kCtlFailure;
    const OperationListRead list = ReadOperationList(*db);
    if (!list.error.empty())
        return CtlError(context, verb, "the operations cannot be read: " + list.error);
    const std::map<std::int64_t, RunRecord> last = LastRuns(*db);
    std::map<std::int64_t, OperationRow> rows;
    // Only the JSON form needs the full rows, so the second query is left out for text.
    if (json) {
        Recordset rs;
        if (db->rsQuery(rs, "SELECT * FROM Operations;"))
            for (; !rs.eof(); rs.moveNext()) {
                OperationRow row = ReadOperationRow(rs);
                rows.emplace(row.id, std::move(row));
            }
    }
    // Taken once, so that the next runs of all rows are measured from the same moment.
    const QDateTime now = context.clock.Now();

    // Tested before json, so --names wins when both are given and prints plain lines.
    if (read.Has("--names")) {
        for (const OperationListRow& item : list.rows)
            context.out << item.name << '\n';
        return kCtlSuccess;
    }
    if (json) {
        QJsonArray array;
        for (const OperationListRow& item : list.rows) {
            QJsonObject object;
            if (const auto found = rows.find(item.id); found != rows.end())
                AddRowFields(object, found->second);
            // No next run becomes an invalid moment here, which IsoJson turns into null.
            object[QStringLiteral("nextRun")] = IsoJson(
                NextRunMoment(item.fields, item.runs, now, context.zone).value_or(QDateTime()),
                context.zone);
            const auto run = last.find(item.id);
            object[QStringLiteral("lastRun")] =
                run == last.end() ? QJsonValue(QJsonValue::Null)
                                  : QJsonValue(RunJson(run->second, context.zone));
            array.append(object);
        }
        PrintJson(context.out, array);
        return kCtlSuccess;
    }
    // The header is an ordinary first row, so its words count towards the column widths, and the
    // cells added below must keep its order.
    std::vector<std::vector<std::string>> table{
        {"ID", "NAME", "ENABLED", "PROCEDURE", "SCHEDULE", "NEXT RUN", "LAST RUN", "RESULT"}};
    for (const OperationListRow& item : list.rows) {
        const auto run = last.find(item.id);
        table.push_back(
            {std::to_string(item.id), item.name, EnabledWord(item.enabled), item.procedure,
             item.schedule, NextRunText(item.fields, item.runs, now, context.zone),
             run == last.end() ? std::string() : RunStartText(run->second, context.zone),
             run == last.end() ? std::string() : RunResultText(run->second)});
    }
    PrintColumns(context.out, table);
    return kCtlSuccess;
}

// Gathers everything before it prints: the stored row and parameters, the active script's
// declarations, the next run and the last run. Each stored parameter is joined with its
// declaration once, and the JSON and text parts then print from the same gathered values.
int RunShowVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    constexpr std::string_view verb = "show";
    CtlArguments read;
    if (auto problem = ReadCtlArguments(arguments, kJsonOnly, read))
        return CtlUsageError(context, verb, *problem);
    if (read.operands.size() != 1)
        return CtlUsageError(context, verb,
                             read.operands.empty() ? "missing NAME|ID" : "one NAME|ID at a time");
    const bool json = context.json || read.Has("--json");
    auto db = OpenCtlDatabase(context, verb);
    if (!db) return kCtlFailure;
    const auto found = FindOperationOrSay(context, verb, *db, read.operands.front());
    if (!found) return kCtlFailure;
    const LoadedOperation loaded = LoadOperationRecord(*db, found->id);
    if (!loaded.error.empty()) return CtlError(context, verb, loaded.error);
    clsAnnotationCatalogue annotations;
    // Must come before the procedure lookup, which would find nothing in an empty catalogue. The
    // catalogue also has to stay alive as long as procedure is used.
    LoadAnnotations(*db, annotations);
    const OperationRow& row = loaded.row;
    // Null when the active script does not declare the procedure; the operation is still shown,
    // with its parameters named by number.
    const clsProcedure* procedure = annotations.Procedures().Item(row.procName);

    ScheduleFields fields;
    // The block below relies on a row without a problem having both types set and an interval that
    // fits 16 bits. For any other row, fields keeps its defaults and no next run is asked for.
    const bool usable = !OperationRowProblem(row);
    if (usable) {
        fields.scheduleType = static_cast<int>(*row.scheduleType);
        fields.incrementType = static_cast<int>(*row.incrementType);
        fields.incrementInterval = static_cast<std::int16_t>(row.incrementInterval);
        fields.executeDate = row.executeDate;
        fields.executeTime = row.executeTime;
        fields.calendar = row.calendar;
    }
    const QDateTime now = context.clock.Now();
    // A missing enabled value counts as disabled here, although it is printed as "?" or null.
    const auto next =
        NextRunMoment(fields, usable && row.enabled.value_or(false), now, context.zone);
    const std::vector<RunRecord> runs = ReadRunHistory(*db, found->id, 1);

    // value is the stored text and shown is the form for people. type is the declared type's name,
    // empty without a declaration, while code comes from the stored type, so the two can differ if
    // the script declares the parameter otherwise than it was stored.
    struct ShownParam {
        std::int64_t num;
        std::string name;
        std::string type;
        std::int64_t code;
        std::string value;
        std::string shown;
    };
    std::vector<ShownParam> params;
    for (const LoadedParam& param : loaded.params) {
        // The test for 1 or more comes before the cast, because a negative number would turn into
        // a huge index as std::size_t.
        const clsParameter* declared =
            procedure != nullptr && param.paramNum >= 1
                ? procedure->Parameters.Item(static_cast<std::size_t>(param.paramNum))
                : nullptr;
        // Parameter 2 without a declaration becomes "Parameter 2" with an empty type. shown starts
        // as the stored value and is replaced below only for Booleans and enumeration members.
        ShownParam shown{param.paramNum,
                         declared ? declared->ParamName
                                  : "Parameter " + std::to_string(param.paramNum),
                         declared ? declared->ParamType : std::string(),
                         ParamTypeCode(param.type),
                         param.value,
                         param.value};
        if (param.type == ParamType::Boolean) shown.shown = BooleanShownValue(param.value);
        // The enumeration is found through the declared type's name, so without a declaration the
        // stored value stays as it is.
        if (param.type == ParamType::EnumMember && declared)
            shown.shown =
                EnumShownValue(annotations.Enumerators().Item(declared->ParamType), param.value)
                    .shown;
        params.push_back(std::move(shown));
    }

    if (json) {
        QJsonObject object;
        AddRowFields(object, row);
        object[QStringLiteral("nextRun")] = IsoJson(next.value_or(QDateTime()), context.zone);
        object[QStringLiteral("lastRun")] = runs.empty()
                                                ? QJsonValue(QJsonValue::Null)
                                                : QJsonValue(RunJson(runs.front(), context.zone));
        QJsonArray list;
        for (const ShownParam& param : params) {
            QJsonObject p;
            p[QStringLiteral("num")] = static_cast<qint64>(param.num);
            p[QStringLiteral("name")] = JsonString(param.name);
            p[QStringLiteral("type")] = JsonString(param.type);
            p[QStringLiteral("code")] = static_cast<qint64>(param.code);
            p[QStringLiteral("value")] = JsonString(param.value);
            p[QStringLiteral("shown")] = JsonString(param.shown);
            list.append(p);
        }
        object[QStringLiteral("params")] = list;
        PrintJson(context.out, object);
        return kCtlSuccess;
    }
    const ScheduleText texts =
        ScheduleTexts(row.scheduleType, row.incrementType, row.incrementInterval, row.executeDate,
                      row.executeTime, row.calendar);
    std::ostream& out = context.out;
    // The next run is tested before NextRunText is called: it exists only if the schedule was
    // passed as usable and enabled, so true can stand for that flag.
    out << "ID: " << row.id << '\n'
        << "Name: " << row.name << '\n'
        << "Enabled: " << (row.enabled ? (*row.enabled ? "yes" : "no") : "?") << '\n'
        << "Procedure: " << DisplayName(row.procName)
        << (procedure == nullptr ? " (not declared by the active script)" : "") << '\n'
        << "Type: " << texts.type << '\n'
        << "Schedule: " << texts.schedule << '\n'
        << "Missed runs: " << (row.missedRuns == kMissedRunOnce ? "run once" : "skip") << '\n'
        << "Retries: "
        << (row.retryCount == 0 ? std::string("none")
                                : std::to_string(row.retryCount) + ", " +
                                      std::to_string(row.retryDelayMinutes) + " minutes apart")
        << '\n'
        << "Next run: " << (next ? NextRunText(fields, true, now, context.zone) : "-") << '\n'
        << "Last run: "
        << (runs.empty()
                ? std::string("-")
                : RunStartText(runs.front(), context.zone) + " " + RunResultText(runs.front()))
        << '\n';
    // A row with a problem is still printed in full with the reason added, and the exit code
    // remains success.
    if (auto problem = OperationRowProblem(row)) out << "Problem: " << *problem << '\n';
    out << "Parameters:" << (params.empty() ? " none" : "") << '\n';
    for (const ShownParam& param : params)
        out << "  " << ParamRowText(param.name)
            << (param.type.empty() ? std::string() : " (" + param.type + ")") << " = "
            << param.shown << '\n';
    return kCtlSuccess;
}

int RunHistoryVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    constexpr std::string_view verb = "history";
    CtlArguments read;
    if (auto problem = ReadCtlArguments(arguments, kHistoryOptions, read))
        return CtlUsageError(context, verb, *problem);
    if (read.operands.size() != 1)
        return CtlUsageError(context, verb,
                             read.operands.empty() ? "missing NAME|ID" : "one NAME|ID at a time");
    int limit = kRunHistoryKept;
    // Without --limit the bound stays kRunHistoryKept. The number must use up the whole text: "20"
    // passes, while "20x", an empty text, "0" and a number too large for int are refused, all
    // before the database is opened.
    if (const auto text = read.Value("--limit")) {
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), limit);
        if (error != std::errc() || end != text->data() + text->size() || limit < 1)
            return CtlUsageError(context, verb,
                                 "'" + std::string(*text) + "' is not a number of runs from 1");
    }
    const bool json = context.json || read.Has("--json");
    auto db = OpenCtlDatabase(context, verb);
    if (!db) return kCtlFailure;
    const auto found = FindOperationOrSay(context, verb, *db, read.operands.front());
    if (!found) return kCtlFailure;
    const std::vector<RunRecord> runs = ReadRunHistory(*db, found->id, limit);
    // An operation without runs gives an empty array here, or the header alone as text.
    if (json) {
        QJsonArray array;
        for (const RunRecord& run : runs)
            array.append(RunJson(run, context.zone));
        PrintJson(context.out, array);
        return kCtlSuccess;
    }
    std::vector<std::vector<std::string>> table{{"STARTED", "DURATION", "RESULT"}};
    for (const RunRecord& run : runs)
        table.push_back(
            {RunStartText(run, context.zone), RunDurationText(run), RunResultText(run)});
    PrintColumns(context.out, table);
    return kCtlSuccess;
}

} // namespace cronsage
