/*
 * Collects how a program is to run and starts it with posix_spawnp. The setters only store
 * settings and return the object for chaining; start() changes none of them and turns them into
 * argument vectors, spawn attributes and an ordered list of file actions, which the child carries
 * out before the program runs. The first error in rc skips the later steps and comes back in a
 * Failed child, while success hands over the pid and the pipe's read end.
 */
#include "base/clsProcessStarter.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <unistd.h>

extern char** environ;

namespace cronsage {

namespace {

// Owner of one of the spawn structures, so every return path destroys it.
template <class T, int (*Init)(T*), int (*Destroy)(T*)> class SpawnStructure {
public:
    SpawnStructure() noexcept : ok_(Init(&value_) == 0) {}
    ~SpawnStructure() {
        if (ok_) Destroy(&value_);
    }
    SpawnStructure(const SpawnStructure&) = delete;
    SpawnStructure& operator=(const SpawnStructure&) = delete;

    bool ok() const noexcept { return ok_; }
    T* get() noexcept { return &value_; }

private:
    // Must stay declared before ok_: members are initialised in this order, and ok_ runs Init on
    // value_, which a later zeroing would wipe.
    T value_{};
    bool ok_;
};

using SpawnFileActions = SpawnStructure<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                        posix_spawn_file_actions_destroy>;
using SpawnAttributes =
    SpawnStructure<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

// The vector exec expects: pointers into `texts`, closed by a null.
std::vector<char*> PointerVector(const std::vector<std::string>& texts) {
    // The pointers hold only while texts lives unchanged, so start() keeps argvTexts until the
    // spawn is done.
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (const auto& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

clsProcessStarter::clsProcessStarter(std::string program, std::vector<std::string> arguments)
    : program_(std::move(program)), arguments_(std::move(arguments)) {}

clsProcessStarter& clsProcessStarter::inputFromNull() {
    inputFromNull_ = true;
    return *this;
}

clsProcessStarter& clsProcessStarter::outputToPipe() {
    output_ = Output::Pipe;
    return *this;
}

clsProcessStarter& clsProcessStarter::outputToFile(std::string path) {
    // Pipe and file share output_, so the later of the two calls wins.
    output_ = Output::File;
    outputFile_ = std::move(path);
    return *this;
}

clsProcessStarter& clsProcessStarter::workingFolder(std::string folder) {
    folder_ = std::move(folder);
    return *this;
}

clsProcessStarter& clsProcessStarter::environment(std::vector<std::string> variables) {
    environment_ = std::move(variables);
    return *this;
}

clsProcessStarter& clsProcessStarter::newSession() {
    newSession_ = true;
    return *this;
}

clsProcessStarter& clsProcessStarter::passDescriptor(int fd, int as) {
    passed_.emplace_back(fd, as);
    return *this;
}

clsChildProcess clsProcessStarter::start() const {
    if (program_.empty()) return clsChildProcess::Failed(ENOENT);

    std::vector<std::string> argvTexts;
    argvTexts.reserve(arguments_.size() + 1);
    // The program's own name comes first, as argv[0]: "ls" with the argument "-l" gives {"ls",
    // "-l", null}.
    argvTexts.push_back(program_);
    argvTexts.insert(argvTexts.end(), arguments_.begin(), arguments_.end());
    const std::vector<char*> argv = PointerVector(argvTexts);
    std::vector<char*> envp;
    // Without a set environment the child gets the caller's environ; a set but empty one becomes
    // just the closing null, an environment with no variables.
    if (environment_) envp = PointerVector(*environment_);

    SpawnAttributes attr;
    SpawnFileActions actions;
    if (!attr.ok() || !actions.ok()) return clsChildProcess::Failed(ENOMEM);

    // Blocked and ignored signals survive exec. Without the empty mask and the default actions,
    // the program could inherit a blocked SIGTERM, and clsChildProcess::terminate would have to
    // wait out its grace.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (newSession_) flags |= POSIX_SPAWN_SETSID;
    int rc = posix_spawnattr_setsigmask(attr.get(), &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(attr.get(), &all);
    if (rc == 0) rc = posix_spawnattr_setflags(attr.get(), flags);

    if (rc == 0 && inputFromNull_)
        rc =
            posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Both pipe ends are close-on-exec: the child sees only its own copies
    // on 1 and 2, and the write end we keep is closed once it has started.
    UniqueFd readEnd, writeEnd;
    if (rc == 0 && output_ == Output::Pipe) {
        int fds[2] = {-1, -1};
        if (::pipe2(fds, O_CLOEXEC) != 0) return clsChildProcess::Failed(errno);
        readEnd.reset(fds[0]);
        writeEnd.reset(fds[1]);
        rc = posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO);
    } else if (rc == 0 && output_ == Output::File) {
        rc = posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, outputFile_.c_str(),
                                              O_WRONLY | O_CREAT | O_APPEND, 0600);
    }
    // Copies descriptor 1, so it must follow the action that sets it; both streams then go to the
    // same pipe or file.
    if (rc == 0 && output_ != Output::Inherit)
        rc = posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);
    // Carried out in the order given, after the standard streams. A target number that is also a
    // later source is already replaced: 5 as 6, then 6 as 7, puts 5 on 7 too.
    for (const auto& [fd, as] : passed_)
        if (rc == 0) rc = posix_spawn_file_actions_adddup2(actions.get(), fd, as);
    // Comes after the output file is opened, so a relative output path counts from the caller's
    // folder, not from folder_.
    if (rc == 0 && !folder_.empty())
        rc = posix_spawn_file_actions_addchdir_np(actions.get(), folder_.c_str());
    if (rc != 0) return clsChildProcess::Failed(rc);

    pid_t pid = 0;
    rc = ::posix_spawnp(&pid, program_.c_str(), actions.get(), attr.get(), argv.data(),
                        environment_ ? envp.data() : environ);
    if (rc != 0) return clsChildProcess::Failed(rc);
    // The write end closes on return; were it kept open here, a reader of the pipe would never see
    // end of file.
    return clsChildProcess::Started(pid, std::move(readEnd));
}

bool clsProcessStarter::ProgramExists(const std::string& program) {
    if (program.empty()) return false;
    // A name with a slash is not looked up along PATH, the same rule posix_spawnp follows.
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // An empty entry means the current folder: "/usr/bin::/bin" tries /usr/bin, then ".", then
        // /bin.
        const std::string full = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (::access(full.c_str(), X_OK) == 0) return true;
    }
    return false;
}

} // namespace cronsage
