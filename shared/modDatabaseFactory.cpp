#include "shared/modDatabaseFactory.h"

#include "shared/modConfig.h"
#include "shared/modDefaultScripts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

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
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::string error;
    const auto check = [&](int code) {
        if (code != SQLITE_OK && error.empty())
            error = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        return error.empty();
    };
    if (check(rc) && check(sqlite3_key(db, password.data(), static_cast<int>(password.size()))) &&
        check(sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr)) &&
        check(sqlite3_exec(db, std::string(SchemaSql()).c_str(), nullptr, nullptr, nullptr))) {
        sqlite3_stmt* insert = nullptr;
        if (check(sqlite3_prepare_v2(
                db, "INSERT INTO Settings (ID, VBScriptText, JScriptText) VALUES (1, ?, ?);", -1,
                &insert, nullptr))) {
            const auto vb = DefaultVBScript();
            const auto js = DefaultJScript();
            check(sqlite3_bind_text64(insert, 1, vb.data(), vb.size(), SQLITE_STATIC, SQLITE_UTF8));
            check(sqlite3_bind_text64(insert, 2, js.data(), js.size(), SQLITE_STATIC, SQLITE_UTF8));
            if (error.empty() && sqlite3_step(insert) != SQLITE_DONE) error = sqlite3_errmsg(db);
        }
        sqlite3_finalize(insert);
        if (check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr)))
            check(sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr));
    }
    if (sqlite3_close(db) != SQLITE_OK && error.empty())
        error = "The new database could not be closed.";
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
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        result.error = systemError("Cannot put the database in place at " + path);
        removeWithCompanions(temporary);
        return result;
    }
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    return result;
}

} // namespace cronsage
