#include "script/components/clsWshExec.h"

#include "base/Utf.h"
#include "script/components/clsTextStream.h"
#include "script/core/AutomationErrors.h"
#include "script/core/VariantOps.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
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

std::span<const MemberInfo> clsWshExec::members() const {
    return kMembers;
}

void clsWshExec::drain(bool toEnd) {
    if (!output_) return;
    int flags = fcntl(output_.get(), F_GETFL);
    fcntl(output_.get(), F_SETFL, toEnd ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
    char buf[4096];
    for (;;) {
        ssize_t n = read(output_.get(), buf, sizeof buf);
        if (n > 0) {
            text_.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) output_.reset();
        return;
    }
}

bool clsWshExec::finished() {
    drain(false); // keep the pipe from filling while the script polls
    return child_.tryWait().has_value();
}

ScriptError clsWshExec::invoke(DispId id, InvokeKind kind, std::span<Variant>, Variant& result) {
    if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef)
        return ScriptError(autoErr::kWrongArgCount);
    switch (id) {
    case kStatus:
        result = Variant::long_(finished() ? 1 : 0);
        return {};
    case kExitCode:
        result = Variant::long_(finished() ? child_.wait().status() : 0);
        return {};
    case kProcessID:
        result = Variant::long_(child_.pid());
        return {};
    case kStdOut: {
        // The whole output: the stream is read after the program has ended.
        drain(true);
        child_.wait();
        result = Variant::object(new clsTextStream(utf8ToUtf16(text_)));
        return {};
    }
    case kStdErr:
        result = Variant::object(new clsTextStream(std::u16string()));
        return {};
    case kTerminate:
        if (!finished()) child_.signal(SIGTERM);
        return {};
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

} // namespace cronsage
