#pragma once

// One running service per app folder: an exclusive flock on a lock file in
// the folder, held for the life of the object. The file holds the owner's pid
// (readable by all, as a process list is) so that service control can find
// the process.

#include <string>

namespace cronsage {

class clsInstanceLock {
public:
    enum class State { Acquired, HeldElsewhere, Failed };

    explicit clsInstanceLock(const std::string& path);
    ~clsInstanceLock();
    clsInstanceLock(const clsInstanceLock&) = delete;
    clsInstanceLock& operator=(const clsInstanceLock&) = delete;

    State state() const { return state_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    State state_ = State::Failed;
    std::string error_;
};

} // namespace cronsage
