#pragma once

// The contract both language engines fulfil behind clsScriptControl. Every call
// reports failure through its result and fills `err`; nothing throws.

#include "script/core/ScriptHost.h"
#include "script/core/Variant.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace cronsage {

// The script control's Error object, filled by the engine that failed.
struct ScriptErrorInfo {
    int32_t number = 0;
    std::string source; // "VBScript runtime error", "JScript compilation error", ...
    std::string description;
    int32_t line = 0;   // 1-based within the code added; 0 when unknown
    int32_t column = 0; // 1-based; 0 when unknown
    std::string text;   // the source line of a compilation error
    std::string helpFile; // of an error raised with one (Err.Raise, a component)
    int32_t helpContext = 0;

    void clear() { *this = ScriptErrorInfo{}; }
};

// One argument of a procedure called by name (ScriptEngine::callProcedure).
struct ScriptArgument {
    enum class Kind : std::uint8_t {
        Text,    // a string value handed over as it is; valid UTF-8
        Literal, // a literal of the language the caller checked (a number, a name, true)
    };
    Kind kind = Kind::Text;
    std::string text;
};

class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    // Compile the text, define its procedures and classes, run its top-level
    // statements. A syntax error rejects the whole text.
    virtual bool addCode(std::string_view utf8Code, ScriptErrorInfo& err) = 0;
    // Run one statement in the global scope of what was added.
    virtual bool executeStatement(std::string_view utf8Statement, ScriptErrorInfo& err) = 0;
    // Evaluate an expression.
    virtual bool eval(std::string_view utf8Expression, Variant& result, ScriptErrorInfo& err) = 0;
    // Calls a procedure of the global scope as the statement `name a, b`
    // (VBScript) or `name(a, b);` (JScript) would, with the same errors and
    // positions; a Text argument reaches it as a string value and is never
    // compiled, so a value of any size or content costs about its own size.
    // A name that is no identifier, a literal that is not one expression or a
    // text that is not valid UTF-8 fails with error 5 before anything runs.
    virtual bool callProcedure(std::string_view name, std::span<const ScriptArgument> args,
                               ScriptErrorInfo& err) = 0;

    // Limits for hostile code (the fuzzers): statements executed before error
    // "Out of stack space"-style abort; 0 means no limit.
    virtual void setStepBudget(uint64_t steps) = 0;
    // The longest one call (addCode, executeStatement, eval) may run; 0 means
    // no limit. Past it the call ends with error 18 "User interrupt occurred"
    // (the run-time's error for an interrupted program), which no On Error
    // handler or catch block can take. The clock is checked between
    // statements and loop turns, and by components while they wait (the
    // host's RunAbort, armed for the call); a long built-in finishes first.
    virtual void setTimeLimit(std::chrono::milliseconds limit) = 0;
};

} // namespace cronsage
