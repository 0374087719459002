#include "shared/clsDBConnection.h"

#include "base/modText.h"
#include "shared/modCommon.h"
#include "shared/modConfig.h"

#include <cctype>
#include <exception>
#include <utility>
#include <vector>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace cronsage {

namespace {

struct DbErrorEntry {
    std::int32_t number;
    std::string_view description;
};

constexpr DbErrorEntry kDbErrors[] = {
    {dbErrNotOpen, "The database connection is not open."},
    {dbErrParameterCount, "The statement's parameters do not match the values given."},
    {dbErrMoreThanOneStatement, "Only one SQL statement can run at a time."},
    {dbErrInternal, "The statement could not be completed."},
};

// The result column type that reads back as a Boolean.
constexpr std::string_view kBooleanType = "BOOLEAN";

struct StatementGuard {
    sqlite3_stmt* stmt = nullptr;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

// Only blanks, semicolons and comments may follow the one statement.
bool onlyTrailingNoise(sqlite3* db, const char* tail, const char* end) {
    while (tail < end) {
        while (tail < end && (std::isspace(static_cast<unsigned char>(*tail)) || *tail == ';'))
            ++tail;
        if (tail == end) return true;
        StatementGuard next;
        const char* rest = nullptr;
        if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next.stmt, &rest) !=
                SQLITE_OK ||
            next.stmt != nullptr || rest == tail)
            return false;
        tail = rest;
    }
    return true;
}

int bind(sqlite3_stmt* stmt, int index, const DbValue& value) {
    switch (value.kind()) {
    case DbValue::Kind::Null:
        return sqlite3_bind_null(stmt, index);
    case DbValue::Kind::Integer:
        return sqlite3_bind_int64(stmt, index, value.integer());
    case DbValue::Kind::Double:
        return sqlite3_bind_double(stmt, index, value.real());
    case DbValue::Kind::Text:
        return sqlite3_bind_text64(stmt, index, value.text().data(), value.text().size(),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    case DbValue::Kind::Boolean:
        return sqlite3_bind_int(stmt, index, value.boolean() ? 1 : 0);
    }
    return SQLITE_MISUSE;
}

DbValue columnValue(sqlite3_stmt* stmt, int column, bool isBoolean) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
        const auto number = static_cast<std::int64_t>(sqlite3_column_int64(stmt, column));
        return isBoolean ? DbValue(number != 0) : DbValue(number);
    }
    case SQLITE_FLOAT:
        return DbValue(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
        return {};
    default: { // text, and any blob as its bytes
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
        return DbValue(std::string(bytes ? bytes : "", bytes ? size : 0));
    }
    }
}

} // namespace

std::string_view DbErrorText(std::int32_t number) {
    for (const auto& entry : kDbErrors)
        if (entry.number == number) return entry.description;
    return {};
}

clsDBConnection::clsDBConnection(std::string_view appFolder, DbConnectionOptions options)
    : path_(DatabasePath(appFolder)), password_(DatabasePassword(appFolder)),
      options_(std::move(options)), onDBError_(options_.onDBError) {
    OpenConnection();
}

clsDBConnection::clsDBConnection() : clsDBConnection(AppFolder()) {}

clsDBConnection::~clsDBConnection() {
    dbClose();
    std::fill(password_.begin(), password_.end(), '\0');
}

void clsDBConnection::clearError() {
    errorNumber_ = 0;
    errorDescription_.clear();
}

void clsDBConnection::setError(std::int32_t number, std::string description) {
    errorNumber_ = number;
    errorDescription_ = std::move(description);
}

