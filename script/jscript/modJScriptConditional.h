#pragma once

// JScript's conditional compilation, resolved before Duktape sees the code:
// `/*@cc_on ... @*/` and `//@` comments become code once it is on, `@if`,
// `@elif`, `@else`, `@end` keep or blank their branches, `@set` defines
// variables, and `@name` in code becomes the variable's value. Removed text
// turns into spaces with its line breaks kept, so lines and columns of the
// remaining code stay those of the original text.

#include "script/core/ScriptError.h"

#include <map>
#include <string>
#include <string_view>

namespace cronsage {

struct JsConditionalValue {
    bool isBool = false;
    double number = 0;
};

// What carries over from one piece of code to the next in one engine.
struct JsConditionalState {
    bool on = false;
    std::map<std::string, JsConditionalValue, std::less<>> variables;
    int errorLine = 0; // set with an error: the 1-based line it was found on
};

// Writes the code to compile into out; a non-zero error is a JScript
// compile error number (1029 Expected '@end', 1030 turned off ...).
ScriptError preprocessConditional(std::string_view code, JsConditionalState& state,
                                  std::string& out);

} // namespace cronsage
