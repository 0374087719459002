/*
 * Turns a parameter text into an argument vector, starts programs with posix_spawn and collects
 * their exit status. The words from splitArguments can go straight into spawnProgram, so no shell
 * interprets them. The spawn mode decides who reaps the child: a background thread, the call
 * itself, or the caller, who gets the pid and a pipe to read. The two lookups at the end start
 * nothing.
 */
#include "script/components/modSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace cronsage {

bool splitArguments(std::string_view text, std::vector<std::string>& out, std::string& error) {
    out.clear();
    std::string current;
    // Tracks that a word has begun even while current is empty, so a "" b gives three arguments,
    // the middle one empty.
    bool inWord = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord) out.push_back(std::move(current));
            current.clear();
            inWord = false;
        } else if (c == '\'') {
            size_t end = text.find('\'', i + 1);
            if (end == std::string_view::npos) {
                error = "unclosed ' in the parameters";
                return false;
            }
            current.append(text.substr(i + 1, end - i - 1));
            // Continues after the closing quote without ending the word: a'b c'd becomes the
            // single argument ab cd.
            i = end;
            inWord = true;
        } else if (c == '"') {
            size_t j = i + 1;
            for (; j < text.size() && text[j] != '"'; ++j) {
                if (text[j] == '\\' && j + 1 < text.size() &&
                    (text[j + 1] == '"' || text[j + 1] == '\\'))
                    ++j;
                current += text[j];
            }
            if (j >= text.size()) {
                error = "unclosed \" in the parameters";
                return false;
            }
            i = j;
            inWord = true;
        } else if (c == '\\' && i + 1 < text.size()) {
            // A backslash that is the last character has nothing to escape and falls to the branch
            // below, which keeps it.
            current += text[++i];
            inWord = true;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) out.push_back(std::move(current));
    return true;
}

// Retries when a signal interrupts the wait. A child killed by signal 9 gives 137; -1 means
// waitpid failed, for instance because the child was already reaped, so each pid can be waited for
// only once.
int waitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

SpawnResult spawnProgram(const std::string& program, const std::vector<std::string>& args,
                         SpawnMode mode) {
    SpawnResult r;
    std::vector<char*> argv;
    // The pointers borrow from program and args, which outlive the spawn call; the list must end
    // in a null pointer.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);

    // The child starts with default signal handling and nothing blocked,
    // whatever the host arranged for itself.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (mode == SpawnMode::Detached) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr, flags);

    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int pipeFds[2] = {-1, -1};
    if (mode == SpawnMode::Capture) {
        // Close-on-exec keeps both original ends out of the started program; the copies made by
        // dup2 on 1 and 2 stay open there.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            r.error = errno;
            posix_spawn_file_actions_destroy(&actions);
            posix_spawnattr_destroy(&attr);
            return r;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    }

    pid_t pid = 0;
    int rc = program.find('/') == std::string::npos
                 ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                 : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must drop its write end, or a reader of the pipe would never see end of file.
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    if (rc != 0) {
        // posix_spawn returns the error number instead of setting errno.
        r.error = rc;
        if (pipeFds[0] >= 0) close(pipeFds[0]);
        return r;
    }
    r.pid = pid;
    switch (mode) {
    case SpawnMode::Detached:
        // Nobody waits for a detached program; a small thread reaps it so it
        // never lingers as a zombie.
        std::thread([pid] { waitForExit(pid); }).detach();
        break;
    case SpawnMode::Wait:
        r.exitCode = waitForExit(pid);
        break;
    case SpawnMode::Capture:
        // The child is not reaped here; waitForExit on the pid does that, after the pipe is
        // drained, since a full pipe blocks the child.
        r.outputFd = pipeFds[0];
        break;
    }
    return r;
}

std::string executableFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink adds no terminating zero, so the length comes from its result.
    std::string path(buf, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace cronsage

namespace cronsage {

bool programExists(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // An empty PATH entry means the current directory: /a::/b tries /a, then ., then /b.
        std::string full = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (access(full.c_str(), X_OK) == 0) return true;
    }
    return false;
}

} // namespace cronsage
