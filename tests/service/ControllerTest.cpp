// The service host of our making: the unit file it installs and removes, and
// control signals raised as events on the event loop.
#include "service/clsServiceController.h"
#include "shared/modServiceControl.h"
#include "tests/support/RowName.h"
#include "tests/support/TempAppFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

namespace cronsage {
namespace {

// Returns the whole file as text. A file that can't be opened gives an empty string, so a search
// for an expected line then fails.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(clsServiceController, InstallWritesTheUnitAndUninstallRemovesIt) {
    TempAppFolder folder(false);
    clsServiceController controller;
    controller.SetServiceName("CronsageService");
    controller.SetDisplayName("Cronsage Operations");
    controller.SetDescription("Runs 100% of it.");
    controller.SetAccount(".\\LocalSystem");
    // Has a quote, a dollar sign and a backslash in it, the characters that mean something else in
    // a unit's command line.
    controller.SetProgramPath(folder.path() + "odd \"dir\" $HOME\\/CronsageSvc");
    // A folder of the test's own, so the machine's real units are not touched.
    controller.SetUnitDirectory(folder.path() + "units");
    controller.SetInstallFlag(true);

    ASSERT_TRUE(controller.Install());
    const std::string unit = ReadFile(folder.path() + "units/CronsageService.service");
    // The display name and the description are joined by a colon. systemd reads a single percent
    // sign as the start of a specifier, so it is written twice.
    EXPECT_NE(unit.find("Description=Cronsage Operations: Runs 100%% of it.\n"), std::string::npos)
        << unit;
    EXPECT_NE(unit.find("Type=notify\n"), std::string::npos);
    // The path is quoted because of its blanks. Inside the quotes a quote and a backslash each get
    // a backslash before them, and the dollar sign is doubled, or systemd would put in the value
    // of HOME.
    EXPECT_NE(
        unit.find("ExecStart=\"" + folder.path() + "odd \\\"dir\\\" $$HOME\\\\/CronsageSvc\"\n"),
        std::string::npos)
        << unit;
    EXPECT_EQ(unit.find("User="), std::string::npos) << "LocalSystem runs as root";

    ASSERT_TRUE(controller.Uninstall());
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "units/CronsageService.service"));
    EXPECT_TRUE(controller.Uninstall()) << "nothing to remove is not a failure";
}

TEST(clsServiceController, SignalsBecomeEventsOnTheEventLoop) {
    clsServiceController controller;
    std::vector<std::string> events;
    // The handlers are set before StartService, so none is missing when the first signal comes.
    controller.OnPauseService = [&] {
        events.push_back("pause");
        return true;
    };
    controller.OnContinueService = [&] {
        events.push_back("continue");
        return true;
    };
    controller.OnStopService = [&] { events.push_back("stop"); };
    ASSERT_TRUE(controller.StartService());

    std::raise(SIGUSR1);
    // raise returns only after the signal handler has run, so an empty list here shows that the
    // handler leaves the event to the event loop.
    EXPECT_TRUE(events.empty()) << "never inside the signal handler";
    std::raise(SIGUSR2);
    // All three signals are now waiting together, and must still come out in the order they were
    // raised.
    std::raise(SIGTERM);
    // Bounds the wait: if an event never comes, the comparison below fails after five seconds
    // instead of the test hanging.
    QDeadlineTimer deadline(5000);
    while (events.size() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "continue", "stop"}));
}

struct NoServiceCase {
    const char* what;
    ServiceCommand command;
    bool ok;
    // A part of the description that must appear, whether the command succeeds or not.
    const char* says;
};

void PrintTo(const NoServiceCase& row, std::ostream* os) {
    *os << row.what;
}

class ControlServiceWithoutService : public ::testing::TestWithParam<NoServiceCase> {};

// Each command is sent for a fresh folder in which no service runs.
TEST_P(ControlServiceWithoutService, SaysSo) {
    const NoServiceCase& c = GetParam();
    TempAppFolder folder(false);
    const ServiceControlOptions direct{false, std::chrono::seconds(2), std::chrono::seconds(2)};
    const auto result = ControlService(c.command, folder.path(), direct);
    EXPECT_EQ(result.ok, c.ok) << result.description;
    EXPECT_NE(result.description.find(c.says), std::string::npos) << result.description;
    // Zero means that no service process is known for the folder, which must also hold after the
    // failed start.
    EXPECT_EQ(ServiceProcessId(folder.path()), 0);
}

// Stop succeeds because what it asks for is already so. Pause and continue need a running service
// and fail with the same words, and start fails because the folder holds no program to run.
INSTANTIATE_TEST_SUITE_P(
    Commands, ControlServiceWithoutService,
    ::testing::Values(
        NoServiceCase{"stop is done", ServiceCommand::Stop, true, "not running"},
        NoServiceCase{"pause fails", ServiceCommand::Pause, false, "not running"},
        NoServiceCase{"continue fails", ServiceCommand::Continue, false, "not running"},
        NoServiceCase{"start without the program", ServiceCommand::Start, false, "cannot be run"}),
    RowNameOfWhat());

} // namespace
} // namespace cronsage
