#include "shared/clsDBSettings.h"

#include "base/modText.h"
#include "shared/clsDBConnection.h"
#include "shared/modShared.h"

#include <algorithm>
#include <array>

namespace cronsage {

namespace {

// Every column of Settings but its key. A column name cannot be bound, so
// SetSetting puts only one of these exact texts into its statement.
constexpr std::array<std::string_view, 15> kSettingsColumns = {
    "VBScriptText", "JScriptText", "Language", "ShowScript", "wTop",
    "wLeft",        "wHeight",     "wWidth",   "wState",     "hSizer",
    "wColumn1",     "wColumn2",    "wColumn3", "wColumn4",   "wColumn5",
};

} // namespace

clsDBSettings::clsDBSettings(clsDBConnection& connection) : db_(connection) {}

clsDBSettings::~clsDBSettings() {
    CloseRecordset(rs_);
}

std::span<const std::string_view> clsDBSettings::SettingsColumns() {
    return kSettingsColumns;
}

DbValue clsDBSettings::GetSetting(std::string_view column) {
    if (!db_.rsQuery(rs_, "SELECT * FROM Settings WHERE ID = 1;")) return {};
    return rs_.field(column).value_or(DbValue());
}

void clsDBSettings::SetSetting(std::string_view column, const DbValue& value) {
    const auto known =
        std::find_if(kSettingsColumns.begin(), kSettingsColumns.end(),
                     [column](std::string_view each) { return SameText(each, column); });
    if (known == kSettingsColumns.end()) return;
    db_.rsQuery(rs_, "UPDATE Settings SET " + std::string(*known) + " = ? WHERE ID = 1;", {value});
}

bool clsDBSettings::MessageWaiting(std::string_view msgTo) {
    db_.rsQuery(rs_, "SELECT Count(*) AS Cnt FROM MessageQueue WHERE MessageTo = ?;", {msgTo});
    const bool waiting = rs_.field("Cnt").value_or(DbValue()).toInt64() > 0;
    CloseRecordset(rs_);
    return waiting;
}

std::vector<std::string> clsDBSettings::MessageQueue(std::string_view msgTo, std::int32_t count) {
    std::vector<std::string> taken;
    if (count < 0)
        db_.rsQuery(rs_,
                    "SELECT ID, MessageText FROM MessageQueue WHERE MessageTo = ? ORDER BY ID;",
                    {msgTo});
    else
        db_.rsQuery(rs_,
                    "SELECT ID, MessageText FROM MessageQueue WHERE MessageTo = ? ORDER BY ID "
                    "LIMIT ?;",
                    {msgTo, count});
    if (!IsEofOrBof(rs_)) {
        Recordset deleted;
        for (rs_.moveFirst(); !IsEofOrBof(rs_); rs_.moveNext()) {
            const std::string text = rs_.field("MessageText").value_or(DbValue()).toText();
            const DbValue id = rs_.field("ID").value_or(DbValue());
            db_.rsQuery(deleted, "DELETE FROM MessageQueue WHERE ID = ?;", {id});
            taken.push_back(text);
        }
        CloseRecordset(deleted);
    }
    CloseRecordset(rs_);
    return taken;
}

void clsDBSettings::Message(std::string_view msgTo, std::string_view msg) {
    db_.rsQuery(rs_, "INSERT INTO MessageQueue (MessageTo, MessageText) VALUES (?, ?);",
                {msgTo, msg});
}

} // namespace cronsage
