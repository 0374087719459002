#pragma once

// Stands in for the Windows Script Control: a language, two flags, code,
// statements, expressions and one Error object. Never throws; every failure
// fills Error() and returns false.

#include "script/core/ComponentRegistry.h"
#include "script/core/ScriptEngine.h"
#include "script/core/ScriptHost.h"
#include "script/core/Variant.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace cronsage {

class clsScriptControl {
public:
    clsScriptControl();
    explicit clsScriptControl(ScriptHost host);
    ~clsScriptControl();

    clsScriptControl(const clsScriptControl&) = delete;
    clsScriptControl& operator=(const clsScriptControl&) = delete;

    // "VBScript" or "JScript" (any case); an unknown name fails and keeps the
    // current language. Setting the language resets the engine.
    bool SetLanguage(std::string_view language);
    const std::string& Language() const { return language_; }

    bool AllowUI() const { return host_.allowUI; }
    void SetAllowUI(bool allow);
    bool UseSafeSubset() const { return host_.useSafeSubset; }
    void SetUseSafeSubset(bool safe);
    // The longest one AddCode, ExecuteStatement or Eval may run; 0 (the
    // default) means no limit. A call past it fails with error 18 "User
    // interrupt occurred" in either language (see ScriptEngine::setTimeLimit).
    std::chrono::milliseconds TimeLimit() const { return timeLimit_; }
    void SetTimeLimit(std::chrono::milliseconds limit);

    // A flag that, once non-zero, ends the running call as its time limit
    // would (error 18); the owner says why. May be set from a signal handler.
    // Null (the default): no such flag.
    void SetInterrupt(const std::atomic<int>* flag) { host_.interrupt = flag; }

    // Drops all code and state; the next call starts a fresh engine.
    void Reset();
    bool AddCode(std::string_view code);
    bool ExecuteStatement(std::string_view statement);
    bool Eval(std::string_view expression, Variant& result);
    // Calls a procedure of the script with its arguments, text values handed
    // over as values (see ScriptEngine::callProcedure).
    bool CallProcedure(std::string_view name, std::span<const ScriptArgument> args);

    const ScriptErrorInfo& Error() const { return error_; }
    void ClearError() { error_.clear(); }

    ScriptHost& Host() { return host_; }

private:
    ScriptEngine& engine();

    ScriptHost host_;
    std::string language_ = "VBScript";
    std::chrono::milliseconds timeLimit_{0};
    std::unique_ptr<ComponentRegistry> ownRegistry_;
    std::unique_ptr<ScriptEngine> engine_;
    ScriptErrorInfo error_;
};

} // namespace cronsage
