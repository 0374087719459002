/*
 * Creates real databases in temporary folders and checks their tables and defaults, what happens
 * to a file that already exists, and the settings read from the folder's configuration file. The
 * schema cases go through clsDBConnection and Recordset, and two suites share a database that they
 * only read. The configuration cases start from a folder without a database, write the row's text
 * if it has one, and pass the folder path to the function under test. A connection has to close
 * before its folder object goes, which the order of declaration takes care of for locals.
 */
#include "shared/clsDBConnection.h"
#include "shared/modConfig.h"
#include "shared/modDatabaseFactory.h"
#include "tests/support/TempAppFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace cronsage {
namespace {

namespace fs = std::filesystem;

TEST(SchemaTest, NewDatabaseIsOwnerOnlyWithTheSettingsDefaults) {
    TempAppFolder folder;
    // The word struct is needed because stat is also the name of the function called below.
    struct stat info {};
    ASSERT_EQ(::stat(folder.databasePath().c_str(), &info), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner and nothing
    // to group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    clsDBConnection db(folder.path());
    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Settings;"));
    EXPECT_EQ(rs.rowCount(), 1u);
    EXPECT_EQ(*rs.field("ID"), DbValue(1));
    EXPECT_EQ(*rs.field("Language"), DbValue("VBScript"));
    EXPECT_EQ(*rs.field("ShowScript"), DbValue(true));
    EXPECT_EQ(*rs.field("wState"), DbValue(0));
    // The width is kept in twips, 15 to a pixel at 96 dpi, so the bound is 12000.
    EXPECT_GE(rs.field("wWidth")->integer(), 800 * 15); // at least 800 px wide
}

// One new database, only read, for the rows of the suites below.
class NewDatabaseTest : public ::testing::TestWithParam<const char*> {
protected:
    // GoogleTest runs this once for each derived suite, so the tables and the twips suites get a
    // database each, one after the other, through the same two pointers.
    static void SetUpTestSuite() {
        folder = std::make_unique<TempAppFolder>();
        db = std::make_unique<clsDBConnection>(folder->path());
    }
    static void TearDownTestSuite() {
        // The connection must be closed before the folder that holds its file is removed.
        db.reset();
        folder.reset();
    }
    // Static because GoogleTest builds a new test object for each row, while the database has to
    // last for the whole suite.
    static inline std::unique_ptr<TempAppFolder> folder;
    static inline std::unique_ptr<clsDBConnection> db;
};

class SchemaTableTest : public NewDatabaseTest {};

TEST_P(SchemaTableTest, Exists) {
    EXPECT_TRUE(db->isTable(GetParam()));
}

// The table name doubles as the test name, which works because GoogleTest accepts letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Tables, SchemaTableTest,
                         ::testing::Values("Operations", "OperationParams", "Settings",
                                           "MessageQueue"),
                         [](const auto& row) { return std::string(row.param); });

class TwipsDefaultTest : public NewDatabaseTest {};

TEST_P(TwipsDefaultTest, IsAPositiveInteger) {
    Recordset rs;
    ASSERT_TRUE(db->rsQuery(rs, "SELECT * FROM Settings;"));
    const auto twips = rs.field(GetParam());
    // A column missing from the table gives an empty optional, so this stops the test before the
    // value is read.
    ASSERT_TRUE(twips.has_value());
    // The kind is checked as well, since a default stored as text could still convert to a
    // positive number.
    EXPECT_EQ(twips->kind(), DbValue::Kind::Integer);
    EXPECT_GT(twips->toInt64(), 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, TwipsDefaultTest,
                         ::testing::Values("wTop", "wLeft", "wHeight", "wWidth", "hSizer",
                                           "wColumn1", "wColumn2", "wColumn3", "wColumn4",
                                           "wColumn5"),
                         [](const auto& row) { return std::string(row.param); });

TEST(SchemaTest, OperationsDefaultsKeysAndTextComparison) {
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    for (const char* name : {"beta", "Alpha", "gamma"})
        EXPECT_TRUE(db.dbQuery("INSERT INTO Operations (Name) VALUES (?);", {name}));
    // The stored name is 'gamma', so this removes it only if text is compared without regard to
    // case. The query for 'DELTA' below relies on the same rule.
    EXPECT_TRUE(db.dbQuery("DELETE FROM Operations WHERE Name = 'GAMMA';"));
    // The first three rows took the IDs 1 to 3, and 3 has just been freed. Taking the highest ID
    // plus one would give 3 again; a counter gives 4.
    EXPECT_TRUE(db.dbQuery("INSERT INTO Operations (Name) VALUES ('delta');"));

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
        // The inner block closes this connection before the factory works on the file.
        clsDBConnection db(folder.path());
        EXPECT_TRUE(db.dbQuery("INSERT INTO Operations (Name) VALUES ('mine');"));
    }
    // Opens a new connection for each count, because the file at that path may have been replaced
    // since the last one. A failed query gives -1, which cannot be mistaken for an empty table.
    const auto operations = [&](const std::string& appFolder) {
        clsDBConnection db(appFolder);
        Recordset rs;
        return db.rsQuery(rs, "SELECT Count(*) FROM Operations;") ? rs.field(0)->toInt64() : -1;
    };
    // Without a mode the factory refuses to touch an existing file, and the row is still there
    // afterwards.
    EXPECT_FALSE(CreateDatabase(folder.path()).ok());
    EXPECT_EQ(operations(folder.path()), 1);

    const auto kept = CreateDatabase(folder.path(), ExistingDatabase::KeepAsBackup);
    ASSERT_TRUE(kept.ok()) << kept.error;
    EXPECT_EQ(operations(folder.path()), 0);
    TempAppFolder other(false);
    // A connection is opened by folder, not by file, so the backup is copied under the usual name
    // into a second folder. Finding the row there proves that the backup is a complete database.
    fs::copy_file(kept.backupPath, other.databasePath());
    EXPECT_EQ(operations(other.path()), 1);

    // Replace makes no backup of its own, so the one made above remains the only one in the count
    // below.
    ASSERT_TRUE(CreateDatabase(folder.path(), ExistingDatabase::Replace).ok());
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".cronsage.mdb."), std::string::npos);
        ++files;
    }
    EXPECT_EQ(files, 2u); // the database and the one backup; no temporary file left
}

