// The service's command line: which install and uninstall commands run, and
// whether the program then runs as the service.
#include "service/clsServiceController.h"
#include "service/modCommandLine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cronsage {
namespace {

class RecordingController : public clsServiceController {
public:
    bool Install() override {
        calls.push_back(InstallFlag() ? "install:1" : "install:0");
        return true;
    }
    bool Uninstall() override {
        calls.push_back("uninstall");
        return true;
    }
    std::vector<std::string> calls;
};

struct CommandLineCase {
    const char* line;
    bool handled;
    std::vector<std::string> calls;
    int error;
};

TEST(ParseCommandLine, CarriesOutCommandsAndTellsWhetherToRun) {
    const CommandLineCase cases[] = {
        {"", false, {}, 0},
        {"   ", false, {}, 0},
        {"install 1", true, {"install:1"}, 0},
        {"/install 1", true, {"install:1"}, 0},
        {"-install 1", true, {"install:1"}, 0},
        {"INSTALL+1", true, {"install:1"}, 0},
        {"install%201", true, {"install:1"}, 0},
        {"install 0", true, {"install:0"}, 0},
        {"install 2.5", true, {"install:1"}, 0},
        {"install 0.4", true, {"install:0"}, 0},
        {"/foo /install 1", true, {"install:1"}, 0},
        {"/install 1 /foo", false, {"install:1"}, 0},
        {"foo install 1", false, {}, 0},
        {"foo", false, {}, 0},
        {"uninstall", true, {"uninstall"}, 0},
        {"/Uninstall", true, {"uninstall"}, 0},
        {"install 1\r\nuninstall", true, {"install:1", "uninstall"}, 0},
        {"install", true, {}, errTypeMismatch},
        {"install one", true, {}, errTypeMismatch},
        {"install 40000", true, {}, errOverflow},
        {"/install 1 /install x", true, {"install:1"}, errTypeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RecordingController controller;
        const auto result = ParseCommandLine(c.line, controller);
        EXPECT_EQ(result.error.number, c.error);
        if (c.error == 0) {
            EXPECT_EQ(result.handled, c.handled);
        }
        EXPECT_EQ(controller.calls, c.calls);
    }
}

TEST(ParseCommandLine, ConversionErrorCarriesTheLanguagesDescription) {
    RecordingController controller;
    EXPECT_EQ(ParseCommandLine("install", controller).error.description, "Type mismatch");
    EXPECT_EQ(ParseCommandLine("install 99999", controller).error.description, "Overflow");
}

TEST(FindInformationOption, AnswersHelpAndVersionAndRefusesUnknownLongOptions) {
    struct Case {
        std::vector<const char*> args; // after the program name
        InformationOption option;
        const char* argument;
    };
    const Case cases[] = {
        {{}, InformationOption::None, ""},
        {{"--help"}, InformationOption::Help, ""},
        {{"-h"}, InformationOption::Help, ""},
        {{"--version"}, InformationOption::Version, ""},
        {{"install", "1", "--help"}, InformationOption::Help, ""},
        {{"--version", "--help"}, InformationOption::Version, ""},
        {{"install", "1"}, InformationOption::None, ""},
        {{"--install", "1"}, InformationOption::None, ""},
        {{"--UNINSTALL"}, InformationOption::None, ""},
        {{"/help"}, InformationOption::None, ""},
        {{"--"}, InformationOption::None, ""},
        {{"--verison"}, InformationOption::Unrecognized, "--verison"},
        {{"uninstall", "--now", "--help"}, InformationOption::Unrecognized, "--now"},
        {{"--help=all"}, InformationOption::Unrecognized, "--help=all"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"CronsageSvc"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto found = FindInformationOption(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(found.option, c.option);
        EXPECT_EQ(found.argument, c.argument);
    }
}

TEST(ServiceHelpText, FollowsTheUsageConventionAndNamesTheHelpPages) {
    const std::string help = ServiceHelpText("/srv/cron sage/");
    EXPECT_TRUE(help.starts_with("Usage: CronsageSvc [COMMAND]\n")) << help;
    EXPECT_NE(help.find("\nHelp pages: /srv/cron sage/Help/index.htm\n"), std::string::npos);
    const std::string version = ServiceVersionText();
    EXPECT_TRUE(version.starts_with("CronsageSvc (Cronsage) ")) << version;
    EXPECT_EQ(UnrecognizedOptionText("--x"),
              "CronsageSvc: unrecognized option '--x'\nTry 'CronsageSvc --help' for more "
              "information.\n");
}

TEST(ToInteger16, ReadsNumbersAsTheLanguageDoes) {
    struct Case {
        const char* text;
        int error;
        int value;
    };
    const Case cases[] = {
        {"1", 0, 1},
        {" -7 ", 0, -7},
        {"+3", 0, 3},
        {"2.5", 0, 2},
        {"3.5", 0, 4},
        {"-2.5", 0, -2},
        {"-32768", 0, -32768},
        {"32767.4", 0, 32767},
        {"1e3", 0, 1000},
        {".6", 0, 1},
        {"&H10", 0, 16},
        {"&HFFFF", 0, -1},
        {"&o17", 0, 15},
        {"32768", errOverflow, 0},
        {"-32769", errOverflow, 0},
        {"&H10000", errOverflow, 0},
        {"1e10", errOverflow, 0},
        {"", errTypeMismatch, 0},
        {"abc", errTypeMismatch, 0},
        {"1x", errTypeMismatch, 0},
        {".", errTypeMismatch, 0},
        {"1e", errTypeMismatch, 0},
        {"&H", errTypeMismatch, 0},
        {"&HG", errTypeMismatch, 0},
        {"- 1", errTypeMismatch, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::int16_t value = 12345;
        EXPECT_EQ(ToInteger16(c.text, value).number, c.error);
        if (c.error == 0) {
            EXPECT_EQ(value, c.value);
        }
    }
}

} // namespace
} // namespace cronsage
