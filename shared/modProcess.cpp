#include "shared/modProcess.h"

#include "shared/modCommon.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cronsage {

namespace {

void LowerAscii(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

// Lower-cased, with a trailing ".exe" dropped: the form both sides of the
// process name match are compared in.
std::string MatchForm(std::string_view name) {
    std::string form(name);
    LowerAscii(form);
    if (form.ends_with(".exe")) form.resize(form.size() - 4);
    return form;
}

// The file name a process runs as: the executable's name, or for processes
// whose executable we may not read (other users', kernel threads) the name
// the kernel keeps for it.
bool ProcessFileName(const char* pid, std::string& name) {
    std::array<char, 4096> buffer{};
    std::string path = std::string("/proc/") + pid + "/exe";
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
    if (n > 0) {
        std::string_view exe(buffer.data(), static_cast<size_t>(n));
        constexpr std::string_view deleted = " (deleted)";
        if (exe.ends_with(deleted)) exe.remove_suffix(deleted.size());
        const auto slash = exe.rfind('/');
        name.assign(slash == std::string_view::npos ? exe : exe.substr(slash + 1));
        return true;
    }
    path = std::string("/proc/") + pid + "/comm";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t m = ::read(fd, buffer.data(), buffer.size() - 1);
    ::close(fd);
    if (m <= 0) return false;
    std::string_view comm(buffer.data(), static_cast<size_t>(m));
    while (!comm.empty() && comm.back() == '\n')
        comm.remove_suffix(1);
    name.assign(comm);
    return true;
}

int ExitStatusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Waits for the child while the program's events keep flowing. A process
// descriptor wakes us the moment the child ends; without one we poll.
void WaitForChild(RunResult& result) {
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, result.pid, 0));
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(result.pid, &status, WNOHANG);
        if (done == result.pid) {
            result.waited = true;
            result.exitStatus = ExitStatusOf(status);
            break;
        }
        if (done < 0 && errno != EINTR) break; // reaped elsewhere: nothing left to wait for
        PumpMessages();
        if (pidFd >= 0) {
            pollfd pfd{pidFd, POLLIN, 0};
            ::poll(&pfd, 1, 10);
        } else {
            ::usleep(2000);
        }
    }
    if (pidFd >= 0) ::close(pidFd);
}

} // namespace

std::int32_t CountProcesses(std::string_view exeName) noexcept {
    std::int32_t count = 0;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return 0;
    try {
        const std::string wanted = MatchForm(exeName);
        std::string name;
        while (const dirent* entry = ::readdir(proc)) {
            const char* pid = entry->d_name;
            if (*pid < '1' || *pid > '9') continue;
            if (!ProcessFileName(pid, name)) continue;
            if (MatchForm(name).ends_with(wanted)) ++count;
        }
    } catch (...) {
        // Out of memory mid-walk: the count reached so far stands.
    }
    ::closedir(proc);
    return count;
}

RunResult RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                     int /*windowStyle*/, bool wait) {
    RunResult result;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The child starts with default signal handling and nothing blocked,
    // whatever this program arranged for its own signals.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2, SIGCHLD, SIGPIPE, SIGQUIT})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = program.empty() ? ENOENT
                                   : ::posix_spawnp(&pid, program.c_str(), nullptr, &attr,
                                                    argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        result.startError = rc;
        result.description = "Cannot start \"" + program + "\": " + std::strerror(rc);
        return result;
    }
    result.pid = pid;
    if (wait) WaitForChild(result);
    return result;
}

} // namespace cronsage
