#pragma once

// An owning handle on one keyed database file: opened with its key, closed
// when the object goes. Move-only; a move hands the open file over, and
// statements prepared on it stay valid.
//
// The bottom of the store layer: whatever opens a database file does it
// through this class, Statement and Transaction, so the store's C interface
// stays inside shared/.

#include "shared/DbStatus.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;

namespace cronsage {

// How a transaction takes its locks: Deferred at the first read or write,
// Immediate (the write lock) at once, Exclusive (no readers either) at once.
enum class TransactionMode { Deferred, Immediate, Exclusive };

class Database {
public:
    // Whether open may make a new file; the programs never do, so a missing
    // database is an error and not an empty one.
    enum class OpenMode { Existing, Create };

    Database() noexcept = default; // closed
    ~Database();

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file read-write and applies the key. The key goes in as
    // bytes, never as SQL, so no character of it needs escaping; it is not
    // kept. The key is checked only when a page is read, so a wrong key
    // shows at the first statement. On failure the handle stays closed.
    DbStatus open(const std::string& path, std::string_view key,
                  OpenMode mode = OpenMode::Existing);

    // Closes the file; an open transaction rolls back. A failure means
    // statements prepared on it were still alive: the file then closes
    // once the last of them is finalized. The handle is closed either way.
    DbStatus close() noexcept;

    bool isOpen() const noexcept { return db_ != nullptr; }

    // Runs every statement of sql in turn, reading no rows and binding no
    // values: schema text, pragmas.
    DbStatus exec(std::string_view sql);

    // The unit of work on this handle. Transaction scopes them; a caller that
    // hands the ends of a unit to its own callers uses these.
    DbStatus begin(TransactionMode mode);
    DbStatus commit();
    DbStatus rollback();
    // Whether a transaction is open (explicitly begun and not yet ended).
    bool inTransaction() const noexcept;

    // How long a statement waits for another connection's lock.
    void setBusyTimeout(int milliseconds) noexcept;

    // Row key of the last INSERT and rows changed by the last statement.
    std::int64_t lastInsertRowId() const noexcept;
    int changes() const noexcept;

private:
    friend class Statement;
    DbStatus notOpen() const;

    sqlite3* db_ = nullptr;
};

} // namespace cronsage
