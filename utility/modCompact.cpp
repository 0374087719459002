#include "utility/modCompact.h"

#include "shared/modConfig.h"
#include "shared/modServiceControl.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace cronsage {

namespace {

constexpr std::string_view kInUse =
    "The database is in use by another program (the manager or the service). Close it and try "
    "again.";

class Database {
public:
    ~Database() {
        if (db_) sqlite3_close_v2(db_);
    }
    // Opens an existing file and applies the key; false with error set.
    bool Open(const std::string& path, const std::string& password) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return Fail();
        if (sqlite3_key(db_, password.data(), static_cast<int>(password.size())) != SQLITE_OK)
            return Fail();
        return true;
    }
    // Runs one statement with text parameters; true when it completed.
    bool Run(const char* sql, std::initializer_list<std::string_view> params = {},
             std::string* firstValue = nullptr) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) return Fail();
        int index = 1;
        for (auto param : params)
            sqlite3_bind_text64(stmt, index++, param.data(), param.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8);
        int rc;
        bool first = true;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (first && firstValue) {
                auto text = sqlite3_column_text(stmt, 0);
                firstValue->assign(text ? reinterpret_cast<const char*>(text) : "");
            }
            first = false;
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE || Fail(rc);
    }
    bool Busy() const { return code_ == SQLITE_BUSY || code_ == SQLITE_LOCKED; }
    const std::string& error() const { return error_; }
    void SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }

private:
    bool Fail(int rc = 0) {
        code_ = rc ? rc : (db_ ? sqlite3_errcode(db_) : SQLITE_CANTOPEN);
        error_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code_);
        return false;
    }
    sqlite3* db_ = nullptr;
    int code_ = SQLITE_OK;
    std::string error_;
};

void RemoveCopy(const std::string& copy) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((copy + suffix).c_str());
}

bool SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

std::string CompactionCopyPath(std::string_view appFolder) {
    return std::string(appFolder) + "cronsage.bak";
}

std::string CompactDatabaseFile(std::string_view appFolderView) {
    const std::string appFolder = WithTrailingSlash(appFolderView);
    const std::string path = DatabasePath(appFolder);
    const std::string copy = CompactionCopyPath(appFolder);
    struct stat original {};
    if (::stat(path.c_str(), &original) != 0)
        return "The database " + path + " cannot be found: " + std::strerror(errno) + ".";
    if (ServiceProcessId(appFolder) > 0) return std::string(kInUse);

    RemoveCopy(copy);
    if (::access(copy.c_str(), F_OK) == 0)
        return "The old compacted copy " + copy + " cannot be deleted: " + std::strerror(errno) +
               ".";

    const std::string password = DatabasePassword(appFolder);
    Database db;
    if (!db.Open(path, password)) return "The database cannot be opened: " + db.error() + ".";
    // Held exclusively from here to the end: no other program can open the
    // database while its copy is made and put in place. A connection that
    // another program keeps open makes this fail at once.
    db.SetBusyTimeout(250);
    if (!db.Run("PRAGMA locking_mode=EXCLUSIVE") || !db.Run("BEGIN EXCLUSIVE"))
        return db.Busy() ? std::string(kInUse)
                         : "The database cannot be locked: " + db.error() + ".";
    if (!db.Run("COMMIT") || !db.Run("PRAGMA wal_checkpoint(TRUNCATE)"))
        return "The database cannot be prepared for compaction: " + db.error() + ".";

    // The copy is created owner-only before anything is written into it.
    int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return "The compacted copy " + copy + " cannot be created: " + std::strerror(errno) + ".";
    // The new database keeps the old one's owner (where this process may set
    // it) and mode, so the programs that opened the old one open it too.
    if (::fchown(fd, original.st_uid, original.st_gid) != 0) {
        // Only root may give a file away; anyone else compacts a database of
        // their own, whose owner the copy already has.
    }
    ::fchmod(fd, original.st_mode & 07777);
    ::close(fd);

    // The copy carries the schema's version number too; sqlcipher_export
    // copies tables and rows only.
    std::string userVersion, integrity;
    auto copyUserVersion = [&db, &userVersion] {
        std::int64_t version = 0;
        std::from_chars(userVersion.data(), userVersion.data() + userVersion.size(), version);
        return db.Run(("PRAGMA compacted.user_version=" + std::to_string(version)).c_str());
    };
    bool copied = db.Run("ATTACH DATABASE ? AS compacted KEY ?", {copy, password}) &&
                  db.Run("SELECT sqlcipher_export('compacted')") &&
                  db.Run("PRAGMA main.user_version", {}, &userVersion) && copyUserVersion() &&
                  db.Run("PRAGMA compacted.quick_check", {}, &integrity) &&
                  db.Run("DETACH DATABASE compacted");
    if (!copied || integrity != "ok") {
        std::string reason = copied ? "the copy failed its check" : db.error();
        RemoveCopy(copy);
        return "The compacted copy cannot be written: " + reason + ".";
    }
    // Leave write-ahead logging before the rename, so that closing this
    // connection afterwards touches no file of the new database by name.
    std::string mode;
    if (!db.Run("PRAGMA journal_mode=MEMORY", {}, &mode) || mode != "memory") {
        RemoveCopy(copy);
        return "The database cannot be prepared for compaction: " + db.error() + ".";
    }
    if (::rename(copy.c_str(), path.c_str()) != 0) {
        std::string reason = std::strerror(errno);
        RemoveCopy(copy);
        return "The compacted copy cannot replace the database: " + reason + ".";
    }
    SyncFolder(appFolder);
    return {};
}

} // namespace cronsage
