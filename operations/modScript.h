#pragma once

// The annotation parser: reads the procedures and enumerations that annotation
// comments of the shared script declare into a catalogue, and the names'
// display and written forms.

#include "operations/clsAnnotationCatalogue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cronsage {

// The error a script gets when its annotations cannot be read (a name
// declared twice), as the manager and cronsagectl report it.
inline constexpr std::int32_t kAnnotationErrorNumber = 93;
inline constexpr std::string_view kAnnotationErrorDescription =
    "Invalid pattern string (Cronsage comment parse error)";

// Reads every annotation of scriptText written in language ("VBScript" or
// "JScript", exactly) into the catalogue. Returns 0 when every line was
// handled, otherwise the 1-based number of the line where parsing stopped (a
// name added twice); what was added before that line stays. Never fails.
std::int32_t ParseScript(std::string_view language, std::string_view scriptText,
                         clsAnnotationCatalogue& catalogue);

// Display form of a written name: "__" becomes " - ", then "_" becomes " ".
std::string DisplayName(std::string_view text);
// Written form of displayed text: " - " becomes "__", then " " becomes "_".
std::string KeyName(std::string_view text);

} // namespace cronsage
