/*
 * Takes one SQLite statement through its life: prepare compiles it, bind fills its parameters,
 * step moves to a row or to the end, and column reads the row. The methods share the handle and
 * hasRow_: step sets the flag, column relies on it, and reset, finalize and a move clear it. An
 * error code is turned into a DbStatus together with the connection it came from.
 */
#include "shared/Statement.h"

#include "shared/Database.h"

#include <string>
#include <utility>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace cronsage {

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), hasRow_(std::exchange(other.hasRow_, false)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    // Without this check a self-assignment would finalize the very handle it is about to take
    // over.
    if (this != &other) {
        finalize();
        stmt_ = std::exchange(other.stmt_, nullptr);
        hasRow_ = std::exchange(other.hasRow_, false);
    }
    return *this;
}

void Statement::finalize() noexcept {
    if (stmt_ != nullptr) sqlite3_finalize(std::exchange(stmt_, nullptr));
    hasRow_ = false;
}

DbStatus Statement::failure(int code) const {
    return DbStatus::fromStore(stmt_ != nullptr ? sqlite3_db_handle(stmt_) : nullptr, code);
}

DbStatus Statement::prepare(Database& db, std::string_view sql, std::string_view* rest) {
    finalize();
    // Emptied before the first return, so a failed call leaves no old text in the caller's view.
    if (rest != nullptr) *rest = {};
    if (!db.isOpen()) return db.notOpen();
    const char* tail = nullptr;
    // The length is passed along, so sql need not end in a zero byte.
    const int rc =
        sqlite3_prepare_v2(db.db_, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) {
        finalize();
        return DbStatus::fromStore(db.db_, rc);
    }
    // The tail points into sql's own buffer, so rest is a view of the caller's text and lives no
    // longer than it. For "SELECT 1; SELECT 2" the offset is 9 and rest is " SELECT 2".
    if (rest != nullptr && tail != nullptr)
        *rest = sql.substr(static_cast<std::size_t>(tail - sql.data()));
    return {};
}

int Statement::parameterCount() const noexcept {
    return sqlite3_bind_parameter_count(stmt_);
}

DbStatus Statement::bind(int index, const DbValue& value) {
    // Stands until a case replaces it, so a kind without a case is reported as a failure.
    int rc = SQLITE_MISUSE;
    switch (value.kind()) {
    case DbValue::Kind::Null:
        rc = sqlite3_bind_null(stmt_, index);
        break;
    case DbValue::Kind::Integer:
        rc = sqlite3_bind_int64(stmt_, index, value.integer());
        break;
    case DbValue::Kind::Double:
        rc = sqlite3_bind_double(stmt_, index, value.real());
        break;
    case DbValue::Kind::Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may be gone before the first
        // step.
        rc = sqlite3_bind_text64(stmt_, index, value.text().data(), value.text().size(),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    case DbValue::Kind::Boolean:
        rc = sqlite3_bind_int(stmt_, index, value.boolean() ? 1 : 0);
        break;
    }
    return rc == SQLITE_OK ? DbStatus() : failure(rc);
}

// The name is copied because SQLite expects a zero-terminated string, which a view does not
// promise.
DbStatus Statement::bind(std::string_view name, const DbValue& value) {
    // An unknown name gives index 0, which the store refuses as out of range.
    return bind(sqlite3_bind_parameter_index(stmt_, std::string(name).c_str()), value);
}

DbStatus Statement::bindText(int index, std::string_view text) {
    const int rc =
        sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return rc == SQLITE_OK ? DbStatus() : failure(rc);
}

void Statement::clearBindings() noexcept {
    if (stmt_ != nullptr) sqlite3_clear_bindings(stmt_);
}

DbStatus Statement::step() {
    // Cleared first, so after a failed step column reads Null and not the row before.
    hasRow_ = false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        hasRow_ = true;
        return {};
    }
    return rc == SQLITE_DONE ? DbStatus() : failure(rc);
}

DbStatus Statement::exec() {
    DbStatus status = step();
    while (status && hasRow_)
        status = step();
    return status;
}

void Statement::reset() noexcept {
    // The result repeats the last step's failure, which that step reported.
    sqlite3_reset(stmt_);
    hasRow_ = false;
}

int Statement::columnCount() const noexcept {
    return sqlite3_column_count(stmt_);
}

std::string_view Statement::columnName(int index) const noexcept {
    // The name stays in SQLite's memory and is lost when the statement is finalized or prepared
    // again: copy it to keep it.
    const char* name = stmt_ != nullptr ? sqlite3_column_name(stmt_, index) : nullptr;
    return name != nullptr ? name : "";
}

std::string_view Statement::columnDeclaredType(int index) const noexcept {
    const char* declared = stmt_ != nullptr ? sqlite3_column_decltype(stmt_, index) : nullptr;
    return declared != nullptr ? declared : "";
}

DbValue Statement::column(int index) const {
    if (!hasRow_) return {};
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
        return DbValue(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index)));
    case SQLITE_FLOAT:
        return DbValue(sqlite3_column_double(stmt_, index));
    case SQLITE_NULL:
        return {};
    default: { // text, and any blob as its bytes
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index));
        // A zero-length blob comes back as a null pointer, which std::string must not be given.
        return DbValue(std::string(bytes != nullptr ? bytes : "", bytes != nullptr ? size : 0));
    }
    }
}

} // namespace cronsage
