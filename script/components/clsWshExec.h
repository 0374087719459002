#pragma once

// The object WScript.Shell's Exec returns: the running program's Status,
// ExitCode, ProcessID, its output as StdOut (standard error merged into it)
// and Terminate.

#include "script/core/clsAutomationObject.h"

#include <string>
#include <sys/types.h>

namespace cronsage {

class clsWshExec final : public clsAutomationObject {
public:
    clsWshExec(pid_t pid, int outputFd) : pid_(pid), fd_(outputFd) {}
    ~clsWshExec() override;

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"WshExec"; }

protected:
    std::span<const MemberInfo> members() const override;

private:
    // Takes what the program has written so far; `toEnd` waits for the end.
    void drain(bool toEnd);
    bool finished();

    pid_t pid_;
    int fd_;
    std::string output_;
    bool done_ = false;
    int exitCode_ = 0;
};

} // namespace cronsage
