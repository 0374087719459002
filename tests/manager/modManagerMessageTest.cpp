// Messages addressed to the manager, and the service buttons they and the
// ticks show.
#include "manager/modManagerMessage.h"

#include "manager/modServiceStatus.h"

#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

using Kind = ManagerMessage::Kind;

// Covers the way from a received text to the service buttons, each step as a function of its
// arguments. A text is first read into a kind with its argument, report or problem; a status
// argument then changes the buttons, and so does the regular look at whether the service runs.
// Both button functions take the buttons shown before and return the new ones, so the rows list
// before and after.
struct MessageCase {
    const char* name;
    std::string text;
    Kind kind;
    std::string argument; // Status
    ErrorReport report;   // Error
};

class ReadManagerMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ReadManagerMessageTest, TellsWhatTheMessageAsksFor) {
    const ManagerMessage message = ReadManagerMessage(GetParam().text);
    EXPECT_EQ(message.kind, GetParam().kind);
    // Argument, report and problem are checked only for the kind they belong to; for other kinds
    // the row's values are mere fillers.
    if (GetParam().kind == Kind::Status) {
        EXPECT_EQ(message.argument, GetParam().argument);
    }
    if (GetParam().kind == Kind::Error) {
        EXPECT_EQ(message.report, GetParam().report);
    }
    if (GetParam().kind == Kind::MalformedError) {
        // Some explanation must be there, but its wording is left free.
        EXPECT_FALSE(message.problem.empty());
    }
}

// The name holds quotes, a comma and a number, to show that such characters survive writing with
// Text() and reading back.
const ErrorReport kReport{
    "Popup_Window \"it's\", 64", 13, 4, 7, "VBScript runtime error", "Type mismatch"};

// An error text is a row of fields, each a value, a colon, a tag and CR LF, and all six are
// needed. Numbers must be whole and fit 32 bits: -2146828235 is read, while 4294967296 (2 to the
// power of 32) and 1.5 make the report malformed. The verb ignores case and outer blanks; the
// argument loses its blanks but is compared exactly, so "status:Paused" is ignored.
INSTANTIATE_TEST_SUITE_P(
    Messages, ReadManagerMessageTest,
    ::testing::Values(
        MessageCase{"Paused", "status:paused", Kind::Status, "paused", {}},
        MessageCase{"Resumed", "status:resumed", Kind::Status, "resumed", {}},
        MessageCase{"VerbInCapitals", "STATUS:paused", Kind::Status, "paused", {}},
        MessageCase{
            "BlanksAroundVerbAndArgument", "  status :  resumed ", Kind::Status, "resumed", {}},
        MessageCase{"ArgumentComparedExactly", "status:Paused", Kind::Ignored, "", {}},
        MessageCase{"UnknownStatus", "status:sleeping", Kind::Ignored, "", {}},
        MessageCase{"StatusWithoutArgument", "status", Kind::Ignored, "", {}},
        MessageCase{"UnknownVerb", "pause:paused", Kind::Ignored, "", {}},
        MessageCase{"ReloadAfterARestore", "reload", Kind::Reload, "", {}},
        MessageCase{"Empty", "", Kind::Ignored, "", {}},
        MessageCase{"ErrorReport", kReport.Text(), Kind::Error, "", kReport},
        MessageCase{"ErrorVerbInCapitals", "ERROR" + kReport.Text().substr(5), Kind::Error, "",
                    kReport},
        MessageCase{"ErrorAtLineZero",
                    "error:Run:proc\r\n5:numb\r\n0:line\r\n0:colu\r\nsrc:sour\r\nbad:desc\r\n",
                    Kind::Error,
                    "",
                    {"Run", 5, 0, 0, "src", "bad"}},
        MessageCase{"NegativeNumber",
                    "error:Run:proc\r\n-2146828235:numb\r\n2:line\r\n1:colu\r\n:sour\r\nx:desc\r\n",
                    Kind::Error,
                    "",
                    {"Run", -2146828235, 2, 1, "", "x"}},
        MessageCase{"ErrorWithoutFields", "error:it broke", Kind::MalformedError, "", {}},
        MessageCase{"FractionalLine",
                    "error:Run:proc\r\n5:numb\r\n1.5:line\r\n0:colu\r\nsrc:sour\r\nbad:desc\r\n",
                    Kind::MalformedError,
                    "",
                    {}},
        MessageCase{"NumberBeyond32Bits",
                    "error:Run:proc\r\n4294967296:numb\r\n1:line\r\n0:colu\r\ns:sour\r\nd:desc\r\n",
                    Kind::MalformedError,
                    "",
                    {}},
        MessageCase{"MissingDescription",
                    "error:Run:proc\r\n5:numb\r\n1:line\r\n0:colu\r\ns:sour\r\n",
                    Kind::MalformedError,
                    "",
                    {}}),
    [](const auto& row) { return std::string(row.param.name); });

struct ButtonsCase {
    const char* name;
    ServiceButtons before;
    bool running;
    ServiceButtons after;
};

// The flags stand for start, stop and paused in this order, and no more than one is set. kNone is
// the state before the first tick.
constexpr ServiceButtons kStart{true, false, false};
constexpr ServiceButtons kStop{false, true, false};
constexpr ServiceButtons kPaused{false, false, true};
constexpr ServiceButtons kNone{false, false, false};

class ChangeServiceButtonTest : public ::testing::TestWithParam<ButtonsCase> {};

TEST_P(ChangeServiceButtonTest, FollowsTheServiceProcess) {
    EXPECT_EQ(ChangeServiceButton(GetParam().before, GetParam().running), GetParam().after);
}

// A running service turns everything but paused into stop, because a tick knows only that the
// process lives and must not wipe out a pause. A service that has ended gives start, even from
// paused.
INSTANTIATE_TEST_SUITE_P(
    Ticks, ChangeServiceButtonTest,
    ::testing::Values(ButtonsCase{"FirstTickRunning", kNone, true, kStop},
                      ButtonsCase{"FirstTickStopped", kNone, false, kStart},
                      ButtonsCase{"ServiceStarted", kStart, true, kStop},
                      ButtonsCase{"ServiceEnded", kStop, false, kStart},
                      ButtonsCase{"PausedStaysWhileTheServiceRuns", kPaused, true, kPaused},
                      ButtonsCase{"ServiceEndedWhilePausedGivesStartBack", kPaused, false, kStart}),
    [](const auto& row) { return std::string(row.param.name); });

struct StatusCase {
    const char* name;
    ServiceButtons before;
    const char* argument;
    ServiceButtons after;
};

class ApplyServiceStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ApplyServiceStatusTest, ShowsPausedOrRunning) {
    EXPECT_EQ(ApplyServiceStatus(GetParam().before, GetParam().argument), GetParam().after);
}

// The result depends on the argument and not on the buttons before: "resumed" gives stop even from
// start. Only an unknown argument, such as "Resumed" with a capital, returns the buttons as they
// were.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ApplyServiceStatusTest,
    ::testing::Values(StatusCase{"PausedFromRunning", kStop, "paused", kPaused},
                      StatusCase{"PausedFromStopped", kStart, "paused", kPaused},
                      StatusCase{"ResumedFromPaused", kPaused, "resumed", kStop},
                      StatusCase{"ResumedHidesStart", kStart, "resumed", kStop},
                      StatusCase{"OtherArgumentChangesNothing", kPaused, "Resumed", kPaused}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace cronsage
