// The service's command line: which install and uninstall commands run, and
// whether the program then runs as the service.
#include "service/clsServiceController.h"
#include "service/modCommandLine.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// Stands in for the real controller, so a command line can be parsed without installing anything.
// ParseCommandLine calls Install and Uninstall on it, and each call is noted in order and reported
// as a success. The tests then compare the list of calls.
class RecordingController : public clsServiceController {
public:
    bool Install() override {
        // The flag is read at the time of the call, so the record also shows that the number after
        // install was set before Install was called.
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
    const char* what;
    const char* line;
    // True when the program should not go on to run as the service.
    bool handled;
    std::vector<std::string> calls;
    // Zero for no error, otherwise the number of the conversion error.
    int error;
};

void PrintTo(const CommandLineCase& row, std::ostream* os) {
    *os << row.what;
}

class ParseCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ParseCommandLineTest, CarriesOutCommandsAndTellsWhetherToRun) {
    const CommandLineCase& c = GetParam();
    RecordingController controller;
    const auto result = ParseCommandLine(c.line, controller);
    EXPECT_EQ(result.error.number, c.error);
    // After an error the handled value is not compared, so what a failing row says there has no
    // effect.
    if (c.error == 0) {
        EXPECT_EQ(result.handled, c.handled);
    }
    // Compared after an error too, since commands carried out before the faulty one stay done:
    // "/install 1 /install x" has installed once.
    EXPECT_EQ(controller.calls, c.calls);
}

// A plus sign and %20 both count as blanks, and each line of the text is read as a command of its
// own. The install flag only tells zero from other numbers: 2.5 turns it on, 0.4 rounds to 0 and
// leaves it off. An unknown switch makes the program run as the service if it comes last, even
// after an install, but not if a known one follows it. 40000 is above 32767, the highest 16-bit
// value, and so overflows.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLineTest,
    ::testing::Values(
        CommandLineCase{"empty", "", false, {}, 0}, CommandLineCase{"blanks", "   ", false, {}, 0},
        CommandLineCase{"install", "install 1", true, {"install:1"}, 0},
        CommandLineCase{"slash switch", "/install 1", true, {"install:1"}, 0},
        CommandLineCase{"dash switch", "-install 1", true, {"install:1"}, 0},
        CommandLineCase{"upper case and plus", "INSTALL+1", true, {"install:1"}, 0},
        CommandLineCase{"url escaped blank", "install%201", true, {"install:1"}, 0},
        CommandLineCase{"install flag off", "install 0", true, {"install:0"}, 0},
        CommandLineCase{"fraction rounds up", "install 2.5", true, {"install:1"}, 0},
        CommandLineCase{"fraction rounds down", "install 0.4", true, {"install:0"}, 0},
        CommandLineCase{"unknown switch first", "/foo /install 1", true, {"install:1"}, 0},
        CommandLineCase{"unknown switch last runs", "/install 1 /foo", false, {"install:1"}, 0},
        CommandLineCase{"word before the switch", "foo install 1", false, {}, 0},
        CommandLineCase{"unknown word", "foo", false, {}, 0},
        CommandLineCase{"uninstall", "uninstall", true, {"uninstall"}, 0},
        CommandLineCase{"uninstall mixed case", "/Uninstall", true, {"uninstall"}, 0},
        CommandLineCase{"two lines", "install 1\r\nuninstall", true, {"install:1", "uninstall"}, 0},
        CommandLineCase{"install without a number", "install", true, {}, errTypeMismatch},
        CommandLineCase{"install with a word", "install one", true, {}, errTypeMismatch},
        CommandLineCase{"install beyond 16 bits", "install 40000", true, {}, errOverflow},
        CommandLineCase{
            "second install bad", "/install 1 /install x", true, {"install:1"}, errTypeMismatch}),
    RowNameOfWhat());

// Two ways to fail: no number at all is a type mismatch, a number out of range is an overflow.
TEST(ParseCommandLine, ConversionErrorCarriesTheLanguagesDescription) {
    RecordingController controller;
    EXPECT_EQ(ParseCommandLine("install", controller).error.description, "Type mismatch");
    EXPECT_EQ(ParseCommandLine("install 99999", controller).error.description, "Overflow");
}

