/*
 * Lets a script watch and end a program it started. Polling through finished() and reading StdOut
 * both collect output into text_, so nothing taken from the pipe while polling is lost to a later
 * StdOut. Bytes are converted to UTF-16 only once the program has ended, because a single read may
 * stop in the middle of a UTF-8 character.
 */
#include "script/components/clsWshExec.h"

#include "base/Utf.h"
#include "script/components/clsTextStream.h"
#include "script/components/modProgramWait.h"
#include "script/core/AutomationErrors.h"
#include "script/core/VariantOps.h"

#include <array>
#include <csignal>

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

bool clsWshExec::finished() {
    readAvailable(output_, text_); // keep the pipe from filling while the script polls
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
        // A running program also gives 0, so a script has to look at Status before it trusts the
        // code.
        result = Variant::long_(finished() ? child_.wait().status() : 0);
        return {};
    case kProcessID:
        result = Variant::long_(child_.pid());
        return {};
    case kStdOut: {
        // The whole output: the stream is read after the program has ended.
        if (ScriptError e = readProgramToEnd(*abort_, child_, output_, text_)) return e;
        // text_ is kept, so each StdOut gives a fresh stream that starts at the first line.
        result = Variant::object(new clsTextStream(utf8ToUtf16(text_)));
        return {};
    }
    case kStdErr:
        result = Variant::object(new clsTextStream(std::u16string()));
        return {};
    case kTerminate:
        // finished() comes first so that a program already known to have ended gets no signal.
        if (!finished()) child_.signal(SIGTERM);
        return {};
    default:
        return ScriptError(autoErr::kNoSuchMember);
    }
}

} // namespace cronsage
