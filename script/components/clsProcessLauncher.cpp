/*
 * Starts a program or opens a document for a script, and either waits for its exit code or lets it
 * run on. invoke reads the four arguments and passes them to the static run, which needs no
 * object. run splits the parameters and checks that the program exists before it records or starts
 * anything, so a recorded run refuses the same bad input as a real one. The started child is then
 * either detached or waited for.
 */
#include "script/components/clsProcessLauncher.h"

#include "base/Utf.h"
#include "base/clsProcessStarter.h"
#include "base/modText.h"
#include "script/components/modProgramWait.h"
#include "script/core/AutomationErrors.h"
#include "script/core/ComponentRecorder.h"
#include "script/core/VariantOps.h"

#include <array>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace cronsage {

namespace {

enum : DispId { kRun = 1 };

constexpr std::array kMembers{MemberInfo{u"Run", kRun, true}};

// A document rather than a program: opened with the desktop's application.
bool isDocument(const std::string& path) {
    // "./notes.txt" without the execute bit is a document, and with it a program. A bare
    // "notes.txt" has no slash and is treated as a program name.
    struct stat st {};
    return path.find('/') != std::string::npos && stat(path.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode) && access(path.c_str(), X_OK) != 0;
}

// Turns the system's start error into a script error. ENOTDIR joins the not-found group because it
// means that a part of the path is not a folder.
ScriptError startFailure(int error, const std::u16string& fileName) {
    int32_t number = error == ENOENT || error == ENOTDIR ? autoErr::kFileNotFound
                     : error == EACCES || error == EPERM ? autoErr::kPermissionDenied
                                                         : autoErr::kInvalidCall;
    return clsAutomationObject::failure(number, u"cannot start " + fileName);
}

} // namespace

std::span<const MemberInfo> clsProcessLauncher::members() const {
    return kMembers;
}

ScriptError clsProcessLauncher::invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                                       Variant& result) {
    if (id != kRun) return ScriptError(autoErr::kNoSuchMember);
    if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef)
        return ScriptError(autoErr::kWrongArgCount);
    std::u16string fileName, params;
    // These initial values stand for Focus and Wait when a script leaves them out: show normally
    // and do not wait.
    int32_t focus = 1;
    bool wait = false;
    if (ScriptError e = argText(args, 0, fileName)) return e;
    if (ScriptError e = argText(args, 1, params, true)) return e;
    if (ScriptError e = argLong(args, 2, focus, true)) return e;
    if (ScriptError e = argBool(args, 3, wait, true)) return e;
    return run(host_, fileName, params, focus, wait, result);
}

ScriptError clsProcessLauncher::run(const ScriptHost& host, const std::u16string& fileName,
                                    const std::u16string& params, int32_t focus, bool wait,
                                    Variant& result) {
    std::string program = utf16ToUtf8(fileName);
    std::vector<std::string> args;
    std::string splitError;
    // An error in the parameters, as reported by the splitter, ends the call before the program
    // name is looked at.
    if (!SplitArguments(utf16ToUtf8(params), args, splitError))
        return failure(autoErr::kInvalidCall, utf8ToUtf16(splitError));
    if (program.empty()) return failure(autoErr::kFileNotFound, u"no program given");

    bool document = isDocument(program);
    if (!document && !clsProcessStarter::ProgramExists(program))
        return startFailure(ENOENT, fileName);
    if (host.recorder) {
        // The record holds program, focus and wait flag, then the arguments: Run("ls", "-l") gives
        // ls, 1, 0, -l.
        std::vector<std::string> fields{program, std::to_string(focus), wait ? "1" : "0"};
        fields.insert(fields.end(), args.begin(), args.end());
        host.recorder->record("process", std::move(fields));
        // Nothing ran, so a waiting script is told 0, the usual code for success. Without Wait the
        // result stays untouched, as in a real run.
        if (wait) result = Variant::long_(0);
        return {};
    }
    // For a document only its path is handed on; the parameters are not used. Otherwise args is
    // moved from here and must not be read afterwards.
    clsProcessStarter starter = document ? clsProcessStarter("xdg-open", {program})
                                         : clsProcessStarter(program, std::move(args));
    // The program reads end of input at once and cannot take the host's own input.
    starter.inputFromNull();
    // A program nobody waits for runs on in a session of its own.
    if (!wait) starter.newSession();
    clsChildProcess child = starter.start();
    // For a document the program that failed to start is xdg-open, so the error names that.
    if (!child.started())
        return startFailure(child.startError(), document ? u"xdg-open" : fileName);
    if (!wait) {
        child.detach();
        return {};
    }
    ProcessExit end;
    // host.abort is dereferenced, so it must be set for a run that waits. If the wait ends with an
    // error, no exit code is stored.
    if (ScriptError e = waitForProgram(*host.abort, child, end)) return e;
    result = Variant::long_(end.status());
    return {};
}

} // namespace cronsage