TEST(DatabaseFactoryTest, UnwritableFolderFailsCleanly) {
    // The parent folders do not exist either; the failure comes back as a result, not as an
    // exception.
    EXPECT_FALSE(CreateDatabase("/nonexistent-folder/for/cronsage").ok());
}

struct PasswordCase {
    const char* name;
    const char* conf; // nullptr: no file
    const char* password;
};

void PrintTo(const PasswordCase& c, std::ostream* out) {
    *out << c.name;
}

class DatabasePasswordTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(DatabasePasswordTest, ComesFromTheFolder) {
    const PasswordCase& c = GetParam();
    TempAppFolder folder(false);
    // A null conf leaves the folder without a file, while "" writes an empty one. The two are
    // separate cases with the same outcome.
    if (c.conf) folder.writeConfig(c.conf);
    EXPECT_EQ(DatabasePassword(folder.path()), c.password);
}

// The key is matched without regard to case, blanks and the carriage return around the value are
// dropped, and blanks inside it stay. The value starts after the first equals sign, so a=b'c
// survives whole, and a later line overrides an earlier one. A missing, commented or empty entry
// falls back to the built-in default.
INSTANTIATE_TEST_SUITE_P(
    Files, DatabasePasswordTest,
    ::testing::Values(
        PasswordCase{"NoFile", nullptr, "qzvlopa"}, PasswordCase{"EmptyFile", "", "qzvlopa"},
        PasswordCase{"Plain", "DatabasePassword=s3cret\n", "s3cret"},
        PasswordCase{"CommentsCaseAndBlanks",
                     "# comment\n\n  databasepassword =  with blanks inside  \r\n",
                     "with blanks inside"},
        PasswordCase{"CommentedOut", "; DatabasePassword=commented\nOther=1\n", "qzvlopa"},
        PasswordCase{"EmptyValue", "DatabasePassword=\n", "qzvlopa"},
        PasswordCase{"LastOneWins", "DatabasePassword=first\nDatabasePassword=a=b'c\n", "a=b'c"}),
    [](const auto& row) { return std::string(row.param.name); });

struct RunTimeLimitCase {
    const char* name;
    const char* conf; // nullptr: no file
    int seconds;
    bool problem;
};

