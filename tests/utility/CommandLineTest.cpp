/*
 * Checks the utility's command line from the raw text to the exit status. The first tables cut
 * lines and argument lists into switch calls and read boolean words, without touching a database.
 * The dispatch tests then run whole lines against a temporary app folder, with a host that records
 * service requests and scripted answers in place of message boxes, and compare the log, the boxes
 * shown and the number of operations left. The last tests cover the warning about running
 * programs: its list, the lock files behind it and the wait at a terminal.
 */
#include "backup/BackupFormat.h"
#include "shared/clsDBConnection.h"
#include "shared/clsInstanceLock.h"
#include "shared/modCommon.h"
#include "shared/modServiceControl.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"
#include "utility/modUtility.h"
#include "utility/modWarning.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace cronsage {

// Stands outside the unnamed namespace because gtest finds it by argument-dependent lookup, which
// does not look into an unnamed namespace nested in the type's own. The bar and braces make an
// empty or blank argument visible, as in {stop|}.
void PrintTo(const SwitchCall& call, std::ostream* os) {
    *os << '{' << call.name << '|' << call.argument << '}';
}

namespace {

struct GrammarCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores; gtest refuses other names.
    const char* name;
    const char* text;
    std::vector<SwitchCall> calls;
};

void PrintTo(const GrammarCase& c, std::ostream* os) {
    *os << c.text;
}

// Each row of the Lines table runs as a test of its own, so one wrong cut does not hide the
// others.
class CommandLineGrammarTest : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(CommandLineGrammarTest, CutsTheLineIntoSwitchCalls) {
    EXPECT_EQ(CutCommandLine(GetParam().text), GetParam().calls);
}

