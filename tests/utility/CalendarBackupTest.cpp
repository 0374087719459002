// Backups carry the calendar expression of an operation; a backup made
// before calendar schedules restores as it always did.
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

// The schedule columns of every operation, by name.
std::string Schedules(const std::string& folder) {
    // Sorting by name makes the text independent of the order in which a restore inserts the rows.
    // QueryText ends each field with ";" and each row with a line break and writes NULL as <null>,
    // so a NULL calendar can't pass for an empty one.
    return QueryText(folder,
                     "SELECT Name, ScheduleType, IncrementType, IncrementInterval, ExecuteDate, "
                     "ExecuteTime, Enabled, Calendar FROM Operations ORDER BY Name");
}

// Two operations carry a calendar and one has NULL there, so both forms must survive the round
// trip.
TEST(CalendarBackup, CalendarOperationsComeBackExactly) {
    TempAppFolder app;
    {
        // The inner block closes this connection before the archive works on the same folder.
        clsDBConnection db(app.path());
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, Enabled, Calendar) VALUES ('Weekdays', 'P', 3, 0, 0, 1, "
                       "'Mon..Fri 09:00 Europe/Berlin'), ('Month end', 'P', 3, 0, 0, 0, "
                       "'*-*~01 23:00'), ('Every', 'P', 1, 2, 3, 1, NULL);"));
        ASSERT_EQ(db.lastErrorNumber(), 0) << db.lastErrorDescription();
    }
    const std::string before = Schedules(app.path());
    const std::string file = app.path() + "calendar.madb";
    clsArchive archive(app.path());
    ASSERT_EQ(archive.ExportToBackup(optAll, file, true), "");
    ASSERT_EQ(archive.ResetDatabase(optAll, true, true), "");
    // An empty table here proves that the rows compared below came from the file and were not
    // simply left behind.
    ASSERT_EQ(Schedules(app.path()), "");
    ASSERT_EQ(archive.ImportFromBackup(optAll, file, true), "");
    EXPECT_EQ(Schedules(app.path()), before);
}

TEST(CalendarBackup, OlderBackupRestoresUnchanged) {
    TempAppFolder app;
    const std::string file = app.path() + "older.madb";
    // The row has no Calendar element, as in a backup from before that column. WriteWholeFile
    // gives a false value on success.
    ASSERT_FALSE(WriteWholeFile(
        file, "<?xml version=\"2.6\"?>\r\n<O3>\r\n"
              "<T><Operations><R><Name_3>Every</Name_3><ProcName_3>P</ProcName_3>"
              "<ScheduleType_2>1</ScheduleType_2><IncrementType_2>2</IncrementType_2>"
              "<IncrementInterval_2>3</IncrementInterval_2><ExecuteDate_3>12/5/2026"
              "</ExecuteDate_3><ExecuteTime_3>9:05 AM</ExecuteTime_3><Enabled_1>True"
              "</Enabled_1></R></Operations></T></O3>"));
    ASSERT_EQ(clsArchive(app.path()).ImportFromBackup(optAll, file, true), "");
    // The absent calendar comes back as <null>, while date and time keep the exact text of the
    // file.
    EXPECT_EQ(Schedules(app.path()), "Every;1;2;3;12/5/2026;9:05 AM;True;<null>;\n");
}

} // namespace
} // namespace cronsage
