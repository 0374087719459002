// The verbs that read (list, show, history), the script verb, the service
// verb without a service, and a run here, which is the service's own run.
#include "operations/modScriptStore.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modRunHistory.h"
#include "tests/ctl/CtlFixture.h"
#include "tests/support/RowName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace cronsage {
namespace {

// The read tests share one folder with two operations: Backup (ID 1), enabled, on a calendar and
// with two recorded runs, and Alarm (ID 2), manual, disabled and never run. The expected texts
// below spell out these values, so a change in SetUp changes them too.
class CtlReadTest : public CtlFixture {
protected:
    void SetUp() override {
        // Loud is left out on purpose of the expected texts: show prints it as No (Disabled), the
        // value it gets when add is not told one.
        ASSERT_EQ(Run({"add", "Backup", "--procedure", "Work", "--param", "Count=3", "--param",
                       "Label=nightly", "--param", "Level=High", "--calendar", "Mon..Fri 09:00"}),
                  0)
            << err.str();
        ASSERT_EQ(Run({"add", "Alarm", "--procedure", "Quiet", "--manual", "--disabled",
                       "--missed=run-once", "--retries", "2", "--retry-delay", "30"}),
                  0)
            << err.str();
        // The runs are written straight into the history table, so the start times, durations and
        // results are fixed and no service is needed.
        clsDBConnection db(folder.path());
        // The start is given in UTC but shown in the zone of the context, one hour ahead in
        // winter: 08:00 here is printed as 2026-12-31 09:00:00. The end 250 ms later becomes 0.25
        // s.
        const QDateTime start(QDate(2026, 12, 31), QTime(8, 0), QTimeZone::utc());
        RecordRun(db, {1, start, start.addMSecs(250), 0, {}, "Work 3"});
        // One day less 3600 seconds after the first start is 2027-01-01 07:00 UTC, printed as
        // 08:00:00. The end is 3595 seconds short of the day, so the run lasts 5 seconds. Number
        // 1000 with a description marks it as failed.
        RecordRun(db, {1, start.addDays(1).addSecs(-3600), start.addDays(1).addSecs(-3595), 1000,
                       "it broke", "Work 3"});
    }
};

// Rows are ordered by name, which puts Alarm with ID 2 above Backup with ID 1. The whole output is
// compared, so the column widths count, and so does the end of Alarm's row: with no schedule, next
// run or last run it stops after Quiet, without trailing spaces. Backup's next run is Monday
// 2027-01-04.
TEST_F(CtlReadTest, ListShowsTheManagersCellsAndRuns) {
    ASSERT_EQ(Run({"list"}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "ID  NAME    ENABLED  PROCEDURE  SCHEDULE                             NEXT RUN      "
              "    LAST RUN             RESULT\n"
              "2   Alarm   no       Quiet\n"
              "1   Backup  yes      Work       Execute Monday to Friday at 9:00 AM  2027-01-04 "
              "09:00  2027-01-01 08:00:00  1000: it broke\n");
}

TEST_F(CtlReadTest, ListNamesForCompletion) {
    // The names come one to a line with no heading, in the same order as the table, so a shell can
    // take them as they are.
    ASSERT_EQ(Run({"list", "--names"}), 0) << err.str();
    EXPECT_EQ(out.str(), "Alarm\nBackup\n");
}

TEST_F(CtlReadTest, ListAsJsonHasEveryField) {
    // The option stands before the verb here and after it in the show and history tests; both
    // places must work.
    ASSERT_EQ(Run({"--json", "list"}), 0) << err.str();
    const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(list.size(), 2);
    // The array follows the name order of the table, so index 1 is Backup and index 0 is Alarm.
    const QJsonObject backup = list[1].toObject();
    EXPECT_EQ(backup[QStringLiteral("id")].toInt(), 1);
    EXPECT_EQ(backup[QStringLiteral("procName")].toString(), QStringLiteral("Work"));
    EXPECT_EQ(backup[QStringLiteral("scheduleType")].toInt(), 3);
    EXPECT_EQ(backup[QStringLiteral("calendar")].toString(), QStringLiteral("Mon..Fri 09:00"));
    // JSON gives the moment with seconds and offset, where the table cuts it to the minute.
    EXPECT_EQ(backup[QStringLiteral("nextRun")].toString(),
              QStringLiteral("2027-01-04T09:00:00+01:00"));
    EXPECT_EQ(backup[QStringLiteral("lastRun")].toObject()[QStringLiteral("number")].toInt(), 1000);
    // The default of -1 matters where 0 is expected: a plain toInt() returns 0 for a field that is
    // absent or not a number, and the check would then pass without the field.
    EXPECT_EQ(backup[QStringLiteral("missedRuns")].toInt(-1), 0);
    EXPECT_EQ(backup[QStringLiteral("retryCount")].toInt(-1), 0);
    EXPECT_EQ(backup[QStringLiteral("retryDelayMinutes")].toInt(-1), 0);
    const QJsonObject alarm = list[0].toObject();
    // isNull() is true just for a JSON null. A key that is left out reads as undefined and fails
    // here, so both fields have to be written even when there is no run to tell of.
    EXPECT_TRUE(alarm[QStringLiteral("lastRun")].isNull());
    EXPECT_TRUE(alarm[QStringLiteral("nextRun")].isNull());
    EXPECT_EQ(alarm[QStringLiteral("missedRuns")].toInt(), 1);
    EXPECT_EQ(alarm[QStringLiteral("retryCount")].toInt(), 2);
    EXPECT_EQ(alarm[QStringLiteral("retryDelayMinutes")].toInt(), 30);
}

// The name is found without regard to case: "backup" shows Backup. Parameters are listed in the
// order the procedure declares them, so Loud stands third although add was given no value for it.
TEST_F(CtlReadTest, ShowListsTheParametersAsTheWizardShowsThem) {
    ASSERT_EQ(Run({"show", "backup"}), 0) << err.str();
    EXPECT_EQ(out.str(), "ID: 1\n"
                         "Name: Backup\n"
                         "Enabled: yes\n"
                         "Procedure: Work\n"
                         "Type: Calendar Schedule\n"
                         "Schedule: Execute Monday to Friday at 9:00 AM\n"
                         "Missed runs: skip\n"
                         "Retries: none\n"
                         "Next run: 2027-01-04 09:00\n"
                         "Last run: 2027-01-01 08:00:00 1000: it broke\n"
                         "Parameters:\n"
                         "  Count (Numeric) = 3\n"
                         "  Label (String) = nightly\n"
                         "  Loud (Boolean) = No (Disabled)\n"
                         "  Level (Level) = High\n");
    // The same operation is now asked for by its ID instead of its name.
    ASSERT_EQ(Run({"show", "--json", "1"}), 0);
    const QJsonObject shown =
        QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    const QJsonArray params = shown[QStringLiteral("params")].toArray();
    ASSERT_EQ(params.size(), 4);
    // An enumeration parameter has two forms in JSON: "value" is the stored member value 2,
    // "shown" the member name High that the text output prints.
    EXPECT_EQ(params[3].toObject()[QStringLiteral("value")].toString(), QStringLiteral("2"));
    EXPECT_EQ(params[3].toObject()[QStringLiteral("shown")].toString(), QStringLiteral("High"));
    EXPECT_EQ(shown[QStringLiteral("missedRuns")].toInt(-1), 0);

    // Alarm covers the other wording of both run choices; Backup has "skip" and "none" above.
    ASSERT_EQ(Run({"show", "Alarm"}), 0) << err.str();
    EXPECT_NE(out.str().find("Missed runs: run once\nRetries: 2, 30 minutes apart\n"),
              std::string::npos)
        << out.str();
}

// SetUp records the older run first, so the expected order shows that the verb sorts by start and
// does not just print rows as they were added reversed by chance of a limit of one.
TEST_F(CtlReadTest, HistoryIsNewestFirstAndLimited) {
    ASSERT_EQ(Run({"history", "Backup"}), 0) << err.str();
    EXPECT_EQ(out.str(), "STARTED              DURATION  RESULT\n"
                         "2027-01-01 08:00:00  5.00 s    1000: it broke\n"
                         "2026-12-31 09:00:00  0.25 s    OK\n");
    // With a limit of 1 the run that remains is the newest, the one that began at 08:00 on
    // 2027-01-01.
    ASSERT_EQ(Run({"history", "--limit=1", "--json", "Backup"}), 0);
    const QJsonArray runs = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].toObject()[QStringLiteral("started")].toString(),
              QStringLiteral("2027-01-01T08:00:00+01:00"));
    // The exit status tells a wrong command line from a failed request: a limit of 0 and a missing
    // operation name are usage errors (2), while a well-formed name that no operation has gives 1.
    EXPECT_EQ(Run({"history", "--limit=0", "Backup"}), 2);
    EXPECT_EQ(Run({"history", "Ghost"}), 1);
    EXPECT_EQ(Run({"history"}), 2);
}

