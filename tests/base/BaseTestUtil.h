#pragma once

// Helpers of the base tests: table rows named in the test list, and a started
// program's whole output.

#include "base/clsProcessStarter.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace cronsage {

// Rows carry a `name`, so a failing row is named and can be run alone.
struct RowName {
    template <class Info> std::string operator()(const Info& info) const { return info.param.name; }
};

struct Captured {
    bool started = false;
    int startError = 0;
    std::string output;
    ProcessExit exit;
};

// Starts the program with its output piped, reads the output to its end and
// waits for the program.
inline Captured RunCaptured(clsProcessStarter starter) {
    Captured result;
    clsChildProcess child = starter.outputToPipe().start();
    result.started = child.started();
    result.startError = child.startError();
    if (!child.started()) return result;
    UniqueFd output = child.takeOutput();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(output.get(), buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    result.exit = child.wait();
    return result;
}

} // namespace cronsage
