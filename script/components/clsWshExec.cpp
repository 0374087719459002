#include "script/components/clsWshExec.h"

#include "script/components/clsTextStream.h"
#include "script/components/modSpawn.h"
#include "script/core/AutomationErrors.h"
#include "script/core/VariantOps.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cronsage {

namespace {

enum : DispId { kStatus = 1, kExitCode, kProcessID, kStdOut, kStdErr, kTerminate };

constexpr std::array kMembers{
    MemberInfo{u"Status", kStatus, false},       MemberInfo{u"ExitCode", kExitCode, false},
    MemberInfo{u"ProcessID", kProcessID, false}, MemberInfo{u"StdOut", kStdOut, false},
    MemberInfo{u"StdErr", kStdErr, false},       MemberInfo{u"Terminate", kTerminate, true},
};

} // namespace

clsWshExec::~clsWshExec() {
    if (fd_ >= 0) close(fd_);
    // Nobody will ask for the exit code any more: reap in the background.
    if (!done_) {
        pid_t pid = pid_;
        std::thread([pid] { waitForExit(pid); }).detach();
    }
}

std::span<const MemberInfo> clsWshExec::members() const {
    return kMembers;
}

void clsWshExec::drain(bool toEnd) {
    if (fd_ < 0) return;
    int flags = fcntl(fd_, F_GETFL);
    fcntl(fd_, F_SETFL, toEnd ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) {
            output_.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
            close(fd_);
            fd_ = -1;
        }
        return;
    }
}

bool clsWshExec::finished() {
    if (done_) return true;
    drain(false); // keep the pipe from filling while the script polls
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return done_;
}

ScriptError clsWshExec::invoke(DispId id, InvokeKind kind, std::span<Variant>, Variant& result) {
    if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef)
        return ScriptError(autoErr::kWrongArgCount);
    switch (id) {
    case kStatus:
        result = Variant::long_(finished() ? 1 : 0);
        return {};
    case kExitCode:
        result = Variant::long_(finished() ? exitCode_ : 0);
        return {};
    case kProcessID:
        result = Variant::long_(pid_);
        return {};
    case kStdOut: {
        // The whole output: the stream is read after the program has ended.
        drain(true);
        if (!done_) {
            exitCode_ = waitForExit(pid_);
            done_ = true;
        }
        result = Variant::object(new clsTextStream(utf8ToUtf16(output_)));
        return {};
    }
    case kStdErr:
        result = Variant::object(new clsTextStream(std::u16string()));
        return {};
    case kTerminate:
        if (!finished()) kill(pid_, SIGTERM);
        return {};
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

} // namespace cronsage
