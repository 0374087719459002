// The run history is no part of a backup, and a reset or a restore of the
// operations empties it.
#include "backup/BackupFormat.h"
#include "shared/clsDBConnection.h"
#include "shared/modRunHistory.h"
#include "tests/support/TempAppFolder.h"
#include "utility/clsArchive.h"

#include <QTimeZone>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace cronsage {
namespace {

// Binary mode keeps line endings as they are, so the comparison is exact. A file that can't be
// opened gives an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The same operation in a folder, with or without runs recorded.
void Fill(const TempAppFolder& folder, bool withRuns) {
    // Returns void because gtest's ASSERT macros need it. A failed one leaves only this helper,
    // and the calling test goes on.
    clsDBConnection db(folder.path());
    EXPECT_TRUE(db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, Enabled) VALUES "
                           "('Nightly', 'Probe', 0, 1);"));
    // Must be read before the next insert, which would replace it with the parameter row's id.
    const auto id = static_cast<std::int32_t>(db.lastInsertRowId());
    EXPECT_TRUE(
        db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                   "VALUES (?, 1, 3, 'x');",
                   {id}));
    if (!withRuns) return;
    // A fixed time in UTC keeps the data the same on every machine. Run i starts i seconds after
    // 9:00 and lasts one second, so the last one goes from 9:00:02 to 9:00:03.
    const QDateTime when(QDate(2030, 1, 15), QTime(9, 0), QTimeZone::utc());
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(RecordRun(db, {id, when.addSecs(i), when.addSecs(i + 1), i, "d", "Probe"}), "");
}

TEST(RunHistoryBackup, ABackupWithHistoryIsByteForByteOneWithout) {
    TempAppFolder plain;
    TempAppFolder withRuns;
    Fill(plain, false);
    Fill(withRuns, true);
    const std::string a = plain.path() + "a.madb";
    const std::string b = withRuns.path() + "b.madb";
    ASSERT_EQ(clsArchive(plain.path()).ExportToBackup(optAll, a, true), "");
    ASSERT_EQ(clsArchive(withRuns.path()).ExportToBackup(optAll, b, true), "");
    const std::string bytes = Bytes(a);
    // Without this check, two unreadable files would both give "" and count as equal.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, Bytes(b));
}

TEST(RunHistoryBackup, ResetAndRestoreOfTheOperationsEmptyIt) {
    TempAppFolder folder;
    Fill(folder, true);
    const std::string file = folder.path() + "ops.madb";
    ASSERT_EQ(clsArchive(folder.path()).ExportToBackup(optAll, file, true), "");

    // The file was made while three runs were recorded, yet the history is empty after the import.
    ASSERT_EQ(clsArchive(folder.path()).ImportFromBackup(optAll, file, true), "");
    {
        clsDBConnection db(folder.path());
        EXPECT_TRUE(LastRuns(db).empty());
    }

    // The import emptied the history, so runs are recorded again before the reset is tried.
    Fill(folder, true);
    ASSERT_EQ(clsArchive(folder.path()).ResetDatabase(optAll, true, true), "");
    clsDBConnection db(folder.path());
    EXPECT_TRUE(LastRuns(db).empty());
    EXPECT_TRUE(db.isTable("RunHistory")) << "emptied, not dropped";
}

TEST(RunHistoryBackup, ResettingOnlyTheSettingsKeepsTheRuns) {
    TempAppFolder folder;
    Fill(folder, true);
    // Only the settings are chosen, so operations and their runs must stay.
    ASSERT_EQ(clsArchive(folder.path()).ResetDatabase(optSettings, true, true), "");
    clsDBConnection db(folder.path());
    // Three runs were recorded for the one operation, but LastRuns gives a single entry for it,
    // hence 1 and not 3.
    EXPECT_EQ(LastRuns(db).size(), 1u);
}

} // namespace
} // namespace cronsage
