// The real CronsageSvc, run from a temporary app folder with a fresh database
// and spoken to only as the manager does: rows in Operations and MessageQueue,
// control signals, and the process list. A script procedure that appends a
// line to a file is the probe.
#include "script/clsScriptControl.h"
#include "shared/ErrorReport.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/clsInstanceLock.h"
#include "shared/modProcess.h"
#include "shared/modRunHistory.h"
#include "shared/modServiceControl.h"
#include "tests/support/RowName.h"
#include "tests/support/TempAppFolder.h"

#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <vector>

namespace cronsage {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that does not exist or cannot be opened gives an empty string, not an error. The polling
// tests depend on this, because the probe file and the log may not be there yet when they are
// first read.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Drops the CR of a CR LF line end, so the expected values can be written without it. A
        // final line break adds no empty entry, because getline finds nothing after it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Polls for an effect the service has to show; never a fixed sleep.
template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds timeout = 10s) {
    // The steady clock keeps the deadline independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so it is evaluated at least once, and an effect
    // that is already there costs no sleep. The timeout does not interrupt a condition that is
    // itself slow.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A stand-in for the manager of an app folder: its lock file, held.
class ManagerStandIn {
public:
    explicit ManagerStandIn(const std::string& appFolder)
        : lock_(appFolder + std::string(kManagerLockFile)) {}

private:
    clsInstanceLock lock_;
};

// The script is incomplete by itself: PROBE_FILE and PREFIX are declared in the lines SetScript
// puts in front. Mode 8 with true appends and creates the file if needed, so the order of the
// lines is the order of the runs. The last argument of Run makes the script wait for the program
// to end.
constexpr const char* kJScriptProbe = R"(
function Probe(tag) {
    var fso = new ActiveXObject("Scripting.FileSystemObject");
    var f = fso.OpenTextFile(PROBE_FILE, 8, true);
    f.WriteLine(PREFIX + tag);
    f.Close();
}
function Fail(text) {
    throw new Error("it's broken: " + text);
}
function Spin(text) {
    for (;;) {}
}
function WaitForProgram(text) {
    new ActiveXObject("WScript.Shell").Run("sleep 30", 0, true);
}
)";

// Has the same procedure names and effects as the JScript text, so a test can switch language
// without changing its operations. Fail raises the same words, "it's broken: " and the argument,
// which the tests search for in both languages.
constexpr const char* kVBScriptProbe = R"(
Sub Probe(tag)
    Dim fso, f
    Set fso = CreateObject("Scripting.FileSystemObject")
    Set f = fso.OpenTextFile(PROBE_FILE, 8, True)
    f.WriteLine PREFIX & tag
    f.Close
End Sub
Sub Fail(text)
    Err.Raise 5, "Probe", "it's broken: " & text
End Sub
Sub Spin(text)
    Do
    Loop
End Sub
Sub WaitForProgram(text)
    CreateObject("WScript.Shell").Run "sleep 30", 0, True
End Sub
)";

class ServiceProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallProgram(CRONSAGE_SERVICE_BINARY);
        UseLanguage("JScript");
    }

    // Puts a build of the service into the app folder under the service's name.
    void InstallProgram(const char* binary) {
        // The folder path ends with its separator, so file names are appended directly, here and
        // in the other helpers.
        const std::string program = folder.path() + std::string(kServiceProgram);
        // The old name has to go first, because neither making a hard link nor a plain copy_file
        // replaces an existing file. Removing it drops one link and leaves the build it pointed to
        // untouched.
        fs::remove(program);
        std::error_code ec;
        fs::create_hard_link(binary, program, ec);
        // A hard link cannot cross file systems, so a temporary folder on another one gets a copy.
        // The link call reports through ec and does not throw; the copy does throw if it fails
        // too.
        if (ec) fs::copy_file(binary, program);
    }

    void UseLanguage(const std::string& language) {
        // Set before SetScript, which reads language_ to choose the column and the syntax of the
        // probe it writes.
        language_ = language;
        EXPECT_TRUE(db.dbQuery("UPDATE Settings SET Language = ? WHERE ID = 1;", {language}));
        SetScript("");
    }

    void TearDown() override {
        // Runs before the members are destroyed, so the service has ended before its folder and
        // database connection go. A test that stopped the service itself finds no process here and
        // skips the request.
        if (ServiceProcessId(folder.path()) > 0) {
            const auto stopped = ControlService(ServiceCommand::Stop, folder.path(), kDirect);
            EXPECT_TRUE(stopped.ok) << stopped.description;
        }
    }

    // Replaces the script in the database and does not tell the service; a running one has to be
    // sent kVerbUpdateScript. The prefix goes between quotes unescaped, so it must not hold a
    // quote or, for JScript, a backslash. With the prefix "new:", the call Probe("added") writes
    // "new:added".
    void SetScript(const std::string& prefix) {
        if (language_ == "JScript") {
            EXPECT_TRUE(db.dbQuery("UPDATE Settings SET JScriptText = ? WHERE ID = 1;",
                                   {"var PROBE_FILE = \"" + probeFile() + "\";\nvar PREFIX = \"" +
                                    prefix + "\";\n" + kJScriptProbe}));
        } else {
            EXPECT_TRUE(db.dbQuery("UPDATE Settings SET VBScriptText = ? WHERE ID = 1;",
                                   {"Const PROBE_FILE = \"" + probeFile() +
                                    "\"\nConst PREFIX = \"" + prefix + "\"\n" + kVBScriptProbe}));
        }
    }

    std::string probeFile() const { return folder.path() + "probe.txt"; }
    std::vector<std::string> probes() const { return Lines(ReadFile(probeFile())); }
    std::string log() const { return ReadFile(folder.path() + std::string(kServiceLogFile)); }

    // scheduleType 0 manual, 1 every minute, 2 once; at: the due moment.
    std::int32_t AddOperation(const std::string& proc, const std::string& textArgument,
                              int scheduleType, bool enabled,
                              const QDateTime& at = QDateTime::currentDateTime()) {
        // The due moment is stored as two texts with no seconds: 14:05:40 becomes "2:05 PM". A
        // test that needs an exact moment must therefore pass a whole minute, as NextMinute
        // returns. The name joins the procedure and its argument, such as "Probe manual".
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "(?, ?, ?, 0, 1, ?, ?, ?);",
                       {proc + " " + textArgument, proc, scheduleType,
                        at.date().toString("M/d/yyyy").toStdString(),
                        at.time().toString("h:mm AP").toStdString(), enabled}));
        // Read before the next INSERT, which would replace the last row id with that of the
        // parameter row.
        const auto id = static_cast<std::int32_t>(db.lastInsertRowId());
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                       "VALUES (?, 1, 3, ?);",
                       {id, textArgument}));
        return id;
    }

    void Send(const std::string& text) { EXPECT_TRUE(settings.Message(kServiceReceiver, text)); }
    // Builds the message form of a verb, a colon and the decimal id, so id 7 ends in ":7". Verbs
    // without an id, such as kVerbUpdateScript, go through the other overload.
    void Send(std::string_view verb, std::int32_t id) {
        Send(std::string(verb) + ":" + std::to_string(id));
    }
    // Counts only what is addressed to the service, so reports waiting for the manager do not keep
    // it from being empty.
    bool QueueEmpty() {
        Recordset rs;
        db.rsQuery(rs, "SELECT COUNT(*) AS Cnt FROM MessageQueue WHERE MessageTo = ?;",
                   {kServiceReceiver});
        // If no count could be read, 1 stands in for it, so a failed query looks like a queue that
        // still holds something and WaitFor tries again.
        return rs.field("Cnt").value_or(DbValue(1)).toInt64() == 0;
    }
    // Reads without deleting, so messages add up during a test and the sizes compared against are
    // totals since its start. Ordering by ID puts the newest last, which is why back() gives the
    // latest status.
    std::vector<std::string> ManagerMessages() {
        Recordset rs;
        std::vector<std::string> texts;
        db.rsQuery(rs, "SELECT MessageText FROM MessageQueue WHERE MessageTo = ? ORDER BY ID;",
                   {kManagerReceiver});
        for (; !rs.eof(); rs.moveNext())
            texts.push_back(rs.field(0)->toText());
        return texts;
    }

    // Starts the service as the manager and the utility do. clockOffset: how
    // far ahead of the real clock the service's schedules see the time; only
    // the test build of the program reads it.
    void Start(std::chrono::milliseconds clockOffset = 0ms) {
        // An offset needs the other build of the program, so it is put in place before the start.
        // It stays there for later starts in the same test.
        if (clockOffset != 0ms) {
            InstallProgram(CRONSAGE_SERVICE_TEST_CLOCK_BINARY);
            // The started program gets the offset through the environment it inherits, so the
            // variable has to be set before ControlService runs.
            setenv("CRONSAGE_TEST_CLOCK_OFFSET_MS", std::to_string(clockOffset.count()).c_str(), 1);
        }
        const auto started = ControlService(ServiceCommand::Start, folder.path(), kDirect);
        // Cleared as soon as the start returns, before any assertion can leave the function, so
        // that no later program started by this test process inherits the offset.
        unsetenv("CRONSAGE_TEST_CLOCK_OFFSET_MS");
        // A failed ASSERT here ends this helper and marks the test as failed, but the calling test
        // goes on with its next statement.
        ASSERT_TRUE(started.ok) << started.description << "\n" << log();
        ASSERT_GT(ServiceProcessId(folder.path()), 0) << log();
    }

    // The next whole minute at least `lead` ahead, and the clock offset that
    // makes it due `inSeconds` after the service starts.
    static QDateTime NextMinute(std::chrono::seconds lead = 120s) {
        // Cutting the seconds off moves the time back by up to a minute. With the default lead the
        // result is more than 60 and at most 120 seconds ahead: 10:00:40 plus 120 s is 10:02:40,
        // which becomes 10:02:00, 80 s away.
        QDateTime t = QDateTime::currentDateTime().addSecs(lead.count());
        return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
    }
    static std::chrono::milliseconds OffsetToBeDueIn(const QDateTime& due,
                                                     std::chrono::milliseconds in) {
        // The offset is the real distance to the due moment less the wanted delay. With due 80 s
        // away and 2500 ms wanted it is 77500 ms. The delay counts from this call, so the time the
        // service takes to start is part of it.
        return std::chrono::milliseconds(QDateTime::currentDateTime().msecsTo(due)) - in;
    }

    static constexpr ServiceControlOptions kDirect{false, 10s, 20s};
    std::string language_;
    // The order of these members matters: db is built from the folder's path and settings from db.
    // Destruction runs the other way, so the connection closes before the folder object goes.
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};
};

