#include "shared/modProcess.h"

#include "base/clsProcessStarter.h"
#include "base/modExecutable.h"
#include "base/modText.h"
#include "shared/modCommon.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace cronsage {

namespace {

// Lower-cased, with a trailing ".exe" dropped: the form both sides of the
// process name match are compared in.
std::string MatchForm(std::string_view name) {
    std::string form = Lower(name);
    if (form.ends_with(".exe")) form.resize(form.size() - 4);
    return form;
}

// The file name a process runs as: the executable's name, or for processes
// whose executable we may not read (other users', kernel threads) the name
// the kernel keeps for it.
bool ProcessFileName(const char* pid, std::string& name) {
    const std::string exe = ExecutablePathOf(static_cast<pid_t>(std::strtol(pid, nullptr, 10)));
    if (!exe.empty()) {
        name = exe.substr(exe.rfind('/') + 1);
        return true;
    }
    std::array<char, 4096> buffer{};
    const std::string path = std::string("/proc/") + pid + "/comm";
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return false;
    const ssize_t m = ::read(fd.get(), buffer.data(), buffer.size() - 1);
    if (m <= 0) return false;
    std::string_view comm(buffer.data(), static_cast<size_t>(m));
    while (!comm.empty() && comm.back() == '\n')
        comm.remove_suffix(1);
    name.assign(comm);
    return true;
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
    clsChildProcess child = clsProcessStarter(program, arguments).start();
    if (!child.started()) {
        result.startError = child.startError();
        result.description =
            "Cannot start \"" + program + "\": " + std::strerror(result.startError);
        return result;
    }
    result.pid = child.pid();
    if (wait) {
        const ProcessExit end = child.waitPumping(PumpMessages);
        result.waited = end.known;
        result.exitStatus = end.status();
    } else {
        child.release(); // the caller has the pid and reaps it
    }
    return result;
}

} // namespace cronsage
