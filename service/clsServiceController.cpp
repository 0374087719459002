/*
 * Writes and removes the systemd unit, turns control signals into events on the Qt loop, and sends
 * state lines to systemd. After StartService a signal takes two paths: OnControlSignal records a
 * stop or pause in gPending, which a busy script can poll, and writes the number to a pipe whose
 * read end wakes Dispatch in the event loop. The pipe, the saved handlers and gPending are
 * process-wide, so one connected controller holds them until its destructor restores the previous
 * handlers. Install and Uninstall do not need StartService; they share UnitFilePath and
 * UseSystemctl, which settle the folder and whether systemctl runs.
 */
#include "service/clsServiceController.h"

#include "service/modServiceUnit.h"
#include "shared/modServiceControl.h"

#include <QSaveFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace cronsage {

namespace {

// The self-pipe: the handler only writes the signal's number; the event loop
// reads it and raises the event.
int gSignalPipe[2] = {-1, -1};
constexpr int kControlSignals[] = {SIGTERM, SIGINT, SIGUSR1, SIGUSR2};
struct sigaction gPrevious[std::size(kControlSignals)];
std::atomic<int> gPending{0};
static_assert(std::atomic<int>::is_always_lock_free, "written from a signal handler");

// Runs between any two instructions of the program, so it keeps to lock-free atomics and write(),
// and puts errno back for the code it interrupted.
extern "C" void OnControlSignal(int sig) {
    const int saved = errno;
    if (sig == SIGUSR1) {
        // With SIGTERM pending the exchange fails and SIGTERM stays; a SIGTERM that arrives after
        // SIGUSR1 overwrites it through the plain store below.
        int none = 0; // a pending stop outranks a pause
        gPending.compare_exchange_strong(none, sig);
    } else if (sig != SIGUSR2) {
        gPending.store(sig);
    }
    // SIGUSR2 leaves gPending alone and travels through the pipe only. The write end is
    // non-blocking, so a full pipe cannot hang the handler.
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

void Report(const std::string& text) {
    std::cerr << "CronsageSvc: " << text << std::endl;
}

// One datagram to systemd's notification socket, when it gave us one.
void Notify(const std::string& state) {
    const char* socketPath = std::getenv("NOTIFY_SOCKET");
    if (!socketPath || (*socketPath != '/' && *socketPath != '@')) return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const size_t len = std::strlen(socketPath);
    if (len >= sizeof addr.sun_path) return;
    std::memcpy(addr.sun_path, socketPath, len);
    // systemd writes an abstract socket name with a leading '@' where the kernel expects a zero
    // byte. Every byte counts in such a name, so the length passed to sendto covers exactly len
    // path bytes and no padding.
    if (addr.sun_path[0] == '@') addr.sun_path[0] = '\0';
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr),
             static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + len));
    ::close(fd);
}

} // namespace

clsServiceController::clsServiceController() = default;

const std::atomic<int>& clsServiceController::PendingRequest() {
    return gPending;
}

clsServiceController::~clsServiceController() {
    if (!notifier_) return;
    notifier_.reset();
    // The handlers go back before the pipe closes; otherwise a signal in between would write to a
    // closed descriptor, or to one reused for something else.
    for (size_t i = 0; i < std::size(kControlSignals); ++i)
        ::sigaction(kControlSignals[i], &gPrevious[i], nullptr);
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
    gPending.store(0);
}

bool clsServiceController::SystemUnit() const {
    return ::geteuid() == 0;
}

bool clsServiceController::UseSystemctl() const {
    return unitDirectory_.empty() && SystemdRunning();
}

std::string clsServiceController::UnitFilePath() const {
    std::string dir = unitDirectory_;
    if (dir.empty()) dir = SystemUnit() ? SystemUnitDirectory() : UserUnitDirectory();
    return dir + "/" + serviceName_ + ".service";
}