struct ArgumentsCase {
    const char* name;
    // The words as a shell would hand them over, with quotes already removed; a value with blanks
    // is one element.
    std::vector<std::string> arguments;
    std::vector<SwitchCall> calls;
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

// Word boundaries carry information that a joined line would lose, so this goes through
// CutArguments and not CutCommandLine.
TEST_P(CommandArgumentsTest, KeepsQuotedValuesWhole) {
    EXPECT_EQ(CutArguments(GetParam().arguments), GetParam().calls);
}

// A lone word is cut like a full line, so "-stop -start" gives two switches. With several words,
// "/srv/my -old+new 100%.madb" stays one value, and its "+" and "%" are not decoded as they are in
// the line form. After a slash switch, a word that starts with "/" is cut at its slashes, which is
// why a Unix path needs the dash form.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"OneWordIsTheWholeLine", {"-stop -start"}, {{"stop", ""}, {"start", ""}}},
        ArgumentsCase{"QuotedPathWithADashWord",
                      {"-backup", "/srv/my -old+new 100%.madb", "-stop"},
                      {{"backup", "/srv/my -old+new 100%.madb"}, {"stop", ""}}},
        ArgumentsCase{"GnuOptionAndItsValue",
                      {"--backup", "/srv/cron-2025.madb"},
                      {{"backup", "/srv/cron-2025.madb"}}},
        ArgumentsCase{"InSlashModeASlashWordIsASwitch",
                      {"/backup", "/home/me/x.madb"},
                      {{"backup", ""}, {"home", ""}, {"me", ""}, {"x.madb", ""}}},
        ArgumentsCase{"NoArguments", {}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// The switch character decides how a path fares. After "/", each further slash starts a new
// switch, so "/backup /home/me/x" gives four calls. After "-", only a dash at the start of a word
// does, so the dashes in "cronsage-2025-12-17.madb" stay. With line breaks, each line is one
// switch and paths may hold both characters. In "a+b%20c%d" the plus, the %20 and the stray
// percent sign each become a blank. Blanks around an argument go, but a tab stays.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineGrammarTest,
    ::testing::Values(
        GrammarCase{"Empty", "", {}}, GrammarCase{"Blanks", "   ", {}},
        GrammarCase{"OneSwitch", "/setupbackup", {{"setupbackup", ""}}},
        GrammarCase{"SeveralSwitches",
                    "/stop /setupbackup /setupreset",
                    {{"stop", ""}, {"setupbackup", ""}, {"setupreset", ""}}},
        GrammarCase{"Arguments",
                    "/stop MyService /start MyService",
                    {{"stop", "MyService"}, {"start", "MyService"}}},
        GrammarCase{"DashSwitch", "-compact true", {{"compact", "true"}}},
        GrammarCase{"WindowsPath",
                    "/backup C:\\Backups\\cron.madb",
                    {{"backup", "C:\\Backups\\cron.madb"}}},
        GrammarCase{"NameInAnyCaseAndBlanksInTheArgument",
                    "/BACKUP C:\\My Files\\\"a\".madb",
                    {{"backup", "C:\\My Files\\\"a\".madb"}}},
        GrammarCase{
            "UnixPathAfterDash", "-backup /home/me/cron.madb", {{"backup", "/home/me/cron.madb"}}},
        GrammarCase{"SlashesCutUnixPaths",
                    "/backup /home/me/x",
                    {{"backup", ""}, {"home", ""}, {"me", ""}, {"x", ""}}},
        GrammarCase{"DashInsideAPathStaysInIt", "-backup /my-file", {{"backup", "/my-file"}}},
        GrammarCase{"DatedFileName",
                    "-backup /srv/cronsage-2025-12-17.madb",
                    {{"backup", "/srv/cronsage-2025-12-17.madb"}}},
        GrammarCase{"DashAtAWordStartsASwitch",
                    "-stop -backup /srv/a-b.madb -start",
                    {{"stop", ""}, {"backup", "/srv/a-b.madb"}, {"start", ""}}},
        GrammarCase{"GnuLongOptions",
                    "--backup /srv/x.madb --stop",
                    {{"backup", "/srv/x.madb"}, {"stop", ""}}},
        GrammarCase{"GnuValueAfterEquals",
                    "--restore=/srv/My File.madb",
                    {{"restore", "/srv/My File.madb"}}},
        GrammarCase{"EscapedArgument", "/backup a+b%20c%d", {{"backup", "a b c d"}}},
        GrammarCase{"BareNameAndCase", "Reset True", {{"reset", "true"}}},
        GrammarCase{"UnknownSwitch", "/unknown /start", {{"unknown", ""}, {"start", ""}}},
        GrammarCase{"EmptyName", "//", {{"", ""}}},
        GrammarCase{"OneSwitchPerLine",
                    "setupreset\r\nbackup /home/me/my-file.madb\r\n/stop",
                    {{"setupreset", ""}, {"backup", "/home/me/my-file.madb"}, {"stop", ""}}},
        GrammarCase{"TabArgument", "/stop  \t", {{"stop", "\t"}}}),
    [](const auto& row) { return std::string(row.param.name); });

struct BooleanCase {
    const char* name;
    const char* text;
    // When readable is false, value is not compared; it only sets what the variable starts with.
    bool readable, value;
};

void PrintTo(const BooleanCase& c, std::ostream* os) {
    *os << c.text;
}

class BooleanTextTest : public ::testing::TestWithParam<BooleanCase> {};

TEST_P(BooleanTextTest, ReadsTheWordsAndNumbers) {
    const BooleanCase& c = GetParam();
    // Starting from the opposite of the expected value exposes a parser that reports success
    // without writing its result.
    bool value = !c.value;
    EXPECT_EQ(ParseBooleanText(c.text, value), c.readable);
    if (c.readable) {
        EXPECT_EQ(value, c.value);
    }
}

// Numbers count as true unless zero, so "-1" and "2.5" are true. Of the words, "true" and "false"
// are read in either case and with blanks around them, while "yes" is refused.
INSTANTIATE_TEST_SUITE_P(Texts, BooleanTextTest,
                         ::testing::Values(BooleanCase{"True", "true", true, true},
                                           BooleanCase{"FalseInCapitals", "FALSE", true, false},
                                           BooleanCase{"BlanksAround", " True ", true, true},
                                           BooleanCase{"Zero", "0", true, false},
                                           BooleanCase{"MinusOne", "-1", true, true},
                                           BooleanCase{"Fraction", "2.5", true, true},
                                           BooleanCase{"Maybe", "maybe", false, false},
                                           BooleanCase{"Yes", "yes", false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// Records service requests and waits instead of acting on them.
class FakeHost : public UtilityHost {
public:
    explicit FakeHost(std::string folder) : folder_(std::move(folder)) {}
    std::string Folder() const override { return folder_; }
    // The request is logged even when it is set to fail, so a test can tell a refused request from
    // one that was never made.
    ServiceControlResult ControlService(ServiceCommand command, const std::string& name) override {
        log.push_back((command == ServiceCommand::Start ? "start " : "stop ") + name);
        return {serviceWorks, serviceWorks ? "" : "no service"};
    }
    // Goes to the same log as the service requests, so the order between the two kinds can be
    // checked.
    void CloseAll() override { log.push_back("closeall"); }
    std::vector<std::string> log;
    // Set to false to make later service requests fail with the text "no service".
    bool serviceWorks = true;

private:
    std::string folder_;
};

// A switch with a path argument: the temporary folders hold "-", so the
// line form (switches cut at line breaks) carries them.
std::string Line(std::string_view name, const std::string& path) {
    return std::string(name) + " " + path + "\r\n";
}

// gtest builds a new fixture for each test, so database, log and scripted answers start fresh
// every time.
class DispatchTest : public ::testing::Test {
protected:
    TempAppFolder app;
    // Takes its folder from app, which must therefore be declared first: members are initialized
    // in the order of declaration.
    FakeHost host{app.path()};
    ScopedScriptedMessageBox boxes;

    // Gives only the texts, in the order shown; tests that clear boxes between runs see just the
    // boxes of the last run.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& box : boxes->boxes)
            texts.push_back(box.text);
        return texts;
    }
    // Opens its own connection for each count, so it reads what the command left in the database
    // and holds nothing open during the next command.
    std::int64_t Operations() {
        clsDBConnection db(app.path());
        Recordset rs;
        db.rsQuery(rs, "SELECT COUNT(*) FROM Operations");
        return rs.field(0)->toInt64();
    }
    // The row serves as a marker: whether it is still there tells if a reset or restore took
    // place.
    void AddOperation() {
        clsDBConnection db(app.path());
        EXPECT_TRUE(db.dbQuery("INSERT INTO Operations (Name) VALUES ('x')"));
    }
};

TEST_F(DispatchTest, ServiceSwitchesInOrderAndUnknownOnes) {
    // A switch without a name falls back to CronsageService, and a given name replaces it. The
    // unknown switch does not stop the ones after it.
    auto outcome = ProcessCommandLine("/stop /unknown /start MyService /closeall", host);
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"stop CronsageService", "start MyService", "closeall"}));
    // The result is true although a switch failed, while the exit status still reports the
    // failure. The "/start /bogus" run below, where the bad switch comes last, gives false.
    // Callers that care about every switch must use ExitStatus.
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(ExitStatus(outcome), kExitSwitchFailed);
    EXPECT_TRUE(boxes->boxes.empty());

