#pragma once

// The step budget of the JScript engine. The packaged Duktape has neither an
// interrupt counter nor an execution time-out check, so when a budget is set
// the code is rewritten before compiling: every loop condition first calls a
// step function (`while (c)` becomes `while (__csStep() && (c))`, and the
// middle part of `for (a; c; b)` likewise), and every function body starts
// with a call to it (after a directive such as "use strict", which must stay
// first). Nothing else changes, and no line
// breaks are added, so reported lines stay those of the original text.
//
// Code compiled at run time gets the same treatment. A direct call
// `eval(x)` always becomes `eval(__csPrep(eval, x))`: the callee stays the
// name eval, so the call stays direct (the caller's variables, its completion
// value), while __csPrep prepares a text argument as the script's own code is
// prepared when the callee is the built-in eval, and hands anything else back
// unchanged. The text it prepared is kept until the next one, so that a
// syntax error the engine then reports is diagnosed on it.
//
// Under a budget the call becomes `(__csArm("key"), eval(__csPrep(eval, x)))`:
// the global eval reached any other way is then a wrapper that instruments
// first, and __csArm (with the heap's key, which a script cannot read) lets
// the one direct call that follows reach the built-in eval instead.

#include <string>
#include <string_view>

namespace cronsage {

inline constexpr const char* kJsStepFunction = "__csStep";
inline constexpr const char* kJsPrepFunction = "__csPrep";
inline constexpr const char* kJsArmFunction = "__csArm";
// The Function constructor's: (parameters, body) to the body to compile.
inline constexpr const char* kJsPrepBodyFunction = "__csPrepBody";
// Given a syntax error the built-in eval or Function threw: diagnoses the
// text last prepared.
inline constexpr const char* kJsSyntaxFunction = "__csSyntax";

// Direct eval calls through __csPrep, for code run without a budget.
std::string markDirectEvals(std::string_view source);

// evalKey is the heap's key for direct eval calls (letters and digits).
std::string instrumentLoops(std::string_view source, std::string_view evalKey);

// The body of a function made at run time (the Function constructor's last
// argument): its loops, and a step on entry like every function.
std::string instrumentFunctionBody(std::string_view body, std::string_view evalKey);

} // namespace cronsage
