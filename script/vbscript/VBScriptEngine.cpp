/*
 * Wraps one VbsInterpreter per engine and passes every call straight to it, handing back its bool
 * result and the caller's error record unchanged. All calls on an engine reach the same
 * interpreter. Callers that hold only a ScriptEngine get their instance from the factory function
 * at the end.
 */
#include "script/vbscript/VBScriptEngine.h"

#include "base/Utf.h"
#include "script/core/ComponentRegistry.h"
#include "script/core/Dispatch.h"
#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptAst.h"
#include "script/vbscript/VBScriptBuiltins.h"
#include "script/vbscript/VBScriptErrors.h"
#include "script/vbscript/VBScriptParser.h"
#include "script/vbscript/VbsInterpreter.h"
#include "script/vbscript/clsRegExp.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <pthread.h>
#include <unordered_map>

namespace cronsage {

VBScriptEngine::VBScriptEngine(const ScriptHost& host)
    : impl_(std::make_unique<VbsInterpreter>(host)) {}
// Defaulted here rather than in the header because unique_ptr must see the complete VbsInterpreter
// to delete it; the header only forward-declares that class, so an inline destructor there would
// not compile.
VBScriptEngine::~VBScriptEngine() = default;

bool VBScriptEngine::addCode(std::string_view utf8Code, ScriptErrorInfo& err) {
    return impl_->addCode(utf8Code, err);
}
bool VBScriptEngine::executeStatement(std::string_view s, ScriptErrorInfo& err) {
    return impl_->executeStatement(s, err);
}
bool VBScriptEngine::eval(std::string_view e, Variant& result, ScriptErrorInfo& err) {
    return impl_->eval(e, result, err);
}
bool VBScriptEngine::callProcedure(std::string_view name, std::span<const ScriptArgument> args,
                                   ScriptErrorInfo& err) {
    return impl_->callProcedure(name, args, err);
}
void VBScriptEngine::setStepBudget(uint64_t steps) {
    impl_->setStepBudget(steps);
}
void VBScriptEngine::setTimeLimit(std::chrono::milliseconds limit) {
    impl_->setTimeLimit(limit);
}

std::unique_ptr<ScriptEngine> makeVBScriptEngine(const ScriptHost& host) {
    return std::make_unique<VBScriptEngine>(host);
}

} // namespace cronsage