    outcome = ProcessCommandLine("/start /stop", host);
    EXPECT_EQ(ExitStatus(outcome), kExitSuccess);
    host.serviceWorks = false;
    EXPECT_EQ(ExitStatus(ProcessCommandLine("/start", host)), kExitSwitchFailed);
    outcome = ProcessCommandLine("/start /bogus", host);
    EXPECT_FALSE(outcome.result);
    // A line with no switch at all counts as a failure, not as a run with nothing to do.
    EXPECT_EQ(ExitStatus(ProcessCommandLine("", host)), kExitSwitchFailed);
}

TEST_F(DispatchTest, ResetAsksAndReports) {
    AddOperation();
    // The answer must be set before the run, since the question is asked inside
    // ProcessCommandLine.
    boxes->answers = {vbNo};
    auto outcome = ProcessCommandLine("/reset /stop", host);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Are you sure you want to reset the Cronsage database?"}));
    EXPECT_EQ(boxes->boxes[0].title, "Cronsage");
    EXPECT_EQ(boxes->boxes[0].buttons, vbYesNo);
    EXPECT_EQ(boxes->boxes[0].icon, vbQuestion);
    EXPECT_EQ(host.log.size(), 1u); // the later switch still ran
    // Declining the question counts as a failed switch, so a script can tell that no reset took
    // place.
    EXPECT_EQ(ExitStatus(outcome), kExitSwitchFailed);
    EXPECT_EQ(Operations(), 1);

    boxes->boxes.clear();
    boxes->answers = {vbYes};
    EXPECT_EQ(ExitStatus(ProcessCommandLine("/reset", host)), kExitSuccess);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Are you sure you want to reset the Cronsage database?",
                                        "Database reset complete."}));
    EXPECT_EQ(boxes->boxes[1].icon, vbInformation);
    EXPECT_EQ(Operations(), 0);

    // The reset above removed the row, so a new one is needed to show that this run really empties
    // the table.
    AddOperation();
    boxes->boxes.clear();
    // The argument true skips the question and also the closing message, which lets the switch run
    // unattended.
    EXPECT_EQ(ExitStatus(ProcessCommandLine("/reset true", host)), kExitSuccess);
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(Operations(), 0);
}

