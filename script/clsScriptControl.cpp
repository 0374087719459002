#include "script/clsScriptControl.h"

#include "script/components/modHostComponents.h"
#include "script/core/AutomationErrors.h"
#include "script/jscript/JScriptEngine.h"
#include "script/vbscript/VBScriptEngine.h"

namespace cronsage {

namespace {

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace

clsScriptControl::clsScriptControl() : clsScriptControl(ScriptHost{}) {}

clsScriptControl::clsScriptControl(ScriptHost host) : host_(std::move(host)) {
    if (!host_.registry) {
        ownRegistry_ = std::make_unique<ComponentRegistry>();
        registerStandardComponents(*ownRegistry_);
        host_.registry = ownRegistry_.get();
    }
}

clsScriptControl::~clsScriptControl() {
    // The engine goes before the registry and host it refers to.
    engine_.reset();
}

bool clsScriptControl::SetLanguage(std::string_view language) {
    if (sameNoCase(language, "VBScript"))
        language_ = "VBScript";
    else if (sameNoCase(language, "JScript"))
        language_ = "JScript";
    else {
        error_.clear();
        error_.number = autoErr::kInvalidPropertyValue;
        error_.description = automationErrorTextUtf8(autoErr::kInvalidPropertyValue);
        return false;
    }
    Reset();
    return true;
}

void clsScriptControl::SetAllowUI(bool allow) {
    host_.allowUI = allow;
}

void clsScriptControl::SetUseSafeSubset(bool safe) {
    host_.useSafeSubset = safe;
}

void clsScriptControl::SetTimeLimit(std::chrono::milliseconds limit) {
    timeLimit_ = limit.count() > 0 ? limit : std::chrono::milliseconds(0);
    if (engine_) engine_->setTimeLimit(timeLimit_);
}

void clsScriptControl::Reset() {
    engine_.reset();
}

ScriptEngine& clsScriptControl::engine() {
    if (!engine_) {
        engine_ = language_ == "JScript" ? makeJScriptEngine(host_) : makeVBScriptEngine(host_);
        engine_->setTimeLimit(timeLimit_);
    }
    return *engine_;
}

bool clsScriptControl::AddCode(std::string_view code) {
    return engine().addCode(code, error_);
}

bool clsScriptControl::ExecuteStatement(std::string_view statement) {
    return engine().executeStatement(statement, error_);
}

bool clsScriptControl::CallProcedure(std::string_view name, std::span<const ScriptArgument> args) {
    return engine().callProcedure(name, args, error_);
}

bool clsScriptControl::Eval(std::string_view expression, Variant& result) {
    return engine().eval(expression, result, error_);
}

} // namespace cronsage
