// run --wait and log --follow against the real service, started from a
// temporary portable app folder. Nothing waits on a schedule: the runs are
// asked for, and the waits poll a live process with a generous bound.
#include "shared/modServiceControl.h"
#include "tests/ctl/CtlFixture.h"
#include "tests/support/LiveService.h"
#include "tests/support/RowName.h"

#include <QProcess>
#include <chrono>
#include <csignal>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

namespace cronsage {
namespace {

using namespace std::chrono_literals;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Polls until done holds or the bound passes; whether it held.
template <typename Done> bool PollFor(Done done, std::chrono::milliseconds bound = 30s) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

class CtlServiceTest : public CtlFixture {
protected:
    void SetUp() override {
        // The folder's own service program, as in a portable app folder.
        PlaceProgram(CRONSAGE_SERVICE_BINARY, folder.path(), "CronsageSvc");
        ASSERT_EQ(Run({"add", "Fine", "--procedure", "Quiet", "--manual"}), 0) << err.str();
        ASSERT_EQ(Run({"add", "Broken", "--procedure", "Work", "--param", "Count=-1", "--manual"}),
                  0)
            << err.str();
    }
    void TearDown() override { StopServiceIfRunning(folder.path()); }
    static ServiceControlOptions Direct() { return DirectServiceControl(30s); }
    void StartService() {
        const auto started = ControlService(ServiceCommand::Start, folder.path(), Direct());
        ASSERT_TRUE(started.ok) << started.description << Log();
        ASSERT_TRUE(PollFor([&] { return Log().find("started: ") != std::string::npos; })) << Log();
    }
    std::string Log() { return ReadFile(folder.path() + std::string(kServiceLogFile)); }
};

struct WaitCase {
    const char* what;
    bool serviceRuns;
    const char* operation;
    int status;
    const char* err; // a part of the error output; "" when there is none
};

void PrintTo(const WaitCase& row, std::ostream* os) {
    *os << row.what;
}

const WaitCase kWaitCases[] = {
    {"a run that works", true, "Fine", 0, ""},
    {"a script error is printed", true, "Broken", 3,
     "operation 2 \"Broken\" failed: 1000: it broke"},
    {"no service", false, "Fine", 4, "the service is not running"},
};

class CtlRunWaitTest : public CtlServiceTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(CtlRunWaitTest, EndsWithTheRunsOutcome) {
    const WaitCase& c = GetParam();
    if (c.serviceRuns) StartService();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Run({"run", "--wait", c.operation}), c.status) << err.str() << Log();
    if (*c.err == '\0')
        EXPECT_EQ(err.str(), "");
    else
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(RunWait, CtlRunWaitTest, ::testing::ValuesIn(kWaitCases), RowNameOfWhat());

// An import is told to a running service as add tells it: the new operation
// is loaded at once and runs when asked.
TEST_F(CtlServiceTest, ImportedOperationsAreLoadedAndRun) {
    const std::string file = folder.path() + "fine.xml";
    ASSERT_EQ(Run({"export", "Fine", file}), 0) << err.str();
    ASSERT_EQ(Run({"remove", "--yes", "Fine"}), 0) << err.str();
    StartService();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Run({"import", file}), 0) << err.str();
    EXPECT_EQ(out.str(), "Added operation 3 \"Fine\".\n");
    EXPECT_TRUE(PollFor([&] { return Log().find("operation 3 reloaded") != std::string::npos; }))
        << Log();
    EXPECT_EQ(Run({"run", "--wait", "Fine"}), 0) << err.str() << Log();
}

// log --follow prints what the service writes after it began, and ends with
// status 0 when interrupted or told to end.
class CtlLogFollowTest : public CtlServiceTest, public ::testing::WithParamInterface<int> {};

TEST_P(CtlLogFollowTest, PrintsNewLinesAndEndsWhenSignalled) {
    StartService();
    if (HasFatalFailure()) return;
    QProcess follower;
    follower.start(QStringLiteral(CRONSAGE_CTL_BINARY),
                   {QStringLiteral("--data"), QString::fromStdString(folder.path()),
                    QStringLiteral("log"), QStringLiteral("--follow")});
    ASSERT_TRUE(follower.waitForStarted(30000));
    std::string printed;
    const auto read = [&] {
        follower.waitForReadyRead(100);
        printed += follower.readAllStandardOutput().toStdString();
    };
    ASSERT_TRUE(PollFor([&] {
        read();
        return printed.find("started: ") != std::string::npos;
    })) << printed;
    EXPECT_EQ(printed.find("paused"), std::string::npos) << printed;

    const auto paused = ControlService(ServiceCommand::Pause, folder.path(), Direct());
    ASSERT_TRUE(paused.ok) << paused.description;
    EXPECT_TRUE(PollFor([&] {
        read();
        return printed.find("paused\n") != std::string::npos;
    })) << printed;

    ::kill(static_cast<pid_t>(follower.processId()), GetParam());
    ASSERT_TRUE(follower.waitForFinished(30000)) << printed;
    EXPECT_EQ(follower.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(follower.exitCode(), 0);
    EXPECT_EQ(follower.readAllStandardError().toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, CtlLogFollowTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& row) {
                             return std::string(row.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

} // namespace
} // namespace cronsage