TEST_F(DispatchTest, NonBooleanArgumentEndsTheRun) {
    AddOperation();
    // "maybe" is no readable boolean, and this ends the whole run: "/stop" is never reached,
    // unlike after a declined reset, where later switches still run. The exit status differs too,
    // so callers can tell the two apart.
    auto outcome = ProcessCommandLine("/reset maybe /stop", host);
    EXPECT_FALSE(outcome.fatalError.empty());
    EXPECT_EQ(ExitStatus(outcome), kExitTopLevelError);
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(Operations(), 1);
}

TEST_F(DispatchTest, BackupAndRestore) {
    // The backup is made while there are no operations, so a successful restore must bring the
    // count back to 0.
    const std::string file = app.path() + "b.madb";
    boxes->answers = {vbYes};
    EXPECT_EQ(ExitStatus(ProcessCommandLine(Line("backup", file), host)), kExitSuccess);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  "Are you sure you want to backup the Cronsage database to\r\n" + file + "?",
                  "Database backup complete."}));
    boxes->boxes.clear();
    // The folder "no" does not exist. The single box expected below shows that the path is checked
    // before the question is asked.
    EXPECT_EQ(ExitStatus(ProcessCommandLine(Line("backup", app.path() + "no/b.madb"), host)),
              kExitSwitchFailed);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"The specified path does not exist."}));
    EXPECT_EQ(boxes->boxes[0].icon, vbExclamation);

    // Added after the backup, this row must vanish with the restore, which shows that a restore
    // replaces the operations and does not add to them.
    AddOperation();
    boxes->boxes.clear();
    boxes->answers = {vbYes};
    EXPECT_EQ(ExitStatus(ProcessCommandLine(Line("restore", file), host)), kExitSuccess);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  "Are you sure you want to restore the Cronsage database from\r\n" + file + "?",
                  "Database restore complete."}));
    EXPECT_EQ(Operations(), 0);

    // A missing file, or none: nothing happens and nothing is shown.
    boxes->boxes.clear();
    EXPECT_EQ(ExitStatus(ProcessCommandLine(Line("restore", file + "x"), host)), kExitSwitchFailed);
    EXPECT_EQ(ExitStatus(ProcessCommandLine("/restore", host)), kExitSwitchFailed);
    EXPECT_TRUE(boxes->boxes.empty());

    // A damaged file: the description, and the database as it was.
    AddOperation();
    // Overwrites the good backup from above, so the same path now holds content that can't be
    // read.
    WriteWholeFile(file, "damaged");
    boxes->answers = {vbYes};
    EXPECT_EQ(ExitStatus(ProcessCommandLine(Line("restore", file), host)), kExitSwitchFailed);
    // The question comes first and the error second, so the content is judged only after the user
    // agreed. The assertion also guards the access to boxes[1] below.
    ASSERT_EQ(boxes->boxes.size(), 2u);
    EXPECT_TRUE(boxes->boxes[1].text.starts_with("Error: ")) << boxes->boxes[1].text;
    // The row added just before is still there, so the failed restore did not empty the table
    // first.
    EXPECT_EQ(Operations(), 1);
}

