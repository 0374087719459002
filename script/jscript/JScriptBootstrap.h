#pragma once

// The part of the JScript host additions written in script: Enumerator,
// VBArray, JScript's Error, dates read and written in JScript's forms, the
// string HTML methods, and the helpers the source rewriting calls.

#include <duktape.h>

namespace cronsage {

// The file name the additions are compiled under; errors raised inside them
// are reported on the script's own line instead.
inline constexpr const char* kJsBootstrapName = "cs-bootstrap";

enum class JsAdditions {
    Bootstrap,   // function (global): run once per heap
    Extras,      // function (global, hide, native Date): the date reader and
                 // writers and the string HTML methods, run on first use
    RunTimeCode, // function (global, key): eval reached other than by a direct
                 // call, and the Function constructor, instrument what they
                 // compile; run by the first run under a step budget
};

// Pushes the additions as a function. They are compiled once per process and
// loaded from their bytecode by every heap. False (nothing pushed) when they
// cannot be compiled, which only a lack of memory causes. Never throws.
bool pushHostAdditions(duk_context* ctx, JsAdditions which);

} // namespace cronsage
