#pragma once

// Stored parameter values become the arguments of a script call: each is
// checked by its type, and a value that fails refuses the run, so no value of
// the database can change what the call does. A text reaches the engine as a
// value it never compiles; the others as checked literals of the language.
// The statement the call stands for, every value an escaped literal, is built
// beside them for the history and the reports.

#include "script/core/ScriptEngine.h"
#include "shared/ParamType.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

// One stored parameter: its type read from the stored code where the row is
// read (nothing for a code no version writes, which refuses the run), and
// its value.
struct ParameterRow {
    ParameterRow(std::int64_t storedCode, std::string stored)
        : type(ParseParamType(storedCode)), code(storedCode), value(std::move(stored)) {}
    ParameterRow(ParamType known, std::string stored)
        : type(known), code(ParamTypeCode(known)), value(std::move(stored)) {}

    std::optional<ParamType> type;
    std::int64_t code = 0; // as stored
    std::string value;     // ParamValue; a missing value counts as empty text
};

// true / false for the accepted spellings (any case, blanks around ignored);
// nothing for any other word.
std::optional<bool> BooleanArgument(std::string_view value);

// The text between the double quotes of a string literal, or nothing when the
// value is not valid UTF-8 (the procedure would not receive the stored value).
// Both work on characters: printable ASCII stays as it is, everything else is
// written as an escape of the language, so the literal is plain ASCII whatever
// the bytes. VBScript: quotes doubled, line breaks as "& vbCrLf &" (vbCr,
// vbLf) and any other character as "& ChrW(n) &" between literals; a value
// with more than a few such characters is one call of Unescape over one
// literal instead (%XX, %uXXXX), so the statement grows linearly and a few
// bytes per character. JScript: backslashes, apostrophes and quotes escaped,
// line breaks as \r and \n, any other character as \xXX or \uXXXX.
std::optional<std::string> EscapeVBScriptText(std::string_view value);
std::optional<std::string> EscapeJScriptText(std::string_view value);

// A number as it goes into a call: the value without blanks around it and
// without leading zeros (JScript would read 010 as octal); nothing when it is
// not a number of the numeric rule.
std::optional<std::string> NumberLiteral(std::string_view value);

// Whether the text is an identifier of the language ("VBScript" or "JScript"):
// ASCII letters, digits and "_" (and "$" in JScript), not starting with a
// digit, and no reserved word of the language.
bool IsScriptIdentifier(std::string_view name, std::string_view language);

// Why the procedure name cannot be called in the language; empty when it can.
// Besides a non-identifier, the language's built-ins that run a text as code
// (Execute, Eval, eval, Function, ...) are refused: they would turn a text
// parameter into code.
std::string ProcedureNameProblem(std::string_view name, std::string_view language);

// The argument list of the rows, in ParamNum order. Every row becomes one
// argument or refuses the run: a value left out would move the later ones
// into its place. A Boolean of another spelling, a number that is not a
// number, an enumeration value that is neither a number, an identifier nor a
// string literal of the language (written again as a checked text), a text
// that is not valid UTF-8 or in no known language, or an unknown type code
// makes `problem` say which (the run is refused); `text` is then empty.
// The same arguments go to the engine as `arguments`: a text (and an
// enumeration's string literal) as its value, never compiled; the others as
// the checked literal of `text`.
struct ArgumentList {
    std::string text;
    std::string problem;
    std::string language; // the language the literals are written in
    std::vector<ScriptArgument> arguments;
};
ArgumentList BuildArgumentList(const std::vector<ParameterRow>& rows, std::string_view language);

// The text of BuildArgumentList.
std::string BuildParameterList(const std::vector<ParameterRow>& rows, std::string_view language);

} // namespace cronsage
