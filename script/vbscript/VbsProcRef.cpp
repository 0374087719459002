/*
 * Forwards a call of the default member to the interpreter, but tests the weak alive_ token first,
 * because engine_ and proc_ are raw pointers.
 */
#include "script/vbscript/VbsProcRef.h"

#include "script/vbscript/VBScriptErrors.h"
#include "script/vbscript/VbsInterpreter.h"

namespace cronsage {

ScriptError VbsProcRef::invoke(DispId id, InvokeKind, std::span<Variant> args, Variant& result) {
    if (alive_.expired()) return ScriptError(vbsErr::kObjectRequired);
    if (id != kDispIdValue) return ScriptError(vbsErr::kNoSuchMember);
    return engine_->invokeProc(proc_, nullptr, args, result);
}

} // namespace cronsage
