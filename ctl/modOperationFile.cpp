/*
 * Moves operations to and from a document in the backup format. On the way out,
 * OperationFileDocument lets a BackupWriter pull the chosen rows through ChosenOperations. On the
 * way in, OperationFileSink takes one row at a time, gathers an operation with the parameter rows
 * that follow it, and passes it to the handler when the next operation begins or Finish is called;
 * without a last Finish the final operation would not be handed over. The two column tables serve
 * both ways, for the SQL and for checking elements. Errors travel back as text, and an empty text
 * means success.
 */
#include "ctl/modOperationFile.h"

#include "backup/BackupFormat.h"
#include "backup/BackupWriter.h"
#include "base/Utf.h"
#include "base/modText.h"
#include "shared/ParamType.h"
#include "shared/clsDBConnection.h"

#include <charconv>

namespace cronsage {

namespace {

struct FileColumn {
    std::string_view name;
    int typeCode;
};

// The columns of an operation and of a parameter row, in the store's order;
// nothing of the machine (no ID, no run) is among them.
constexpr FileColumn kOperationColumns[] = {
    {"Name", tcText},
    {"ProcName", tcText},
    {"ScheduleType", tcNumber},
    {"IncrementType", tcNumber},
    {"IncrementInterval", tcNumber},
    {"ExecuteDate", tcText},
    {"ExecuteTime", tcText},
    {"Enabled", tcBoolean},
    {"Calendar", tcText},
    {"MissedRuns", tcNumber},
    {"RetryCount", tcNumber},
    {"RetryDelayMinutes", tcNumber},
};
constexpr FileColumn kParamColumns[] = {
    {"ParamNum", tcNumber}, {"ParamType", tcNumber}, {"ParamValue", tcText}};

// Gives "ParamNum, ParamType, ParamValue" for the parameter columns. The result goes into the
// SELECT statements as well as into a message, so each table entry must be a real column name.
std::string ColumnList(std::span<const FileColumn> columns) {
    std::string list;
    for (const FileColumn& column : columns)
        list += (list.empty() ? "" : ", ") + std::string(column.name);
    return list;
}

std::string TypeWord(int typeCode) {
    switch (typeCode) {
    case tcBoolean:
        return "a Boolean (type 1)";
    case tcNumber:
        return "a number (type 2)";
    case tcText:
        return "a text (type 3)";
    default:
        return "type " + std::to_string(typeCode);
    }
}

// The rows of the chosen operations, for the backup writer.
class ChosenOperations : public BackupRowSource {
public:
    // ids is a view, not a copy, so the caller's list must live as long as this source.
    ChosenOperations(clsDBConnection& db, std::span<const std::int64_t> ids) : db_(db), ids_(ids) {}

