#pragma once

// Parses VBScript tokens into a VbsUnit: procedures, classes and the top-level
// statements. Names stay unresolved here; the interpreter binds them once the
// whole text is known. The first error ends parsing with its number and
// position.

#include "script/vbscript/VBScriptAst.h"

#include <cstdint>
#include <string_view>

namespace cronsage {

struct VbsParseError {
    int32_t number = 0;
    int32_t line = 0;
    int32_t column = 0;
};

enum class VbsParseMode : uint8_t {
    Program,    // AddCode, ExecuteGlobal, Execute
    Expression, // Eval: one expression
};

bool parseVBScript(std::u16string_view source, VbsParseMode mode, VbsUnit& unit,
                   VbsParseError& err);

} // namespace cronsage
