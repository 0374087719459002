#pragma once

// The one way to the database: one connection to the app folder's
// cronsage.mdb, opened with its password when the object is made.
//
// Errors never escape. Each failure of OpenConnection, rsQuery and dbQuery is
// offered to the DBError handler (number, description, retry by reference),
// then turned into the call's result: a DbStatus from dbQuery, false from
// rsQuery. The handler may ask for the whole routine to run again. The last
// error stays readable through lastErrorNumber/lastErrorDescription until the
// next routine starts (a read's only way to tell an empty result from a
// failure). Numbers are the store's extended result codes, or the
// connection's own negative numbers below.
//
// Writes that belong together go in one scoped Transaction on database().
//
// Statements take bound parameters (?, ?NNN, :name in order); no value is ever
// pasted into SQL text. One statement per call.

#include "shared/Database.h"
#include "shared/DbStatus.h"
#include "shared/DbValue.h"
#include "shared/Recordset.h"
#include "shared/Statement.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace cronsage {

// The connection's own error numbers (the store's codes are positive).
inline constexpr std::int32_t dbErrNotOpen = -1;
inline constexpr std::int32_t dbErrParameterCount = -2;
inline constexpr std::int32_t dbErrMoreThanOneStatement = -3;
inline constexpr std::int32_t dbErrInternal = -4;
inline constexpr std::int32_t dbErrNoSuchSetting = -5;

// The description of one of the numbers above.
std::string_view DbErrorText(std::int32_t number);

// Number, Description, Retry (false when called; set true to run again).
using DBErrorHandler = std::function<void(std::int32_t, const std::string&, bool&)>;

struct DbConnectionOptions {
    // How long a statement waits for another program's write lock.
    int busyTimeoutMs = 5000;
    // The DBError hook; set here so it also sees the failures of the open.
    DBErrorHandler onDBError;
};

class clsDBConnection {
public:
    // The database of the running program's data folder (DataFolder).
    clsDBConnection();
    // The database of the given app folder: cronsage.mdb, opened with the
    // folder's DatabasePassword. A missing file is never created.
    explicit clsDBConnection(std::string_view appFolder, DbConnectionOptions options = {});
    ~clsDBConnection();

    clsDBConnection(const clsDBConnection&) = delete;
    clsDBConnection& operator=(const clsDBConnection&) = delete;

    // Whether the connection is open (the open succeeded and dbClose has not run).
    bool isOpen() const { return database_.isOpen(); }

    // Runs one statement into rs: true when rs is open afterwards, at its first
    // row. A statement without result columns (INSERT, UPDATE, DELETE) runs
    // and leaves rs closed, so the result is false even on success. A failure
    // leaves rs closed.
    bool rsQuery(Recordset& rs, std::string_view sql, std::initializer_list<DbValue> params = {});
    bool rsQuery(Recordset& rs, std::string_view sql, std::span<const DbValue> params);

    // Runs one statement for its effect (a write): success when it ran, the
    // failure (after the DBError handler saw it) otherwise. Rows it returns
    // are dropped.
    DbStatus dbQuery(std::string_view sql, std::initializer_list<DbValue> params = {});
    DbStatus dbQuery(std::string_view sql, std::span<const DbValue> params);

    // Whether the table (or view) has the column; names compare trimmed and
    // without regard to case. An unreadable table gives false.
    bool isField(std::string_view tableName, std::string_view fieldName);
    // Whether the database has the table (user or system table; never a view).
    bool isTable(std::string_view tableName);

    static void rsClose(Recordset& rs) { rs.close(); }
    static void rsClose(std::unique_ptr<Recordset>& rs);

    // Closes the connection; every later statement fails with dbErrNotOpen.
    void dbClose();

    // The handle under the connection, for the scoped Transaction that groups
    // several calls (closing the connection with one open rolls it back).
    // Failures there are values of their own and bypass DBError.
    Database& database() { return database_; }

    void setDBErrorHandler(DBErrorHandler handler) { onDBError_ = std::move(handler); }

    std::int32_t lastErrorNumber() const { return errorNumber_; }
    const std::string& lastErrorDescription() const { return errorDescription_; }

    // Row key of the last INSERT and rows changed by the last statement.
    std::int64_t lastInsertRowId() const;
    int changes() const;

private:
    bool OpenConnection();
    bool openOnce();
    // Runs one statement; returns whether it produced result columns (then
    // rs is open with all rows). Records the error, if any.
    bool runStatement(Recordset* rs, std::string_view sql, std::span<const DbValue> params);
    // Runs attempt under the error discipline: DBError, retry, clear.
    template <typename Attempt> bool disciplined(Attempt attempt);
    void setError(std::int32_t number, std::string description);
    void setStoreError(const DbStatus& status);
    void clearError();
    // Prepared statements are kept for reuse (the service polls the same few
    // statements several times a second); a statement in use is out of the cache.
    Statement takeStatement(std::string_view sql);
    void keepStatement(std::string_view sql, Statement&& statement);
    // Whether only blanks, semicolons and comments follow the one statement.
    bool onlyTrailingNoise(std::string_view rest);

    std::string path_;
    std::string password_;
    DbConnectionOptions options_;
    DBErrorHandler onDBError_;
    Database database_;
    std::map<std::string, Statement, std::less<>> statements_;
    std::int32_t errorNumber_ = 0;
    std::string errorDescription_;
};

} // namespace cronsage