// The paths that go through the script engine, in both languages.
class ServiceLanguageTest : public ServiceProcessTest,
                            public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // The base puts the program in place and selects JScript; the row's language then replaces
        // that choice. For VBScript both script columns end up filled, and the Language setting
        // decides between them.
        ServiceProcessTest::SetUp();
        UseLanguage(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(BothLanguages, ServiceLanguageTest,
                         ::testing::Values("VBScript", "JScript"), RowNameOfText());

TEST_P(ServiceLanguageTest, RunsOnRequestAndOnScheduleButNeverWhenDisabled) {
    const QDateTime due = NextMinute();
    const auto manual = AddOperation("Probe", "manual", 0, true);
    // Has two reasons to run, the due moment and the request sent below, and must follow neither
    // because it is disabled.
    const auto disabled = AddOperation("Probe", "disabled", 2, false, due);
    AddOperation("Probe", "set", 2, true, due);
    AddOperation("Probe", "every", 1, true, due);
    // All scheduled rows share one due moment, 2.5 s from here. The next moment of the
    // every-minute row lies a further minute on, beyond the 15 s wait, so it too writes one line.
    Start(OffsetToBeDueIn(due, 2500ms));

    Send(kVerbStartOperation, manual);
    Send(kVerbStartOperation, disabled);
    ASSERT_TRUE(WaitFor([&] { return probes().size() >= 3; }, 15s)) << log();
    // The request for the disabled operation must have been taken before the lines are compared;
    // otherwise its absence would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return QueueEmpty(); }));
    auto lines = probes();
    // The requested run and the two scheduled ones may come in different orders, so the lines are
    // sorted. Comparing the whole list also rules out a second run of one of them.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"every", "manual", "set"})) << log();
    EXPECT_NE(log().find("run operation"), std::string::npos);
}

// The program itself, stopped and started three hours later (its clock moved
// ahead): the moments between are recorded as one gap, and the operation
// that asks for it runs once, late.
TEST_F(ServiceProcessTest, MomentsMissedWhileStoppedAreRecordedAndMadeUpOnce) {
    const auto id = AddOperation("Probe", "missed", 1, true, QDateTime::currentDateTime());
    // This is the setting by which the operation asks for a missed run to be made up.
    EXPECT_TRUE(db.dbQuery("UPDATE Operations SET MissedRuns = 1 WHERE ID = ?;", {id}));
    Start();
    // Stopping sooner could leave no due state in the database, and then the next start would have
    // nothing to measure the gap from.
    ASSERT_TRUE(WaitFor([&] { return !ReadDueStates(db).empty(); })) << log();
    const auto stopped = ControlService(ServiceCommand::Stop, folder.path(), kDirect);
    ASSERT_TRUE(stopped.ok) << stopped.description;
    // The first start may already have run the operation if a minute turned meanwhile, so the
    // count is remembered and not taken to be zero.
    const std::size_t before = probes().size();

    Start(std::chrono::hours(3));
    // Reads the history again on each call, so it can be polled while the service is still adding
    // rows.
    const auto kinds = [&](RunOutcome outcome) {
        const auto runs = ReadRunHistory(db, id);
        return std::count_if(runs.begin(), runs.end(),
                             [&](const RunRecord& run) { return ClassifyRun(run) == outcome; });
    };
    ASSERT_TRUE(WaitFor([&] { return kinds(RunOutcome::Late) == 1; }, 15s)) << log();
    // Three hours of an every-minute schedule hold about 180 moments, yet they must give a single
    // Missed row beside the single Late run.
    EXPECT_EQ(kinds(RunOutcome::Missed), 1);
    const auto runs = ReadRunHistory(db, id);
    const auto missed = std::find_if(runs.begin(), runs.end(), [](const RunRecord& run) {
        return ClassifyRun(run) == RunOutcome::Missed;
    });
    ASSERT_NE(missed, runs.end());
    // Searching backwards from position 0 can match only at the start, so this requires the
    // description to begin with the word.
    EXPECT_EQ(missed->description.rfind("Missed ", 0), 0u) << missed->description;
    EXPECT_NE(missed->description.find(" runs between "), std::string::npos);
    EXPECT_NE(missed->description.find(std::string(kMissedServiceStopped)), std::string::npos);
    // A lower bound, because a regular run of the every-minute schedule may come in addition to
    // the one made up.
    EXPECT_GE(probes().size(), before + 1);
}

TEST_F(ServiceProcessTest, GarbageMessagesLeaveItRunning) {
    const auto manual = AddOperation("Probe", "alive", 0, true);
    Start();
    // Covers ids that are not whole numbers, a missing id, an unknown verb, empty text and a
    // well-formed id that no operation has.
    for (const char* garbage :
         {"startoperation:abc", "startoperation:99999", "startoperation:", "updateoperation:1.5",
          "removeoperation:x", "no such verb", "", ":::", "updatescript:extra"})
        Send(garbage);
    // Sent after the garbage, so its run shows that the service still takes messages. The single
    // probe line shows that none of the others started the operation.
    Send(kVerbStartOperation, manual);
    ASSERT_TRUE(WaitFor([&] { return probes().size() == 1; })) << log();
    EXPECT_EQ(probes(), std::vector<std::string>{"alive"});
    EXPECT_TRUE(QueueEmpty());
}

TEST_P(ServiceLanguageTest, UpdateRearmsRemoveStopsAndScriptChangesTakeEffect) {
    const QDateTime due = NextMinute();
    const auto later = AddOperation("Probe", "rearmed", 2, false, due);
    const auto removed = AddOperation("Probe", "removed", 2, true, due);
    // Four seconds leave room for the update and remove messages to be taken before the shared due
    // moment.
    Start(OffsetToBeDueIn(due, 4000ms));

    // The row changes first and the message follows, because the message carries just the id and
    // the new values are in the database.
    EXPECT_TRUE(db.dbQuery("UPDATE Operations SET Enabled = 1 WHERE ID = ?;", {later}));
    Send(kVerbUpdateOperation, later);
    // The row of this operation stays in the table, enabled and due, so it is the message alone
    // that must keep it from running.
    Send(kVerbRemoveOperation, removed);
    ASSERT_TRUE(WaitFor([&] { return !probes().empty(); }, 15s)) << log();

    // A new operation is loaded at once; the new script is used at once.
    const auto added = AddOperation("Probe", "added", 0, true);
    // The script is replaced in the database before kVerbUpdateScript, and that message goes ahead
    // of the start request. The line "new:added" therefore depends on messages being handled in
    // the order sent.
    SetScript("new:");
    Send(kVerbUpdateOperation, added);
    Send(std::string(kVerbUpdateScript));
    Send(kVerbStartOperation, added);
    ASSERT_TRUE(WaitFor([&] { return probes().size() >= 2; })) << log();
    ASSERT_TRUE(WaitFor([&] { return QueueEmpty(); }));
    // Not sorted, since the first line was waited for before the second run was requested. The
    // absence of "removed" shows that its timer was dropped.
    EXPECT_EQ(probes(), (std::vector<std::string>{"rearmed", "new:added"})) << log();
}

TEST_F(ServiceProcessTest, PauseEmptiesAndContinueRearmsWithStatusForTheManager) {
    const auto op = AddOperation("Probe", "x", 0, true);
    Start();
    {
        // The block limits the manager's life: the first pause and the resume happen while its
        // lock is held, the second pause after it is released.
        ManagerStandIn manager(folder.path());
        ASSERT_TRUE(ControlService(ServiceCommand::Pause, folder.path(), kDirect).ok);
        ASSERT_TRUE(WaitFor([&] { return !ManagerMessages().empty(); })) << log();
        EXPECT_EQ(ManagerMessages(), std::vector<std::string>{"status:paused"});

        // While paused nothing is loaded: these are taken and change nothing.
        Send(kVerbStartOperation, op);
        Send(kVerbUpdateOperation, op);
        Send(kVerbStartOperation, op);
        Send(kVerbRemoveOperation, op);
        ASSERT_TRUE(WaitFor([&] { return QueueEmpty(); })) << log();
        EXPECT_TRUE(probes().empty());

        ASSERT_TRUE(ControlService(ServiceCommand::Continue, folder.path(), kDirect).ok);
        ASSERT_TRUE(WaitFor([&] { return ManagerMessages().size() == 2; })) << log();
        EXPECT_EQ(ManagerMessages().back(), "status:resumed");
        // The start requests sent during the pause were used up, so the one line that follows
        // comes from this request.
        Send(kVerbStartOperation, op);
        ASSERT_TRUE(WaitFor([&] { return probes().size() == 1; })) << log();
    }
    // Clears the two status messages, so that whatever is found after the second pause could only
    // come from it.
    EXPECT_TRUE(db.dbQuery("DELETE FROM MessageQueue;"));
    ASSERT_TRUE(ControlService(ServiceCommand::Pause, folder.path(), kDirect).ok);
    // The first and last places of the word differ once it occurs twice. The first pause alone
    // would give the same position for both, so this waits for the second to be logged.
    ASSERT_TRUE(WaitFor([&] { return log().find("paused") != log().rfind("paused"); })) << log();
    // Without a manager of this folder nobody is told, whatever runs elsewhere.
    EXPECT_TRUE(ManagerMessages().empty());

    // Stop while paused ends it cleanly.
    const auto stopped = ControlService(ServiceCommand::Stop, folder.path(), kDirect);
    EXPECT_TRUE(stopped.ok) << stopped.description;
    EXPECT_EQ(ServiceProcessId(folder.path()), 0);
    EXPECT_NE(log().find("stopped"), std::string::npos);
}

TEST_P(ServiceLanguageTest, FailingProcedureSendsOneReportThatReadsBackExactly) {
    // Holds both kinds of quote, so the statement the service builds is right only if it follows
    // the quoting rules of the language: backslashes in JScript, doubled quotes in VBScript.
    const auto op = AddOperation("Fail", "it's \"x\"", 0, true);
    Start();
    ManagerStandIn manager(folder.path());
    Send(kVerbStartOperation, op);
    ASSERT_TRUE(WaitFor([&] { return !ManagerMessages().empty(); })) << log();
    ASSERT_TRUE(WaitFor([&] { return QueueEmpty(); }));
    const auto messages = ManagerMessages();
    ASSERT_EQ(messages.size(), 1u);

    // What the engine reports for the same statement in this process.
    const std::string statement =
        language_ == "JScript" ? "Fail(\"it\\'s \\\"x\\\"\");" : "Fail \"it's \"\"x\"\"\"";
    // A second engine in the test process runs the same code and statement to supply the expected
    // values, so no engine error number or text is written into the test.
    clsScriptControl engine;
    engine.SetLanguage(language_);
    ASSERT_TRUE(engine.AddCode(settings.GetSetting(language_ + "Text").toText()));
    ASSERT_FALSE(engine.ExecuteStatement(statement));
    // Refers to the engine's own error object, so nothing more may be run on the engine before the
    // comparison.
    const auto& e = engine.Error();
    const auto report = ErrorReport::Parse(messages.front());
    ASSERT_TRUE(report.has_value()) << messages.front();
    // All six parts must survive being written to the queue and parsed again, including the quotes
    // in the statement and description.
    EXPECT_EQ(*report,
              (ErrorReport{statement, e.number, e.line, e.column, e.source, e.description}));
    EXPECT_NE(report->description.find("it's"), std::string::npos);
}

TEST_F(ServiceProcessTest, FailureWithoutManagerGoesToTheLog) {
    const auto op = AddOperation("Fail", "logged", 0, true);
    TempAppFolder elsewhere(false);
    ManagerStandIn otherManager(elsewhere.path());
    Start();
    Send(kVerbStartOperation, op);
    // Either outcome ends the wait, so a report sent the wrong way fails at the next check and not
    // by a timeout.
    const auto reported = [&] {
        const std::string text = log();
        return text.find("An error occurred") != std::string::npos ||
               text.find("reported to the manager") != std::string::npos;
    };
    ASSERT_TRUE(WaitFor(reported)) << log();
    // A manager of another folder changes nothing: the report goes to the log.
    EXPECT_EQ(log().find("reported to the manager"), std::string::npos) << log();
    EXPECT_TRUE(ManagerMessages().empty());
    EXPECT_EQ(log().find("qzvlopa"), std::string::npos) << "never the password";
}

// An endless procedure, or one blocked waiting for a program, no longer
// holds the service: a stop request ends the run with an error the manager
// shows, then the service stops.
class ServiceStopTest : public ServiceProcessTest,
                        public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {
protected:
    void SetUp() override {
        ServiceProcessTest::SetUp();
        UseLanguage(std::get<0>(GetParam()));
    }
};

// Combine pairs each language with each way of not returning, which gives four tests.
INSTANTIATE_TEST_SUITE_P(BothLanguages, ServiceStopTest,
                         ::testing::Combine(::testing::Values("VBScript", "JScript"),
                                            ::testing::Values("Spin", "WaitForProgram")),
                         [](const auto& row) {
                             // Builds names such as VBScript_Spin; the two parts are joined by an
                             // underscore because GoogleTest does not accept other punctuation in
                             // a test name.
                             return std::string(std::get<0>(row.param)) + "_" +
                                    std::get<1>(row.param);
                         });

TEST_P(ServiceStopTest, StopRequestEndsARunningProcedure) {
    const auto op = AddOperation(std::get<1>(GetParam()), "forever", 0, true);
    Start();
    ManagerStandIn manager(folder.path());
    Send(kVerbStartOperation, op);
    // Waits until the run has been logged. A stop sent earlier might reach the service while the
    // request was still in the queue, and no running procedure would be ended.
    ASSERT_TRUE(WaitFor([&] { return log().find("run operation") != std::string::npos; })) << log();
    const auto stopped = ControlService(ServiceCommand::Stop, folder.path(), kDirect);
    ASSERT_TRUE(stopped.ok) << stopped.description << "\n" << log();
    // Read without polling: the report must already be in the queue when the stop request returns,
    // since no service is left to write it later.
    const auto messages = ManagerMessages();
    ASSERT_EQ(messages.size(), 1u) << log();
    const auto report = ErrorReport::Parse(messages.front());
    ASSERT_TRUE(report.has_value()) << messages.front();
    // The same number marks a run ended by RunTimeLimit; the description tells the two causes
    // apart.
    EXPECT_EQ(report->number, 18);
    EXPECT_EQ(report->description, "the service was stopped while the procedure ran");
}

// RunTimeLimit ends a run that passes it and the next message runs.
TEST_P(ServiceLanguageTest, RunPastTheTimeLimitEndsAndTheServiceGoesOn) {
    // Written before the start, so the limit is in place for the first run and no reload is
    // needed.
    folder.writeConfig("RunTimeLimit = 1\n");
    const auto spin = AddOperation("Spin", "forever", 0, true);
    const auto after = AddOperation("Probe", "after", 0, true);
    Start();
    ManagerStandIn manager(folder.path());
    Send(kVerbStartOperation, spin);
    // Queued behind a procedure that does not return by itself, so its probe line can appear only
    // once the limit has ended that run.
    Send(kVerbStartOperation, after);
    ASSERT_TRUE(WaitFor([&] { return probes().size() == 1; }, 15s)) << log();
    EXPECT_EQ(probes(), std::vector<std::string>{"after"});
    const auto messages = ManagerMessages();
    ASSERT_EQ(messages.size(), 1u) << log();
    const auto report = ErrorReport::Parse(messages.front());
    ASSERT_TRUE(report.has_value()) << messages.front();
    EXPECT_EQ(report->number, 18);
    EXPECT_NE(report->description.find("time limit of 1 seconds (RunTimeLimit"), std::string::npos)
        << report->description;
}

// A script that does not load is reported once, where it fails, and the
// next run does not add a misleading error of its own.
TEST_P(ServiceLanguageTest, ScriptThatDoesNotLoadIsReportedOnceWithItsPosition) {
    const auto op = AddOperation("Probe", "never", 0, true);
    Start();
    ManagerStandIn manager(folder.path());
    EXPECT_TRUE(db.dbQuery("UPDATE Settings SET " + language_ + "Text = ? WHERE ID = 1;",
                           {language_ == "JScript" ? "function ok() {}\nfunction broken( {\n}"
                                                   : "Sub Ok()\nEnd Sub\nSub Broken(\nEnd Sub"}));
    Send(std::string(kVerbUpdateScript));
    ASSERT_TRUE(WaitFor([&] { return !ManagerMessages().empty(); })) << log();
    // Requests a run while no usable script is loaded. The log has to give the reason, and the
    // number of manager messages must stay at one.
    Send(kVerbStartOperation, op);
    ASSERT_TRUE(WaitFor([&] { return log().find("the script did not load") != std::string::npos; }))
        << log();
    const auto messages = ManagerMessages();
    ASSERT_EQ(messages.size(), 1u) << log();
    const auto report = ErrorReport::Parse(messages.front());
    ASSERT_TRUE(report.has_value()) << messages.front();
    EXPECT_EQ(report->line, language_ == "JScript" ? 2 : 3) << messages.front();
    // The JScript engine gives no column for a compilation error.
    if (language_ == "VBScript") {
        EXPECT_GT(report->column, 0) << messages.front();
    }
    EXPECT_NE(report->source.find("compilation error"), std::string::npos) << report->source;
    EXPECT_TRUE(probes().empty());
}

// Runs the program directly and waits for it.
struct Finished {
    // Stays -1 for a program that did not exit normally, which keeps a crash apart from the exit
    // codes the tests expect.
    int exitCode = -1;
    std::string errorOutput;
    std::string output;
};
Finished RunProgram(const std::string& program, const QStringList& args,
                    const std::string& unitDir) {
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    // Sends the unit file of install and uninstall to a directory of the test's own, where the
    // tests can look for it.
    env.insert("CRONSAGE_UNIT_DIR", QString::fromStdString(unitDir));
    process.setProcessEnvironment(env);
    process.start(QString::fromStdString(program), args);
    process.waitForFinished(10000);
    // The values follow the order of the members, with the error output before the standard
    // output. Both are strings, so exchanging them would still compile.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError().toStdString(),
            process.readAllStandardOutput().toStdString()};
}

