/*
 * Exercises clsDBSettings on top of a clsDBConnection in its two jobs: reading and writing columns
 * of the single Settings row, and passing texts to named receivers through the MessageQueue table.
 * The tests write through the settings object and read back through it or with plain SQL on the
 * same connection. Taking messages also deletes them, so the order of calls within a queue test
 * matters. The last tests put the queue behind another connection's write lock and then run
 * without any database.
 */
#include "shared/clsDBSettings.h"

#include "shared/MessageVocabulary.h"
#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"
#include "tests/support/TempAppFolder.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

using Texts = std::vector<std::string>;

// The members build on one another in declaration order, folder, connection, settings, and are
// destroyed in reverse, so what each one was built from is still there when it goes.
class SettingsTest : public ::testing::Test {
protected:
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};

    std::int64_t rows(const char* sql) {
        Recordset rs;
        return db.rsQuery(rs, sql) ? rs.field(0)->toInt64() : -1;
    }
};

// Each row writes a value the column does not hold yet (before, when not
// Null, is written first), so a lost write shows.
struct SettingCase {
    const char* name;
    const char* column;
    DbValue before;
    DbValue value;
    DbValue expected;
};

void PrintTo(const SettingCase& c, std::ostream* out) {
    *out << c.column << '=' << c.value.toText();
}

class SetSettingTest : public SettingsTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SetSettingTest, SetThenGetStoresTheValueExactly) {
    const SettingCase& c = GetParam();
    if (!c.before.isNull()) {
        ASSERT_TRUE(settings.SetSetting(c.column, c.before));
    }
    // Guards the table itself: if the column already held the expected value, the row would pass
    // without any write taking place.
    ASSERT_NE(settings.GetSetting(c.column), c.expected);
    EXPECT_TRUE(settings.SetSetting(c.column, c.value));
    EXPECT_EQ(settings.GetSetting(c.column), c.expected);
}

