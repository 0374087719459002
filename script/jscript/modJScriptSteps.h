#pragma once

// The step budget of the JScript engine. The packaged Duktape has neither an
// interrupt counter nor an execution time-out check, so when a budget is set
// the code is rewritten before compiling: every loop condition first calls a
// step function (`while (c)` becomes `while (__csStep() && (c))`, and the
// middle part of `for (a; c; b)` likewise), and every function body starts
// with a call to it (after a directive such as "use strict", which must stay
// first). Nothing else changes, and no line
// breaks are added, so reported lines stay those of the original text.

#include <string>
#include <string_view>

namespace cronsage {

inline constexpr const char* kJsStepFunction = "__csStep";

std::string instrumentLoops(std::string_view source);

} // namespace cronsage