TEST_F(DispatchTest, SetupSwitchesAreSilent) {
    const std::string installerFile = InstallerBackupFile(app.path());
    EXPECT_EQ(installerFile, app.path() + "installer.madb");
    // No installer file exists yet, so the restore fails, and even that shows no box.
    EXPECT_EQ(ExitStatus(ProcessCommandLine("/setuprestore", host)), kExitSwitchFailed);
    AddOperation();
    EXPECT_EQ(ExitStatus(ProcessCommandLine("/setupbackup", host)), kExitSuccess);
    EXPECT_TRUE(std::filesystem::exists(installerFile));
    EXPECT_EQ(ExitStatus(ProcessCommandLine("/setupreset", host)), kExitSuccess);
    EXPECT_EQ(Operations(), 0);
    // The backup was taken with one row and the reset removed it, so a count of 1 can only come
    // from the installer file. Compacting afterwards must not lose it.
    EXPECT_EQ(ExitStatus(ProcessCommandLine("/setuprestore /compact true", host)), kExitSuccess);
    EXPECT_EQ(Operations(), 1);
    EXPECT_TRUE(boxes->boxes.empty());
}

// At a terminal, whatever goes wrong with the file's content is said on
// standard error, as a missing file is; only the question and the success go
// to standard output.
struct RestoreContentCase {
    const char* name;
    std::string content;
    // A piece of the message, enough to tell which check refused the content.
    const char* reason;
};

void PrintTo(const RestoreContentCase& c, std::ostream* os) {
    *os << c.name;
}

class RestoreContentTest : public ::testing::TestWithParam<RestoreContentCase> {};

TEST_P(RestoreContentTest, ErrorsGoToStandardError) {
    const RestoreContentCase& c = GetParam();
    TempAppFolder app;
    FakeHost host{app.path()};
    // Answers the restore question with yes; otherwise the file's content would not be reached.
    std::istringstream in("y\n");
    std::ostringstream out, err;
    // The message box face is shared by the whole process, so the old one is kept to be put back.
    const auto previous =
        SetMessageBoxFace(std::make_shared<TerminalMessageBoxFace>(in, out, err, true));
    const std::string file = app.path() + "b.madb";
    WriteWholeFile(file, c.content);
    const int status = ExitStatus(ProcessCommandLine(Line("restore", file), host));
    // The terminal face was built on this test's local streams, so it must be replaced before they
    // go out of scope. No fatal assertion may stand between the two calls, as its early return
    // would skip this line.
    SetMessageBoxFace(previous);
    EXPECT_EQ(status, kExitSwitchFailed);
    EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
    EXPECT_EQ(out.str().find("Error"), std::string::npos) << out.str();
}

// An empty file is reported as invalid XML, not as "neither XML nor". Well-formed XML with the
// wrong root gets a reason of its own, so "<a></a>" and the unclosed tag in "<O3><T></O3>" are
// told apart.
INSTANTIATE_TEST_SUITE_P(
    Files, RestoreContentTest,
    ::testing::Values(RestoreContentCase{"NeitherXmlNorHex", "damaged", "neither XML nor"},
                      RestoreContentCase{"NotABackup", "<a></a>", "not a Cronsage backup"},
                      RestoreContentCase{"NotXml", "<O3><T></O3>", "not valid XML"},
                      RestoreContentCase{"Empty", "", "not valid XML"}),
    [](const auto& row) { return std::string(row.param.name); });

struct RunningCase {
    const char* name;
    // How many instances of each program the counter reports as running.
    int manager, service;
    const char* list;
};

void PrintTo(const RunningCase& c, std::ostream* os) {
    *os << c.name;
}

