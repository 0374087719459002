#pragma once

// The object WScript.Shell's Exec returns: the running program's Status,
// ExitCode, ProcessID, its output as StdOut (standard error merged into it)
// and Terminate.

#include "base/clsChildProcess.h"
#include "script/core/RunAbort.h"
#include "script/core/clsAutomationObject.h"

#include <memory>
#include <string>

namespace cronsage {

class clsWshExec final : public clsAutomationObject {
public:
    // A child started with its output piped; an unfinished one is reaped in
    // the background once the script lets go of this object.
    // Reading StdOut waits for the program's end under the run's `abort`.
    clsWshExec(clsChildProcess child, std::shared_ptr<RunAbort> abort)
        : child_(std::move(child)), output_(child_.takeOutput()), abort_(std::move(abort)) {}

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override;
    std::u16string typeName() const override { return u"WshExec"; }

protected:
    std::span<const MemberInfo> members() const override;

private:
    bool finished();

    clsChildProcess child_;
    UniqueFd output_;
    std::shared_ptr<RunAbort> abort_;
    std::string text_; // what the program has written so far
};

} // namespace cronsage
