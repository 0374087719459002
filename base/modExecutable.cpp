#include "base/modExecutable.h"

#include <array>
#include <string_view>
#include <unistd.h>

namespace cronsage {

namespace {

std::string ExecutableLink(const std::string& link) {
    // On the stack: the process counter reads one link per running process.
    std::array<char, 4096> buffer;
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return {};
    std::string_view path(buffer.data(), static_cast<size_t>(n));
    // The kernel marks a replaced binary this way.
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted)) path.remove_suffix(deleted.size());
    return std::string(path);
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
