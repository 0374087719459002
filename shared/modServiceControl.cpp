/*
 * Turns start, stop, pause and continue requests for a data folder into systemctl calls or direct
 * process handling. ControlService brings the folder into canonical form, and InstalledUnit then
 * looks for a unit file whose ExecStart line names the folder's service program; a match leads to
 * systemctl, no match to StartDirectly and StopDirectly. ServiceProcessId recognises a running
 * service by its executable path, trying the pid in the lock file first and /proc second. A direct
 * start hands the child the address of a NotifyListener and waits there for its readiness message.
 * Paths are joined by plain concatenation, so the helpers need a folder that ends in "/".
 */
#include "shared/modServiceControl.h"

#include "base/clsProcessStarter.h"
#include "base/modExecutable.h"
#include "shared/clsInstanceLock.h"
#include "shared/modDataFolder.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;

namespace cronsage {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The folder as the process list shows programs: absolute, links resolved,
// ending in "/".
std::string CanonicalFolder(const std::string& folder) {
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts do not exist, so a folder that is not
    // there yet still gets a comparable form.
    auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    std::string text = ec ? folder : path.string();
    // The test for empty comes first because back() on an empty string is undefined. "/srv/job"
    // becomes "/srv/job/", and a text that already ends in "/" stays as it is.
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// The service program of a data folder: the portable folder's own, or this
// installation's.
std::string ProgramPath(const std::string& appFolder) {
    return ProgramFolderFor(appFolder) + std::string(kServiceProgram);
}

std::string UnitFileName() {
    return std::string(kServiceName) + ".service";
}

// Whether this user's systemd manager answers (systemctl --user would work).
bool UserManagerRunning() {
    // An unset or relative XDG_RUNTIME_DIR counts as no manager. Otherwise the existence of the
    // manager's private socket is taken as the answer; no connection is made.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    return runtime && *runtime == '/' &&
           ::stat((std::string(runtime) + "/systemd/private").c_str(), &st) == 0;
}

// Gone or a zombie: a stopped service that its parent has not reaped yet
// counts as ended.
bool ProcessEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // A stat file that cannot be opened or read counts as ended, which is the normal case once the
    // process has been reaped.
    if (!stat || !std::getline(stat, line)) return true;
    // The program name stands in parentheses and may itself contain blanks and parentheses, so the
    // search runs from the end. In "42 (a) b) S 1" the last ")" is at index 8 and the state "S" at
    // index 10.
    auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return true;
    char state = line[close + 2];
    return state == 'Z' || state == 'X';
}

// The number is only a hint, as the file can outlive its process; ServiceProcessId checks it
// against the executable path. Zero and negative numbers are refused because kill() would take
// them as process groups.
std::optional<pid_t> PidFromLockFile(const std::string& appFolder) {
    std::ifstream file(appFolder + std::string(kServiceLockFile));
    long pid = 0;
    if (!(file >> pid) || pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
}

// A file that cannot be opened reads as empty text, so UnitStarts finds no match in it and needs
// no separate existence check.
std::string ReadUnitFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) return {};
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// None makes ControlService handle the process itself; User adds "--user" to the systemctl call.
enum class UnitScope { None, System, User };

struct UnitChoice {
    UnitScope scope = UnitScope::None;
    std::string name; // for systemctl
};

// Compares whole lines, byte for byte. A unit with extra arguments, a prefix before the path or
// other quoting does not match and is treated as if it did not belong to this folder.
bool UnitStarts(const std::string& unitFile, const std::string& execLine) {
    std::istringstream lines(ReadUnitFile(unitFile));
    for (std::string line; std::getline(lines, line);)
        if (line == execLine) return true;
    return false;
}

// Which unit, if any, starts the service of this data folder: one the
// service's "install" wrote, or for a user's installed data folder the user
// unit the installation ships next to its programs.
UnitChoice InstalledUnit(const std::string& appFolder) {
    // For a portable folder "/srv/job/" the line is ExecStart="/srv/job/CronsageSvc", with the
    // double quotes that QuoteUnitArgument adds.
    const std::string execLine = "ExecStart=" + QuoteUnitArgument(ProgramPath(appFolder));
    // An installation's programs serve every user: root's system unit runs
    // root's data folder, never a user's, and a user's unit never root's.
    const DataFolderKind kind =
        IsInstalledDataFolder(appFolder) ? ThisDataFolder().kind : DataFolderKind::Portable;
    // A portable folder passes both this test and the next, so the system unit wins when both
    // files name its program.
    if (kind != DataFolderKind::User &&
        UnitStarts(SystemUnitDirectory() + "/" + UnitFileName(), execLine))
        return {UnitScope::System, std::string(kServiceName)};
    if (kind != DataFolderKind::System &&
        UnitStarts(UserUnitDirectory() + "/" + UnitFileName(), execLine))
        return {UnitScope::User, std::string(kServiceName)};
    // The shipped unit comes last, so that a unit in the user's own directory wins. Its file says
    // nothing about whether this user has a systemd manager; without the extra test a machine
    // lacking one would get a failing systemctl call instead of a direct start.
    if (kind == DataFolderKind::User && UserManagerRunning() &&
        UnitStarts(PackagedUserUnitFile(), execLine))
        return {UnitScope::User, std::string(kPackagedUnitName)};
    return {};
}

} // namespace

