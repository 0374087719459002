#pragma once

// Our VBScript interpreter behind the ScriptEngine contract. The work is done
// by VbsInterpreter (script/vbscript/VbsInterpreter.h); this class only keeps
// it out of the headers other rooms include. Script errors are values;
// nothing throws.

#include "script/core/ScriptEngine.h"

#include <memory>

namespace cronsage {

class VbsInterpreter;

class VBScriptEngine final : public ScriptEngine {
public:
    explicit VBScriptEngine(const ScriptHost& host);
    ~VBScriptEngine() override;

    bool addCode(std::string_view utf8Code, ScriptErrorInfo& err) override;
    bool executeStatement(std::string_view utf8Statement, ScriptErrorInfo& err) override;
    bool eval(std::string_view utf8Expression, Variant& result, ScriptErrorInfo& err) override;
    bool callProcedure(std::string_view name, std::span<const ScriptArgument> args,
                       ScriptErrorInfo& err) override;
    void setStepBudget(uint64_t steps) override;
    void setTimeLimit(std::chrono::milliseconds limit) override;

private:
    std::unique_ptr<VbsInterpreter> impl_;
};

std::unique_ptr<ScriptEngine> makeVBScriptEngine(const ScriptHost& host);

} // namespace cronsage
