/*
 * Waits for a child in slices that RunAbort hands out, so a stop or timeout is noticed between
 * them. Output is drained before the exit is awaited: a program blocked on a full pipe would never
 * end.
 */
#include "script/components/modProgramWait.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace cronsage {

ScriptError waitForProgram(RunAbort& abort, clsChildProcess& child, ProcessExit& end) {
    ScriptError e = abort.wait([&](std::chrono::milliseconds timeout) {
        std::optional<ProcessExit> done = child.waitFor(timeout);
        // end is written only when the program has ended; after an interruption it keeps its old
        // value.
        if (done) end = *done;
        return done.has_value();
    });
    if (e) child.terminate(kProgramEndGrace);
    return e;
}

void readAvailable(UniqueFd& output, std::string& text) {
    if (!output) return;
    const int flags = fcntl(output.get(), F_GETFL);
    // Non-blocking mode makes read() return when the pipe is empty instead of holding up a polling
    // script.
    if (!(flags & O_NONBLOCK)) fcntl(output.get(), F_SETFL, flags | O_NONBLOCK);
    char buf[4096];
    for (;;) {
        const ssize_t n = read(output.get(), buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Zero means that no writer is left. The reset marks this for the callers, who test
        // output; an empty pipe leaves it open.
        if (n == 0) output.reset();
        return;
    }
}

ScriptError readProgramToEnd(RunAbort& abort, clsChildProcess& child, UniqueFd& output,
                             std::string& text) {
    ScriptError e = abort.wait([&](std::chrono::milliseconds timeout) {
        // An earlier poll may have read the pipe to its end and closed it already.
        if (!output) return true;
        // Sleeps until the program writes or closes its end (or a signal
        // comes); a negative timeout waits for that alone.
        pollfd pfd{output.get(), POLLIN, 0};
        ::poll(&pfd, 1, static_cast<int>(timeout.count() < 0 ? -1 : timeout.count()));
        readAvailable(output, text);
        return !output;
    });
    if (e) {
        child.terminate(kProgramEndGrace);
        return e;
    }
    // Its output is closed; the program itself may still run.
    ProcessExit end;
    return waitForProgram(abort, child, end);
}

} // namespace cronsage