int RunSystemctl(std::vector<std::string> args, bool user) {
    if (user) args.insert(args.begin(), "--user");
    clsChildProcess systemctl =
        clsProcessStarter("systemctl", std::move(args)).inputFromNull().start();
    if (!systemctl.started()) return -1;
    const ProcessExit end = systemctl.wait();
    // An end by signal gives -1 like a failed start, so callers need only compare with 0.
    return end.exited() ? end.code : -1;
}

namespace {

// A datagram socket in the abstract namespace that receives the started
// service's readiness, exactly as systemd's NOTIFY_SOCKET would.
class NotifyListener {
public:
    NotifyListener() {
        static std::atomic<unsigned> counter{0};
        // Non-blocking mode is what ends the loop in waitReady: once the queue is empty, recvmsg
        // fails instead of waiting past the caller's limit. SOCK_CLOEXEC keeps the descriptor out
        // of the started service.
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0) return;
        int on = 1;
        // Makes the kernel attach the sender's pid, which waitReady compares with the child's. It
        // is set before bind, so no message can arrive without it.
        setsockopt(fd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
        // Pid, counter and clock keep the names of several listeners apart. The prefix has 16
        // characters, and with two dashes and at most 10, 10 and 20 characters for the numbers the
        // name stays within 58, well below the 107 that fit after the leading zero byte.
        name_ = "cronsage-notify-" + std::to_string(getpid()) + "-" + std::to_string(counter++) +
                "-" + std::to_string(Clock::now().time_since_epoch().count());
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte, so the copy begins at index 1. The length must
        // count exactly that byte and the name, since any further zero bytes would become part of
        // the address and the service could not reach it.
        std::memcpy(addr.sun_path + 1, name_.data(), name_.size());
        auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name_.size());
        if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~NotifyListener() {
        if (fd_ >= 0) close(fd_);
    }
    NotifyListener(const NotifyListener&) = delete;
    NotifyListener& operator=(const NotifyListener&) = delete;

    bool valid() const { return fd_ >= 0; }
    // The leading "@" is how NOTIFY_SOCKET writes an abstract name, because an environment
    // variable cannot hold the zero byte.
    std::string address() const { return "@" + name_; }
    // The last status the service sent; a failed start sends its reason.
    const std::string& status() const { return status_; }