// BooleanTrue writes false first because a fresh row already has ShowScript true. Texts must come
// back byte for byte, so "vbscript" keeps its case and doubled apostrophes are not reduced to one.
INSTANTIATE_TEST_SUITE_P(
    Columns, SetSettingTest,
    ::testing::Values(SettingCase{"Language", "Language", {}, "JScript", "JScript"},
                      SettingCase{"ColumnNameInAnyCase", "language", {}, "vbscript", "vbscript"},
                      SettingCase{"ScriptWithQuotesAndLineEnds",
                                  "VBScriptText",
                                  {},
                                  "MsgBox \"it's\" ' a comment\r\n",
                                  "MsgBox \"it's\" ' a comment\r\n"},
                      SettingCase{"DoubledApostrophesStayDoubled",
                                  "JScriptText",
                                  {},
                                  "var s = 'a''b';\r\n",
                                  "var s = 'a''b';\r\n"},
                      SettingCase{"BooleanFalse", "ShowScript", {}, false, false},
                      SettingCase{"BooleanTrue", "ShowScript", false, true, true},
                      SettingCase{"Integer", "wTop", {}, 1234, 1234},
                      SettingCase{"NegativeInt64", "wColumn5", {}, std::int64_t{-1}, -1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SettingsTest, BooleanIsStoredAsOneAndReadAsABoolean) {
    // The default is already true, so false is written first to make the second write a real
    // change.
    EXPECT_TRUE(settings.Set(kShowScriptSetting, false));
    EXPECT_TRUE(settings.Set(kShowScriptSetting, true));
    Recordset rs;
    ASSERT_TRUE(
        db.rsQuery(rs, "SELECT ShowScript, typeof(ShowScript) FROM Settings WHERE ID = 1;"));
    EXPECT_EQ(*rs.field(0), DbValue(true));
    // typeof gives SQLite's own storage class, which shows that the column holds a number and not
    // the text "true".
    EXPECT_EQ(*rs.field(1), DbValue("integer"));
}

TEST_F(SettingsTest, UnknownColumnsWriteNothingAndReadNull) {
    // SQL cannot bind a column name as a parameter, so it has to be checked against the known
    // columns. Pasted into an UPDATE, this one would set wTop to 0 as well as the language.
    const DbStatus pasted = settings.SetSetting("wTop = 0, Language", "x");
    EXPECT_FALSE(pasted);
    EXPECT_EQ(pasted.code(), dbErrNoSuchSetting);
    EXPECT_FALSE(settings.SetSetting("ID", 2));
    EXPECT_EQ(rows("SELECT ID FROM Settings;"), 1);
    EXPECT_EQ(settings.GetSetting("ID"), DbValue()) << "the key is no setting";
    EXPECT_EQ(settings.GetSetting("Language"), DbValue("VBScript"));
    EXPECT_EQ(settings.GetSetting("NoSuchColumn"), DbValue());

    // With the row gone a known column also reads Null, so GetSetting alone cannot tell a missing
    // row from an unknown column.
    EXPECT_TRUE(db.dbQuery("DELETE FROM Settings;"));
    EXPECT_EQ(settings.GetSetting("Language"), DbValue()); // no row
}

TEST_F(SettingsTest, ReadSettingsReadsTheRowButTheScriptsAtOnce) {
    const SettingsRead fresh = settings.ReadSettings();
    ASSERT_TRUE(fresh.status) << fresh.status.message();
    EXPECT_EQ(fresh.settings.language, ScriptLanguage::VBScript);
    EXPECT_TRUE(fresh.settings.showScript);
    EXPECT_EQ(fresh.settings.window,
              (WindowSettings{1500, 1500, 12000, 18000, 0, 4500, {3600, 3000, 3600, 3000, 1500}}))
        << "the schema's defaults";

    // Every number differs from the default asserted above, so a column left unwritten shows. The
    // negative one must survive as well.
    const WindowSettings moved{15, 30, 9000, 12000, 2, 2700, {1, 2, 3, 4, -5}};
    ASSERT_TRUE(settings.WriteWindow(moved));
    ASSERT_TRUE(settings.Set(kShowScriptSetting, false));
    ASSERT_TRUE(settings.SetSetting("Language", "jscript"));
    const SettingsRead read = settings.ReadSettings();
    ASSERT_TRUE(read.status);
    EXPECT_EQ(read.settings.window, moved);
    EXPECT_FALSE(read.settings.showScript);
    EXPECT_EQ(read.settings.language, ScriptLanguage::JScript)
        << "any case, as the schema compares";
    // The read keeps the text as stored beside the parsed language. Writing through the enum, as
    // the next line does, puts back the language's own spelling.
    EXPECT_EQ(read.settings.storedLanguage, "jscript");
    ASSERT_TRUE(settings.Set(kLanguageSetting, ScriptLanguage::VBScript));
    EXPECT_EQ(settings.GetSetting("Language"), DbValue("VBScript"));
    ASSERT_TRUE(settings.SetSetting("Language", "Python"));
    const SettingsRead unknown = settings.ReadSettings();
    // An unknown language does not make the read fail: the status is good, language is empty, and
    // storedLanguage still holds the text for the caller to show.
    EXPECT_TRUE(unknown.status);
    EXPECT_EQ(unknown.settings.language, std::nullopt) << "an unknown name is no language";
    EXPECT_EQ(unknown.settings.storedLanguage, "Python");
}

TEST_F(SettingsTest, SizesStoredAsFractionsReadRounded) {
    ASSERT_TRUE(db.dbQuery("UPDATE Settings SET wTop = 1499.6, wColumn5 = NULL WHERE ID = 1;"));
    const SettingsRead read = settings.ReadSettings();
    ASSERT_TRUE(read.status);
    EXPECT_EQ(read.settings.window.top, 1500);
    EXPECT_EQ(read.settings.window.columns[4], 0) << "Null reads as 0";
}

// Unlike GetSetting, ReadSettings reports the missing row as a failure. The window is then an
// empty WindowSettings, not the schema's defaults, so callers must check the status before using
// it.
TEST_F(SettingsTest, AMissingRowReadsEmptyAndSaysSo) {
    ASSERT_TRUE(db.dbQuery("DELETE FROM Settings;"));
    const SettingsRead read = settings.ReadSettings();
    EXPECT_FALSE(read.status);
    EXPECT_NE(read.status.message(), "");
    EXPECT_EQ(read.settings.language, std::nullopt);
    EXPECT_EQ(read.settings.window, WindowSettings{});
}

// Names and order are both compared, so a column added to the schema but not to SettingsColumns
// fails here.
TEST_F(SettingsTest, SettingsColumnsAreTheSchemasColumns) {
    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Settings;"));
    auto names = rs.fieldNames();
    names.erase(names.begin()); // ID is the key, never written
    // The iterators come from separate calls, so SettingsColumns has to refer to the same storage
    // each time.
    EXPECT_EQ(names, Texts(clsDBSettings::SettingsColumns().begin(),
                           clsDBSettings::SettingsColumns().end()));
}

// The second argument of MessageQueue limits how many messages are taken: 1 takes the oldest, -1
// all that are left, 0 none, and 5 as many as there are. Each receiver gets only its own messages.
TEST_F(SettingsTest, MessagesAreTakenOldestFirstAndDeleted) {
    EXPECT_FALSE(settings.MessageWaiting(kServiceReceiver));
    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, 1), Texts{});

    for (const char* text : {"startoperation:1", "updatescript", "removeoperation:2"})
        EXPECT_TRUE(settings.Message(kServiceReceiver, text));
    EXPECT_TRUE(settings.Message(kManagerReceiver, "status:paused"));

    EXPECT_TRUE(settings.MessageWaiting("cronsagesvc.EXE")); // receivers compare in any case
    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, 1), Texts{"startoperation:1"});
    // Four were sent and one was taken, which leaves two for the service and one for the manager.
    EXPECT_EQ(rows("SELECT Count(*) FROM MessageQueue;"), 3);
    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, -1),
              (Texts{"updatescript", "removeoperation:2"}));
    EXPECT_FALSE(settings.MessageWaiting(kServiceReceiver));
    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, -1), Texts{});
    EXPECT_EQ(settings.MessageQueue(kManagerReceiver, 0), Texts{});
    // The call with 0 just before must not have deleted anything, or this message would be gone.
    EXPECT_EQ(settings.MessageQueue(kManagerReceiver, 5), Texts{"status:paused"});
    EXPECT_EQ(rows("SELECT Count(*) FROM MessageQueue;"), 0);
}

