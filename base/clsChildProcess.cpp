/*
 * Follows one child process from its start to its reaping. The waits end by setting done_, after
 * which they return the stored exit_ and no longer use the pid, which the kernel may give to
 * another process once the child is reaped. Timed and pumping waits sleep on a process descriptor
 * when one can be opened, and otherwise look again after short sleeps. A handle dropped or
 * overwritten before its child is reaped leaves that work to a detached thread.
 */
#include "base/clsChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace cronsage {

namespace {

void ReapBlocking(pid_t pid) noexcept {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

clsChildProcess clsChildProcess::Started(pid_t pid, UniqueFd output) noexcept {
    clsChildProcess child;
    child.pid_ = pid;
    child.output_ = std::move(output);
    return child;
}

clsChildProcess clsChildProcess::Failed(int error) noexcept {
    clsChildProcess child;
    child.error_ = error;
    return child;
}

clsChildProcess::~clsChildProcess() {
    detach();
}

clsChildProcess::clsChildProcess(clsChildProcess&& other) noexcept
    : pid_(other.pid_), error_(other.error_), done_(other.done_), exit_(other.exit_),
      output_(std::move(other.output_)), pidFd_(std::move(other.pidFd_)) {
    // The source keeps its pid, so done_ is what stops its destructor from reaping the same child.
    other.done_ = true;
}

clsChildProcess& clsChildProcess::operator=(clsChildProcess&& other) noexcept {
    if (this != &other) {
        // Must come before pid_ is overwritten, or nothing would be left to reap the old child by.
        detach();
        pid_ = other.pid_;
        error_ = other.error_;
        done_ = other.done_;
        exit_ = other.exit_;
        output_ = std::move(other.output_);
        pidFd_ = std::move(other.pidFd_);
        other.done_ = true;
    }
    return *this;
}

void clsChildProcess::record(int status) noexcept {
    done_ = true;
    exit_.known = true;
    // Exit code 3 gives code 3 and signal 0; death by SIGKILL gives signal 9 with code still -1,
    // which status() reports as 137.
    if (WIFEXITED(status)) {
        exit_.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exit_.signal = WTERMSIG(status);
    } else {
        exit_.known = false;
    }
}

ProcessExit clsChildProcess::wait() {
    if (!started() || done_) return exit_;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            done_ = true; // reaped elsewhere: nothing left to wait for
            return exit_;
        }
    }
    record(status);
    return exit_;
}

std::optional<ProcessExit> clsChildProcess::tryWait() {
    // A child that never started yields a value with known false, not nullopt, so loops waiting
    // for a value end.
    if (!started() || done_) return exit_;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        record(status);
        return exit_;
    }
    if (done < 0 && errno != EINTR) {
        done_ = true;
        return exit_;
    }
    return std::nullopt;
}

std::optional<ProcessExit> clsChildProcess::waitFor(std::chrono::milliseconds timeout) {
    if (timeout.count() < 0) return wait();
    if (auto end = tryWait()) return end;
    if (!pidFd_) pidFd_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Rounded up, so that 0.4 ms left still sleeps 1 ms instead of counting as expired.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return tryWait();
        if (pidFd_) {
            // Readable once the program has ended; a signal wakes us early,
            // which only means looking again.
            pollfd pfd{pidFd_.get(), POLLIN, 0};
            ::poll(&pfd, 1, static_cast<int>(left.count()));
        } else {
            ::usleep(static_cast<useconds_t>(std::min<long long>(left.count(), 2) * 1000));
        }
        if (auto end = tryWait()) return end;
    }
}

ProcessExit clsChildProcess::terminate(std::chrono::milliseconds grace) {
    if (!started() || done_) return exit_;
    signal(SIGTERM);
    if (auto end = waitFor(grace)) return *end;
    signal(SIGKILL);
    return wait();
}

ProcessExit clsChildProcess::waitPumping(const std::function<void()>& pump) {
    if (!started() || done_) return exit_;
    // A process descriptor wakes us the moment the child ends; without one
    // we poll.
    UniqueFd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    for (;;) {
        // Checked before each pump: once the end is seen, pump is not called again, and output
        // still in the pipe is left for the caller to read.
        if (auto end = tryWait()) return *end;
        pump();
        if (pidFd) {
            pollfd pfd{pidFd.get(), POLLIN, 0};
            ::poll(&pfd, 1, 10);
        } else {
            ::usleep(2000);
        }
    }
}

bool clsChildProcess::signal(int sig) noexcept {
    // An unreaped child keeps its pid, so the signal cannot reach a stranger; after reaping, done_
    // blocks the call.
    return started() && !done_ && ::kill(pid_, sig) == 0;
}

void clsChildProcess::detach() noexcept {
    if (!started() || done_) return;
    done_ = true;
    // The thread may outlive this object, so it gets a copy of the pid and not this.
    const pid_t pid = pid_;
    try {
        std::thread([pid] { ReapBlocking(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the program stays a zombie until we exit.
    }
}

pid_t clsChildProcess::release() noexcept {
    done_ = true;
    return pid_;
}

} // namespace cronsage
