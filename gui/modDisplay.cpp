/*
 * Decides from environment variables and a socket check whether a window can be opened, and words
 * the reason when it cannot. DisplayProblem reads the world through the two functions in
 * DisplayEnvironment, which ThisDisplayEnvironment fills with the real process environment and
 * file system.
 */
#include "gui/modDisplay.h"

#include <cstdlib>
#include <filesystem>

namespace cronsage {

DisplayEnvironment ThisDisplayEnvironment() {
    DisplayEnvironment environment;
    environment.variable = [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
    environment.exists = [](const std::string& path) {
        // With an error code the check does not throw; a failed lookup counts as absent.
        std::error_code ec;
        return std::filesystem::exists(path, ec);
    };
    return environment;
}

std::string DisplayProblem(const DisplayEnvironment& environment) {
    // An empty variable counts as unset, which also makes name.front() below valid.
    const auto set = [&](std::string_view name) {
        const auto value = environment.variable(name);
        return value && !value->empty() ? value : std::nullopt;
    };
    if (set("QT_QPA_PLATFORM") || set("WAYLAND_DISPLAY")) return {};
    const auto display = set("DISPLAY");
    if (!display)
        return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set. Start it on a desktop, "
               "or use cronsagectl to manage operations from a terminal.";
    // ":N" and ":N.S" are the local server N, reached through its socket; a
    // host name before the colon is a server elsewhere, asked by Qt itself.
    const std::string& name = *display;
    if (name.front() == ':') {
        // For ":10.0" the dot is at 3, so two characters, "10", are taken; without a dot the count
        // runs to the end.
        const std::string number = name.substr(1, name.find('.') - 1);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos &&
            !environment.exists(std::string(kX11SocketFolder) + "X" + number))
            return "no display: the X server of DISPLAY=" + name +
                   " does not run. Start it on a desktop, or use cronsagectl to manage "
                   "operations from a terminal.";
    }
    return {};
}

} // namespace cronsage
