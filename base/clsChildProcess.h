#pragma once

// A program started by clsProcessStarter: its process id, the read end of its
// output pipe when it has one, and its end. A child nobody waited for is
// reaped in the background when its handle goes, so it never lingers as a
// zombie; release() hands the reaping to the caller instead.

#include "base/UniqueFd.h"

#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace cronsage {

struct ProcessExit {
    bool known = false; // false: there was nothing to wait for (reaped elsewhere)
    int code = -1;      // the exit code, when the program exited
    int signal = 0;     // the signal that ended it; 0 when it exited
    bool exited() const noexcept { return known && signal == 0; }
    // The shell's convention: the exit code, or 128 + the signal; -1 unknown.
    int status() const noexcept { return !known ? -1 : signal != 0 ? 128 + signal : code; }
};

class clsChildProcess {
public:
    clsChildProcess() noexcept = default;
    ~clsChildProcess();
    clsChildProcess(clsChildProcess&& other) noexcept;
    clsChildProcess& operator=(clsChildProcess&& other) noexcept;
    clsChildProcess(const clsChildProcess&) = delete;
    clsChildProcess& operator=(const clsChildProcess&) = delete;

    bool started() const noexcept { return pid_ > 0; }
    // Why it could not start: an errno value (ENOENT: no such program).
    int startError() const noexcept { return error_; }
    pid_t pid() const noexcept { return pid_; }

    // The read end of the pipe that carries the program's standard output
    // and standard error; invalid unless the starter asked for a pipe.
    UniqueFd takeOutput() noexcept { return std::move(output_); }

    // Blocks until the program ends.
    ProcessExit wait();
    // The end when the program has ended, else nothing; never blocks.
    std::optional<ProcessExit> tryWait();
    // Blocks until the program ends or `timeout` passes (a negative timeout:
    // until it ends); the end, or nothing when the time ran out first. Sleeps
    // on the process itself, so a long timeout costs nothing while it runs.
    std::optional<ProcessExit> waitFor(std::chrono::milliseconds timeout);
    // Ends the program: SIGTERM, then SIGKILL when it is still there after
    // `grace`; reaps it and returns its end.
    ProcessExit terminate(std::chrono::milliseconds grace);
    // Waits and calls `pump` between short polls, so the caller's events keep
    // flowing; `pump` may re-enter the caller.
    ProcessExit waitPumping(const std::function<void()>& pump);

    // Sends a signal while the program runs; false once it has ended.
    bool signal(int sig) noexcept;

    // Nobody will wait: the program is reaped in the background when it ends.
    void detach() noexcept;
    // The caller takes over the process and must reap it itself.
    pid_t release() noexcept;

private:
    friend class clsProcessStarter;
    static clsChildProcess Started(pid_t pid, UniqueFd output) noexcept;
    static clsChildProcess Failed(int error) noexcept;
    void record(int status) noexcept;

    pid_t pid_ = 0;
    int error_ = 0;
    bool done_ = false; // waited for, detached or released: nothing left to reap
    ProcessExit exit_;
    UniqueFd output_;
    UniqueFd pidFd_; // opened on the first timed wait; invalid when the kernel has none
};

} // namespace cronsage
