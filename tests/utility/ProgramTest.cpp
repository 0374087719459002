#include "shared/modConfig.h"
#include "tests/support/TempAppFolder.h"

#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace cronsage {
namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs a copy of the program in the app folder with neither a terminal nor a
// display, so every question is answered No and messages go to stderr.
ProgramRun RunUtility(const TempAppFolder& app, const QStringList& arguments) {
    const auto program = std::filesystem::path(app.path()) / "Utility";
    if (!std::filesystem::exists(program))
        std::filesystem::copy_file(CRONSAGE_UTILITY_PROGRAM, program);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(program.string()), arguments);
    ProgramRun run;
    if (!process.waitForFinished(60000)) return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

struct ProgramCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* printed; // in stdout or stderr
};

void PrintTo(const ProgramCase& c, std::ostream* out) {
    *out << c.arguments.join(' ').toStdString();
}

class UtilityProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(UtilityProgramTest, SwitchesAndExitStatus) {
    const ProgramCase& c = GetParam();
    TempAppFolder app;
    ProgramRun run = RunUtility(app, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE((run.out + run.err).find(c.printed), std::string::npos) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UtilityProgramTest,
    ::testing::Values(
        ProgramCase{"Help", {"--help"}, 0, "setupbackup"},
        ProgramCase{"SetupBackup", {"/setupbackup"}, 0, ""},
        ProgramCase{"UnknownSwitch",
                    {"/bogus", "/setupbackup"},
                    1,
                    "Utility: unknown switch 'bogus'\nTry 'Utility --help'"},
        ProgramCase{"UnknownDashSwitch", {"-bogus"}, 1, "unknown switch 'bogus'"},
        ProgramCase{"UnknownGnuOption", {"--bogus"}, 1, "unknown switch 'bogus'"},
        ProgramCase{"Version", {"--version"}, 0, "Utility (Cronsage) "},
        ProgramCase{"StopWithoutService", {"-stop"}, 1, "is not running; nothing was stopped"},
        ProgramCase{
            "TypeMismatch", {"/reset", "maybe", "/setupbackup"}, 2, "Utility: Type mismatch"},
        ProgramCase{"QuestionAnsweredNo",
                    {"/reset"},
                    1,
                    "Are you sure you want to reset the Cronsage database?"},
        ProgramCase{"NoSwitches", {}, 1, "Utility: no switch given\nTry 'Utility --help'"}),
    [](const auto& row) { return std::string(row.param.name); });

// A dash inside a backup's path stays in it, however the path is given; the
// question (answered No without a terminal) names the whole path.
TEST(UtilityProgram, DashedPathIsOnePath) {
    TempAppFolder app;
    const std::string path = app.path() + "cronsage-2025-12-17.madb";
    for (const QStringList& arguments : {QStringList{"-backup", QString::fromStdString(path)},
                                         QStringList{QString::fromStdString("--backup=" + path)},
                                         QStringList{QString::fromStdString("-backup " + path)}}) {
        const ProgramRun run = RunUtility(app, arguments);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(path + "?"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("unknown switch"), std::string::npos) << run.err;
    }
}

// A restore from a path that holds no backup file: the reason on standard
// error, no question asked, and a failed exit status.
struct RestorePathCase {
    const char* name;
    const char* path;
    const char* reason;
};

void PrintTo(const RestorePathCase& c, std::ostream* out) {
    *out << c.name;
}

class RestorePathTest : public ::testing::TestWithParam<RestorePathCase> {};

TEST_P(RestorePathTest, SaysWhyOnStandardError) {
    const RestorePathCase& c = GetParam();
    TempAppFolder app;
    // "-" as the switch character keeps the "/" of the path in the argument.
    ProgramRun run = RunUtility(app, {"-restore", QString::fromUtf8(c.path)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Utility: cannot restore: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Are you sure"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RestorePathTest,
    ::testing::Values(RestorePathCase{"MissingFile", "/nonexistent/missing.madb",
                                      "/nonexistent/missing.madb does not exist."},
                      RestorePathCase{"Folder", "/", "/ is a folder, not a backup file."},
                      RestorePathCase{"Device", "/dev/null",
                                      "/dev/null is a device, a pipe or a socket, not a backup "
                                      "file."}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(UtilityProgram, SetupBackupWritesTheInstallersFile) {
    TempAppFolder app;
    ASSERT_EQ(RunUtility(app, {"/setupbackup"}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(app.path() + "installer.madb"));
}

// A settings file with the password that others can read: the run goes on,
// and says on standard error how to make it private.
TEST(UtilityProgram, WarnsOfASettingsFileOthersCanRead) {
    TempAppFolder app(true, "secret");
    const std::string config = ConfigPath(app.path());
    ASSERT_EQ(::chmod(config.c_str(), 0644), 0);
    const ProgramRun run = RunUtility(app, {"/setupbackup"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Utility: Warning: the settings file " + config), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("chmod 600 " + config), std::string::npos) << run.err;
}

} // namespace
} // namespace cronsage
