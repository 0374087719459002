#pragma once

// One prepared statement on a Database: values are bound to its parameters
// (?, ?NNN, :name, @name, $name), never pasted into its text. Stepping walks
// the result rows; reset runs it again. Finalized when the object goes.
// Move-only. Every call that can fail returns a DbStatus.

#include "shared/DbStatus.h"
#include "shared/DbValue.h"

#include <string_view>

struct sqlite3_stmt;

namespace cronsage {

class Database;

class Statement {
public:
    Statement() noexcept = default; // nothing prepared
    // Moved-from statements go at no cost: the cache moves them on every call.
    ~Statement() {
        if (stmt_ != nullptr) finalize();
    }

    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares the first statement of sql (a statement prepared before is
    // finalized first). rest, if given, receives the text after it. Succeeds
    // with nothing prepared when sql holds only blanks and comments.
    DbStatus prepare(Database& db, std::string_view sql, std::string_view* rest = nullptr);
    bool isPrepared() const noexcept { return stmt_ != nullptr; }
    void finalize() noexcept;

    int parameterCount() const noexcept;
    // Binds value to the parameter at index (from 1), or to the parameter
    // written as name (":name" with its prefix). A Boolean binds as 1 or 0.
    DbStatus bind(int index, const DbValue& value);
    DbStatus bind(std::string_view name, const DbValue& value);
    // Text without an intermediate DbValue: large texts and keys.
    DbStatus bindText(int index, std::string_view text);
    // Every parameter back to Null.
    void clearBindings() noexcept;

    // The next result row: success with hasRow() at a row, success without
    // one when the statement has run to its end.
    DbStatus step();
    bool hasRow() const noexcept { return hasRow_; }
    // Steps to the end, reading no rows. Like step, it runs the statement
    // anew once it has reached its end.
    DbStatus exec();
    // Back to before the first step; the bindings stay.
    void reset() noexcept;

    // Result columns; their names and declared types are known after the
    // first step, and follow a schema change the statement was prepared for.
    int columnCount() const noexcept;
    std::string_view columnName(int index) const noexcept;
    // The type the schema declares for the column ("" for an expression).
    std::string_view columnDeclaredType(int index) const noexcept;
    // The current row's value: Null, Integer, Double or Text (a blob as its
    // bytes). A column past the end, or no current row, reads as Null.
    DbValue column(int index) const;

private:
    DbStatus failure(int code) const;

    sqlite3_stmt* stmt_ = nullptr;
    bool hasRow_ = false;
};

} // namespace cronsage
