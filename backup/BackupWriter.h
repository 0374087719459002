#pragma once

// Builds the document of a backup file from rows that a source delivers.

#include "backup/clsString.h"
#include "shared/DbValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

class Recordset;

// One row as the table returns it: column names and values in table order.
struct BackupRow {
    std::vector<std::string> names;
    std::vector<DbValue> values;
};

// Where the rows come from: the database, or a fixture in tests.
class BackupRowSource {
public:
    using RowVisitor = std::function<std::string(const BackupRow&)>;
    virtual ~BackupRowSource() = default;
    // Calls each for every row of table in the order the store returns them:
    // all rows when parentId is -1, else the rows whose ParentID is parentId.
    // Returns "" or the description of the first failure (its own or one that
    // each returned), after which no further row is visited.
    virtual std::string ForEachRow(std::string_view table, std::int64_t parentId,
                                   const RowVisitor& each) = 0;
};

// Hands each row of rs to each, in the order the store returns them: the one
// reading of a result set that every row source shares. Returns "" or what
// each returned first.
std::string VisitRows(Recordset& rs, const BackupRowSource::RowVisitor& each);

class BackupWriter {
public:
    explicit BackupWriter(BackupRowSource& source) : source_(source) {}

    // Writes the whole XML document for options into out (emptied first).
    // Returns "" or the description of the failure that stopped it.
    std::string Write(int options, clsString& out);

    // Type code of a value: Boolean 1, integer 2, text 3, anything else 0.
    static int GetTypeCode(const DbValue& value);

private:
    void OpenTag(std::string_view name);
    void CloseTag(std::string_view name);
    void ValueTag(std::string_view name, const DbValue& value);
    void Indent();
    void WriteFields(const BackupRow& row);
    std::string WriteTable(std::string_view table, std::int64_t parentId);
    std::string WriteOperations();

    BackupRowSource& source_;
    clsString* out_ = nullptr;
    int depth_ = 0;
};

} // namespace cronsage