// Quotes, line ends, SQL text and a message of 5000 characters must all arrive unchanged and in
// the order sent. The Settings count shows that none of it ran as SQL.
TEST_F(SettingsTest, MessageTextsArriveAsSent) {
    const std::string texts[] = {"error:it's 'quoted''", "a\r\nb\r\n", "\"; DROP TABLE Settings;--",
                                 std::string(5000, 'x')};
    for (const auto& text : texts)
        EXPECT_TRUE(settings.Message(kManagerReceiver, text));
    EXPECT_EQ(settings.MessageQueue(kManagerReceiver, -1),
              Texts(std::begin(texts), std::end(texts)));
    EXPECT_EQ(rows("SELECT Count(*) FROM Settings;"), 1);
}

// Another program holds the write lock past the busy timeout: nothing is
// handed over, nothing is lost, and once the lock is free every message
// comes exactly once.
TEST(SettingsLockTest, LockedQueueHandsNothingOverAndLosesNothing) {
    TempAppFolder folder;
    // The 50 ms busy timeout keeps the six blocked attempts below short.
    clsDBConnection db(folder.path(), DbConnectionOptions{50, {}});
    clsDBSettings settings(db);
    for (const char* text : {"startoperation:1", "startoperation:2", "updatescript"})
        EXPECT_TRUE(settings.Message(kServiceReceiver, text));

    clsDBConnection other(folder.path(), DbConnectionOptions{50, {}});
    Transaction held(other.database());
    // Nothing is written in this transaction; Immediate mode takes the write lock by itself. That
    // is enough to block the queue, because taking messages deletes them.
    ASSERT_TRUE(held.begin(TransactionMode::Immediate));
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(settings.MessageQueue(kServiceReceiver, -1), Texts{});
        // An empty list alone could also mean an empty queue; TakeFailure is what tells the caller
        // that the take failed.
        EXPECT_NE(settings.TakeFailure(), "");
        EXPECT_EQ(settings.MessageQueue(kServiceReceiver, 1), Texts{});
    }
    ASSERT_TRUE(held.rollback());

    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, 1), Texts{"startoperation:1"});
    // The last blocked call above failed without its failure being read, so the empty text here
    // shows that a successful take leaves no old failure behind.
    EXPECT_EQ(settings.TakeFailure(), "");
    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, -1),
              (Texts{"startoperation:2", "updatescript"}));
    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, -1), Texts{});
}

// Writes and ReadSettings return a failing status, while GetSetting, MessageWaiting and
// MessageQueue give the same answers as for a missing value or an empty queue.
TEST(SettingsFailureTest, WithoutDatabaseEverythingIsEmpty) {
    TempAppFolder folder(false);
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    EXPECT_FALSE(settings.Message(kServiceReceiver, "updatescript")); // a failure, seen as one
    EXPECT_FALSE(settings.Set(kLanguageSetting, ScriptLanguage::JScript));
    EXPECT_FALSE(settings.ReadSettings().status);
    EXPECT_EQ(settings.GetSetting("Language"), DbValue());
    EXPECT_FALSE(settings.MessageWaiting(kServiceReceiver));
    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, -1), Texts{});
}

} // namespace
} // namespace cronsage
