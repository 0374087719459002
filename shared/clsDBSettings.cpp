/*
 * Gives typed access to the one settings row and to the message queue, both through a connection
 * the caller owns and must keep alive longer than this object. Column names that enter SQL text
 * come from a fixed list, while values and receiver names are bound as parameters. The queue can
 * be emptied in one locked transaction, or peeked first and deleted after the messages are
 * handled; the first way is built from the two steps of the second. Those steps share one
 * recordset member, closed after each use, and one failure text, which each of them clears when it
 * starts.
 */
#include "shared/clsDBSettings.h"

#include "base/modText.h"
#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"
#include "shared/modShared.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace cronsage {

namespace {

// Every column of Settings but its key. A column name cannot be bound, so
// SetSetting puts only one of these exact texts into its statement.
constexpr std::array<std::string_view, 15> kSettingsColumns = {
    "VBScriptText", "JScriptText", "Language", "ShowScript", "wTop",
    "wLeft",        "wHeight",     "wWidth",   "wState",     "hSizer",
    "wColumn1",     "wColumn2",    "wColumn3", "wColumn4",   "wColumn5",
};

// The columns ReadSettings reads, in this order: all but the two scripts.
constexpr const char* kReadSettings =
    "SELECT Language, ShowScript, wTop, wLeft, wHeight, wWidth, wState, hSizer, wColumn1, "
    "wColumn2, wColumn3, wColumn4, wColumn5 FROM Settings WHERE ID = 1;";

// A stored size; older versions stored them as floating-point numbers.
int Twips(const Recordset& rs, int column) {
    // Rounds to the nearest whole number, halves away from zero: a stored 1234.5 becomes 1235,
    // where a plain cast would give 1234. A Null gives 0.
    return static_cast<int>(std::lround(rs.field(column).value_or(DbValue()).toDouble()));
}

// Returns the list's own spelling, not the caller's: "wtop" comes back as "wTop". The SQL built
// from it therefore never contains caller text.
std::optional<std::string_view> KnownColumn(std::string_view column) {
    const auto known =
        std::find_if(kSettingsColumns.begin(), kSettingsColumns.end(),
                     [column](std::string_view each) { return SameText(each, column); });
    if (known == kSettingsColumns.end()) return std::nullopt;
    return *known;
}

} // namespace

clsDBSettings::clsDBSettings(clsDBConnection& connection) : db_(connection) {}

clsDBSettings::~clsDBSettings() {
    CloseRecordset(rs_);
}

std::span<const std::string_view> clsDBSettings::SettingsColumns() {
    return kSettingsColumns;
}

// Fields are fetched by position, so the numbers below must change together with the column order
// in kReadSettings.
SettingsRead clsDBSettings::ReadSettings() {
    SettingsRead read;
    Recordset rs;
    if (!db_.rsQuery(rs, kReadSettings)) {
        // The status of a failed read must not carry number 0, so dbErrInternal stands in when the
        // connection recorded no error.
        read.status = {db_.lastErrorNumber() != 0 ? db_.lastErrorNumber() : dbErrInternal,
                       db_.lastErrorDescription()};
        return read;
    }
    // Here the query ran but found no row with ID 1, which the connection does not count as an
    // error.
    if (rs.eof()) {
        read.status = {dbErrNoSuchSetting, "the settings row is missing"};
        return read;
    }
    Settings& s = read.settings;
    // The raw text is kept beside the parsed value, so a caller can still show a name that
    // ParseScriptLanguage did not know.
    s.storedLanguage = rs.field(0).value_or(DbValue()).toText();
    s.language = ParseScriptLanguage(s.storedLanguage);
    s.showScript = rs.field(1).value_or(DbValue()).toBool();
    s.window.top = Twips(rs, 2);
    s.window.left = Twips(rs, 3);
    s.window.height = Twips(rs, 4);
    s.window.width = Twips(rs, 5);
    s.window.state = Twips(rs, 6);
    s.window.sizer = Twips(rs, 7);
    // Five columns follow the eight fields above: c = 0 reads field 8 and c = 4 reads field 12,
    // the last one selected.
    for (std::size_t c = 0; c < s.window.columns.size(); ++c)
        s.window.columns[c] = Twips(rs, 8 + static_cast<int>(c));
    return read;
}