void clsDBConnection::setStoreError(int code) {
    // The handle's message is more telling ("no such table: X") than the code's.
    if (db_ != nullptr && sqlite3_errcode(db_) == (code & 0xff))
        setError(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
    else
        setError(code, sqlite3_errstr(code));
}

template <typename Attempt> bool clsDBConnection::disciplined(Attempt attempt) {
    for (;;) {
        clearError();
        bool result = false;
        try {
            result = attempt();
        } catch (const std::exception&) {
            setError(dbErrInternal, std::string(DbErrorText(dbErrInternal)));
        }
        if (errorNumber_ == 0) return result;
        bool retry = false;
        if (onDBError_) {
            try {
                onDBError_(errorNumber_, errorDescription_, retry);
            } catch (...) {
                retry = false;
            }
        }
        if (!retry) return result;
    }
}

bool clsDBConnection::OpenConnection() {
    return disciplined([this] { return openOnce(); });
}

bool clsDBConnection::openOnce() {
    if (db_ != nullptr) return true;
    sqlite3* handle = nullptr;
    // Read-write without create: a missing file must not become an empty database.
    int rc = sqlite3_open_v2(path_.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    const auto fail = [&](int code) {
        if (handle != nullptr)
            setError(sqlite3_extended_errcode(handle), sqlite3_errmsg(handle));
        else
            setError(code, sqlite3_errstr(code));
        sqlite3_close(handle);
        return false;
    };
    if (rc != SQLITE_OK) return fail(rc);
    // The key takes bytes, not SQL, so no character of the password needs escaping.
    rc = sqlite3_key(handle, password_.data(), static_cast<int>(password_.size()));
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(handle, options_.busyTimeoutMs);
    // The key is only checked when a page is read: a wrong password or a file
    // that is no database shows here.
    rc = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    // WAL lets readers and one writer work at once; NORMAL sync is safe with WAL.
    rc = sqlite3_exec(handle, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr,
                      nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    db_ = handle;
    return true;
}

bool clsDBConnection::runStatement(Recordset* rs, std::string_view sql,
                                   std::span<const DbValue> params) {
    if (db_ == nullptr) {
        setError(dbErrNotOpen, std::string(DbErrorText(dbErrNotOpen)));
        return false;
    }
    sqlite3_stmt* stmt = takeStatement(sql);
    if (stmt == nullptr) {
        StatementGuard prepared;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()),
                                          &prepared.stmt, &tail);
        if (rc != SQLITE_OK) {
            setStoreError(rc);
            return false;
        }
        if (!onlyTrailingNoise(db_, tail, sql.data() + sql.size())) {
            setError(dbErrMoreThanOneStatement,
                     std::string(DbErrorText(dbErrMoreThanOneStatement)));
            return false;
        }
        if (prepared.stmt == nullptr) // nothing but blanks or comments
            return false;
        stmt = std::exchange(prepared.stmt, nullptr);
    }
    // Back to the cache, reset, however this call ends: no statement stays
    // active, so no read transaction outlives the call.
    struct Lease {
        clsDBConnection& connection;
        std::string_view sql;
        sqlite3_stmt* stmt;
        ~Lease() { connection.keepStatement(sql, stmt); }
    } lease{*this, sql, stmt};
    int rc = SQLITE_OK;
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(params.size())) {
        setError(dbErrParameterCount, std::string(DbErrorText(dbErrParameterCount)));
        return false;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        rc = bind(stmt, static_cast<int>(i + 1), params[i]);
        if (rc != SQLITE_OK) {
            setStoreError(rc);
            return false;
        }
    }

    // Columns are read after the first step: a statement kept from earlier is
    // prepared again there if the schema changed since.
    rc = sqlite3_step(stmt);
    const int columns = sqlite3_column_count(stmt);
    std::vector<std::string> names;
    std::vector<bool> booleans;
    names.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(stmt, c);
        const char* declared = sqlite3_column_decltype(stmt, c);
        names.emplace_back(name ? name : "");
        booleans.push_back(declared != nullptr && SameText(declared, kBooleanType));
    }
    std::vector<std::vector<DbValue>> rows;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        auto& row = rows.emplace_back();
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(columnValue(stmt, c, booleans[static_cast<std::size_t>(c)]));
    }
    if (rc != SQLITE_DONE) {
        setStoreError(rc);
        return false;
    }
    if (columns == 0) return false;
    if (rs != nullptr) rs->assign(std::move(names), std::move(rows));
    return true;
}

