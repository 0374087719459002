// The manager's start: one copy per app folder, and a database that cannot
// serve it is a start failure with the reason, never the password.
#include "manager/modMain.h"

#include "manager/clsRaiseChannel.h"
#include "manager/frmMain.h"
#include "shared/clsDBConnection.h"
#include "shared/clsInstanceLock.h"
#include "shared/modConfig.h"
#include "shared/modMessageBox.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace cronsage {
namespace {

// Starts the manager against temporary app folders, first inside the test process and then as the
// real program. A start yields a status and fills a ManagerProgram with its database, window and
// raise channel; the tests check which of these exist after a failure, a first start and a
// repeated one. The folder's lock decides who runs, and its socket carries the request of a later
// start to the running window. The seams built here keep the in-process starts away from the real
// service and from popup menus. Further tests cover the command line, both as a function and
// through the program's output and exit codes.
ManagerSeams QuietSeams() {
    ManagerSeams seams;
    seams.serviceRunning = [] { return false; };
    seams.controlService = [](ServiceCommand) { return ServiceControlResult{true, ""}; };
    seams.popupMenu = [](QMenu&, const QPoint&) {};
    return seams;
}

// Each value is one way to spoil the folder before the start; the switch in the test does the
// spoiling.
enum class Damage { Missing, WrongPassword, NotADatabase, NoSettingsRow };

struct FailureCase {
    const char* name;
    Damage damage;
    // A part of the message that must appear, not the whole text.
    const char* reason;
};

class StartFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StartFailureTest, SaysWhyWithoutThePasswordAndShowsNoWindow) {
    const std::string secret = "right-secret";
    // For Missing the first argument is false, which is why its branch below has nothing left to
    // do.
    TempAppFolder folder(GetParam().damage != Damage::Missing, secret);
    switch (GetParam().damage) {
    case Damage::Missing:
        break;
    case Damage::WrongPassword:
        // The wrong password contains "secret" just like the right one, so the single search at
        // the end of the test catches either of them in the message.
        folder.writeConfig("DatabasePassword=wrong-secret\n");
        break;
    case Damage::NotADatabase:
        // The temporary stream is closed at the end of this statement, so the 4096 bytes are on
        // file before the manager opens it.
        std::ofstream(folder.databasePath(), std::ios::trunc) << std::string(4096, 'x');
        break;
    // The braces end the life of the connection before the start, so the manager does not meet a
    // database still held by the test.
    case Damage::NoSettingsRow: {
        clsDBConnection db(folder.path());
        EXPECT_TRUE(db.dbQuery("DELETE FROM Settings;"));
        break;
    }
    }
    // Has to be in place before the start: the failure is reported through a message box, and this
    // records the request for the checks below.
    ScopedScriptedMessageBox boxes;
    ManagerProgram program;
    EXPECT_EQ(StartManager(folder.path(), QuietSeams(), program), ManagerStart::Failed);
    EXPECT_EQ(program.window, nullptr);
    // An ASSERT, because the next line takes element 0.
    ASSERT_EQ(boxes->boxes.size(), 1u);
    const MessageBoxRequest& box = boxes->boxes[0];
    EXPECT_EQ(box.title, "Cronsage");
    EXPECT_EQ(box.icon, vbExclamation);
    EXPECT_NE(box.text.find(DatabasePath(folder.path())), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(GetParam().reason), std::string::npos) << box.text;
    EXPECT_EQ(box.text.find("secret"), std::string::npos) << box.text;
}

// The first three fail on opening and share one reason. Without its settings row the database
// opens well and the start fails one step later, with a reason of its own.
INSTANTIATE_TEST_SUITE_P(
    Databases, StartFailureTest,
    ::testing::Values(FailureCase{"Missing", Damage::Missing, "cannot be opened"},
                      FailureCase{"WrongPassword", Damage::WrongPassword, "cannot be opened"},
                      FailureCase{"NotADatabase", Damage::NotADatabase, "cannot be opened"},
                      FailureCase{"NoSettingsRow", Damage::NoSettingsRow, "has no settings row"}),
    [](const auto& row) { return std::string(row.param.name); });

