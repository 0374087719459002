// Backups carry each operation's run choices (missed runs, retries); a
// backup made before them restores with the defaults.
#include "backup/BackupFormat.h"
#include "shared/clsDBConnection.h"
#include "shared/modCommon.h"
#include "tests/support/QueryText.h"
#include "tests/support/TempAppFolder.h"
#include "utility/clsArchive.h"

#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

// Same text form as in the calendar test: fields end with ";", rows with a line break, sorted by
// name.
std::string Choices(const std::string& folder) {
    return QueryText(
        folder,
        "SELECT Name, MissedRuns, RetryCount, RetryDelayMinutes FROM Operations ORDER BY Name");
}

// One operation has a nonzero value in each choice and the other has zeros, so a restore that
// merely filled in the defaults would fail on the first.
TEST(RunChoicesBackup, ChoicesComeBackExactly) {
    TempAppFolder app;
    {
        // Closed at the end of the block, before the archive opens the folder.
        clsDBConnection db(app.path());
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, Enabled, MissedRuns, "
                       "RetryCount, RetryDelayMinutes) VALUES ('Backup', 'P', 1, 1, 1, 3, 15), "
                       "('Plain', 'P', 0, 1, 0, 0, 0);"));
        ASSERT_EQ(db.lastErrorNumber(), 0) << db.lastErrorDescription();
    }
    const std::string before = Choices(app.path());
    // Pins the stored values themselves; comparing before with after would also pass if the insert
    // had dropped the choices.
    ASSERT_EQ(before, "Backup;1;3;15;\nPlain;0;0;0;\n");
    const std::string file = app.path() + "choices.madb";
    clsArchive archive(app.path());
    ASSERT_EQ(archive.ExportToBackup(optAll, file, true), "");
    ASSERT_EQ(archive.ResetDatabase(optAll, true, true), "");
    // The rows must be gone before the import, or the last comparison would prove nothing.
    ASSERT_EQ(Choices(app.path()), "");
    ASSERT_EQ(archive.ImportFromBackup(optAll, file, true), "");
    EXPECT_EQ(Choices(app.path()), before);
}

TEST(RunChoicesBackup, OlderBackupRestoresWithTheDefaults) {
    TempAppFolder app;
    const std::string file = app.path() + "older.madb";
    // The row has no elements for missed runs, retry count or delay.
    ASSERT_FALSE(WriteWholeFile(
        file, "<?xml version=\"2.6\"?>\r\n<O3>\r\n"
              "<T><Operations><R><Name_3>Every</Name_3><ProcName_3>P</ProcName_3>"
              "<ScheduleType_2>1</ScheduleType_2><IncrementType_2>2</IncrementType_2>"
              "<IncrementInterval_2>3</IncrementInterval_2><Enabled_1>True"
              "</Enabled_1></R></Operations></T></O3>"));
    ASSERT_EQ(clsArchive(app.path()).ImportFromBackup(optAll, file, true), "");
    // The absent choices come back as 0, not as <null>, unlike a missing calendar.
    EXPECT_EQ(Choices(app.path()), "Every;0;0;0;\n");
}

} // namespace
} // namespace cronsage