void PrintTo(const RunTimeLimitCase& c, std::ostream* out) {
    *out << c.name;
}

class RunTimeLimitTest : public ::testing::TestWithParam<RunTimeLimitCase> {};

TEST_P(RunTimeLimitTest, IsWholeSecondsOrNone) {
    const RunTimeLimitCase& c = GetParam();
    TempAppFolder folder(false);
    if (c.conf) folder.writeConfig(c.conf);
    const RunTimeLimitSetting setting = RunTimeLimit(folder.path());
    EXPECT_EQ(setting.seconds, c.seconds);
    // No limit and a rejected limit both give 0 seconds, so the problem text is what tells them
    // apart.
    EXPECT_EQ(!setting.problem.empty(), c.problem) << setting.problem;
}

// Text after the number rejects the whole value, so "5 minutes" is not read as 5. A day has 86400
// seconds, and 86401 is just past it.
INSTANTIATE_TEST_SUITE_P(
    Files, RunTimeLimitTest,
    ::testing::Values(RunTimeLimitCase{"NoFile", nullptr, 0, false},
                      RunTimeLimitCase{"NoKey", "DatabasePassword=x\n", 0, false},
                      RunTimeLimitCase{"Seconds", "runtimelimit = 300\n", 300, false},
                      RunTimeLimitCase{"ZeroIsNone", "RunTimeLimit=0\n", 0, false},
                      RunTimeLimitCase{"Negative", "RunTimeLimit=-5\n", 0, true},
                      RunTimeLimitCase{"NotANumber", "RunTimeLimit=5 minutes\n", 0, true},
                      RunTimeLimitCase{"PastADay", "RunTimeLimit=86401\n", 0, true}),
    [](const auto& row) { return std::string(row.param.name); });

struct WebSiteCase {
    const char* name;
    const char* conf; // nullptr: no file
    const char* address;
};

void PrintTo(const WebSiteCase& c, std::ostream* out) {
    *out << c.name;
}

class WebSiteAddressTest : public ::testing::TestWithParam<WebSiteCase> {};

TEST_P(WebSiteAddressTest, ComesFromTheFolderAndIsEmptyByDefault) {
    const WebSiteCase& c = GetParam();
    TempAppFolder folder(false);
    if (c.conf) folder.writeConfig(c.conf);
    EXPECT_EQ(WebSiteAddress(folder.path()), c.address);
}

// Blanks have to be trimmed before the slashes, since in the third of the written addresses a
// blank follows them. An empty later line hides the earlier address, and there is no default to
// fall back on.
INSTANTIATE_TEST_SUITE_P(
    Files, WebSiteAddressTest,
    ::testing::Values(WebSiteCase{"NoFile", nullptr, ""},
                      WebSiteCase{"OnlyThePassword", "DatabasePassword=s3cret\n", ""},
                      WebSiteCase{"Plain", "WebSite=https://example.org\n", "https://example.org"},
                      WebSiteCase{"TrailingSlashesDropped",
                                  " website = https://example.org/docs// \n",
                                  "https://example.org/docs"},
                      WebSiteCase{"CommentedOut", "# WebSite=https://example.org\n", ""},
                      WebSiteCase{"EmptyValueHides", "WebSite=https://a.example\nWebSite=\n", ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ConfigTest, DatabasePathIsInTheFolder) {
    EXPECT_EQ(DatabasePath("/opt/cronsage"), "/opt/cronsage/cronsage.mdb");
    // A slash at the end of the folder must not be doubled in the path.
    EXPECT_EQ(DatabasePath("/opt/cronsage/"), "/opt/cronsage/cronsage.mdb");
}

TEST(ConfigTest, DatabaseIsKeyedWithTheFoldersPassword) {
    // The password holds a blank and quotes, so it also has to survive being handed over as a key.
    TempAppFolder folder(true, "Sp3cial 'pass'");
    EXPECT_TRUE(clsDBConnection(folder.path()).isOpen());
    // Emptying the file changes the password that is looked up but not the key of the database.
    // The two no longer match, and the connection reports itself as not open.
    folder.writeConfig("");
    EXPECT_FALSE(clsDBConnection(folder.path()).isOpen());
}

} // namespace
} // namespace cronsage
