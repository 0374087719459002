#include "utility/clsArchive.h"

#include "backup/BackupFileDevice.h"
#include "backup/BackupFormat.h"
#include "backup/BackupReader.h"
#include "backup/BackupWriter.h"
#include "backup/modBackupFile.h"
#include "base/modText.h"
#include "shared/DbStatus.h"
#include "shared/MessageVocabulary.h"
#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"
#include "shared/modCommon.h"
#include "shared/modDefaultScripts.h"
#include "shared/modGUID.h"
#include "shared/modRunHistory.h"
#include "utility/modCompact.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <optional>

namespace cronsage {

namespace {

// A column name of the schema, quoted as an identifier.
std::string QuotedName(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Failure(std::string_view what, const std::string& description) {
    return std::string(what) + (description.empty() ? "." : ": " + description + ".");
}

std::string StoreFailure(const clsDBConnection& db, std::string_view what) {
    return Failure(what, db.lastErrorDescription());
}

std::string StoreFailure(const DbStatus& status, std::string_view what) {
    return Failure(what, status.message());
}

std::string OpenFailure(const clsDBConnection& db) {
    return StoreFailure(db, "The database cannot be opened");
}

// Store result codes of a value that a column refuses; such a value is
// skipped, while any other failure stops the import.
bool IsRefusedValue(std::int32_t errorNumber) {
    int primary = errorNumber & 0xFF;
    return errorNumber > 0 && (primary == 19 /* constraint */ || primary == 20 /* mismatch */);
}

// The rows of the database, table by table, for the export.
class DatabaseRowSource : public BackupRowSource {
public:
    explicit DatabaseRowSource(clsDBConnection& db) : db_(db) {}

    std::string ForEachRow(std::string_view table, std::int64_t parentId,
                           const RowVisitor& each) override {
        Recordset rs;
        std::string sql = "SELECT * FROM " + QuotedName(table);
        bool ok = parentId == -1 ? db_.rsQuery(rs, sql)
                                 : db_.rsQuery(rs, sql + " WHERE ParentID=?", {parentId});
        if (!ok) return StoreFailure(db_, "The table " + std::string(table) + " cannot be read");
        return VisitRows(rs, each);
    }

private:
    clsDBConnection& db_;
};

// One column value of the file, converted for the column's type code.
std::optional<DbValue> ConvertValue(int typeCode, const std::string& text) {
    switch (typeCode) {
    case tcBoolean: {
        std::string word = Lower(Trimmed(text));
        if (word == "true") return DbValue(true);
        if (word == "false") return DbValue(false);
        std::int64_t number = 0;
        auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
        if (word.empty() || ec != std::errc() || end != word.data() + word.size())
            return std::nullopt;
        return DbValue(number != 0);
    }
    case tcNumber: {
        std::string digits(Trimmed(text));
        std::int64_t number = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        return DbValue(number);
    }
    case tcText:
    case tcDate:
        return DbValue(text);
    default:
        return std::nullopt;
    }
}

// The columns of one table as the database has them, for checking names read
// from a file before they come near SQL.
class TableColumns {
public:
    TableColumns(clsDBConnection& db, std::string_view table) {
        Recordset rs;
        if (db.rsQuery(rs, "SELECT * FROM " + QuotedName(table) + " WHERE 0")) {
            for (const auto& name : rs.fieldNames())
                byKey_.emplace(Lower(Trimmed(name)), name);
        }
    }
    bool valid() const { return !byKey_.empty(); }
    // The schema's own name of a column, or nullptr. The keys are never
    // written from a file: ID and ParentID come from the nesting.
    const std::string* Find(std::string_view fileName) const {
        std::string key = Lower(Trimmed(fileName));
        if (key == "id" || key == "parentid") return nullptr;
        auto it = byKey_.find(key);
        return it == byKey_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, std::string> byKey_;
};

struct ColumnAssignment {
    const std::string* column;
    DbValue value;
};

// The values of a row that the table can take, in file order, the last
// element of a column winning.
std::vector<ColumnAssignment> Assignments(const TableColumns& columns, const BackupRowData& row) {
    std::vector<ColumnAssignment> result;
    for (const auto& element : row.columns) {
        const std::string* column = columns.Find(element.column);
        if (!column) continue;
        auto value = ConvertValue(element.typeCode, element.value);
        if (!value) continue;
        auto same = std::find_if(result.begin(), result.end(),
                                 [&](const ColumnAssignment& a) { return a.column == column; });
        if (same != result.end()) result.erase(same);
        result.push_back({column, std::move(*value)});
    }
    return result;
}

// Sets each value of a row on its own, skipping those the column refuses.
std::string UpdateEach(clsDBConnection& db, std::string_view table, std::int64_t id,
                       const std::vector<ColumnAssignment>& values) {
    for (const auto& a : values) {
        const DbStatus set = db.dbQuery("UPDATE " + QuotedName(table) + " SET " +
                                            QuotedName(*a.column) + "=? WHERE ID=?",
                                        {a.value, id});
        if (!set && !IsRefusedValue(set.code()))
            return StoreFailure(set,
                                "A value of the table " + std::string(table) + " cannot be stored");
    }
    return {};
}

// Inserts a row with all its values at once; when the table refuses one of
// them, inserts the row with its placeholder only and sets the values one by
// one. Returns the new row's ID through id.
std::string InsertRow(clsDBConnection& db, std::string_view table,
                      std::vector<ColumnAssignment> fixed,
                      const std::vector<ColumnAssignment>& values, std::int64_t& id) {
    auto insert = [&](const std::vector<ColumnAssignment>& all) {
        std::string names, marks;
        std::vector<DbValue> params;
        for (const auto& a : all) {
            if (!params.empty()) names += ',', marks += ',';
            names += QuotedName(*a.column);
            marks += '?';
            params.push_back(a.value);
        }
        return db
            .dbQuery("INSERT INTO " + QuotedName(table) + " (" + names + ") VALUES (" + marks + ")",
                     std::span<const DbValue>(params))
            .code();
    };
    std::vector<ColumnAssignment> all = fixed;
    for (const auto& a : values) {
        auto same = std::find_if(all.begin(), all.end(),
                                 [&](const ColumnAssignment& f) { return f.column == a.column; });
        if (same != all.end())
            *same = a;
        else
            all.push_back(a);
    }
    std::int32_t error = insert(all);
    if (error == 0) {
        id = db.lastInsertRowId();
        return {};
    }
    if (!IsRefusedValue(error) || insert(fixed) != 0)
        return StoreFailure(db, "A row of the table " + std::string(table) + " cannot be inserted");
    id = db.lastInsertRowId();
    return UpdateEach(db, table, id, values);
}

// Stores the rows of a backup as the reader delivers them. Each operation gets
// a fresh ID; its parameter rows take it as their ParentID.
class ImportSink : public BackupRowSink {
public:
    using Reset = std::function<std::string(int options)>;
    ImportSink(Reset reset, clsDBConnection& db) : reset_(std::move(reset)), db_(db) {}

    // The selected parts are emptied once the options are known.
    std::string Begin(int options) override { return reset_(options); }

    std::string Row(BackupRowKind kind, const BackupRowData& row) override {
        switch (kind) {
        case BackupRowKind::Settings:
            return SettingsRow(row);
        case BackupRowKind::Operation:
            return OperationRow(row);
        case BackupRowKind::OperationUpdate:
            return UpdateEach(db_, kTableOperations, operationId_,
                              Assignments(*operationColumns_, row));
        case BackupRowKind::OperationParam:
            return ParamRow(row);
        }
        return {};
    }

private:
    std::string SettingsRow(const BackupRowData& row) {
        if (!settingsColumns_) {
            settingsColumns_.emplace(db_, kTableSettings);
            if (!settingsColumns_->valid())
                return StoreFailure(db_, "The table Settings cannot be read");
            // Every settings row of the file lands on the one row, ID 1.
            if (const DbStatus inserted =
                    db_.dbQuery("INSERT OR IGNORE INTO Settings (ID) VALUES (1)");
                !inserted)
                return StoreFailure(inserted, "The settings row cannot be inserted");
        }
        return UpdateEach(db_, kTableSettings, 1, Assignments(*settingsColumns_, row));
    }

    std::string OperationRow(const BackupRowData& row) {
        if (!operationColumns_) {
            operationColumns_.emplace(db_, kTableOperations);
            paramColumns_.emplace(db_, kTableOperationParams);
            name_ = operationColumns_->Find("Name");
            paramValue_ = paramColumns_->Find("ParamValue");
        }
        if (!name_ || !paramValue_ || !paramColumns_->valid())
            return "The database lacks the tables or columns of operations and their parameters.";
        // A fresh unique name holds the row until the file's name replaces it;
        // a row without a name element keeps it.
        return InsertRow(db_, kTableOperations,
                         {{name_, DbValue(NewGuidText(false).substr(0, 50))}},
                         Assignments(*operationColumns_, row), operationId_);
    }

    std::string ParamRow(const BackupRowData& row) {
        std::int64_t paramId = 0;
        return InsertRow(db_, kTableOperationParams,
                         {{paramValue_, DbValue(NewGuidText(false).substr(0, 50))},
                          {&parentIdColumn_, DbValue(operationId_)}},
                         Assignments(*paramColumns_, row), paramId);
    }

    Reset reset_;
    clsDBConnection& db_;
    std::optional<TableColumns> settingsColumns_, operationColumns_, paramColumns_;
    const std::string* name_ = nullptr;
    const std::string* paramValue_ = nullptr;
    const std::string parentIdColumn_ = "ParentID";
    std::int64_t operationId_ = 0;
};

} // namespace

clsArchive::clsArchive(std::string appFolder) : appFolder_(std::move(appFolder)) {}

std::string clsArchive::ExportToBackup(int options, std::string_view fileName, bool /*silent*/) {
    clsDBConnection db(appFolder_);
    if (!db.isOpen()) return OpenFailure(db);
    clsString document;
    {
        // One transaction around the reads, so that a program writing meanwhile
        // cannot leave an operation in the file without its parameters; when
        // another writer holds the database that long, the rows are read as
        // they come. Nothing is written, so it ends rolled back.
        Transaction snapshot(db.database());
        static_cast<void>(snapshot.begin(TransactionMode::Immediate));
        DatabaseRowSource source(db);
        BackupWriter writer(source);
        if (std::string error = writer.Write(options, document); !error.empty()) return error;
    }
    db.dbClose();
    return WriteBackupFile(fileName, document.GetString());
}

std::int32_t clsArchive::GetOptionsFromBackup(std::string_view fileName) {
    BackupFileDevice file;
    if (!file.Open(fileName).empty()) return 0;
    class Dropping : public BackupRowSink {
        std::string Row(BackupRowKind, const BackupRowData&) override { return {}; }
    } sink;
    BackupReadSummary checked = ReadBackupRows(file, 0, sink);
    return checked.ok() && file.ReadError().empty() ? checked.options : 0;
}

namespace {

// A running service or manager would otherwise go on with the script and the
// operations it loaded before (and the manager store its script over the
// restored one); inside the caller's transaction, the messages go with the
// rows or not at all.
std::string TellProgramsToReload(clsDBConnection& db) {
    const std::pair<std::string_view, std::string_view> messages[] = {
        {kServiceReceiver, kVerbUpdateScript},
        {kServiceReceiver, kVerbUpdateOperations},
        {kManagerReceiver, kMessageReload}};
    for (const auto& [to, text] : messages) {
        if (const DbStatus posted = db.dbQuery(
                "INSERT INTO MessageQueue (MessageTo, MessageText) VALUES (?, ?)", {to, text});
            !posted)
            return StoreFailure(posted, "The service and the manager cannot be told to reload");
    }
    return {};
}

} // namespace

std::string clsArchive::ImportFromBackup(int options, std::string_view fileName, bool /*silent*/) {
    // The file is read a piece at a time, decoded on the way, straight into
    // the store: memory does not grow with its size.
    BackupFileDevice file;
    if (auto error = file.Open(fileName); !error.empty()) return error;

    clsDBConnection db(appFolder_);
    if (!db.isOpen()) return OpenFailure(db);
    // Reset and import are one unit: a file that turns out damaged, or no
    // backup at all, half way through leaves the rows as they were.
    Transaction restore(db.database());
    if (DbStatus begun = restore.begin(TransactionMode::Immediate); !begun)
        return StoreFailure(begun, "The restore cannot begin");
    ImportSink sink([&](int selected) { return ResetIn(db, selected, true); }, db);
    const BackupReadSummary read = ReadBackupRows(file, options, sink);
    if (!file.ReadError().empty()) return file.ReadError();
    if (!read.ok()) return read.error;
    if ((read.options & optAll) != 0) {
        if (auto error = TellProgramsToReload(db); !error.empty()) return error;
    }
    if (DbStatus committed = restore.commit(); !committed)
        return StoreFailure(committed, "The restore cannot be stored");
    return {};
}

std::string clsArchive::ResetDatabase(int options, bool /*silent*/, bool setOriginal) {
    clsDBConnection db(appFolder_);
    if (!db.isOpen()) return OpenFailure(db);
    Transaction reset(db.database());
    if (DbStatus begun = reset.begin(TransactionMode::Immediate); !begun)
        return StoreFailure(begun, "The reset cannot begin");
    if (std::string error = ResetIn(db, options, setOriginal); !error.empty()) return error;
    if ((options & optAll) != 0) {
        if (auto error = TellProgramsToReload(db); !error.empty()) return error;
    }
    if (DbStatus committed = reset.commit(); !committed)
        return StoreFailure(committed, "The reset cannot be stored");
    return {};
}

std::string clsArchive::CompactDatabase(bool /*silent*/) {
    return CompactDatabaseFile(appFolder_);
}

std::string clsArchive::ResetIn(clsDBConnection& db, int options, bool setOriginal) {
    auto run = [&db](std::string_view sql, std::initializer_list<DbValue> params = {}) {
        const DbStatus done = db.dbQuery(sql, params);
        return done ? std::string() : StoreFailure(done, "The database cannot be reset");
    };
    std::string error;
    if (HasOption(options, kTableSettings)) {
        error = run("DELETE FROM Settings");
        if (error.empty() && setOriginal)
            error = run("INSERT INTO Settings (ID, VBScriptText, JScriptText) VALUES (1, ?, ?)",
                        {DefaultVBScript(), DefaultJScript()});
    }
    if (error.empty() && HasOption(options, kTableOperations)) {
        error = run("DELETE FROM OperationParams");
        if (error.empty()) error = run("DELETE FROM Operations");
        // The runs belong to the operations that go; the history is no part
        // of a backup, so nothing brings them back.
        if (error.empty() && !ClearRunHistory(db).empty())
            error = StoreFailure(db, "The database cannot be reset");
    }
    if (error.empty() && setOriginal) error = run("DELETE FROM MessageQueue");
    return error;
}

} // namespace cronsage