DbValue clsDBSettings::GetSetting(std::string_view column) {
    const auto known = KnownColumn(column);
    // An unknown name returns before any query, so the connection's last error stays that of an
    // earlier call.
    if (!known) return {};
    Recordset rs;
    if (!db_.rsQuery(rs, "SELECT " + std::string(*known) + " FROM Settings WHERE ID = 1;") ||
        rs.eof())
        return {};
    return rs.field(0).value_or(DbValue());
}

DbStatus clsDBSettings::SetSetting(std::string_view column, const DbValue& value) {
    const auto known = KnownColumn(column);
    // The refusal is made here without running a statement, so the DBError handler does not see
    // it.
    if (!known) return {dbErrNoSuchSetting, std::string(DbErrorText(dbErrNoSuchSetting))};
    return db_.dbQuery("UPDATE Settings SET " + std::string(*known) + " = ? WHERE ID = 1;",
                       {value});
}

// The values are bound by position and must stay in the order of the column list. One statement
// means the window is stored whole or not at all.
DbStatus clsDBSettings::WriteWindow(const WindowSettings& window) {
    const auto& c = window.columns;
    return db_.dbQuery("UPDATE Settings SET wTop = ?, wLeft = ?, wHeight = ?, wWidth = ?, "
                       "wState = ?, hSizer = ?, wColumn1 = ?, wColumn2 = ?, wColumn3 = ?, "
                       "wColumn4 = ?, wColumn5 = ? WHERE ID = 1;",
                       {window.top, window.left, window.height, window.width, window.state,
                        window.sizer, c[0], c[1], c[2], c[3], c[4]});
}

bool clsDBSettings::MessageWaiting(std::string_view msgTo) {
    // The result needs no check: a failed query leaves rs_ closed, so no count is found and the
    // answer is false.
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
    // Immediate takes the write lock before the read. With a lock taken only at the delete, two
    // receivers could read the same messages first.
    if (DbStatus begun = unit.begin(TransactionMode::Immediate); !begun) {
        if (db_.isOpen()) takeFailure_ = "the queue is locked: " + begun.message();
        return {};
    }
    // PeekMessages resets takeFailure_ and fills it on failure, so an empty result can be returned
    // as it is, with the reason already in place.
    const std::vector<QueuedMessage> waiting = PeekMessages(msgTo, count);
    if (waiting.empty()) return {};
    // The rows read are exactly this receiver's rows up to the last ID: the
    // write lock keeps every other writer out meanwhile.
    if (!DeleteMessagesThrough(msgTo, waiting.back().id)) return {};
    // Until the commit succeeds the messages still belong to the queue, so their texts are not
    // returned when it fails.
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

// A negative count picks the statement without LIMIT; 0 goes to the other one and yields no rows.
// Ordering by ID matters beyond display, because the delete takes everything up to the last ID
// handled.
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
    // The recordset already holds all rows, so the count is known before the loop.
    waiting.reserve(rs_.rowCount());
    for (; !IsEofOrBof(rs_); rs_.moveNext())
        waiting.push_back({rs_.field("ID").value_or(DbValue()).toInt64(),
                           rs_.field("MessageText").value_or(DbValue()).toText()});
    CloseRecordset(rs_);
    return waiting;
}

// With 4, 7 and 9 peeked and only 4 and 7 handled, passing 7 leaves 9 queued. Other receivers'
// messages with lower IDs are untouched.
bool clsDBSettings::DeleteMessagesThrough(std::string_view msgTo, std::int64_t lastId) {
    takeFailure_.clear();
    // IDs only grow, so every message of msgTo up to lastId was among those
    // read; one posted since has a higher ID and stays.
    const DbStatus deleted =
        db_.dbQuery("DELETE FROM MessageQueue WHERE MessageTo = ? AND ID <= ?;", {msgTo, lastId});
    // True means that the statement ran; it may have found nothing to delete.
    if (deleted) return true;
    takeFailure_ = "the handled messages cannot be deleted: " + deleted.message();
    return false;
}

// The ID is left to the store, and that ID sets the message's place in the queue. A failure is
// found in the returned status, not in TakeFailure.
DbStatus clsDBSettings::Message(std::string_view msgTo, std::string_view msg) {
    return db_.dbQuery("INSERT INTO MessageQueue (MessageTo, MessageText) VALUES (?, ?);",
                       {msgTo, msg});
}

} // namespace cronsage