// Both starts happen in this one process, so the second has to be turned away even though the pid
// in the lock file is its own.
TEST(StartManager, SecondCopyEndsSilentlyAndTheFirstKeepsItsWindow) {
    TempAppFolder folder;
    ScopedScriptedMessageBox boxes;
    ManagerProgram first;
    ASSERT_EQ(StartManager(folder.path(), QuietSeams(), first), ManagerStart::Started);
    EXPECT_TRUE(first.window->isVisible());
    // The folder path ends with a slash, so the file name is appended directly. The pid is
    // expected as decimal text at the start of the file.
    std::ifstream lock(folder.path() + std::string(kManagerLockFile));
    long pid = 0;
    lock >> pid;
    EXPECT_EQ(pid, ::getpid());

    // A separate ManagerProgram, so that what the refused start leaves empty can be told from what
    // the first one holds; the first stays in scope and keeps running.
    ManagerProgram second;
    EXPECT_EQ(StartManager(folder.path(), QuietSeams(), second), ManagerStart::AlreadyRunning);
    EXPECT_EQ(second.window, nullptr);
    EXPECT_EQ(second.db, nullptr) << "the second copy does not even open the database";
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_TRUE(first.window->isVisible());
}

// A second start for the folder brings the running window up (here from
// minimized) and ends; the running manager answers on its folder's socket.
TEST(StartManager, SecondStartRaisesTheRunningWindow) {
    TempAppFolder folder;
    ScopedScriptedMessageBox boxes;
    ManagerProgram first;
    ASSERT_EQ(StartManager(folder.path(), QuietSeams(), first), ManagerStart::Started);
    ASSERT_TRUE(first.raiser && first.raiser->Listening()) << first.raiser->Error().toStdString();
    EXPECT_TRUE(QFile::exists(clsRaiseChannel::SocketPath(folder.path())));
    first.window->showMinimized();
    ASSERT_TRUE(first.window->isMinimized());

    ManagerProgram second;
    EXPECT_EQ(StartManager(folder.path(), QuietSeams(), second), ManagerStart::AlreadyRunning);
    // The refused start makes no channel of its own; otherwise it would compete for the socket of
    // the running manager.
    EXPECT_EQ(second.raiser, nullptr);
    // The first manager lives in this same thread, so its channel only gets the request while
    // events are processed; qWaitFor does that until the count is 1 or 10 seconds have passed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.raiser->Requests() == 1; }, 10000));
    EXPECT_FALSE(first.window->isMinimized());
    EXPECT_TRUE(first.window->isVisible());
    EXPECT_TRUE(boxes->boxes.empty());
}

// Each folder is its own instance: two run side by side, and a second start
// for one raises that one only.
TEST(StartManager, ManagersOfTwoFoldersRunSideBySide) {
    TempAppFolder one;
    TempAppFolder two;
    ScopedScriptedMessageBox boxes;
    ManagerProgram first;
    ManagerProgram other;
    ASSERT_EQ(StartManager(one.path(), QuietSeams(), first), ManagerStart::Started);
    ASSERT_EQ(StartManager(two.path(), QuietSeams(), other), ManagerStart::Started);
    EXPECT_NE(clsRaiseChannel::SocketPath(one.path()), clsRaiseChannel::SocketPath(two.path()));
    ASSERT_TRUE(other.raiser->Listening());

    ManagerProgram again;
    EXPECT_EQ(StartManager(two.path(), QuietSeams(), again), ManagerStart::AlreadyRunning);
    // Waiting for the addressed manager comes first; only then does a count of 0 at the other one
    // mean anything.
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.raiser->Requests() == 1; }, 10000));
    // One more round of events, so a request that went astray to the first manager would be
    // counted before the check for 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(first.raiser->Requests(), 0);
    EXPECT_TRUE(first.window->isVisible());
}

