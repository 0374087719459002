#include "utility/modCompact.h"

#include "shared/Database.h"
#include "shared/DbStatus.h"
#include "shared/Statement.h"
#include "shared/Transaction.h"
#include "shared/modConfig.h"
#include "shared/modServiceControl.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cronsage {

namespace {

constexpr std::string_view kInUse =
    "The database is in use by another program (the manager or the service). Close it and try "
    "again.";

// Runs one statement with text parameters; first, if given, receives the
// first column of its first row (Null without rows).
DbStatus Run(Database& db, std::string_view sql,
             std::initializer_list<std::string_view> params = {}, DbValue* first = nullptr) {
    Statement statement;
    DbStatus status = statement.prepare(db, sql);
    int index = 1;
    for (auto param : params)
        if (status) status = statement.bindText(index++, param);
    if (status) status = statement.step();
    if (status && first != nullptr) *first = statement.column(0);
    while (status && statement.hasRow())
        status = statement.step();
    return status;
}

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
    // SQLite would take an empty file for an empty database and compact it
    // into one without a word; it holds no database of ours.
    if (original.st_size == 0)
        return "The database " + path + " is an empty file (0 bytes), not a Cronsage database.";
    if (ServiceProcessId(appFolder) > 0) return std::string(kInUse);

    RemoveCopy(copy);
    if (::access(copy.c_str(), F_OK) == 0)
        return "The old compacted copy " + copy + " cannot be deleted: " + std::strerror(errno) +
               ".";

    const std::string password = DatabasePassword(appFolder);
    Database db;
    if (DbStatus opened = db.open(path, password); !opened)
        return "The database cannot be opened: " + opened.message() + ".";
    // Held exclusively from here to the end: no other program can open the
    // database while its copy is made and put in place. A connection that
    // another program keeps open makes this fail at once.
    db.setBusyTimeout(250);
    {
        DbStatus locked = db.exec("PRAGMA locking_mode=EXCLUSIVE");
        Transaction lock(db);
        if (locked) locked = lock.begin(TransactionMode::Exclusive);
        if (!locked)
            return locked.isBusy() ? std::string(kInUse)
                                   : "The database cannot be locked: " + locked.message() + ".";
        DbStatus prepared = lock.commit();
        if (prepared) prepared = db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        if (!prepared)
            return "The database cannot be prepared for compaction: " + prepared.message() + ".";
    }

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
    DbValue userVersion, integrity;
    DbStatus copied = Run(db, "ATTACH DATABASE ? AS compacted KEY ?", {copy, password});
    if (copied) copied = db.exec("SELECT sqlcipher_export('compacted')");
    if (copied) copied = Run(db, "PRAGMA main.user_version", {}, &userVersion);
    if (copied)
        copied = db.exec("PRAGMA compacted.user_version=" + std::to_string(userVersion.toInt64()));
    if (copied) copied = Run(db, "PRAGMA compacted.quick_check", {}, &integrity);
    if (copied) copied = db.exec("DETACH DATABASE compacted");
    if (!copied || integrity.toText() != "ok") {
        std::string reason = copied ? "the copy failed its check" : copied.message();
        RemoveCopy(copy);
        return "The compacted copy cannot be written: " + reason + ".";
    }
    // Leave write-ahead logging before the rename, so that closing this
    // connection afterwards touches no file of the new database by name.
    DbValue mode;
    if (DbStatus left = Run(db, "PRAGMA journal_mode=MEMORY", {}, &mode);
        !left || mode.toText() != "memory") {
        RemoveCopy(copy);
        return "The database cannot be prepared for compaction: " + left.message() + ".";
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
