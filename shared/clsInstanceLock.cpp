#include "shared/clsInstanceLock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace cronsage {

namespace {

// A probe (IsHeld) holds a shared lock for a few microseconds; an owner that
// starts at that moment waits it out instead of taking it for a running copy.
bool LockExclusive(int fd) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 100ms;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
}

} // namespace

clsInstanceLock::clsInstanceLock(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        errorNumber_ = errno;
        error_ = "cannot open the lock file " + path_ + ": " + std::strerror(errno);
        return;
    }
    if (!LockExclusive(fd_)) {
        state_ = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Failed;
        if (state_ == State::Failed) errorNumber_ = errno;
        if (state_ == State::Failed) error_ = "cannot lock " + path_ + ": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
        // The lock itself holds; only the pid hint is missing, and others
        // then find the process through the process list.
    }
    state_ = State::Acquired;
}

clsInstanceLock::~clsInstanceLock() {
    if (fd_ < 0) return;
    // Cleared while still locked, so a stale pid never outlives its owner.
    (void)::ftruncate(fd_, 0);
    ::close(fd_);
}

bool clsInstanceLock::IsHeld(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also lets go of the shared lock when it was had
    return held;
}

} // namespace cronsage