    // True when `from` said READY=1 within the wait.
    bool waitReady(pid_t from, milliseconds wait) {
        pollfd p{fd_, POLLIN, 0};
        // The wait covers only the arrival of the first message; after that the loop takes what is
        // already queued. A timeout and a poll error both give false.
        if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
        char buffer[512];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        for (;;) {
            // Built anew in each round because recvmsg overwrites the lengths in msg. A message
            // longer than 511 bytes is cut to that size.
            iovec io{buffer, sizeof buffer - 1};
            msghdr msg{};
            msg.msg_iov = &io;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            ssize_t n = recvmsg(fd_, &msg, 0);
            // The usual way out when the queue is empty and no READY=1 was among the messages.
            if (n < 0) return false;
            pid_t sender = 0;
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                    ucred cred;
                    // Copied out because the data of a control message need not be aligned for a
                    // ucred.
                    std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
                    sender = cred.pid;
                }
            // An abstract socket has no file permissions, so other processes can send to it. A
            // message from another pid, or without credentials, changes neither the result nor the
            // status.
            if (sender != from) continue;
            std::istringstream lines(std::string(buffer, static_cast<size_t>(n)));
            bool ready = false;
            // One message may carry several lines. All are read before returning, so a status that
            // follows READY=1 in the same message is kept too.
            for (std::string line; std::getline(lines, line);) {
                if (line == "READY=1") ready = true;
                if (line.starts_with("STATUS=")) status_ = line.substr(7);
            }
            if (ready) return true;
        }
    }

private:
    int fd_ = -1;
    std::string name_;
    std::string status_;
};

// Drops needless zeros: 20000 ms gives "20 s" and 1500 ms gives "1.5 s".
std::string Seconds(milliseconds ms) {
    std::ostringstream text;
    text << static_cast<double>(ms.count()) / 1000.0 << " s";
    return text.str();
}

// Starts the program and watches it until it is ready, has ended or startWait is over. Running out
// of time still counts as success, with a different sentence, and the child is left running.
ServiceControlResult StartDirectly(const std::string& appFolder,
                                   const ServiceControlOptions& options) {
    const std::string program = ProgramPath(appFolder);
    if (ServiceProcessId(appFolder) > 0) return {true, "The service is already running."};
    if (access(program.c_str(), X_OK) != 0)
        return {false,
                "The service program " + program + " cannot be run: " + std::strerror(errno) + "."};

    // Bound before the child exists, so a readiness message sent before the first wait is queued
    // and not lost.
    NotifyListener listener;
    if (!listener.valid())
        return {false, std::string("Cannot wait for the service: ") + std::strerror(errno) + "."};

    // The child's environment: ours, with our readiness socket.
    std::vector<std::string> env;
    // An inherited NOTIFY_SOCKET would compete with the one added below. JOURNAL_STREAM describes
    // the caller's output stream, while the child writes to the log file.
    for (char** e = environ; e && *e; ++e)
        if (!std::string_view(*e).starts_with("NOTIFY_SOCKET=") &&
            !std::string_view(*e).starts_with("JOURNAL_STREAM="))
            env.emplace_back(*e);
    env.push_back("NOTIFY_SOCKET=" + listener.address());

    const std::string log = appFolder + std::string(kServiceLogFile);
    // The log is opened for the child; say here why it cannot be, rather
    // than that the program cannot start.
    if (const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        fd >= 0)
        ::close(fd);
    else
        return {false, FileAccessAdvice(log, errno)};
    clsChildProcess service = clsProcessStarter(program)
                                  .inputFromNull()
                                  .outputToFile(log)
                                  .workingFolder(appFolder)
                                  .environment(std::move(env))
                                  .newSession()
                                  .start();
    if (!service.started())
        return {false,
                "Cannot start " + program + ": " + std::strerror(service.startError()) + "."};
    const pid_t pid = service.pid();

    const auto deadline = Clock::now() + options.startWait;
    // The answer for a wait that runs out; the loop replaces it when the child reports or ends.
    // With a startWait of zero the loop is skipped and this text is returned at once.
    ServiceControlResult result{true, "The service was started but has not reported ready yet; "
                                      "see " +
                                          log + "."};
    // Waits in slices of 50 ms, so that an early end of the child is noticed soon as well. The
    // default of 10000 ms allows about 200 silent rounds.
    while (Clock::now() < deadline) {
        if (listener.waitReady(pid, milliseconds(50))) {
            result = {true, "The service was started."};
            break;
        }
        if (const auto end = service.tryWait(); end && end->known) {
            // No service was found before the start, so a clean exit with one present now means
            // that another start came first; the request is met all the same.
            if (end->exited() && end->code == 0 && ServiceProcessId(appFolder) > 0)
                result = {true, "The service is already running."};
            else if (end->exited()) {
                // The reason it sent, if it sent one: the log may be on a
                // full disk and empty.
                listener.waitReady(pid, milliseconds(0));
                result = {false, "The service ended at start with exit status " +
                                     std::to_string(end->code) +
                                     (listener.status().empty() ? "" : ": " + listener.status()) +
                                     "; see " + log + "."};
            } else
                result = {false, "The service ended at start by signal " +
                                     std::to_string(end->signal) + "; see " + log + "."};
            break;
        }
    }
    // Our child outlives this call: its handle reaps it when it ends, so that
    // no zombie keeps looking like a running service.
    return result;
}