    // For the operations table the chosen IDs are the keys and parentId is not used; for any other
    // table parentId is the single key. One query runs per key, so operations come out in the
    // order in which their IDs were given.
    std::string ForEachRow(std::string_view table, std::int64_t parentId,
                           const RowVisitor& each) override {
        const bool operations = table == kTableOperations;
        const std::string sql = operations ? "SELECT ID, " + ColumnList(kOperationColumns) +
                                                 " FROM Operations WHERE ID = ?;"
                                           : "SELECT " + ColumnList(kParamColumns) +
                                                 " FROM OperationParams WHERE ParentID = ? "
                                                 "ORDER BY ParamNum, ID;";
        const std::span<const std::int64_t> keys =
            operations ? ids_ : std::span<const std::int64_t>(&parentId, 1);
        for (const std::int64_t key : keys) {
            Recordset rs;
            if (!db_.rsQuery(rs, sql, {key}) && db_.lastErrorNumber() != 0)
                return "The operations cannot be read: " + db_.lastErrorDescription();
            // A chosen operation that is gone stops the export instead of being left out silently.
            // An operation without parameters is no error, so the parameter query is not tested
            // for this.
            if (operations && rs.eof())
                return "Operation " + std::to_string(key) + " no longer exists.";
            if (auto error = VisitRows(rs, each); !error.empty()) return error;
        }
        return {};
    }

private:
    clsDBConnection& db_;
    std::span<const std::int64_t> ids_;
};

// Blanks around the number are allowed, other text is not: " 12 " gives 12 and "-1" gives -1,
// while "12.0", "+5", an empty text and a value past 64 bits give nothing.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
    const std::string_view digits = Trimmed(text);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

// One element checked against the columns: its column's own name, or why it
// is none of them.
struct CheckedColumn {
    // Points into one of the constant column tables; null when error is set.
    const FileColumn* known = nullptr;
    std::string error;
};

CheckedColumn CheckColumn(const BackupColumnValue& element, std::span<const FileColumn> columns,
                          std::string_view what) {
    const std::string_view name = Trimmed(element.column);
    const std::string elementName =
        "<" + element.column + "_" + std::to_string(element.typeCode) + ">";
    // Tested before the table, so an ID gets its own explanation and not the one for an unknown
    // column.
    if (SameText(name, "ID") || SameText(name, "ParentID"))
        return {nullptr, std::string(what) + " carries an ID (" + elementName +
                             "): IDs belong to one database, and an operation file has none"};
    for (const FileColumn& column : columns) {
        if (!SameText(name, column.name)) continue;
        // tcOther marks a null and fits every column. A number also fits a Boolean column, but a
        // Boolean does not fit a number column.
        const bool fits = element.typeCode == tcOther || element.typeCode == column.typeCode ||
                          (column.typeCode == tcBoolean && element.typeCode == tcNumber);
        if (!fits)
            return {nullptr, std::string(what) + " gives " + std::string(column.name) + " as " +
                                 TypeWord(element.typeCode) + " (" + elementName + "); it is " +
                                 TypeWord(column.typeCode)};
        if (column.typeCode == tcText && !IsValidUtf8(element.value))
            return {nullptr, std::string(what) + " gives " + std::string(column.name) +
                                 " as a text that is not UTF-8"};
        return {&column, {}};
    }
    return {nullptr, std::string(what) + " has a column " + elementName +
                         " that operations do not have (they have " + ColumnList(columns) + ")"};
}

std::string NotANumber(std::string_view what, const FileColumn& column, std::string_view value) {
    return std::string(what) + " gives " + std::string(column.name) + " as \"" +
           std::string(value) + "\", which is not " +
           (column.typeCode == tcBoolean ? "true or false" : "a whole number");
}

// Fills the row element by element and stops at the first error, which can leave the row partly
// filled. A column that is absent keeps the value the row already had; one that comes twice ends
// with the later value.
std::string ReadOperationColumns(const BackupRowData& data, std::string_view what,
                                 OperationRow& row) {
    for (const BackupColumnValue& element : data.columns) {
        const CheckedColumn checked = CheckColumn(element, kOperationColumns, what);
        if (!checked.known) return checked.error;
        // This is the table's spelling, not the file's, so the exact comparisons below hold
        // however the file wrote the name.
        const std::string_view name = checked.known->name;
        const bool null = element.typeCode == tcOther;
        if (checked.known->typeCode == tcText) {
            const std::string text = null ? std::string() : element.value;
            if (name == "Name") row.name = text;
            if (name == "ProcName") row.procName = text;
            if (name == "ExecuteDate") row.executeDate = text;
            if (name == "ExecuteTime") row.executeTime = text;
            if (name == "Calendar") row.calendar = text;
            continue;
        }
        std::optional<std::int64_t> number;
        if (!null) {
            const std::string word = Lower(Trimmed(element.value));
            // The words true and false count only in a Boolean column. For Enabled, "TRUE" gives
            // 1, and "-1" gives -1, which is stored as true because it is not 0.
            number = checked.known->typeCode == tcBoolean && word == "true"    ? 1
                     : checked.known->typeCode == tcBoolean && word == "false" ? 0
                                                                               : WholeNumber(word);
            if (!number) return NotANumber(what, *checked.known, element.value);
        }
        // A null leaves Enabled and the two types without a value, but becomes 0 for the interval
        // and the run choices.
        if (name == "Enabled") {
            row.enabled = number ? std::optional<bool>(*number != 0) : std::nullopt;
        } else if (name == "ScheduleType") {
            row.scheduleType = number;
        } else if (name == "IncrementType") {
            row.incrementType = number;
        } else if (name == "IncrementInterval") {
            row.incrementInterval = number.value_or(0);
        } else {
            // The run choices keep their limits: a value past them is refused,
            // never stored as the nearest allowed one.
            const std::int64_t most = name == "MissedRuns"   ? kMissedRunOnce
                                      : name == "RetryCount" ? kMaxRetryCount
                                                             : kMaxRetryDelayMinutes;
            const std::int64_t value = number.value_or(0);
            if (value < 0 || value > most)
                return std::string(what) + " gives " + std::string(name) + " as " +
                       std::to_string(value) + ", which is not from 0 to " + std::to_string(most);
            int& target = name == "MissedRuns"   ? row.missedRuns
                          : name == "RetryCount" ? row.retryCount
                                                 : row.retryDelayMinutes;
            // The range check above has to come first: it keeps the 64-bit value within what the
            // int can hold.
            target = static_cast<int>(value);
        }
    }
    return {};
}

// Number and type are required, in whatever order they come; the value may be absent and then
// stays as param had it.
std::string ReadParamColumns(const BackupRowData& data, std::string_view what, LoadedParam& param) {
    bool numbered = false;
    bool typed = false;
    for (const BackupColumnValue& element : data.columns) {
        const CheckedColumn checked = CheckColumn(element, kParamColumns, what);
        if (!checked.known) return checked.error;
        const bool null = element.typeCode == tcOther;
        if (checked.known->name == "ParamValue") {
            param.value = null ? std::string() : element.value;
            continue;
        }
        const auto number = null ? std::nullopt : WholeNumber(element.value);
        // A null is refused here like a malformed number, since neither the number nor the type
        // has a default.
        if (!number) return NotANumber(what, *checked.known, element.value);
        if (checked.known->name == "ParamNum") {
            param.paramNum = *number;
            numbered = true;
        } else {
            const auto type = ParseParamType(*number);
            if (!type)
                return std::string(what) + " has the ParamType " + std::to_string(*number) +
                       ", which is none of 1 (Boolean), 2 (number), 3 (text) and 4 (enumeration)";
            param.type = *type;
            typed = true;
        }
    }
    if (!numbered || !typed)
        return std::string(what) + " lacks its " + (numbered ? "ParamType" : "ParamNum");
    return {};
}

} // namespace

// document is assigned only after the writer has succeeded, so on an error it keeps what it held.
std::string OperationFileDocument(clsDBConnection& db, std::span<const std::int64_t> ids,
                                  std::string& document) {
    ChosenOperations source(db, ids);
    BackupWriter writer(source);
    clsString text;
    if (std::string error = writer.Write(optOperations, text); !error.empty()) return error;
    document = std::string(text.GetString());
    return {};
}

std::string OperationFileSink::Row(BackupRowKind kind, const BackupRowData& row) {
    if (kind == BackupRowKind::Settings) return {};
    if (kind == BackupRowKind::Operation) {
        // A new operation closes the one before it. If that one's handler reports an error, the
        // new row is not started.
        if (std::string error = Finish(); !error.empty()) return error;
        pending_.emplace();
        // count_ holds the operations already handed over, so after two of them this one is
        // operation 3.
        pending_->place = count_ + 1;
    }
    // Rows ahead of the first operation have nothing to belong to and are skipped.
    if (!pending_) return {};
    const std::string what = "operation " + std::to_string(pending_->place) + " of the file";
    if (kind == BackupRowKind::OperationParam) {
        LoadedParam param;
        const std::string where =
            "parameter row " + std::to_string(pending_->params.size() + 1) + " of " + what;
        if (std::string error = ReadParamColumns(row, where, param); !error.empty()) return error;
        pending_->params.push_back(std::move(param));
        return {};
    }
    return ReadOperationColumns(row, what, pending_->row);
}

std::string OperationFileSink::Finish() {
    if (!pending_) return {};
    FileOperation done = std::move(*pending_);
    // Emptied before the handler runs, so a second Finish does nothing, and an operation whose
    // handler failed is not handed over again.
    pending_.reset();
    ++count_;
    return handler_(done);
}

} // namespace cronsage