struct SecondStartCase {
    const char* what;
    QStringList arguments;
    bool unitWritten; // install still writes the unit; the data stays the running service's
};

void PrintTo(const SecondStartCase& row, std::ostream* os) {
    *os << row.what;
}

class ServiceSecondStartTest : public ServiceProcessTest,
                               public ::testing::WithParamInterface<SecondStartCase> {};

TEST_P(ServiceSecondStartTest, EndsAtOnceWhateverItsCommandLine) {
    Start();
    const std::string program = folder.path() + std::string(kServiceProgram);
    const std::string units = folder.path() + "units";
    const auto second = RunProgram(program, GetParam().arguments, units);
    EXPECT_EQ(second.exitCode, 0);
    // Install may print something on standard error, so silence is required only of the rows that
    // write no unit.
    if (!GetParam().unitWritten) {
        EXPECT_EQ(second.errorOutput, "");
    }
    EXPECT_EQ(fs::exists(units + "/" + std::string(kServiceName) + ".service"),
              GetParam().unitWritten);
    // The first process must still be there: the second start may neither replace it nor end it.
    EXPECT_GT(ServiceProcessId(folder.path()), 0);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ServiceSecondStartTest,
                         ::testing::Values(SecondStartCase{"run", {}, false},
                                           SecondStartCase{"unknown words", {"now"}, false},
                                           SecondStartCase{"install", {"install", "0"}, true}),
                         RowNameOfWhat());

