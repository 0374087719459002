/*
 * Opens the SQLite database and runs one statement at a time on it, keeping prepared statements
 * for reuse. OpenConnection, rsQuery and dbQuery pass their work to disciplined, which clears the
 * last error, makes the attempt and lets the error handler ask for another. Inside it runStatement
 * takes a statement from the cache or prepares one, binds, steps and gives it back. A failure
 * travels in errorNumber_ and errorDescription_, not in the bool results, and stays there after
 * the call.
 */
#include "shared/clsDBConnection.h"

#include "base/modText.h"
#include "shared/modCommon.h"
#include "shared/modConfig.h"
#include "shared/modDataFolder.h"
#include "shared/modOperationRow.h"
#include "shared/modRunHistory.h"

#include <cctype>
#include <exception>
#include <utility>
#include <vector>

namespace cronsage {

namespace {

struct DbErrorEntry {
    std::int32_t number;
    std::string_view description;
};

// Texts for the errors that do not come from SQLite; those bring their message in the DbStatus.
constexpr DbErrorEntry kDbErrors[] = {
    {dbErrNotOpen, "The database connection is not open."},
    {dbErrParameterCount, "The statement's parameters do not match the values given."},
    {dbErrMoreThanOneStatement, "Only one SQL statement can run at a time."},
    {dbErrInternal, "The statement could not be completed."},
    {dbErrNoSuchSetting, "The settings row has no such column."},
};

// The result column type that reads back as a Boolean.
constexpr std::string_view kBooleanType = "BOOLEAN";

} // namespace

std::string_view DbErrorText(std::int32_t number) {
    for (const auto& entry : kDbErrors)
        if (entry.number == number) return entry.description;
    return {};
}

// The handler comes with the options because the connection is opened right here and may already
// need it. When the opening fails, the object still exists, closed and with the error set.
// onDBError_ is copied from the member, as the parameter has been moved from.
clsDBConnection::clsDBConnection(std::string_view appFolder, DbConnectionOptions options)
    : path_(DatabasePath(appFolder)), password_(DatabasePassword(appFolder)),
      options_(std::move(options)), onDBError_(options_.onDBError) {
    OpenConnection();
}

clsDBConnection::clsDBConnection() : clsDBConnection(DataFolder()) {}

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

void clsDBConnection::setStoreError(const DbStatus& status) {
    setError(status.code(), status.message());
}

// Repeats attempt until it leaves no error or the handler does not ask for a retry; without a
// handler it runs once. Success is judged by errorNumber_ alone: an attempt that returns false
// without an error is not repeated. Nothing here limits the retries, so the handler has to stop
// asking, and attempt must be fit to run several times.
template <typename Attempt> bool clsDBConnection::disciplined(Attempt attempt) {
    for (;;) {
        clearError();
        bool result = false;
        try {
            result = attempt();
        } catch (const std::exception&) {
            // Replaces an error the attempt may have set before it threw; the exception's own text
            // is dropped.
            setError(dbErrInternal, std::string(DbErrorText(dbErrInternal)));
        }
        if (errorNumber_ == 0) return result;
        bool retry = false;
        if (onDBError_) {
            try {
                onDBError_(errorNumber_, errorDescription_, retry);
            } catch (...) {
                // The handler may have set retry before it threw; that does not count.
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
    if (database_.isOpen()) return true;
    // Set up in a local object and moved to database_ at the end, so a failure on the way leaves
    // the connection closed and a retry starts from nothing.
    Database opened;
    // The key is only checked when a page is read: a wrong password or a file
    // that is no database shows at the first statement.
    DbStatus status = opened.open(path_, password_);
    if (status) {
        // Set before the first statement, so that one already waits for a lock held by another
        // connection.
        opened.setBusyTimeout(options_.busyTimeoutMs);
        status = opened.exec("SELECT count(*) FROM sqlite_master;");
    }
    // WAL lets readers and one writer work at once; NORMAL sync is safe with WAL.
    if (status) status = opened.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    if (!status) {
        setStoreError(status);
        return false;
    }
    // Older databases gain the run history and the later operation columns here;
    // one that cannot take them (read-only) works on without.
    static_cast<void>(EnsureRunHistory(opened));
    static_cast<void>(EnsureOperationColumns(opened));
    database_ = std::move(opened);
    return true;
}

// Tells whether the text after the first statement holds nothing more to run. For "SELECT 1; --
// done" the blank is skipped, the comment prepares to nothing and leaves no text, so the result is
// true. For "SELECT 1; SELECT 2" the second text prepares, so it is false, as it is for text that
// does not compile.
bool clsDBConnection::onlyTrailingNoise(std::string_view rest) {
    while (!rest.empty()) {
        while (!rest.empty() &&
               (std::isspace(static_cast<unsigned char>(rest.front())) || rest.front() == ';'))
            rest.remove_prefix(1);
        if (rest.empty()) return true;
        Statement next;
        std::string_view after;
        // The size check ends the loop when a pass has used up no text.
        if (!next.prepare(database_, rest, &after) || next.isPrepared() ||
            after.size() == rest.size())
            return false;
        rest = after;
    }
    return true;
}

// Returns true only for a statement that has result columns and ran to its end. An INSERT without
// RETURNING gives false with no error set, so callers have to look at errorNumber_ to tell it from
// a failure.
bool clsDBConnection::runStatement(Recordset* rs, std::string_view sql,
                                   std::span<const DbValue> params) {
    if (!database_.isOpen()) {
        setError(dbErrNotOpen, std::string(DbErrorText(dbErrNotOpen)));
        return false;
    }
    Statement stmt = takeStatement(sql);
    // A statement from the cache passed these checks before it was first kept.
    if (!stmt.isPrepared()) {
        std::string_view rest;
        if (DbStatus status = stmt.prepare(database_, sql, &rest); !status) {
            setStoreError(status);
            return false;
        }
        if (!onlyTrailingNoise(rest)) {
            setError(dbErrMoreThanOneStatement,
                     std::string(DbErrorText(dbErrMoreThanOneStatement)));
            return false;
        }
        // No error is set here, so dbQuery reports success for such a text.
        if (!stmt.isPrepared()) // nothing but blanks or comments
            return false;
    }
    // Back to the cache, reset, however this call ends: no statement stays
    // active, so no read transaction outlives the call.
    struct Lease {
        clsDBConnection& connection;
        std::string_view sql;
        Statement& stmt;
        // Runs on the early returns below too. As lease is declared after stmt, it is destroyed
        // first, while stmt still exists.
        ~Lease() { connection.keepStatement(sql, std::move(stmt)); }
    } lease{*this, sql, stmt};
    // SQLite reads an unbound parameter as Null, so without this check a list that is too short
    // would run with Nulls in it.
    if (stmt.parameterCount() != static_cast<int>(params.size())) {
        setError(dbErrParameterCount, std::string(DbErrorText(dbErrParameterCount)));
        return false;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite counts parameters from 1: params[0] goes to index 1.
        if (DbStatus status = stmt.bind(static_cast<int>(i + 1), params[i]); !status) {
            setStoreError(status);
            return false;
        }
    }

    // Columns are read after the first step: a statement kept from earlier is
    // prepared again there if the schema changed since.
    DbStatus status = stmt.step();
    const int columns = stmt.columnCount();
    std::vector<std::string> names;
    std::vector<bool> booleans;
    names.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        names.emplace_back(stmt.columnName(c));
        // SQLite has no Boolean storage class, so the declared type decides. An expression has no
        // declared type and stays an Integer.
        booleans.push_back(SameText(stmt.columnDeclaredType(c), kBooleanType));
    }
    std::vector<std::vector<DbValue>> rows;
    // Starts with the row the step above has already reached; stepping again first would lose it.
    for (; status && stmt.hasRow(); status = stmt.step()) {
        auto& row = rows.emplace_back();
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            DbValue value = stmt.column(c);
            // In such a column 0 becomes false and any other integer true, while Null stays Null.
            if (booleans[static_cast<std::size_t>(c)] && value.kind() == DbValue::Kind::Integer)
                value = DbValue(value.integer() != 0);
            row.push_back(std::move(value));
        }
    }
    // Rows read before a failing step are dropped: rs is filled only from a complete result.
    if (!status) {
        setStoreError(status);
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
        // Done on each attempt, so a failed query does not leave the rows of an earlier one in rs.
        if (rs.isOpen()) rs.close();
        runStatement(&rs, sql, params);
        return rs.isOpen(); // already at its first row, if it has one
    });
}

DbStatus clsDBConnection::dbQuery(std::string_view sql, std::initializer_list<DbValue> params) {
    return dbQuery(sql, std::span<const DbValue>(params.begin(), params.size()));
}

DbStatus clsDBConnection::dbQuery(std::string_view sql, std::span<const DbValue> params) {
    // The result is ignored because it is also false for a statement without columns. Rows, if
    // there are any, are read and dropped.
    static_cast<void>(disciplined([&] { return runStatement(nullptr, sql, params); }));
    if (errorNumber_ == 0) return {};
    return {errorNumber_, errorDescription_};
}

bool clsDBConnection::isField(std::string_view tableName, std::string_view fieldName) {
    // A table name cannot be bound: it goes in as a quoted identifier, so it
    // can only ever name a table.
    std::string quoted = "\"";
    for (char c : Trimmed(tableName)) {
        quoted += c;
        // A quote inside the name is doubled: a"b goes in as "a""b".
        if (c == '"') quoted += '"';
    }
    quoted += '"';
    Recordset rs;
    // LIMIT 0 yields the column names without a row. A missing table is an error like any other:
    // the handler hears of it and the error stays set.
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
    // Views do not count, nor do temporary tables, which SQLite lists elsewhere. The names are
    // compared below and not in the SQL, so that blanks around them are ignored.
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

// Moves the statement out of the map, so clearing the cache cannot finalize one in use. An
// unprepared statement means the text was not found.
Statement clsDBConnection::takeStatement(std::string_view sql) {
    const auto found = statements_.find(sql);
    if (found == statements_.end()) return {};
    Statement stmt = std::move(found->second);
    statements_.erase(found);
    return stmt;
}

void clsDBConnection::keepStatement(std::string_view sql, Statement&& statement) {
    constexpr std::size_t kMaxKept = 32;
    // The reset ends the statement's hold on the database; clearing the bindings then frees the
    // copied values.
    statement.reset();
    statement.clearBindings();
    if (!database_.isOpen()) { // closed meanwhile: nothing to keep it for
        statement.finalize();
        return;
    }
    // With 32 kept, the next text empties the map and is then the only one in it.
    if (statements_.size() >= kMaxKept) // one-off texts filled it: start afresh
        statements_.clear();
    // If the text is in the map already, try_emplace leaves statement unmoved and it goes with its
    // owner.
    statements_.try_emplace(std::string(sql), std::move(statement));
}

void clsDBConnection::dbClose() {
    // The statements go first, since SQLite does not fully release a connection that still has
    // unfinalized ones.
    statements_.clear();
    static_cast<void>(database_.close()); // rolls back an open transaction
}

std::int64_t clsDBConnection::lastInsertRowId() const {
    return database_.lastInsertRowId();
}

int clsDBConnection::changes() const {
    return database_.changes();
}

} // namespace cronsage