TEST(FindInformationOption, AnswersHelpAndVersionAndRefusesUnknownLongOptions) {
    struct Case {
        std::vector<const char*> args; // after the program name
        InformationOption option;
        // The refused option as it was typed; empty for the other results.
        const char* argument;
    };
    // The first option that decides wins: --version before --help gives the version, and --now
    // before --help is refused. The commands written with two dashes pass in either case and are
    // left to the command parser, as is /help. An option with a value attached, such as
    // --help=all, is not taken for --help.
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
        // The program name takes the first place, as in main, so the rows list only what follows
        // it.
        std::vector<const char*> argv{"CronsageSvc"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The rows share one test, so a failure needs the arguments to tell which row it was.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto found = FindInformationOption(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(found.option, c.option);
        EXPECT_EQ(found.argument, c.argument);
    }
}

TEST(ServiceHelpText, FollowsTheUsageConventionAndNamesTheHelpPages) {
    // The folder has a blank in it and ends in a slash; the help page's path must come out whole
    // and without a second slash.
    const std::string help = ServiceHelpText("/srv/cron sage/");
    EXPECT_TRUE(help.starts_with("Usage: CronsageSvc [COMMAND]\n")) << help;
    // The line breaks at both ends show that the path has a line to itself.
    EXPECT_NE(help.find("\nHelp pages: /srv/cron sage/Help/index.htm\n"), std::string::npos);
    const std::string version = ServiceVersionText();
    EXPECT_TRUE(version.starts_with("CronsageSvc (Cronsage) ")) << version;
    EXPECT_EQ(UnrecognizedOptionText("--x"),
              "CronsageSvc: unrecognized option '--x'\nTry 'CronsageSvc --help' for more "
              "information.\n");
}

// One text and what it converts to. The value counts only where the error is zero.
struct Integer16Case {
    const char* what;
    const char* text;
    int error;
    int value;
};

void PrintTo(const Integer16Case& row, std::ostream* os) {
    *os << row.what;
}

class ToInteger16Test : public ::testing::TestWithParam<Integer16Case> {};

TEST_P(ToInteger16Test, ReadsNumbersAsTheLanguageDoes) {
    const Integer16Case& c = GetParam();
    // A start value that no row expects, so a conversion that reports success without storing its
    // result is noticed.
    std::int16_t value = 12345;
    EXPECT_EQ(ToInteger16(c.text, value).number, c.error);
    if (c.error == 0) {
        EXPECT_EQ(value, c.value);
    }
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range holds for the rounded
// number, so 32767.4 still fits as 32767. Hex digits give the 16-bit pattern: &HFFFF is 65535
// unsigned and reads as -1, while &H10000 needs a 17th bit and overflows. Blanks may surround the
// number but not follow its sign, and a prefix, a point or an exponent without digits is a type
// mismatch.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToInteger16Test,
    ::testing::Values(
        Integer16Case{"one", "1", 0, 1}, Integer16Case{"blanks around", " -7 ", 0, -7},
        Integer16Case{"plus sign", "+3", 0, 3}, Integer16Case{"half to even down", "2.5", 0, 2},
        Integer16Case{"half to even up", "3.5", 0, 4},
        Integer16Case{"negative half", "-2.5", 0, -2}, Integer16Case{"lowest", "-32768", 0, -32768},
        Integer16Case{"highest with fraction", "32767.4", 0, 32767},
        Integer16Case{"exponent", "1e3", 0, 1000}, Integer16Case{"leading point", ".6", 0, 1},
        Integer16Case{"hex", "&H10", 0, 16},
        Integer16Case{"hex wraps to negative", "&HFFFF", 0, -1},
        Integer16Case{"octal", "&o17", 0, 15},
        Integer16Case{"above highest", "32768", errOverflow, 0},
        Integer16Case{"below lowest", "-32769", errOverflow, 0},
        Integer16Case{"hex too wide", "&H10000", errOverflow, 0},
        Integer16Case{"exponent too big", "1e10", errOverflow, 0},
        Integer16Case{"empty", "", errTypeMismatch, 0},
        Integer16Case{"word", "abc", errTypeMismatch, 0},
        Integer16Case{"trailing letter", "1x", errTypeMismatch, 0},
        Integer16Case{"point alone", ".", errTypeMismatch, 0},
        Integer16Case{"exponent without digits", "1e", errTypeMismatch, 0},
        Integer16Case{"hex without digits", "&H", errTypeMismatch, 0},
        Integer16Case{"hex bad digit", "&HG", errTypeMismatch, 0},
        Integer16Case{"blank after sign", "- 1", errTypeMismatch, 0}),
    RowNameOfWhat());

} // namespace
} // namespace cronsage
