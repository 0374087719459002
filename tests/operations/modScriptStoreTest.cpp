// The shared script as the settings row keeps it.
#include "operations/modScriptStore.h"

#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "tests/support/TempAppFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

struct StoredCase {
    const char* name;
    // Kept as std::string, so a failure prints the text with its line breaks escaped and the two
    // sides can be told apart.
    std::string editorText;
    std::string stored;
};

class StoredScriptTextTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredScriptTextTest, StripsLineBreaksAtBothEndsOnly) {
    EXPECT_EQ(StoredScriptText(GetParam().editorText), GetParam().stored);
}

// Whole CR LF pairs go first, then single CRs, and pairs are not tried again afterwards. So "x =
// 1\r\n\r" loses its last CR and keeps the pair before it, and "\r\r\nx" loses two CRs and keeps
// the LF. A lone LF and blanks are not touched at either end.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredScriptTextTest,
    ::testing::Values(
        StoredCase{"Unchanged", "Sub A()\r\nEnd Sub", "Sub A()\r\nEnd Sub"},
        StoredCase{"TrailingEmptyLines", "Sub A()\r\nEnd Sub\r\n\r\n\r\n", "Sub A()\r\nEnd Sub"},
        StoredCase{"LeadingEmptyLine", "\r\nSub A()\r\nEnd Sub", "Sub A()\r\nEnd Sub"},
        StoredCase{"LoneCrAfterThePairsLeavesThePairBeforeIt", "x = 1\r\n\r", "x = 1\r\n"},
        StoredCase{"LoneCrBeforeAPairLeavesItsLf", "\r\r\nx", "\nx"},
        StoredCase{"InnerBreaksStay", "a\r\n\r\n\r\nb", "a\r\n\r\n\r\nb"},
        StoredCase{"BlanksAndLoneLfStay", " x\n", " x\n"},
        StoredCase{"ApostrophesNotDoubled", "' it's a comment", "' it's a comment"},
        StoredCase{"OnlyLineBreaks", "\r\n\r\n\r", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Lone LF, lone CR and the CR LF pair each count as one break. A pair must be taken whole, or
// "b\r\nc" would gain an empty line.
TEST(EditorLineBreaks, EveryBreakBecomesCrLf) {
    EXPECT_EQ(EditorLineBreaks("a\nb\r\nc\rd\n\n"), "a\r\nb\r\nc\r\nd\r\n\r\n");
    EXPECT_EQ(EditorLineBreaks(""), "");
    // The first CR stands alone and the second belongs to the LF, so this is two breaks, not
    // three.
    EXPECT_EQ(EditorLineBreaks("\r\r\n"), "\r\n\r\n");
}

class ScriptStoreTest : public ::testing::Test {
protected:
    // The order of these members matters. The folder is made first and destroyed last, so the
    // connection that works in it is gone before the folder is; the settings refer to the
    // connection and must follow it.
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};
};

// An empty result from StoreScriptText means stored; any other text is the error. Language names
// are matched without case, as "jscript" and "vbscript" show. The two line breaks at the end are
// stripped on the way in, while quotes, apostrophes and non-ASCII letters come back unchanged.
TEST_F(ScriptStoreTest, StoresAndLoadsEachLanguagesColumn) {
    const std::string vb = "' it's \"quoted\"\r\nMsgBox \"Größe €\"\r\n\r\n";
    EXPECT_EQ(StoreScriptText(db, settings, "VBScript", vb), "");
    EXPECT_EQ(StoreScriptText(db, settings, "jscript", "// ünïcödé 'x'\r\n"), "");
    EXPECT_EQ(LoadScriptText(settings, "VBScript"), "' it's \"quoted\"\r\nMsgBox \"Größe €\"");
    EXPECT_EQ(LoadScriptText(settings, "JScript"), "// ünïcödé 'x'");
    // Reads the column directly, to show that the script lands in the setting of that name and
    // that the loader does not alter it.
    EXPECT_EQ(settings.GetSetting("VBScriptText").toText(), LoadScriptText(settings, "vbscript"));
}

// A restore or reset the manager has not loaded yet (its reload message still
// waits): the store that asks not to go over one stores nothing.
TEST_F(ScriptStoreTest, StoreAfterAnUnseenRestoreIsRefusedUntilAllowed) {
    ASSERT_EQ(StoreScriptText(db, settings, "VBScript", "restored"), "");
    // Queues the reload message for the manager and leaves it waiting, which is the state the
    // guarded store looks for.
    EXPECT_TRUE(settings.Message(kManagerReceiver, kMessageReload));
    EXPECT_EQ(StoreScriptText(db, settings, "VBScript", "mine", StoreOver::NotReplaced),
              kScriptReplaced);
    EXPECT_EQ(LoadScriptText(settings, "VBScript"), "restored");
    // Without NotReplaced the store goes through although the message still waits.
    EXPECT_EQ(StoreScriptText(db, settings, "VBScript", "mine"), "");
    EXPECT_EQ(LoadScriptText(settings, "VBScript"), "mine");
    // After this call the reload message no longer waits, so the guarded store refused above is
    // accepted.
    settings.MessageQueue(kManagerReceiver, -1);
    EXPECT_EQ(StoreScriptText(db, settings, "VBScript", "again", StoreOver::NotReplaced), "");
    EXPECT_EQ(LoadScriptText(settings, "VBScript"), "again");
}

// The failures run from mild to final: an unknown language has no column, then the row is gone,
// then the connection is closed. That order is needed, since each later step spoils the state for
// the ones before it.
TEST_F(ScriptStoreTest, UnknownLanguageOrMissingRowIsReportedNotLost) {
    EXPECT_EQ(ScriptColumn("Perl"), std::nullopt);
    EXPECT_NE(StoreScriptText(db, settings, "Perl", "x"), "");
    EXPECT_EQ(LoadScriptText(settings, "Perl"), "");

    // Updating a table without rows is no SQL error, so the missing row needs its own message or
    // the script would be lost in silence.
    EXPECT_TRUE(db.dbQuery("DELETE FROM Settings;"));
    EXPECT_EQ(StoreScriptText(db, settings, "VBScript", "x"), "the settings row is missing");
    db.dbClose();
    EXPECT_NE(StoreScriptText(db, settings, "VBScript", "x"), "");
}

} // namespace
} // namespace cronsage
