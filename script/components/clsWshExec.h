#pragma once

// The object WScript.Shell's Exec returns: the running program's Status,
// ExitCode, ProcessID, its output as StdOut (standard error merged into it)
// and Terminate.

#include "base/clsChildProcess.h"
#include "script/core/clsAutomationObject.h"

#include <string>

namespace cronsage {

class clsWshExec final : public clsAutomationObject {
public:
    // A child started with its output piped; an unfinished one is reaped in
    // the background once the script lets go of this object.
    explicit clsWshExec(clsChildProcess child)
        : child_(std::move(child)), output_(child_.takeOutput()) {}

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"WshExec"; }

protected:
    std::span<const MemberInfo> members() const override;

private:
    // Takes what the program has written so far; `toEnd` waits for the end.
    void drain(bool toEnd);
    bool finished();

    clsChildProcess child_;
    UniqueFd output_;
    std::string text_; // what the program has written so far
};

} // namespace cronsage
