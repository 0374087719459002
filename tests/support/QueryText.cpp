#include "tests/support/QueryText.h"

#include "shared/clsDBConnection.h"

#include <gtest/gtest.h>

namespace cronsage {

std::string QueryText(const std::string& folder, const char* sql) {
    clsDBConnection db(folder);
    Recordset rs;
    EXPECT_TRUE(db.rsQuery(rs, sql)) << sql;
    std::string text;
    for (; !rs.eof(); rs.moveNext()) {
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const DbValue value = *rs.field(i);
            text += (value.isNull() ? "<null>" : value.toText()) + ";";
        }
        text += "\n";
    }
    return text;
}

} // namespace cronsage