bool clsDBConnection::rsQuery(Recordset& rs, std::string_view sql,
                              std::initializer_list<DbValue> params) {
    return rsQuery(rs, sql, std::span<const DbValue>(params.begin(), params.size()));
}

bool clsDBConnection::rsQuery(Recordset& rs, std::string_view sql,
                              std::span<const DbValue> params) {
    return disciplined([&] {
        if (rs.isOpen()) rs.close();
        runStatement(&rs, sql, params);
        return rs.isOpen(); // already at its first row, if it has one
    });
}

bool clsDBConnection::dbQuery(std::string_view sql, std::initializer_list<DbValue> params) {
    return dbQuery(sql, std::span<const DbValue>(params.begin(), params.size()));
}

bool clsDBConnection::dbQuery(std::string_view sql, std::span<const DbValue> params) {
    Recordset rs;
    return disciplined([&] {
        if (rs.isOpen()) rs.close();
        runStatement(&rs, sql, params);
        return rs.isOpen();
    });
}

bool clsDBConnection::isField(std::string_view tableName, std::string_view fieldName) {
    // A table name cannot be bound: it goes in as a quoted identifier, so it
    // can only ever name a table.
    std::string quoted = "\"";
    for (char c : Trimmed(tableName)) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    quoted += '"';
    Recordset rs;
    rsQuery(rs, "SELECT * FROM " + quoted + " LIMIT 0;");
    const std::string_view wanted = Trimmed(fieldName);
    bool found = false;
    for (const auto& name : rs.fieldNames())
        found = found || SameText(Trimmed(name), wanted);
    rsClose(rs);
    return found;
}

bool clsDBConnection::isTable(std::string_view tableName) {
    Recordset rs;
    rsQuery(rs, "SELECT name FROM sqlite_master WHERE type = 'table';");
    const std::string_view wanted = Trimmed(tableName);
    bool found = false;
    for (; !rs.eof(); rs.moveNext()) {
        const auto name = rs.field(0);
        found = found || (name && SameText(Trimmed(name->toText()), wanted));
    }
    rsClose(rs);
    return found;
}

void clsDBConnection::rsClose(std::unique_ptr<Recordset>& rs) {
    if (rs) rs->close();
    rs.reset();
}

sqlite3_stmt* clsDBConnection::takeStatement(std::string_view sql) {
    const auto found = statements_.find(sql);
    if (found == statements_.end()) return nullptr;
    sqlite3_stmt* stmt = found->second;
    statements_.erase(found);
    return stmt;
}

void clsDBConnection::keepStatement(std::string_view sql, sqlite3_stmt* stmt) {
    constexpr std::size_t kMaxKept = 32;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (db_ == nullptr) {
        sqlite3_finalize(stmt);
        return;
    }
    if (statements_.size() >= kMaxKept) // one-off texts filled it: start afresh
        dropStatements();
    if (!statements_.emplace(sql, stmt).second) sqlite3_finalize(stmt);
}

void clsDBConnection::dropStatements() {
    for (const auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    statements_.clear();
}

void clsDBConnection::dbClose() {
    dropStatements();
    if (db_ != nullptr) sqlite3_close_v2(db_); // rolls back an open transaction
    db_ = nullptr;
}

bool clsDBConnection::beginTransaction() {
    return disciplined([this] {
        runStatement(nullptr, "BEGIN IMMEDIATE;", {});
        return errorNumber_ == 0;
    });
}

bool clsDBConnection::commit() {
    return disciplined([this] {
        runStatement(nullptr, "COMMIT;", {});
        return errorNumber_ == 0;
    });
}

bool clsDBConnection::rollback() {
    return disciplined([this] {
        runStatement(nullptr, "ROLLBACK;", {});
        return errorNumber_ == 0;
    });
}

std::int64_t clsDBConnection::lastInsertRowId() const {
    return db_ != nullptr ? static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_)) : 0;
}

int clsDBConnection::changes() const {
    return db_ != nullptr ? sqlite3_changes(db_) : 0;
}

} // namespace cronsage