// The run of one operation for "cronsagectl run --here" records the row the
// service records for the same operation.
TEST_P(ServiceLanguageTest, RunOnceRecordsTheRowTheServiceRecords) {
    const auto fine = AddOperation("Probe", "it's fine", 0, true);
    const auto failing = AddOperation("Fail", "once", 0, true);
    Start();
    Send(kVerbStartOperation, fine);
    Send(kVerbStartOperation, failing);
    // Both rows of the service must exist before the program is run directly, so that exactly two
    // rows per operation are there at the end.
    ASSERT_TRUE(WaitFor(
        [&] {
            return ReadRunHistory(db, fine).size() == 1 && ReadRunHistory(db, failing).size() == 1;
        },
        15s))
        << log();
    const std::string program = folder.path() + std::string(kServiceProgram);
    const std::string units = folder.path() + "units";
    const QString data = QString::fromStdString(folder.path());
    const auto ranFine =
        RunProgram(program, {"--run-once", QString::number(fine), "--data", data}, units);
    EXPECT_EQ(ranFine.exitCode, 0) << ranFine.errorOutput;
    const auto ranFailing =
        RunProgram(program, {"--run-once", QString::number(failing), "--data", data}, units);
    // The exit code tells the outcomes apart: 0 for a run that succeeded, 3 for a procedure that
    // failed, and 1 below for an id without an operation.
    EXPECT_EQ(ranFailing.exitCode, 3) << ranFailing.errorOutput;
    EXPECT_NE(ranFailing.errorOutput.find("it's broken: once"), std::string::npos)
        << ranFailing.errorOutput;
    EXPECT_EQ(RunProgram(program, {"--run-once", "99999", "--data", data}, units).exitCode, 1);
    for (const auto id : {fine, failing}) {
        const auto runs = ReadRunHistory(db, id);
        ASSERT_EQ(runs.size(), 2u);
        // One row comes from the service and one from the direct run, and since they are compared
        // with each other their order does not matter. Times are left out, as the runs happened at
        // different moments.
        EXPECT_EQ(runs[0].operationId, runs[1].operationId);
        EXPECT_EQ(runs[0].number, runs[1].number);
        EXPECT_EQ(runs[0].description, runs[1].description);
        EXPECT_EQ(runs[0].procedure, runs[1].procedure);
    }
    // Two rows that both lacked the error would also be equal, so the failure itself is required
    // here.
    EXPECT_NE(ReadRunHistory(db, failing).front().number, 0);
}
TEST_F(ServiceProcessTest, InformationOptionsAreAnsweredWhileTheServiceRuns) {
    Start();
    const std::string program = folder.path() + std::string(kServiceProgram);
    const std::string units = folder.path() + "units";
    struct Case {
        QStringList args;
        int exitCode;
        std::string output;      // what standard output starts with
        std::string errorOutput; // what standard error starts with
    };
    // The second row puts -h behind a valid install command: help must win, and the missing units
    // directory below shows that install did nothing.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: CronsageSvc [COMMAND]\n", ""},
        {{"install", "1", "-h"}, 0, "Usage: CronsageSvc [COMMAND]\n", ""},
        {{"--version"}, 0, "CronsageSvc (Cronsage) ", ""},
        {{"--hlep"}, 2, "", "CronsageSvc: unrecognized option '--hlep'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto run = RunProgram(program, c.args, units);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.output.starts_with(c.output)) << run.output;
        EXPECT_TRUE(run.errorOutput.starts_with(c.errorOutput)) << run.errorOutput;
        // Every text starts with an empty string, so the prefix checks alone would accept
        // unexpected output. These two lines require a stream to be silent where the row expects
        // nothing.
        EXPECT_EQ(run.output.empty(), c.output.empty());
        EXPECT_EQ(run.errorOutput.empty(), c.errorOutput.empty());
    }
    EXPECT_NE(RunProgram(program, {"--help"}, units).output.find(folder.path() + "Help/index.htm"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(units)) << "no command was carried out";
    EXPECT_GT(ServiceProcessId(folder.path()), 0) << "the running service is untouched";
}

TEST_F(ServiceProcessTest, InstallAndUninstallFromTheCommandLine) {
    const std::string program = folder.path() + std::string(kServiceProgram);
    const std::string units = folder.path() + "units";
    const std::string unitFile = units + "/" + std::string(kServiceName) + ".service";

    // The argument must be a number; with anything else the command has to fail before a unit file
    // is written.
    const auto bad = RunProgram(program, {"install", "x"}, units);
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.errorOutput.find("Type mismatch"), std::string::npos) << bad.errorOutput;
    EXPECT_FALSE(fs::exists(unitFile));

    // The command is also accepted with a leading slash, while uninstall below is given without
    // one.
    EXPECT_EQ(RunProgram(program, {"/install", "1"}, units).exitCode, 0);
    // The path in the unit is quoted, so a folder name with spaces would remain one word.
    EXPECT_NE(ReadFile(unitFile).find("ExecStart=\"" + program + "\""), std::string::npos);
    EXPECT_EQ(RunProgram(program, {"uninstall"}, units).exitCode, 0);
    EXPECT_FALSE(fs::exists(unitFile));
}

