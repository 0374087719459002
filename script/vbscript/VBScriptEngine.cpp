#include "script/vbscript/VBScriptEngine.h"

#include "script/vbscript/VbsInterpreter.h"

namespace cronsage {

VBScriptEngine::VBScriptEngine(const ScriptHost& host)
    : impl_(std::make_unique<VbsInterpreter>(host)) {}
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
