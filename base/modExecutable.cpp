#include "base/modExecutable.h"

#include <string_view>
#include <unistd.h>

namespace cronsage {

namespace {

std::string ExecutableLink(const std::string& link) {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
    path.resize(static_cast<size_t>(n));
    // The kernel marks a replaced binary this way.
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    return path;
}

} // namespace

std::string ExecutablePath() {
    return ExecutableLink("/proc/self/exe");
}

std::string ExecutablePathOf(pid_t pid) {
    return ExecutableLink("/proc/" + std::to_string(pid) + "/exe");
}

std::string ExecutableFolder() {
    std::string path = ExecutablePath();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path.resize(slash + 1);
    return path;
}

} // namespace cronsage