TEST_F(CtlReadTest, ADataFolderWithoutDatabaseIsSaid) {
    // The argument false gives a folder that has no database in it, which is the condition the
    // message is about.
    TempAppFolder empty(false);
    // RunCtl is called directly below, with a context of its own on the fixture's streams.
    // Emptying them first keeps text from SetUp out of the check.
    out.str("");
    err.str("");
    CtlContext context{out, err, clock, QTimeZone::utc()};
    const std::vector<std::string_view> arguments{"--data", empty.path(), "list"};
    EXPECT_EQ(RunCtl(arguments, context), 1);
    EXPECT_NE(err.str().find("cronsage.mdb is missing"), std::string::npos) << err.str();
}

// Status 4 stands for a service that is not running. For service status that is the answer asked
// for, so it goes to the normal output; for run it is a failure and goes to the error output.
TEST_F(CtlReadTest, ServiceThatDoesNotRunIsSaid) {
    EXPECT_EQ(Run({"service", "status"}), 4);
    EXPECT_NE(out.str().find("Service: not running"), std::string::npos) << out.str();
    EXPECT_EQ(Run({"service", "pause"}), 4);
    EXPECT_EQ(Run({"run", "Backup"}), 4);
    EXPECT_NE(err.str().find("the service is not running"), std::string::npos);
    // The word reload is refused as a usage error. It gives 2 and not 4 although no service runs,
    // so the action is judged before the service's state matters.
    EXPECT_EQ(Run({"service", "reload"}), 2);
}

