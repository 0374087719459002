#include "service/clsOperationList.h"

#include "service/modParameterList.h"
#include "shared/Recordset.h"
#include "shared/clsDBConnection.h"
#include "shared/modOperationRow.h"

#include <algorithm>

namespace cronsage {

namespace {

using ParameterMap = std::unordered_map<std::int64_t, std::vector<ParameterRow>>;

std::string LanguageText(const DbValue& value) {
    return value.kind() == DbValue::Kind::Text ? value.text() : std::string();
}

// The parameter rows of the current recordset, grouped by ParentID, each
// group in ParamNum order (the query sorts).
ParameterMap ReadParameters(Recordset& rs) {
    ParameterMap map;
    for (; !rs.eof(); rs.moveNext()) {
        const auto parent = rs.field("ParentID").value_or(DbValue());
        if (parent.isNull()) continue;
        ParameterRow row;
        row.paramType = static_cast<int>(rs.field("ParamType").value_or(DbValue()).toInt64());
        row.value = rs.field("ParamValue").value_or(DbValue()).toText();
        map[parent.toInt64()].push_back(std::move(row));
    }
    return map;
}

} // namespace

clsOperationList::clsOperationList(clsDBConnection& db, const OperationHost& host,
                                   const Clock& clock)
    : db_(db), host_(host), clock_(clock) {}

clsOperationList::~clsOperationList() {
    Clear();
}

clsOperation& clsOperationList::Add(std::int32_t id) {
    auto op = std::make_unique<clsOperation>(host_, clock_);
    op->OperationID = id;
    clsOperation& ref = *op;
    items_.push_back(std::move(op));
    index_[id] = &ref;
    return ref;
}

void clsOperationList::Remove(std::int32_t id) {
    auto found = index_.find(id);
    if (found == index_.end()) return;
    found->second->StopOperation();
    clsOperation* op = found->second;
    index_.erase(found);
    std::erase_if(items_, [op](const auto& each) { return each.get() == op; });
}

clsOperation* clsOperationList::Item(std::int32_t id) const {
    auto found = index_.find(id);
    return found == index_.end() ? nullptr : found->second;
}

void clsOperationList::Clear() {
    StopOperations();
    index_.clear();
    items_.clear();
}

void clsOperationList::StopOperation(std::int32_t id) {
    if (auto* op = Item(id)) op->StopOperation();
}

void clsOperationList::StartOperation(std::int32_t id) {
    if (auto* op = Item(id)) op->StartOperation();
}

void clsOperationList::StopOperations() {
    for (auto& op : items_)
        op->StopOperation();
}

std::optional<std::string> clsOperationList::BuildParameterList(std::int32_t id) {
    const std::string language = LanguageText(host_.language ? host_.language() : DbValue());
    Recordset rs;
    if (!db_.rsQuery(rs, "SELECT * FROM OperationParams WHERE ParentID = ? ORDER BY ParamNum;",
                     {id}))
        return std::nullopt;
    auto map = ReadParameters(rs);
    return cronsage::BuildParameterList(map[id], language);
}

clsOperationList::LoadResult clsOperationList::LoadOperations(std::int32_t id) {
    LoadResult result;
    const bool all = id == -1;
    if (all) Clear();

    Recordset ops;
    const bool opened = all ? db_.rsQuery(ops, "SELECT * FROM Operations ORDER BY ID;")
                            : db_.rsQuery(ops, "SELECT * FROM Operations WHERE ID = ?;", {id});
    // Every parameter at once for a full load: one query instead of one per
    // operation.
    Recordset params;
    const bool paramsOpened =
        opened && (all ? db_.rsQuery(params, "SELECT * FROM OperationParams ORDER BY ParentID, "
                                             "ParamNum;")
                       : db_.rsQuery(params,
                                     "SELECT * FROM OperationParams WHERE ParentID = ? ORDER "
                                     "BY ParamNum;",
                                     {id}));
    if (!opened || !paramsOpened) {
        result.ok = false;
        result.error = "the operations cannot be read: " + db_.lastErrorDescription();
        return result;
    }
    const std::string language = LanguageText(host_.language ? host_.language() : DbValue());
    ParameterMap parameters = ReadParameters(params);

    for (; !ops.eof(); ops.moveNext()) {
        const OperationRow row = ReadOperationRow(ops);
        if (auto problem = OperationRowProblem(row)) {
            result.skipped.push_back("operation " + std::to_string(row.id) +
                                     " not loaded: " + *problem);
            if (auto* loaded = Item(row.id)) loaded->SetEnabled(false);
            continue;
        }
        clsOperation* op = Item(row.id);
        if (!op) op = &Add(row.id);
        op->SetEnabled(false); // disarmed while it changes
        op->OperationID = row.id;
        op->Name = row.name;
        op->Procedure = row.procName;
        op->SetArguments(BuildArgumentList(parameters[row.id], language));
        op->SetScheduleType(static_cast<int>(*row.scheduleType));
        op->SetIncrementType(static_cast<int>(*row.incrementType));
        if (row.incrementInterval != 0) op->SetIncrementInterval(row.incrementInterval);
        if (!row.executeDate.empty()) op->SetExecuteDate(row.executeDate);
        if (!row.executeTime.empty()) op->SetExecuteTime(row.executeTime);
        op->SetEnabled(*row.enabled);
        ++result.loaded;
    }
    return result;
}

} // namespace cronsage
