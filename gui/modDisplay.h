#pragma once

// Whether a windowed program can open a window at all. Qt ends the process
// (SIGABRT) when its platform cannot reach a display; asked first, a program
// says so on standard error and ends with status 1 instead.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cronsage {

// Where a local X server keeps its socket: this folder and "X" and its number.
inline constexpr std::string_view kX11SocketFolder = "/tmp/.X11-unix/";

struct DisplayEnvironment {
    // The environment variable of that name; none when it is unset.
    std::function<std::optional<std::string>(std::string_view name)> variable;
    // Whether the file exists (an X server's local socket).
    std::function<bool(const std::string& path)> exists;
};

// The environment of this process.
DisplayEnvironment ThisDisplayEnvironment();

// Why no window can be opened, for "<program>: <why>"; empty when one can (or
// the platform was chosen with QT_QPA_PLATFORM, which Qt then answers for).
std::string DisplayProblem(const DisplayEnvironment& environment);

} // namespace cronsage