// One row is used for both script check and script set, which must agree on the status and the
// message.
struct ScriptCase {
    const char* what;
    const char* file; // the file's text
    // These are appended after the file argument, so the rows also show that options may follow
    // it.
    std::vector<std::string> options;
    int status;
    // An empty text means that nothing at all may be written to the error output; other texts need
    // only occur in it.
    const char* err;
};

// GoogleTest finds this by the type's namespace and prints the row's description in its messages
// instead of the bytes of the struct.
void PrintTo(const ScriptCase& row, std::ostream* os) {
    *os << row.what;
}

// Status 1 is a script that does not load, 2 an option value that is not accepted. Errors in the
// script start with file and line: the open parenthesis stands on the second line, so the text has
// "script.txt:2:", and the second declaration of A is reported at 2:1, not the first.
const ScriptCase kScriptCases[] = {
    {"a script that loads", "'Cronsage:Sub:Other()\nSub Other()\nEnd Sub", {}, 0, ""},
    {"a syntax error with its line and column",
     "Sub Other()\n  x = (1\nEnd Sub",
     {},
     1,
     "script.txt:2:"},
    {"a name declared twice",
     "'Cronsage:Sub:A()\n'Cronsage:Sub:A()\nSub A()\nEnd Sub",
     {},
     1,
     "script.txt:2:1: error 93: Invalid pattern string (Cronsage comment parse error)"},
    {"JScript when asked",
     "// Cronsage:Function:F()\nfunction F() {}",
     {"--language=jscript"},
     0,
     ""},
    {"a language that is none", "x", {"--language=perl"}, 2, "'perl' is not vbscript or jscript"},
};