// A manager that ended without removing its socket leaves the file; the next
// one (it holds the lock) listens there all the same. Without a running
// manager, nobody answers and the ask says so.
TEST(RaiseChannel, ALeftSocketIsReplacedAndNobodyAnswersWithoutAManager) {
    TempAppFolder folder;
    const QString path = clsRaiseChannel::SocketPath(folder.path());
    // Asked before any channel exists, so the answer has to be false and not a wait for somebody
    // to listen.
    EXPECT_FALSE(clsRaiseChannel::AskToRaise(folder.path()));
    {
        // A plain file at the socket's path plays the leftover. The block closes it before the
        // channel is created.
        QFile left(path);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    // Declared before the channel, since the callback holds a reference to it and the channel must
    // be destroyed first.
    int raised = 0;
    clsRaiseChannel channel(folder.path(), [&] { ++raised; });
    ASSERT_TRUE(channel.Listening()) << channel.Error().toStdString();
    EXPECT_TRUE(clsRaiseChannel::AskToRaise(folder.path()));
    // AskToRaise has already returned true by now, but the callback may still need the event loop
    // to run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 10000));
}

// A folder whose socket path would pass the socket limit gets one in the
// runtime folder, named after the folder.
TEST(RaiseChannel, ALongFolderPathStillGetsASocket) {
    TempAppFolder base(false);
    std::string deep = base.path();
    // A Unix socket path on Linux has room for 108 bytes. Each round adds 26 characters, so the
    // folder alone ends up between 140 and 165 long, too long even before a file name is added.
    while (deep.size() < 140) {
        deep += "a-rather-long-folder-name/";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(deep)));
    }
    const QString path = clsRaiseChannel::SocketPath(deep);
    EXPECT_FALSE(path.startsWith(QString::fromStdString(deep)));
    // The path must depend on the folder alone: a second start works it out anew in another
    // process and has to arrive at the same socket.
    EXPECT_EQ(path, clsRaiseChannel::SocketPath(deep)) << "the same folder, the same socket";
    // The two folders share their first 140 or more characters, so a name made by merely cutting
    // the path short would collide here.
    EXPECT_NE(path, clsRaiseChannel::SocketPath(deep + "b/"));
    int raised = 0;
    clsRaiseChannel channel(deep, [&] { ++raised; });
    ASSERT_TRUE(channel.Listening()) << channel.Error().toStdString();
    EXPECT_TRUE(clsRaiseChannel::AskToRaise(deep));
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 10000));
}

// The real program in a portable folder of its own: a second start ends with
// status 0 while the first runs on.
TEST(ManagerProcess, SecondStartEndsWithZeroAndTheFirstRunsOn) {
    TempAppFolder folder;
    const QString program = QString::fromStdString(folder.path()) + QStringLiteral("Cronsage");
    // The copy is what gives the program a folder of its own: both processes run from it, and the
    // socket is then expected for that very folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(CRONSAGE_MANAGER_BINARY), program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the program run without a screen.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(20000));
    const QString socket = clsRaiseChannel::SocketPath(folder.path());
    // A started process is not yet a running manager. The socket file is the sign that the first
    // one is up; starting the second earlier would leave open which of them wins.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 20000))
        << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    // Checked along with the exit code, because the code means nothing after a crash.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    // Ended and waited for here, since a QProcess destroyed while its program still runs kills it.
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(20000));
}

} // namespace
} // namespace cronsage