// Sends SIGTERM and waits for the end; no stronger signal follows. When the time is over, the
// process is left to finish by itself, and a service that was not running counts as success.
ServiceControlResult StopDirectly(const std::string& appFolder,
                                  const ServiceControlOptions& options) {
    pid_t pid = ServiceProcessId(appFolder);
    if (pid <= 0) return {true, "The service is not running."};
    if (kill(pid, SIGTERM) != 0)
        return {false, "Cannot stop the service (process " + std::to_string(pid) +
                           "): " + std::strerror(errno) + "."};
    const auto deadline = Clock::now() + options.stopWait;
    // The service is often not a child of this process, so waitpid cannot be used and /proc is
    // polled. The end is tested before the deadline, so even a stopWait of zero gets one look.
    while (!ProcessEnded(pid)) {
        if (Clock::now() >= deadline)
            return {false, "The service did not stop within " + Seconds(options.stopWait) +
                               "; it may be running a long procedure."};
        std::this_thread::sleep_for(milliseconds(20));
    }
    return {true, "The service was stopped."};
}

// Tries the signal directly first and turns to systemctl only when no process was found or
// permission is missing, and only if a unit exists.
ServiceControlResult Signal(const std::string& appFolder, ServiceCommand command,
                            const UnitChoice& unit) {
    const UnitScope scope = unit.scope;
    const bool pause = command == ServiceCommand::Pause;
    const int sig = pause ? SIGUSR1 : SIGUSR2;
    const std::string done = pause ? "The service was paused." : "The service was continued.";
    // A service of another user (systemd's, as root) may be out of our sight
    // and reach: systemd signals it for us.
    pid_t pid = ServiceProcessId(appFolder);
    if (pid <= 0 && scope == UnitScope::None) return {false, "The service is not running."};
    if (pid > 0 && kill(pid, sig) == 0) return {true, done};
    // errno is looked at only when kill was called and failed; with no pid the first half of the
    // condition decides.
    if ((pid <= 0 || errno == EPERM) && scope != UnitScope::None) {
        // By default systemctl kill signals all processes of the unit. Limiting it to the main one
        // spares the scripts the service may be running, as SIGUSR1 and SIGUSR2 end a program that
        // does not handle them.
        int rc = RunSystemctl(
            {"kill", "--kill-who=main", "-s", pause ? "SIGUSR1" : "SIGUSR2", unit.name},
            scope == UnitScope::User);
        if (rc == 0) return {true, done};
        return {false, "systemctl kill " + unit.name + " failed with exit status " +
                           std::to_string(rc) + "."};
    }
    return {false, "Cannot signal the service (process " + std::to_string(pid) +
                       "): " + std::strerror(errno) + "."};
}

} // namespace

