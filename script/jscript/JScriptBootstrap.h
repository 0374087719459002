#pragma once

// The part of the JScript host additions written in script: Enumerator,
// VBArray, JScript's Error, dates read and written in JScript's forms, the
// string HTML methods, and the helpers the source rewriting calls.

namespace cronsage {

// The file name the additions are compiled under; errors raised inside them
// are reported on the script's own line instead.
inline constexpr const char* kJsBootstrapName = "cs-bootstrap";

extern const char kJsBootstrap[];

} // namespace cronsage
