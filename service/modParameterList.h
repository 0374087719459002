#pragma once

// Stored parameter values become the argument list of a script call, in the
// syntax of the active language.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

// ParamType codes of OperationParams.
enum ParamTypeCode : int { ptBoolean = 1, ptNumber = 2, ptText = 3, ptEnumMember = 4 };

struct ParameterRow {
    int paramType = 0;
    std::string value; // ParamValue; a missing value counts as empty text
};

// true / false for the accepted spellings (any case, blanks around ignored);
// nothing for any other word.
std::optional<bool> BooleanArgument(std::string_view value);

// The text between the double quotes of a string literal. VBScript: quotes
// doubled, line breaks as "& vbCrLf &" (vbCr, vbLf) between literals.
// JScript: backslashes, line breaks, apostrophes and quotes as escapes; also
// the two Unicode line separators, which end a literal in the language.
std::string EscapeVBScriptText(std::string_view value);
std::string EscapeJScriptText(std::string_view value);

// The argument list of the rows, in ParamNum order. Booleans of another
// spelling, texts in an unknown language and unknown type codes are left out.
std::string BuildParameterList(const std::vector<ParameterRow>& rows, std::string_view language);

} // namespace cronsage
