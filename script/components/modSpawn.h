#pragma once

// Starting programs for the automation components: an argument vector split
// from one parameter text the way a shell would split it, a PATH lookup, and
// posix_spawn. No shell ever sees the text.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace cronsage {

// Splits at blanks outside quotes; '...' keeps everything literally, "..."
// keeps blanks and takes \" and \\ as escapes, a backslash outside quotes
// escapes the next character. False (and `error` set) for an unclosed quote.
bool splitArguments(std::string_view text, std::vector<std::string>& out, std::string& error);

enum class SpawnMode {
    Detached, // own session, reaped in the background; the call returns at once
    Wait,     // the call returns the exit code
    Capture,  // stdout and stderr go to a pipe the caller reads
};

struct SpawnResult {
    pid_t pid = 0;
    int error = 0;     // errno of a failed start
    int exitCode = -1; // Wait: the exit code, or 128 + signal
    int outputFd = -1; // Capture: read end of the output pipe (the caller closes it)
    bool started() const { return pid > 0; }
};

// Starts `program` (looked up in PATH unless it contains "/") with `args`
// (without argv[0]).
SpawnResult spawnProgram(const std::string& program, const std::vector<std::string>& args,
                         SpawnMode mode);

// Waits for a started process; its exit code or 128 + signal.
int waitForExit(pid_t pid);

// The folder of the running executable, ending in "/" ("" when unknown).
std::string executableFolder();

} // namespace cronsage

namespace cronsage {

// Whether `program` names something that could be started: an executable file
// (with "/"), or an executable found on PATH.
bool programExists(const std::string& program);

} // namespace cronsage
