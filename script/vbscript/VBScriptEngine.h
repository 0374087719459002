#pragma once

// Our VBScript interpreter behind the ScriptEngine contract: it compiles each
// text to a tree with resolved names (VBScriptParser), keeps the global table of
// variables, procedures and classes, and walks the tree. Script errors are
// values; nothing throws.

#include "script/core/ScriptEngine.h"

#include <memory>

namespace cronsage {

class VBScriptEngineImpl;

class VBScriptEngine final : public ScriptEngine {
public:
    explicit VBScriptEngine(const ScriptHost& host);
    ~VBScriptEngine() override;

    bool addCode(std::string_view utf8Code, ScriptErrorInfo& err) override;
    bool executeStatement(std::string_view utf8Statement, ScriptErrorInfo& err) override;
    bool eval(std::string_view utf8Expression, Variant& result, ScriptErrorInfo& err) override;
    void setStepBudget(uint64_t steps) override;

private:
    std::unique_ptr<VBScriptEngineImpl> impl_;
};

std::unique_ptr<ScriptEngine> makeVBScriptEngine(const ScriptHost& host);

} // namespace cronsage
