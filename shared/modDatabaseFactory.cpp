#include "shared/modDatabaseFactory.h"

#include "shared/Database.h"
#include "shared/Statement.h"
#include "shared/Transaction.h"
#include "shared/modConfig.h"
#include "shared/modDefaultScripts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cronsage {

namespace {

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void removeWithCompanions(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((path + suffix).c_str());
}

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// cronsage-<UTC time>.mdb.old next to the database.
std::string backupName(const std::string& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string name = folder + "cronsage-" + stamp + ".mdb.old";
    for (int n = 2; fileExists(name); ++n)
        name = folder + "cronsage-" + stamp + "-" + std::to_string(n) + ".mdb.old";
    return name;
}

// Fills the empty file at path; returns the error description or "".
std::string fillDatabase(const std::string& path, const std::string& password) {
    Database db;
    // Create: the file is the empty one just made, which an existing
    // database must never be.
    DbStatus status = db.open(path, password, Database::OpenMode::Create);
    if (status) {
        Transaction fill(db);
        status = fill.begin();
        if (status) status = db.exec(SchemaSql());
        Statement insert;
        if (status)
            status = insert.prepare(
                db, "INSERT INTO Settings (ID, VBScriptText, JScriptText) VALUES (1, ?, ?);");
        if (status) status = insert.bindText(1, DefaultVBScript());
        if (status) status = insert.bindText(2, DefaultJScript());
        if (status) status = insert.exec();
        insert.finalize();
        if (status) status = fill.commit();
        if (status) status = db.exec("PRAGMA journal_mode=WAL;");
    }
    std::string error = status.message(); // empty on success only
    if (!db.close() && error.empty()) error = "The new database could not be closed.";
    return error;
}

} // namespace

CreateDatabaseResult CreateDatabase(std::string_view appFolder, ExistingDatabase existing) {
    const std::string folder = WithTrailingSlash(appFolder.empty() ? "." : appFolder);
    const std::string path = DatabasePath(folder);
    CreateDatabaseResult result;
    if (existing == ExistingDatabase::Refuse && fileExists(path)) {
        result.error = "The database " + path + " exists already.";
        return result;
    }

    std::string temporary = folder + ".cronsage.mdb.XXXXXX";
    const int fd = ::mkstemp(temporary.data()); // mode 0600
    if (fd < 0) {
        result.error = systemError("Cannot create a file in " + folder);
        return result;
    }
    ::close(fd);
    if (std::string error = fillDatabase(temporary, DatabasePassword(folder)); !error.empty()) {
        removeWithCompanions(temporary);
        result.error = "Cannot make the database: " + error;
        return result;
    }
    // A clean close has folded the log into the file; never carry one along.
    ::unlink((temporary + "-wal").c_str());
    ::unlink((temporary + "-shm").c_str());

    if (fileExists(path)) {
        if (existing == ExistingDatabase::KeepAsBackup) {
            result.backupPath = backupName(folder);
            if (::rename(path.c_str(), result.backupPath.c_str()) != 0) {
                result.error = systemError("Cannot move " + path + " aside");
                removeWithCompanions(temporary);
                return result;
            }
            // The old write-ahead log belongs to the old file.
            ::rename((path + "-wal").c_str(), (result.backupPath + "-wal").c_str());
        }
        ::unlink((path + "-wal").c_str());
        ::unlink((path + "-shm").c_str());
    }
    // Refuse: two programs making the first database at once never replace
    // each other's; the second finds it there.
    bool placed = false;
    if (existing == ExistingDatabase::Refuse) {
        placed =
            ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
        // A file system without the flag: the check above has to do.
        if (!placed && errno == EINVAL) placed = ::rename(temporary.c_str(), path.c_str()) == 0;
    } else {
        placed = ::rename(temporary.c_str(), path.c_str()) == 0;
    }
    if (!placed) {
        result.error = errno == EEXIST ? "The database " + path + " exists already."
                                       : systemError("Cannot put the database in place at " + path);
        removeWithCompanions(temporary);
        return result;
    }
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    return result;
}

} // namespace cronsage
