#include "shared/clsDBSettings.h"

#include "base/modText.h"
#include "shared/Transaction.h"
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
    takeFailure_.clear();
    // Taking and deleting are one unit: a message leaves the table exactly
    // when it is handed over, never twice and never lost.
    Transaction unit(db_.database());
    if (DbStatus begun = unit.begin(TransactionMode::Immediate); !begun) {
        if (db_.isOpen()) takeFailure_ = "the queue is locked: " + begun.message();
        return {};
    }
    const std::vector<QueuedMessage> waiting = PeekMessages(msgTo, count);
    if (waiting.empty()) return {};
    // The rows read are exactly this receiver's rows up to the last ID: the
    // write lock keeps every other writer out meanwhile.
    if (!DeleteMessagesThrough(msgTo, waiting.back().id)) return {};
    if (DbStatus committed = unit.commit(); !committed) {
        takeFailure_ = "the taken messages cannot be deleted: " + committed.message();
        return {};
    }
    std::vector<std::string> taken;
    taken.reserve(waiting.size());
    for (const auto& message : waiting)
        taken.push_back(message.text);
    return taken;
}

std::vector<clsDBSettings::QueuedMessage> clsDBSettings::PeekMessages(std::string_view msgTo,
                                                                      std::int32_t count) {
    takeFailure_.clear();
    std::vector<QueuedMessage> waiting;
    const bool opened =
        count < 0 ? db_.rsQuery(rs_,
                                "SELECT ID, MessageText FROM MessageQueue WHERE MessageTo = ? "
                                "ORDER BY ID;",
                                {msgTo})
                  : db_.rsQuery(rs_,
                                "SELECT ID, MessageText FROM MessageQueue WHERE MessageTo = ? "
                                "ORDER BY ID LIMIT ?;",
                                {msgTo, count});
    if (!opened) {
        takeFailure_ = "the queue cannot be read: " + db_.lastErrorDescription();
        return waiting;
    }
    waiting.reserve(rs_.rowCount());
    for (; !IsEofOrBof(rs_); rs_.moveNext())
        waiting.push_back({rs_.field("ID").value_or(DbValue()).toInt64(),
                           rs_.field("MessageText").value_or(DbValue()).toText()});
    CloseRecordset(rs_);
    return waiting;
}

bool clsDBSettings::DeleteMessagesThrough(std::string_view msgTo, std::int64_t lastId) {
    takeFailure_.clear();
    // IDs only grow, so every message of msgTo up to lastId was among those
    // read; one posted since has a higher ID and stays.
    const DbStatus deleted =
        db_.dbQuery("DELETE FROM MessageQueue WHERE MessageTo = ? AND ID <= ?;", {msgTo, lastId});
    if (deleted) return true;
    takeFailure_ = "the handled messages cannot be deleted: " + deleted.message();
    return false;
}

DbStatus clsDBSettings::Message(std::string_view msgTo, std::string_view msg) {
    return db_.dbQuery("INSERT INTO MessageQueue (MessageTo, MessageText) VALUES (?, ?);",
                       {msgTo, msg});
}

} // namespace cronsage
