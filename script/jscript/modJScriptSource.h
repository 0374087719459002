#pragma once

// Source rewriting that lets Duktape compile what JScript accepts. Only the
// rewritten spots change; no line breaks are added or removed.
//
// - `obj.Member(args) = value` and `obj(args) = value` (a property put with
//   arguments, which JScript passes to the object) become an assignment to a
//   reference: `__csLhs(obj, "Member", args).v = value`. The compound forms
//   (`+=`, `<<=` ...) and `++` / `--` become the same reference,
//   which reads the current value through the call.
// - `typeof x` asks kJsTypeOfFunction when the answer could be an automation
//   object, which the binding makes callable but JScript calls an "object".

#include <string>

namespace cronsage {

inline constexpr const char* kJsTypeOfFunction = "__csTypeOf";

void rewriteJScriptSyntax(std::string& code);

} // namespace cronsage
