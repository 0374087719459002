#pragma once

// VBScript's built-in functions and constants, as tables the interpreter
// resolves once at compile time. A built-in receives its arguments already
// evaluated (objects are passed as objects; a built-in asks for the default
// value itself where it needs a scalar) and writes its result.
//
// Eval, Execute, ExecuteGlobal and GetRef need the interpreter and are not in
// this table.

#include "script/core/ScriptError.h"
#include "script/core/ScriptHost.h"
#include "script/core/ScriptLocale.h"
#include "script/core/Variant.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace cronsage {

// Per-engine state of the runtime library.
struct RuntimeState {
    // Local time now as an OLE date. Tests inject a fixed clock; empty means the
    // system clock.
    std::function<double()> clock;
    // Rnd: the 24-bit generator of the language and its last value.
    uint32_t rndSeed = 0x50000;
    float lastRnd = 0x50000 / 16777216.0f; // Rnd(0) before any Rnd: the first seed
    // SetLocale's choice; the engine opens a ScriptLocaleScope on it for each
    // call, so the conversions follow it.
    const ScriptLocale* locale = &defaultLocale();

    double now() const;
};

struct BuiltinContext {
    const ScriptHost& host;
    RuntimeState& state;
};

using BuiltinFn = ScriptError (*)(BuiltinContext& ctx, std::span<Variant> args, Variant& result);

// maxArgs of a built-in that takes any number of arguments (Array).
inline constexpr uint8_t kAnyArgCount = 255;

struct BuiltinInfo {
    std::u16string_view name;
    BuiltinFn fn;
    uint8_t minArgs;
    uint8_t maxArgs; // kAnyArgCount: no upper limit
};

// Case-insensitive lookup; nullptr when the name is no built-in.
const BuiltinInfo* findBuiltin(std::u16string_view name);

// CBool, CByte, CCur, CDate, CDbl, CInt, CLng, CSng and CStr: value
// conversions, which a call statement may not name.
bool isConversionBuiltin(const BuiltinInfo* b);
std::span<const BuiltinInfo> allBuiltins();

// vbCrLf, vbTextCompare, ... (case-insensitive); nullptr when unknown.
const Variant* findConstant(std::u16string_view name);

// Randomize: no argument (missing or nullptr) seeds from the
// clock.
ScriptError randomize(RuntimeState& state, const Variant* seed);

} // namespace cronsage
