#pragma once

// A keyed scratch database of its own schema in a temporary folder, in
// write-ahead mode as the programs run theirs, for tests of the store layer.
// other() opens a second handle on the same file, standing in for another
// program.

#include "shared/Database.h"
#include "shared/Statement.h"
#include "tests/support/TempAppFolder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace cronsage {

class ScratchDatabase {
public:
    static constexpr std::string_view kKey = "scratch 'key'";

    ScratchDatabase() {
        const DbStatus opened = db.open(path, kKey, Database::OpenMode::Create);
        EXPECT_TRUE(opened.ok()) << opened.message();
        const DbStatus made = db.exec("PRAGMA journal_mode=WAL;"
                                      "CREATE TABLE T (A INTEGER, B TEXT, Flag BOOLEAN);");
        EXPECT_TRUE(made.ok()) << made.message();
    }

    Database other() const {
        Database second;
        const DbStatus opened = second.open(path, kKey);
        EXPECT_TRUE(opened.ok()) << opened.message();
        return second;
    }

    // The first column of the first row of sql on handle, as a number; -1
    // when it cannot be read.
    static std::int64_t number(Database& handle, std::string_view sql) {
        Statement query;
        if (!query.prepare(handle, sql) || !query.step() || !query.hasRow()) return -1;
        return query.column(0).toInt64();
    }
    std::int64_t rows() { return number(db, "SELECT count(*) FROM T"); }

    TempAppFolder folder{false};
    std::string path = folder.path() + "scratch.db";
    Database db;
};

} // namespace cronsage