TEST(ServiceProgram, ShipsWithoutTheTestClock) {
    const std::string shipped = ReadFile(CRONSAGE_SERVICE_BINARY);
    // ReadFile gives an empty string for a file it cannot open, and the search below would then
    // succeed without having looked at a program.
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(shipped.find("CRONSAGE_TEST_CLOCK_OFFSET_MS"), std::string::npos);
    // The counterpart of the check above: the name can be found in a build that reads it, so its
    // absence from the other build means something.
    EXPECT_NE(ReadFile(CRONSAGE_SERVICE_TEST_CLOCK_BINARY).find("CRONSAGE_TEST_CLOCK_OFFSET_MS"),
              std::string::npos)
        << "the test build reads it";
}

// A folder without cronsage.mdb is an installation, whose data lives
// elsewhere: a portable folder's database that cannot be opened is the
// startup error here.
TEST(ServiceStart, UnusableDatabaseEndsWithTheStartupError) {
    TempAppFolder folder(false);
    // The temporary stream closes at the end of this statement, so all 4096 bytes are in the file
    // before the service starts.
    std::ofstream(folder.databasePath(), std::ios::binary) << std::string(4096, 'x');
    fs::copy_file(CRONSAGE_SERVICE_BINARY, folder.path() + std::string(kServiceProgram));
    const auto started =
        ControlService(ServiceCommand::Start, folder.path(), ServiceControlOptions{false, 10s, 5s});
    EXPECT_FALSE(started.ok);
    EXPECT_NE(started.description.find("exit status 1"), std::string::npos) << started.description;
    const std::string log = ReadFile(folder.path() + std::string(kServiceLogFile));
    // The log has to name the file that could not be used, while the starter's description gives
    // the exit status.
    EXPECT_NE(log.find("cronsage.mdb"), std::string::npos) << log;
    EXPECT_EQ(ServiceProcessId(folder.path()), 0);
}

// On a full disk the log stays empty: the reason reaches the starter, which
// says it on standard error, through the status the service sends.
TEST(ServiceStart, ReasonReachesTheStarterWhenTheLogCannotBeWritten) {
    TempAppFolder folder(false);
    // A portable folder (it holds cronsage.mdb) whose database cannot be used.
    std::ofstream(folder.databasePath(), std::ios::binary) << std::string(4096, 'x');
    fs::copy_file(CRONSAGE_SERVICE_BINARY, folder.path() + std::string(kServiceProgram));
    // Opening /dev/full works but writing to it fails with "no space left", which imitates a full
    // disk without filling one.
    fs::create_symlink("/dev/full", folder.path() + std::string(kServiceLogFile));
    const auto started =
        ControlService(ServiceCommand::Start, folder.path(), ServiceControlOptions{false, 10s, 5s});
    EXPECT_FALSE(started.ok);
    // The database is named in the starter's description itself, since nothing could be read back
    // from the log.
    EXPECT_NE(started.description.find("cronsage.mdb"), std::string::npos) << started.description;
}

} // namespace
} // namespace cronsage
