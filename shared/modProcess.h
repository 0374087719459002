#pragma once

// Finding running programs by name and starting programs without a shell.

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace cronsage {

// Number of running processes whose executable file name ends with exeName,
// ignoring case and a trailing ".exe" on either side ("CronsageSvc.exe" counts
// CronsageSvc; "net.exe" also counts magnet). The calling process counts when
// its own name matches. Never fails: an unreadable entry is skipped.
std::int32_t CountProcesses(std::string_view exeName) noexcept;

// Show-window values callers pass; advisory on Linux, where a started
// program opens its windows as it likes.
enum WindowStyle : int {
    wsHidden = 0,
    wsNormalFocus = 1,
    wsMinimizedFocus = 2,
    wsMaximizedFocus = 3,
    wsNormalNoFocus = 4,
    wsMinimizedNoFocus = 6,
};

struct RunResult {
    pid_t pid = 0;           // the started process; 0 when it could not start
    int startError = 0;      // errno of a failed start (ENOENT: program not found)
    std::string description; // why it could not start, for the caller's message
    bool waited = false;     // the caller asked to wait and the process ended
    int exitStatus = -1;     // its exit code, or 128 + signal number when killed
    bool started() const { return pid > 0; }
};

// Starts program (looked up in PATH when it has no "/") with its arguments,
// one vector element per argument and no shell in between. With wait the
// call returns when that process has ended, handling the program's pending
// events meanwhile, so timers and handlers may run inside the call.
RunResult RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                     int windowStyle, bool wait);

} // namespace cronsage
