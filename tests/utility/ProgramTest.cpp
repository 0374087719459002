#include "tests/support/TempAppFolder.h"

#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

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

TEST(UtilityProgram, SwitchesAndExitStatus) {
    TempAppFolder app;
    struct {
        QStringList arguments;
        int exitCode;
        const char* printed; // in stdout or stderr
    } const cases[] = {
        {{"--help"}, 0, "setupbackup"},
        {{"/setupbackup"}, 0, ""},
        {{"/bogus", "/setupbackup"}, 1, ""},
        {{"/reset", "maybe", "/setupbackup"}, 2, "Utility: Type mismatch"},
        {{"/reset"}, 1, "Are you sure you want to reset the Cronsage database?"},
        {{}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ProgramRun run = RunUtility(app, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE((run.out + run.err).find(c.printed), std::string::npos) << run.out << run.err;
    }
    EXPECT_TRUE(std::filesystem::exists(app.path() + "installer.madb"));
}

} // namespace
} // namespace cronsage
