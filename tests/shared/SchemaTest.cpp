#include "tests/support/TempAppFolder.h"
#include "shared/clsDBConnection.h"
#include "shared/modConfig.h"
#include "shared/modDatabaseFactory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace cronsage {
namespace {

namespace fs = std::filesystem;

TEST(SchemaTest, NewDatabaseHasTheTablesAndSettingsDefaults) {
    TempAppFolder folder;
    struct stat info {};
    ASSERT_EQ(::stat(folder.databasePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    clsDBConnection db(folder.path());
    for (const char* table : {"Operations", "OperationParams", "Settings", "MessageQueue"})
        EXPECT_TRUE(db.isTable(table)) << table;

    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Settings;"));
    EXPECT_EQ(rs.rowCount(), 1u);
    EXPECT_EQ(*rs.field("ID"), DbValue(1));
    EXPECT_EQ(*rs.field("Language"), DbValue("VBScript"));
    EXPECT_EQ(*rs.field("ShowScript"), DbValue(true));
    EXPECT_EQ(*rs.field("wState"), DbValue(0));
    for (const char* twips : {"wTop", "wLeft", "wHeight", "wWidth", "hSizer", "wColumn1",
                              "wColumn2", "wColumn3", "wColumn4", "wColumn5"}) {
        EXPECT_EQ(rs.field(twips)->kind(), DbValue::Kind::Integer) << twips;
        EXPECT_GT(rs.field(twips)->integer(), 0) << twips;
    }
    EXPECT_GE(rs.field("wWidth")->integer(), 800 * 15); // at least 800 px wide
}

TEST(SchemaTest, OperationsDefaultsKeysAndTextComparison) {
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    for (const char* name : {"beta", "Alpha", "gamma"})
        db.dbQuery("INSERT INTO Operations (Name) VALUES (?);", {name});
    db.dbQuery("DELETE FROM Operations WHERE Name = 'GAMMA';");
    db.dbQuery("INSERT INTO Operations (Name) VALUES ('delta');");

    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Operations ORDER BY Name;"));
    std::vector<std::string> names;
    for (; !rs.eof(); rs.moveNext())
        names.push_back(rs.field("Name")->text());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "delta"}));

    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Operations WHERE Name = 'DELTA';"));
    EXPECT_EQ(*rs.field("ID"), DbValue(4)); // a counter never hands out an ID twice
    EXPECT_EQ(*rs.field("ScheduleType"), DbValue(0));
    EXPECT_EQ(*rs.field("IncrementInterval"), DbValue(0));
    EXPECT_EQ(*rs.field("Enabled"), DbValue(false));
    EXPECT_TRUE(rs.field("ExecuteDate")->isNull());
}

TEST(DatabaseFactoryTest, ExistingDatabaseIsKeptUnlessReplaced) {
    TempAppFolder folder;
    {
        clsDBConnection db(folder.path());
        db.dbQuery("INSERT INTO Operations (Name) VALUES ('mine');");
    }
    const auto operations = [&](const std::string& appFolder) {
        clsDBConnection db(appFolder);
        Recordset rs;
        return db.rsQuery(rs, "SELECT Count(*) FROM Operations;") ? rs.field(0)->toInt64() : -1;
    };
    EXPECT_FALSE(CreateDatabase(folder.path()).ok());
    EXPECT_EQ(operations(folder.path()), 1);

    const auto kept = CreateDatabase(folder.path(), ExistingDatabase::KeepAsBackup);
    ASSERT_TRUE(kept.ok()) << kept.error;
    EXPECT_EQ(operations(folder.path()), 0);
    TempAppFolder other(false);
    fs::copy_file(kept.backupPath, other.databasePath());
    EXPECT_EQ(operations(other.path()), 1);

    ASSERT_TRUE(CreateDatabase(folder.path(), ExistingDatabase::Replace).ok());
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".cronsage.mdb."), std::string::npos);
        ++files;
    }
    EXPECT_EQ(files, 2u); // the database and the one backup; no temporary file left
}

TEST(DatabaseFactoryTest, UnwritableFolderFailsCleanly) {
    EXPECT_FALSE(CreateDatabase("/nonexistent-folder/for/cronsage").ok());
}

TEST(ConfigTest, DatabasePasswordFromTheFolder) {
    struct Case {
        const char* conf; // nullptr: no file
        const char* password;
    };
    const Case cases[] = {
        {nullptr, "qzvlopa"},
        {"", "qzvlopa"},
        {"DatabasePassword=s3cret\n", "s3cret"},
        {"# comment\n\n  databasepassword =  with blanks inside  \r\n", "with blanks inside"},
        {"; DatabasePassword=commented\nOther=1\n", "qzvlopa"},
        {"DatabasePassword=\n", "qzvlopa"},
        {"DatabasePassword=first\nDatabasePassword=a=b'c\n", "a=b'c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf ? c.conf : "(no file)");
        TempAppFolder folder(false);
        if (c.conf) folder.writeConfig(c.conf);
        EXPECT_EQ(DatabasePassword(folder.path()), c.password);
    }
    EXPECT_EQ(DatabasePath("/opt/cronsage"), "/opt/cronsage/cronsage.mdb");
    EXPECT_EQ(DatabasePath("/opt/cronsage/"), "/opt/cronsage/cronsage.mdb");
}

TEST(ConfigTest, DatabaseIsKeyedWithTheFoldersPassword) {
    TempAppFolder folder(true, "Sp3cial 'pass'");
    EXPECT_TRUE(clsDBConnection(folder.path()).isOpen());
    folder.writeConfig("");
    EXPECT_FALSE(clsDBConnection(folder.path()).isOpen());
}

} // namespace
} // namespace cronsage
