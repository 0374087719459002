#pragma once

// What JScript would say about code Duktape refused with a bare "parse
// error": a light walk over the tokens finds the first spot where a bracket,
// a parenthesis, a colon or a semicolon is missing. Only ever asked about
// code that failed to compile.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cronsage {

struct JsSyntaxFinding {
    int32_t number = 0; // 0: nothing more specific than a syntax error
    size_t offset = 0;  // where the token was expected, a byte offset
};

// The JScript compile error (1003 Expected ':', 1005 Expected '(' ...) and
// where it is.
JsSyntaxFinding diagnoseSyntaxError(std::string_view source);

// Sharpens the number mapped from Duktape's compile message with what the
// source shows: a bare syntax error is diagnosed as above, a misplaced
// break/continue tells 'break', 'continue' and a missing label apart.
// Where the walk agrees with the number it also gives the spot. `line` is
// the 1-based line Duktape reported. A zero number: nothing to add.
JsSyntaxFinding refineCompileError(std::string_view source, int line, int32_t number);

} // namespace cronsage