bool clsServiceController::Install() {
    const std::string text =
        ServiceUnitText({displayName_, description_, account_, programPath_, SystemUnit()});
    if (text.empty()) {
        Report("cannot install: the program path contains a line break");
        return false;
    }
    const std::string path = UnitFilePath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // QSaveFile replaces the target only at commit, so a failed write leaves an existing unit file
    // as it was. A folder that could not be created shows up here as a failed open, which is why
    // ec is not looked at.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        Report("cannot write the unit file " + path + ": " + file.errorString().toStdString());
        return false;
    }
    if (!UseSystemctl()) {
        Report("wrote the unit file " + path +
               (unitDirectory_.empty() ? "; systemd is not running here, so it was "
                                         "neither reloaded nor enabled"
                                       : "; systemctl was not run for this folder"));
        return true;
    }
    const bool user = !SystemUnit();
    bool ok = true;
    if (RunSystemctl({"daemon-reload"}, user) != 0) {
        Report("systemctl daemon-reload failed");
        ok = false;
    }
    // A false flag runs disable, so installing again with 0 also takes back an earlier enable.
    if (RunSystemctl({installFlag_ ? "enable" : "disable", serviceName_}, user) != 0) {
        Report(std::string("systemctl ") + (installFlag_ ? "enable" : "disable") + " failed");
        ok = false;
    }
    Report("installed " + path + (installFlag_ ? ", enabled" : ", not enabled"));
    return ok;
}

bool clsServiceController::Uninstall() {
    const std::string path = UnitFilePath();
    const bool user = !SystemUnit();
    const bool systemctl = UseSystemctl();
    // Stop and disable come before the removal, while systemctl can still find the unit file.
    // Their results are not used, so a unit that was not running or enabled does not block the
    // removal.
    if (systemctl) {
        RunSystemctl({"stop", serviceName_}, user);
        RunSystemctl({"disable", serviceName_}, user);
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        Report("no unit file " + path + "; the service was not installed");
        return true;
    }
    if (!std::filesystem::remove(path, ec)) {
        Report("cannot remove the unit file " + path + ": " + ec.message());
        return false;
    }
    if (systemctl) RunSystemctl({"daemon-reload"}, user);
    Report("removed the unit file " + path +
           (systemctl                ? ""
            : unitDirectory_.empty() ? "; systemd is not running here"
                                     : "; systemctl was not run for this folder"));
    return true;
}

bool clsServiceController::StartService() {
    if (notifier_) return true;
    // The signals are the process's: one connected controller at a time.
    if (gSignalPipe[0] >= 0) return false;
    // The pipe exists before the first handler is set, so OnControlSignal has a valid descriptor
    // from the start. A signal that arrives before the notifier is made waits in the pipe until
    // the event loop runs.
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    for (size_t i = 0; i < std::size(kControlSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = OnControlSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(kControlSignals[i], &action, &gPrevious[i]);
    }
    notifier_ = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Dispatch(); });
    return true;
}

void clsServiceController::Dispatch() {
    unsigned char sig = 0;
    // The read end is non-blocking: an empty pipe gives -1 and ends the loop, so signals that
    // piled up are handled in one call.
    while (::read(gSignalPipe[0], &sig, 1) == 1) {
        switch (sig) {
        case SIGTERM:
        case SIGINT:
            if (OnStopService) OnStopService();
            break;
        case SIGUSR1:
            if (OnPauseService) OnPauseService();
            // A stop that came meanwhile stays pending.
            {
                int pause = SIGUSR1;
                gPending.compare_exchange_strong(pause, 0);
            }
            break;
        case SIGUSR2:
            if (OnContinueService) OnContinueService();
            break;
        default:
            break;
        }
        // A stop handler may have released this object's owner: read no more.
        if (sig == SIGTERM || sig == SIGINT) return;
    }
}

void clsServiceController::NotifyReady() {
    Notify("READY=1\nSTATUS=Running\nMAINPID=" + std::to_string(::getpid()));
}

void clsServiceController::NotifyStatus(const std::string& status) {
    Notify("STATUS=" + status);
}

void clsServiceController::NotifyStopping() {
    Notify("STOPPING=1");
}

void clsServiceController::NotifyFailure(const std::string& description) {
    // One line: the protocol is one assignment a line.
    std::string status = description;
    // A line break would start a new assignment: the second line of "disk full\nREADY=1" would
    // count as one of its own, while here it stays inside the status as "disk full READY=1".
    std::replace_if(
        status.begin(), status.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    Notify("STATUS=" + status);
}

} // namespace cronsage
