#include "shared/clsDBSettings.h"

#include "shared/MessageVocabulary.h"
#include "tests/support/TempAppFolder.h"
#include "shared/clsDBConnection.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cronsage {
namespace {

using Texts = std::vector<std::string>;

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

TEST_F(SettingsTest, SetThenGetStoresValuesExactlyOnce) {
    struct Case {
        const char* column;
        DbValue value;
        DbValue expected;
    };
    const Case cases[] = {
        {"Language", "JScript", "JScript"},
        {"language", "VBScript", "VBScript"}, // column names in any case
        {"VBScriptText", "MsgBox \"it's\" ' a comment\r\n", "MsgBox \"it's\" ' a comment\r\n"},
        {"JScriptText", "var s = 'a''b';\r\n", "var s = 'a''b';\r\n"},
        {"ShowScript", false, false},
        {"ShowScript", true, true},
        {"wTop", 1234, 1234},
        {"wColumn5", std::int64_t{-1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        settings.SetSetting(c.column, c.value);
        EXPECT_EQ(settings.GetSetting(c.column), c.expected);
    }
    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT ShowScript FROM Settings WHERE ID = 1;"));
    EXPECT_EQ(*rs.field(0), DbValue(true)); // stored as 1, read as a Boolean
}

TEST_F(SettingsTest, UnknownColumnsWriteNothingAndReadNull) {
    settings.SetSetting("wTop = 0, Language", "x");
    settings.SetSetting("ID", 2);
    EXPECT_EQ(settings.GetSetting("ID"), DbValue(1));
    EXPECT_EQ(settings.GetSetting("Language"), DbValue("VBScript"));
    EXPECT_EQ(settings.GetSetting("NoSuchColumn"), DbValue());

    db.dbQuery("DELETE FROM Settings;");
    EXPECT_EQ(settings.GetSetting("Language"), DbValue()); // no row
}

TEST_F(SettingsTest, SettingsColumnsAreTheSchemasColumns) {
    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Settings;"));
    auto names = rs.fieldNames();
    names.erase(names.begin()); // ID is the key, never written
    EXPECT_EQ(names, Texts(clsDBSettings::SettingsColumns().begin(),
                           clsDBSettings::SettingsColumns().end()));
}

TEST_F(SettingsTest, MessagesAreTakenOldestFirstAndDeleted) {
    EXPECT_FALSE(settings.MessageWaiting(kServiceReceiver));
    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, 1), Texts{});

    for (const char* text : {"startoperation:1", "updatescript", "removeoperation:2"})
        settings.Message(kServiceReceiver, text);
    settings.Message(kManagerReceiver, "status:paused");

    EXPECT_TRUE(settings.MessageWaiting("cronsagesvc.EXE")); // receivers compare in any case
    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, 1), Texts{"startoperation:1"});
    EXPECT_EQ(rows("SELECT Count(*) FROM MessageQueue;"), 3);
    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, -1),
              (Texts{"updatescript", "removeoperation:2"}));
    EXPECT_FALSE(settings.MessageWaiting(kServiceReceiver));
    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, -1), Texts{});
    EXPECT_EQ(settings.MessageQueue(kManagerReceiver, 0), Texts{});
    EXPECT_EQ(settings.MessageQueue(kManagerReceiver, 5), Texts{"status:paused"});
    EXPECT_EQ(rows("SELECT Count(*) FROM MessageQueue;"), 0);
}

TEST_F(SettingsTest, MessageTextsArriveAsSent) {
    const std::string texts[] = {"error:it's 'quoted''", "a\r\nb\r\n", "\"; DROP TABLE Settings;--",
                                 std::string(5000, 'x')};
    for (const auto& text : texts)
        settings.Message(kManagerReceiver, text);
    EXPECT_EQ(settings.MessageQueue(kManagerReceiver, -1),
              Texts(std::begin(texts), std::end(texts)));
    EXPECT_EQ(rows("SELECT Count(*) FROM Settings;"), 1);
}

TEST(SettingsFailureTest, WithoutDatabaseEverythingIsEmpty) {
    TempAppFolder folder(false);
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    settings.Message(kServiceReceiver, "updatescript");
    settings.SetSetting("Language", "JScript");
    EXPECT_EQ(settings.GetSetting("Language"), DbValue());
    EXPECT_FALSE(settings.MessageWaiting(kServiceReceiver));
    EXPECT_EQ(settings.MessageQueue(kServiceReceiver, -1), Texts{});
}

} // namespace
} // namespace cronsage
