#include "shared/clsInstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace cronsage {

clsInstanceLock::clsInstanceLock(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        errorNumber_ = errno;
        error_ = "cannot open the lock file " + path_ + ": " + std::strerror(errno);
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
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

} // namespace cronsage