class CtlScriptTest : public CtlFixture, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(CtlScriptTest, ChecksAndStoresOnlyWhatLoads) {
    const ScriptCase& c = GetParam();
    const std::string file = folder.path() + "script.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the verb opens it.
    std::ofstream(file) << c.file;
    for (const char* action : {"check", "set"}) {
        std::vector<std::string> arguments{"script", action, file};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(Run(arguments), c.status) << action << ": " << err.str();
        if (*c.err != '\0')
            EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
        else
            EXPECT_EQ(err.str(), "");
    }
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    // Any option at all is taken to mean JScript. That fits the table: the perl row has an option
    // too, but it fails and is handled by the other branch. A row that passes --language=vbscript
    // and succeeds would need this line changed.
    const std::string language = c.options.empty() ? "VBScriptText" : "JScriptText";
    // A stored script is compared with the file's text after EditorLineBreaks, not with its raw
    // bytes. After a refusal the VBScript text must still be the one the fixture put there.
    if (c.status == 0)
        EXPECT_EQ(settings.GetSetting(language).toText(), EditorLineBreaks(c.file));
    else
        EXPECT_EQ(settings.GetSetting("VBScriptText").toText(), kCtlTestScript);
}

INSTANTIATE_TEST_SUITE_P(Script, CtlScriptTest, ::testing::ValuesIn(kScriptCases), RowNameOfWhat());

// This is a plain test on a parameterized fixture, so it has no row and must not call GetParam().
TEST_F(CtlScriptTest, ShowPrintsTheActiveScript) {
    ASSERT_EQ(Run({"script", "show"}), 0);
    EXPECT_EQ(out.str(), std::string(kCtlTestScript) + "\n");
}

// A run here is the service program's run of one operation: the history row
// is the one the service writes, the exit status says how it went.
class CtlRunHereTest : public CtlFixture {
protected:
    // The path is set in the constructor so that it is in place before the first Run of a test.
    CtlRunHereTest() { serviceProgram = CRONSAGE_SERVICE_BINARY; }
};

// This fixture adds no operations of its own, so Fine gets ID 1 and Broken ID 2, the numbers used
// to read the history below.
TEST_F(CtlRunHereTest, RecordsTheRunAndSaysHowItWent) {
    // Fine is disabled and still runs: run --here asks for it by name and does not depend on the
    // enabled flag. The label holds both kinds of quote to test how it is passed on to the script.
    ASSERT_EQ(Run({"add", "Fine", "--procedure", "Work", "--param", "Count=1", "--param",
                   "Label=it's \"quoted\"", "--manual", "--disabled"}),
              0);
    ASSERT_EQ(Run({"add", "Broken", "--procedure", "Work", "--param", "Count=-1", "--manual"}), 0);
    EXPECT_EQ(Run({"run", "--here", "Fine"}), 0) << err.str();
    // Status 3 means that the run took place and the script failed, as opposed to 1 for an
    // operation that does not exist. The count of -1 is what leads Work to raise error 1000.
    EXPECT_EQ(Run({"run", "--here", "Broken"}), 3) << err.str();
    EXPECT_NE(err.str().find("it broke"), std::string::npos) << err.str();
    EXPECT_EQ(Run({"run", "--here", "Ghost"}), 1);

    clsDBConnection db(folder.path());
    const auto fine = ReadRunHistory(db, 1);
    ASSERT_EQ(fine.size(), 1u);
    EXPECT_EQ(fine[0].number, 0);
    // The recorded call is written as script source: inner double quotes are doubled, the
    // apostrophe stays. Loud and Level were not given and appear as false and 1.
    EXPECT_EQ(fine[0].procedure, "Work 1, \"it's \"\"quoted\"\"\", false, 1");
    const auto broken = ReadRunHistory(db, 2);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].number, 1000);
    EXPECT_EQ(broken[0].description, "it broke");
    // A text parameter that was not given is passed as an empty string, which keeps the later
    // arguments in their positions.
    EXPECT_EQ(broken[0].procedure, "Work -1, \"\", false, 1");
    Recordset rs;
    // No row may remain in RunInProgress, neither after the run that worked nor after the one that
    // failed.
    ASSERT_TRUE(db.rsQuery(rs, "SELECT COUNT(*) FROM RunInProgress;"));
    EXPECT_EQ(rs.field(0).value_or(DbValue()).toInt64(), 0);
}

} // namespace
} // namespace cronsage