class RunningApplicationsTest : public ::testing::TestWithParam<RunningCase> {};

TEST_P(RunningApplicationsTest, ListFollowsThePrograms) {
    const RunningCase& c = GetParam();
    // Any name other than "Cronsage.exe" is answered with the service's count.
    auto count = [&c](std::string_view name) {
        return name == "Cronsage.exe" ? c.manager : c.service;
    };
    EXPECT_EQ(RunningApplications(count), c.list);
}

// Counts above one make no difference: two managers still give one line. The manager comes before
// the service.
INSTANTIATE_TEST_SUITE_P(
    Programs, RunningApplicationsTest,
    ::testing::Values(RunningCase{"None", 0, 0, ""},
                      RunningCase{"Service", 0, 1, "CronsageSvc (the service)\r\n"},
                      RunningCase{"Both", 2, 1,
                                  "Cronsage (the manager)\r\nCronsageSvc (the service)\r\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// Which programs run is asked of this folder's lock files: holders in another
// folder change nothing.
TEST(RunningApplicationsWarning, ListsTheProgramsOfItsOwnFolder) {
    TempAppFolder folder(false), other(false);
    // These locks stay held until the test ends, so the other folder looks fully in use during
    // each check below.
    clsInstanceLock otherManager(other.path() + std::string(kManagerLockFile));
    clsInstanceLock otherService(other.path() + std::string(kServiceLockFile));
    // The counter is made once, before any lock in this folder is taken, and asked again after
    // each one. The growing list shows that it looks at the lock files at each call and keeps no
    // earlier answer.
    const ProcessCounter count = FolderProgramCounter(folder.path());
    EXPECT_EQ(RunningApplications(count), "");
    clsInstanceLock service(folder.path() + std::string(kServiceLockFile));
    EXPECT_EQ(RunningApplications(count), "CronsageSvc (the service)\r\n");
    clsInstanceLock manager(folder.path() + std::string(kManagerLockFile));
    EXPECT_EQ(RunningApplications(count),
              "Cronsage (the manager)\r\nCronsageSvc (the service)\r\n");
}

// The terminal wait: the list is reprinted as it changes and the wait ends
// when nothing runs any more.
TEST(RunningApplicationsWarning, TerminalWaitEndsWhenNothingRuns) {
    // Only the service query raises passes, so one check of both programs counts as one pass. The
    // manager, asked first, sees 0, 1 and then 2, and so runs for two passes. The service sees 1,
    // 2, 3 and then 4, and so runs for three. The fourth pass finds neither and ends the wait.
    int passes = 0;
    auto shrinking = [&passes](std::string_view name) {
        if (name == "Cronsage.exe") return passes < 2 ? 1 : 0;
        return ++passes < 4 ? 1 : 0;
    };
    std::ostringstream out;
    // With -1 there is no input to read, so only the empty list can end this wait. The short
    // interval keeps the test quick.
    WaitOnTerminal(shrinking, -1, out, std::chrono::milliseconds(1));
    // The second pass finds the same two programs as the first and prints nothing, so the full
    // list appears once and then the service alone.
    EXPECT_EQ(out.str(), std::string(kWarningCaption) + ": " + std::string(kWarningText) +
                             "\n  Cronsage (the manager)\n  CronsageSvc (the service)\n"
                             "  CronsageSvc (the service)\n");
}

// Enter continues at once, while both still run.
TEST(RunningApplicationsWarning, EnterEndsTheTerminalWait) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The line break is in the pipe before the wait begins, so no second thread is needed to press
    // Enter.
    ASSERT_EQ(::write(pipeFds[1], "\n", 1), 1);
    std::ostringstream answered;
    // The counter reports both programs as running for good, so only the input can end this wait;
    // if Enter were ignored, the test would hang.
    WaitOnTerminal([](std::string_view) { return 1; }, pipeFds[0], answered,
                   std::chrono::milliseconds(1));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_NE(answered.str().find("Press Enter"), std::string::npos);
}

} // namespace
} // namespace cronsage
