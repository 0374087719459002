#pragma once

// The two languages a stored script can be written in, as every program
// names them. The settings row stores the name; it is read into this value
// once, where it leaves the database, in the way the schema compares it (any
// ASCII case, nothing trimmed), and the programs work on the value after.

#include <optional>
#include <string_view>

namespace cronsage {

enum class ScriptLanguage { VBScript, JScript };

// The language of a stored or typed name; nothing for a name no program knows.
std::optional<ScriptLanguage> ParseScriptLanguage(std::string_view name);

// The name as it is stored and shown: "VBScript", "JScript".
std::string_view ScriptLanguageName(ScriptLanguage language);

// The settings column that holds the language's script.
std::string_view ScriptTextColumn(ScriptLanguage language);

} // namespace cronsage
