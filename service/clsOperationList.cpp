/*
 * Keeps the loaded operations and fills them from two database tables. LoadOperations walks the
 * operation rows and the parameter rows in step, sets up one object per usable row and arms it in
 * the schedule queue. When a schedule fires, the queue calls back with the ID, which is looked up
 * again and passed to the host or to the operation itself. The objects are owned by items_, while
 * index_ points into them, so both must change together.
 */
#include "service/clsOperationList.h"

#include "service/modParameterList.h"
#include "shared/Recordset.h"
#include "shared/Statement.h"
#include "shared/clsDBConnection.h"
#include "shared/modOperationRow.h"

#include <algorithm>

namespace cronsage {

namespace {

// The name the parameter list writes its literals for; empty without a language.
std::string_view LanguageText(const std::optional<ScriptLanguage>& language) {
    return language ? ScriptLanguageName(*language) : std::string_view();
}

// The columns of an operation row, in the order RowOf reads them.
constexpr const char* kAllOperations =
    "SELECT ID, Name, ProcName, ScheduleType, IncrementType, IncrementInterval, ExecuteDate, "
    "ExecuteTime, Enabled, Calendar, MissedRuns, RetryCount, RetryDelayMinutes FROM Operations "
    "ORDER BY ID;";
constexpr const char* kOneOperation =
    "SELECT ID, Name, ProcName, ScheduleType, IncrementType, IncrementInterval, ExecuteDate, "
    "ExecuteTime, Enabled, Calendar, MissedRuns, RetryCount, RetryDelayMinutes FROM Operations "
    "WHERE ID = ?;";
constexpr const char* kAllParameters = "SELECT ParentID, ParamType, ParamValue FROM "
                                       "OperationParams ORDER BY ParentID, ParamNum;";
constexpr const char* kOneOperationsParameters =
    "SELECT ParentID, ParamType, ParamValue FROM OperationParams WHERE ParentID = ? ORDER BY "
    "ParamNum;";

// Keeps NULL apart from a stored 0, so that a row without a type can be told from one whose type
// is 0.
std::optional<std::int64_t> WholeNumber(const DbValue& value) {
    if (value.isNull()) return std::nullopt;
    return value.toInt64();
}

// The current row of a statement on the operation columns, read as leniently
// as ReadOperationRow reads a recordset.
OperationRow RowOf(const Statement& rows) {
    OperationRow row;
    row.id = rows.column(0).toInt64();
    row.name = rows.column(1).toText();
    row.procName = rows.column(2).toText();
    row.scheduleType = WholeNumber(rows.column(3));
    row.incrementType = WholeNumber(rows.column(4));
    row.incrementInterval = rows.column(5).toInt64();
    row.executeDate = rows.column(6).toText();
    row.executeTime = rows.column(7).toText();
    // A NULL leaves the field as OperationRow starts it. An integer is true when it is not 0;
    // other kinds are left to toBool.
    if (const DbValue enabled = rows.column(8); !enabled.isNull())
        row.enabled =
            enabled.kind() == DbValue::Kind::Integer ? enabled.integer() != 0 : enabled.toBool();
    row.calendar = rows.column(9).toText();
    row.missedRuns = MissedRunsValue(rows.column(10).toInt64());
    row.retryCount = RetryCountValue(rows.column(11).toInt64());
    row.retryDelayMinutes = RetryDelayValue(rows.column(12).toInt64());
    return row;
}

// Reads the parameter rows of operation id from a statement ordered by
// ParentID: rows of lower parents (whose operation has no row) are passed
// over, and the statement stops at the first row of a higher parent.
DbStatus TakeParameters(Statement& params, std::int64_t id, std::vector<ParameterRow>& rows) {
    // With the statement at parents 3, 5, 5, 8 and id 5, the 3 is passed over, both 5s are taken
    // and 8 stays the current row. Since the statement only moves forward, calls must come with
    // rising IDs. A row with a NULL parent belongs to no operation and is passed over too.
    rows.clear();
    DbStatus status;
    while (status && params.hasRow()) {
        const DbValue parent = params.column(0);
        if (!parent.isNull()) {
            const std::int64_t parentId = parent.toInt64();
            // Leaves before the step, so this row is still there when its own operation asks for
            // it.
            if (parentId > id) break;
            if (parentId == id)
                rows.push_back(
                    {static_cast<int>(params.column(1).toInt64()), params.column(2).toText()});
        }
        status = params.step();
    }
    return status;
}

} // namespace

// Both callbacks capture this, which is one reason the list cannot be copied. The connection and
// the host are held by reference and must outlive it.
clsOperationList::clsOperationList(clsDBConnection& db, const OperationHost& host,
                                   const Clock& clock, std::optional<QTimeZone> zone)
    : db_(db), host_(host), schedule_(clock, std::move(zone)) {
    schedule_.ScheduledEvent = [this](ScheduleQueue::Key id) {
        clsOperation* op = Item(id);
        if (!op) return;
        // The host is told the moment that fired, which may lie well before now. Without a hook or
        // a known moment, the operation posts its start request itself.
        const auto due = schedule_.LastFired(id);
        if (host_.due && due)
            host_.due(id, *due);
        else
            op->ScheduledEvent();
    };
    schedule_.OnLog = [this](ScheduleQueue::Key id, const std::string& problem) {
        if (!host_.log) return;
        const clsOperation* op = Item(id);
        host_.log("operation " + std::to_string(id) + " \"" + (op ? op->Name : std::string()) +
                  "\": " + problem);
    };
}

clsOperationList::~clsOperationList() {
    Clear();
}

// The index can hold a plain pointer because each object has its own allocation: growth of items_
// moves the owners, not the operations. Adding a loaded ID again would point the index at the new
// object and leave the old one in items_, counted but out of reach of Item.
clsOperation& clsOperationList::Add(std::int64_t id) {
    auto op = std::make_unique<clsOperation>(host_);
    op->OperationID = id;
    clsOperation& ref = *op;
    items_.push_back(std::move(op));
    index_[id] = &ref;
    return ref;
}

void clsOperationList::Remove(std::int64_t id) {
    auto found = index_.find(id);
    if (found == index_.end()) return;
    found->second->StopOperation();
    // The pointer is copied out first, since erasing the index entry makes found invalid. The
    // object itself goes last, once neither the index nor the queue refers to its ID.
    clsOperation* op = found->second;
    index_.erase(found);
    schedule_.Remove(id);
    std::erase_if(items_, [op](const auto& each) { return each.get() == op; });
}

clsOperation* clsOperationList::Item(std::int64_t id) const {
    auto found = index_.find(id);
    return found == index_.end() ? nullptr : found->second;
}

void clsOperationList::Clear() {
    // The hooks run while the objects still exist; then the schedules and the index go before the
    // operations they refer to.
    StopOperations();
    schedule_.Clear();
    index_.clear();
    items_.clear();
}

void clsOperationList::StopOperation(std::int64_t id) {
    if (auto* op = Item(id)) op->StopOperation();
}

void clsOperationList::StartOperation(std::int64_t id) {
    if (auto* op = Item(id)) op->StartOperation();
}

void clsOperationList::StopOperations() {
    for (auto& op : items_)
        op->StopOperation();
}

void clsOperationList::Arm(const clsOperation& op) {
    schedule_.Set(op.OperationID, op.Schedule(), op.Enabled());
}

// Reads the parameters afresh from the database and leaves a loaded operation untouched. An
// operation without parameters still gets a list, built from no rows; only a failed query gives
// nullopt.
std::optional<std::string> clsOperationList::BuildParameterList(std::int64_t id) {
    const std::string_view language =
        LanguageText(host_.language ? host_.language() : std::nullopt);
    Recordset rs;
    if (!db_.rsQuery(rs, kOneOperationsParameters, {id})) return std::nullopt;
    std::vector<ParameterRow> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.emplace_back(rs.field("ParamType").value_or(DbValue()).toInt64(),
                          rs.field("ParamValue").value_or(DbValue()).toText());
    // The namespace is needed: the member of the same name would hide the free function.
    return cronsage::BuildParameterList(rows, language);
}

// A single ID with no row in the table is no error: the result is ok, with nothing loaded and
// nothing skipped.
clsOperationList::LoadResult clsOperationList::LoadOperations(std::int64_t id) {
    LoadResult result;
    const bool all = id == -1;
    // The list is emptied before anything is read, so if the statements then fail it stays empty.
    if (all) Clear();

    // Both tables are stepped side by side, each ordered by operation ID, so
    // no table is held in memory. While either statement runs, both read the
    // same snapshot.
    Database& base = db_.database();
    Statement ops;
    Statement params;
    // Each step runs only if the one before succeeded, so status holds the first failure. Both
    // statements are moved to their first row here, because the loop and TakeParameters look at
    // the current row before they step.
    DbStatus status = ops.prepare(base, all ? kAllOperations : kOneOperation);
    if (status && !all) status = ops.bind(1, id);
    if (status) status = params.prepare(base, all ? kAllParameters : kOneOperationsParameters);
    if (status && !all) status = params.bind(1, id);
    if (status) status = ops.step();
    if (status) status = params.step();
    if (!status) {
        result.ok = false;
        result.error = "the operations cannot be read: " + status.message();
        return result;
    }
    // Asked once, so that every argument list of this load is written for the same language.
    const std::string_view language =
        LanguageText(host_.language ? host_.language() : std::nullopt);

    // Lives until the function returns and so spans all the Arm calls below.
    const ScheduleQueue::Batch batch(schedule_);
    std::vector<ParameterRow> parameters;
    for (; status && ops.hasRow(); status = ops.step()) {
        const std::int64_t rowId = ops.column(0).toInt64();
        // A failure here leaves the loop with status set, so this operation is not built from half
        // its parameters and the error is reported below.
        if (status = TakeParameters(params, rowId, parameters); !status) break;
        const OperationRow row = RowOf(ops);
        if (auto problem = OperationRowProblem(row)) {
            result.skipped.push_back("operation " + std::to_string(rowId) +
                                     " not loaded: " + *problem);
            // Matters when one operation is reloaded: the object keeps its earlier settings but is
            // disabled, so neither its schedule nor a start request runs it.
            if (auto* loaded = Item(rowId)) {
                loaded->SetEnabled(false);
                Arm(*loaded);
            }
            continue;
        }
        // A reload changes the existing object in place, so its position in the list and pointers
        // to it stay good.
        clsOperation* op = Item(rowId);
        if (!op) op = &Add(rowId);
        op->OperationID = rowId;
        op->Name = row.name;
        op->Procedure = row.procName;
        op->SetArguments(BuildArgumentList(parameters, language));
        // The types, and the enabled flag below, are dereferenced without a test; this relies on
        // OperationRowProblem having refused a row that lacks one.
        op->SetScheduleType(static_cast<int>(*row.scheduleType));
        op->SetIncrementType(static_cast<int>(*row.incrementType));
        if (row.incrementInterval != 0) op->SetIncrementInterval(row.incrementInterval);
        if (!row.executeDate.empty()) op->SetExecuteDate(row.executeDate);
        if (!row.executeTime.empty()) op->SetExecuteTime(row.executeTime);
        op->SetCalendar(row.calendar);
        op->MissedRuns = row.missedRuns;
        op->RetryCount = row.retryCount;
        op->RetryDelayMinutes = row.retryDelayMinutes;
        op->SetEnabled(*row.enabled);
        // Comes after all the setters, as the queue is given the schedule and the flag as they
        // stand at this call.
        Arm(*op);
        ++result.loaded;
    }
    if (!status) {
        // What was read stays loaded; the rest is reported.
        result.ok = false;
        result.error = "the operations cannot be read to their end: " + status.message();
    }
    return result;
}

} // namespace cronsage