namespace cronsage {
namespace {

struct OptionCase {
    const char* name;
    std::vector<const char*> args; // after the program name
    InformationOption option;
    const char* argument;
};

// Lets gtest show the row's name when a check fails, instead of a dump of its members.
void PrintTo(const OptionCase& c, std::ostream* out) {
    *out << c.name;
}

class ManagerOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ManagerOptionTest, AnswersInformationAndLeavesQtOptionsToQt) {
    const OptionCase& c = GetParam();
    // The program name takes place 0, as in a real argv. No null pointer closes the list, so the
    // function has to keep to the count it is given.
    std::vector<const char*> argv{"Cronsage"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto found = FindManagerInformationOption(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(found.option, c.option);
    EXPECT_EQ(found.argument, c.argument);
}

// Qt options pass with one or two dashes, their value behind "=" or as the next argument, and in
// capitals too. The value is stepped over: in "--platform xcb --help" the search goes on to
// --help. Any other word with two dashes is Unrecognized and returned whole, so "--help=all" comes
// back as typed and does not count as help. A bare "--" is no option.
INSTANTIATE_TEST_SUITE_P(
    Lines, ManagerOptionTest,
    ::testing::Values(
        OptionCase{"Nothing", {}, InformationOption::None, ""},
        OptionCase{"Help", {"--help"}, InformationOption::Help, ""},
        OptionCase{"ShortHelp", {"-h"}, InformationOption::Help, ""},
        OptionCase{"Version", {"--version"}, InformationOption::Version, ""},
        OptionCase{"QtOptionWithOneDash", {"-platform", "offscreen"}, InformationOption::None, ""},
        OptionCase{"QtOptionWithTwo",
                   {"--platform", "offscreen", "--STYLE=fusion"},
                   InformationOption::None,
                   ""},
        OptionCase{
            "HelpAfterQtOptions", {"--platform", "xcb", "--help"}, InformationOption::Help, ""},
        OptionCase{"Misspelt", {"--verison"}, InformationOption::Unrecognized, "--verison"},
        OptionCase{"HelpWithAValue", {"--help=all"}, InformationOption::Unrecognized, "--help=all"},
        OptionCase{
            "ServiceCommandIsNotOurs", {"--install"}, InformationOption::Unrecognized, "--install"},
        OptionCase{"LoneDashes", {"--"}, InformationOption::None, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The real program, without any display: the information options never open one.
TEST(ManagerCommandLine, HelpAndVersionNeedNoDisplay) {
    struct Run {
        QStringList args;
        int exitCode;
        QString out;
        QString err;
    };
    // The expected output is only a beginning, so the help text and the version may go on freely.
    // The expected error text is compared in full, and 2 is the status for a wrong option.
    const Run runs[] = {
        {{QStringLiteral("--help")}, 0, QStringLiteral("Usage: Cronsage [QT-OPTION]...\n"), {}},
        {{QStringLiteral("--version")}, 0, QStringLiteral("Cronsage (Cronsage) "), {}},
        {{QStringLiteral("--bogus")},
         2,
         {},
         QStringLiteral("Cronsage: unrecognized option '--bogus'\nTry 'Cronsage --help' for more "
                        "information.\n")},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With xcb demanded and no display to reach, creating the Qt application would fail. A run
    // that still answers has therefore handled its option before that point.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const Run& run : runs) {
        SCOPED_TRACE(run.args.join(' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(CRONSAGE_MANAGER_BINARY), run.args);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitCode(), run.exitCode);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(out.startsWith(run.out)) << out.toStdString();
        // The information options must leave standard error empty, so not even a Qt warning is
        // allowed.
        if (run.err.isEmpty())
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        else
            EXPECT_EQ(err, run.err);
    }
}

// Without a display the manager says so and ends, instead of Qt's abort.
TEST(ManagerCommandLine, WithoutADisplayItSaysSoAndEnds) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The platform variable goes as well, so neither a display nor a chosen platform such as
    // offscreen can be inherited from the test's own environment.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(CRONSAGE_MANAGER_BINARY), {});
    ASSERT_TRUE(program.waitForFinished(20000));
    // An abort would show as CrashExit. Status 1 also sets this case apart from the 2 of a wrong
    // option.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    // Only the beginning is fixed; the reason behind the colon may vary.
    EXPECT_TRUE(QString::fromUtf8(program.readAllStandardError())
                    .startsWith(QStringLiteral("Cronsage: no display: ")));
}

// The folder has a blank in its name and must appear unchanged, with "Help/index.htm" put directly
// behind its closing slash. The line breaks in the searches tie each option to the start of a
// line, where --version is indented by six blanks to stand below --help.
TEST(ManagerCommandLine, HelpNamesTheHelpPagesOfTheFolder) {
    const std::string help = ManagerHelpText("/opt/cron sage/");
    EXPECT_NE(help.find("\n  -h, --help "), std::string::npos);
    EXPECT_NE(help.find("\n      --version "), std::string::npos);
    EXPECT_TRUE(help.ends_with("\nHelp pages: /opt/cron sage/Help/index.htm\n")) << help;
}

} // namespace
} // namespace cronsage
