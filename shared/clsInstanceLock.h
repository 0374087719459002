#pragma once

// One running copy of a program per app folder: an exclusive flock on a lock
// file of the program's own, held for the life of the object. The file holds
// the owner's pid (readable by all, as a process list is), so that others can
// find the process; it is emptied when the lock is let go.

#include <string>
#include <string_view>

namespace cronsage {

// In the app folder: the lock that keeps the manager to one running copy.
inline constexpr std::string_view kManagerLockFile = "cronsage-manager.lock";

class clsInstanceLock {
public:
    enum class State { Acquired, HeldElsewhere, Failed };

    // path: the lock file, usually the app folder and the program's own name
    // for it. Never waits: a lock held elsewhere is reported at once.
    explicit clsInstanceLock(std::string path);
    ~clsInstanceLock();
    clsInstanceLock(const clsInstanceLock&) = delete;
    clsInstanceLock& operator=(const clsInstanceLock&) = delete;

    State state() const { return state_; }
    // Why the lock failed, naming the file; empty otherwise.
    const std::string& error() const { return error_; }
    // The errno of the failure, 0 otherwise.
    int errorNumber() const { return errorNumber_; }
    const std::string& path() const { return path_; }

    // Whether a program holds the lock file at path: the one answer to "does
    // the manager (or the service) of this folder run", whoever asks and
    // whatever else runs on the machine. A missing file is not held.
    static bool IsHeld(const std::string& path);

private:
    std::string path_;
    int fd_ = -1;
    State state_ = State::Failed;
    std::string error_;
    int errorNumber_ = 0;
};

} // namespace cronsage