bool SystemdRunning() {
    // lstat does not follow links, so a symbolic link at this path does not count as a running
    // systemd.
    struct stat st {};
    return lstat("/run/systemd/system", &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SystemUnitDirectory() {
    return "/etc/systemd/system";
}

std::string UserUnitDirectory() {
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME. With neither, the result is
    // "/.config/systemd/user".
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/systemd/user";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/systemd/user";
}

bool IsServiceRunning(const std::string& appFolder) {
    // The folder is used as given, unlike in ServiceProcessId, so it must end in "/": "/srv/job"
    // would give "/srv/jobcronsage-service.lock".
    return clsInstanceLock::IsHeld(appFolder + std::string(kServiceLockFile));
}

pid_t ServiceProcessId(const std::string& folder) {
    const std::string appFolder = CanonicalFolder(folder);
    const std::string program = ProgramPath(appFolder);
    // The pid in the file may be stale and by now belong to some other program, so it counts only
    // if it runs this folder's program and has not ended.
    if (auto pid = PidFromLockFile(appFolder);
        pid && ExecutablePathOf(*pid) == program && !ProcessEnded(*pid))
        return *pid;
    // No usable lock file: look through the process list.
    std::error_code ec;
    // If /proc cannot be opened, the iterator is at its end at once and the result is 0.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Process entries have names of digits only; "self" or "meminfo" are passed over, which
        // also keeps stol from throwing on them.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        pid_t pid = static_cast<pid_t>(std::stol(name));
        // An installation's programs are every user's: only ours count.
        struct stat owner {};
        // The calling process is left out, so that the service program asking about its folder
        // does not find itself here.
        if (pid != getpid() && ::stat(entry.path().c_str(), &owner) == 0 &&
            owner.st_uid == ::geteuid() && ExecutablePathOf(pid) == program && !ProcessEnded(pid))
            return pid;
    }
    return 0;
}

std::string PackagedUserUnitFile() {
    // Resolved as text, without looking at the disk: "/usr/lib/cronsage/" gives
    // "/usr/lib/systemd/user/cronsage.service". The program folder must end in "/".
    return std::filesystem::path(ThisDataFolder().programFolder + "../systemd/user/" +
                                 std::string(kPackagedUnitName) + ".service")
        .lexically_normal()
        .string();
}

// The text a%b$c becomes "a%%b$$c", quotes included. UnitStarts compares the result literally, so
// after a change here units written earlier are no longer recognised and control falls back to
// direct handling.
std::string QuoteUnitArgument(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
        case '\\':
            quoted += "\\\\";
            break;
        case '"':
            quoted += "\\\"";
            break;
        case '%':
            quoted += "%%";
            break;
        case '$':
            quoted += "$$";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}

ServiceUnitChoice InstalledServiceUnit(const std::string& appFolder) {
    if (!SystemdRunning()) return {};
    // The canonical form is needed because the unit's line is compared as text, where a link or a
    // missing "/" would prevent the match.
    const UnitChoice unit = InstalledUnit(CanonicalFolder(appFolder));
    if (unit.scope == UnitScope::None) return {};
    return {unit.name, unit.scope == UnitScope::User};
}

ServiceControlResult ControlService(ServiceCommand command, const std::string& folder,
                                    const ServiceControlOptions& options) {
    const std::string appFolder = CanonicalFolder(folder);
    // Unit files can lie on disk while systemd is not running, so they are looked at only when
    // systemctl can be used. An empty choice leads each command to direct control.
    const UnitChoice unit =
        options.allowSystemd && SystemdRunning() ? InstalledUnit(appFolder) : UnitChoice{};
    const UnitScope scope = unit.scope;
    const bool user = scope == UnitScope::User;
    const std::string& name = unit.name;
    switch (command) {
    case ServiceCommand::Start: {
        if (scope == UnitScope::None) return StartDirectly(appFolder, options);
        // A copy started outside systemd is unknown to the unit, and systemctl would start a
        // second one beside it.
        if (ServiceProcessId(appFolder) > 0) return {true, "The service is already running."};
        int rc = RunSystemctl({"start", name}, user);
        if (rc == 0) return {true, "The service was started."};
        return {false,
                "systemctl start " + name + " failed with exit status " + std::to_string(rc) + "."};
    }
    case ServiceCommand::Stop: {
        // The unit is stopped first, because ending its process directly would look unrequested to
        // systemd, which restarts a unit that has Restart=always. If nothing is left afterwards,
        // StopDirectly answers that the service is not running, which is still a success.
        if (scope != UnitScope::None) {
            int rc = RunSystemctl({"stop", name}, user);
            if (rc != 0)
                return {false, "systemctl stop " + name + " failed with exit status " +
                                   std::to_string(rc) + "."};
        }
        // Also a copy that was started outside systemd.
        return StopDirectly(appFolder, options);
    }
    case ServiceCommand::Pause:
    case ServiceCommand::Continue:
        return Signal(appFolder, command, unit);
    }
    // Reached only with a value outside the enumeration.
    return {false, "Unknown service command."};
}

} // namespace cronsage
