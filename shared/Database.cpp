#include "shared/Database.h"

#include "shared/Statement.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace cronsage {

namespace {

std::optional<std::uintmax_t> FileSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    return size;
}

} // namespace

Database::~Database() {
    static_cast<void>(close());
}

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        static_cast<void>(close());
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

DbStatus Database::notOpen() const {
    return {SQLITE_MISUSE, "The database is not open."};
}

DbStatus Database::open(const std::string& path, std::string_view key, OpenMode mode) {
    static_cast<void>(close());
    // An empty file would be taken for a new database and keyed at the first
    // write: a database cut to nothing is damaged, not new. (A database of
    // ours starts with a header at once; only a write-ahead log could hold
    // every page of one still.)
    if (mode != OpenMode::Create && FileSize(path) == 0 && FileSize(path + "-wal").value_or(0) == 0)
        return {SQLITE_NOTADB, "The database file is empty (0 bytes): it is damaged, not a "
                               "database."};
    const int flags = SQLITE_OPEN_READWRITE | (mode == OpenMode::Create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_key(handle, key.data(), static_cast<int>(key.size()));
    if (rc != SQLITE_OK) {
        DbStatus failure = DbStatus::fromStore(handle, rc);
        sqlite3_close(handle);
        return failure;
    }
    db_ = handle;
    return {};
}

DbStatus Database::close() noexcept {
    if (db_ == nullptr) return {};
    sqlite3* handle = std::exchange(db_, nullptr);
    const int rc = sqlite3_close(handle);
    if (rc == SQLITE_OK) return {};
    // Statements still alive: let the store close the file after the last one.
    sqlite3_close_v2(handle);
    try {
        return {rc, sqlite3_errstr(rc)};
    } catch (...) {
        return {rc, "error"};
    }
}

DbStatus Database::exec(std::string_view sql) {
    if (db_ == nullptr) return notOpen();
    while (!sql.empty()) {
        Statement statement;
        std::string_view rest;
        if (DbStatus status = statement.prepare(*this, sql, &rest); !status) return status;
        if (!statement.isPrepared()) break; // only blanks and comments were left
        if (DbStatus status = statement.exec(); !status) return status;
        sql = rest;
    }
    return {};
}

DbStatus Database::begin(TransactionMode mode) {
    switch (mode) {
    case TransactionMode::Deferred:
        return exec("BEGIN DEFERRED");
    case TransactionMode::Immediate:
        return exec("BEGIN IMMEDIATE");
    case TransactionMode::Exclusive:
        return exec("BEGIN EXCLUSIVE");
    }
    return {SQLITE_MISUSE, sqlite3_errstr(SQLITE_MISUSE)};
}

DbStatus Database::commit() {
    return exec("COMMIT");
}

DbStatus Database::rollback() {
    return exec("ROLLBACK");
}

bool Database::inTransaction() const noexcept {
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

void Database::setBusyTimeout(int milliseconds) noexcept {
    if (db_ != nullptr) sqlite3_busy_timeout(db_, milliseconds);
}

std::int64_t Database::lastInsertRowId() const noexcept {
    return db_ != nullptr ? static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_)) : 0;
}

int Database::changes() const noexcept {
    return db_ != nullptr ? sqlite3_changes(db_) : 0;
}

} // namespace cronsage
