#pragma once

// The result of one statement, as the programs walk it: open or closed, a
// current row with BOF/EOF, MoveFirst/MoveNext, and fields by name or position.
//
// A recordset is filled by clsDBConnection::rsQuery with every row of the
// result at once, so no read transaction stays open while a caller keeps it:
// writers in the other programs and the store's WAL checkpoints never wait for
// a recordset.
//
// Values keep the store's type (Null, Integer, Double, Text); a column the
// schema declares BOOLEAN reads as a Boolean.
//
// Failure is a value, never an exception or a crash: reading a field of a
// closed recordset, at BOF/EOF, or a field that does not exist gives no value
// (std::nullopt); a Null stored in the field is DbValue::null(). Moves on a
// closed recordset or past the end do nothing and return false.

#include "shared/DbValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

class Recordset {
public:
    Recordset() = default; // closed

    bool isOpen() const { return open_; }
    void close();

    // A closed recordset counts as being at both ends: it has no current row.
    bool eof() const { return !open_ || row_ >= rows_.size(); }
    bool bof() const { return !open_ || rows_.empty(); }

    bool moveFirst();
    bool moveNext();

    int fieldCount() const { return static_cast<int>(names_.size()); }
    // Field names in the order of the statement's columns (table order for *).
    const std::vector<std::string>& fieldNames() const { return names_; }
    // Position of a field, compared without regard to ASCII case; -1 if none.
    int fieldIndex(std::string_view name) const;

    // The current row's value; std::nullopt when there is no current row or
    // no such field.
    std::optional<DbValue> field(std::string_view name) const;
    std::optional<DbValue> field(int index) const;

    // Number of rows in the result (0 when closed).
    std::size_t rowCount() const { return rows_.size(); }

private:
    friend class clsDBConnection;
    // Opens the recordset on a complete result; the current row is the first.
    void assign(std::vector<std::string> names, std::vector<std::vector<DbValue>> rows);

    bool open_ = false;
    std::size_t row_ = 0;
    std::vector<std::string> names_;
    std::vector<std::vector<DbValue>> rows_;
};

} // namespace cronsage
