#pragma once

// Argument helpers shared by the built-in function files, and the per-area
// tables that VBScriptBuiltins.cpp joins into one lookup.

#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptBuiltins.h"
#include "script/vbscript/VBScriptErrors.h"

#include <span>
#include <string>

namespace cronsage::builtins {

using Args = std::span<Variant>;

// True when argument i was given (not left out of the call).
inline bool given(Args a, size_t i) {
    return i < a.size() && !isMissing(a[i]);
}

// The argument as a scalar: an object's default value, 13 for an array.
ScriptError scalarArg(const Variant& in, Variant& out);
// True (with `result` set to Null) when the argument is Null, for the
// functions that pass Null through.
bool passNull(const Variant& in, Variant& result);

ScriptError stringArg(const Variant& in, std::u16string& out);
ScriptError longArg(const Variant& in, int32_t& out);
ScriptError doubleArg(const Variant& in, double& out);
ScriptError dateArg(const Variant& in, double& out);
ScriptError boolArg(const Variant& in, bool& out);
// vbBinaryCompare (0) or vbTextCompare (1) from an optional compare argument.
ScriptError compareArg(Args a, size_t i, bool& textCompare);

// Month and weekday names in the locale's language.
std::u16string monthName(const ScriptLocale& loc, int month, bool abbreviate);
std::u16string weekdayName(const ScriptLocale& loc, int weekday, bool abbreviate); // 1 = Sunday

struct Table {
    const BuiltinInfo* items;
    size_t count;
};
Table stringBuiltins();
Table dateBuiltins();
Table formatBuiltins();
Table arrayBuiltins();

} // namespace cronsage::builtins
