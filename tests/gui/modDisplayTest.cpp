// Whether a windowed program may open its window, from its environment.
#include "gui/modDisplay.h"

#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>

namespace cronsage {
namespace {

struct DisplayCase {
    const char* what;
    // A name missing from the map is unset, while a name with "" is set but empty. The "empty
    // DISPLAY" row expects the same problem for both.
    std::map<std::string, std::string> variables;
    bool socket;         // the socket of the local server 0 exists
    const char* problem; // a part of the problem; "" when a window can open
};

void PrintTo(const DisplayCase& row, std::ostream* os) {
    *os << row.what;
}

const DisplayCase kCases[] = {
    {"nothing set", {}, false, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
    {"empty DISPLAY", {{"DISPLAY", ""}}, false, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
    {"a local server that runs", {{"DISPLAY", ":0"}}, true, ""},
    {"a local screen of a server that runs", {{"DISPLAY", ":0.1"}}, true, ""},
    {"a local server that does not run",
     {{"DISPLAY", ":0"}},
     false,
     "the X server of DISPLAY=:0 does not run"},
    {"a server elsewhere is left to Qt", {{"DISPLAY", "host:0"}}, false, ""},
    {"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, false, ""},
    {"a platform chosen by hand", {{"QT_QPA_PLATFORM", "offscreen"}}, false, ""},
};

class DisplayProblemTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayProblemTest, SaysWhyNoWindowCanOpen) {
    const DisplayCase& c = GetParam();
    DisplayEnvironment environment;
    // The return type is spelled out because the two returns have different types, nullopt and a
    // string, from which none could be deduced.
    environment.variable = [&](std::string_view name) -> std::optional<std::string> {
        const auto found = c.variables.find(std::string(name));
        if (found == c.variables.end()) return std::nullopt;
        return found->second;
    };
    // Only the exact path of X0 exists. The ":0.1" row therefore passes only if the screen number
    // is left out of the path, and "host:0" must pass with no socket at all.
    environment.exists = [&](const std::string& path) {
        return c.socket && path == std::string(kX11SocketFolder) + "X0";
    };
    const std::string problem = DisplayProblem(environment);
    // An empty expectation needs an exact comparison: searching for "" succeeds in any string, so
    // the other branch would accept every problem text.
    if (*c.problem == '\0')
        EXPECT_EQ(problem, "");
    else
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
}

INSTANTIATE_TEST_SUITE_P(Environments, DisplayProblemTest, ::testing::ValuesIn(kCases),
                         RowNameOfWhat());

} // namespace
} // namespace cronsage
