#pragma once

// The annotation parser: reads the procedures and enumerations that annotation
// comments of the shared script declare, into two manager-wide collections.

#include "operations/KeyedCollection.h"
#include "operations/clsEnumerator.h"
#include "operations/clsProcedure.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cronsage {

// The error a script gets when its annotations cannot be read (a name
// declared twice), as the manager and cronsagectl report it.
inline constexpr std::int32_t kAnnotationErrorNumber = 93;
inline constexpr std::string_view kAnnotationErrorDescription =
    "Invalid pattern string (Cronsage comment parse error)";

// The annotated procedures, in script order, keyed by ProcedureName.
KeyedCollection<clsProcedure>& AnnotatedProcedures();
// The annotated enumerations, in script order, keyed by EnumeratorName.
KeyedCollection<clsEnumerator>& AnnotatedEnumerators();

// Reads every annotation of scriptText written in language ("VBScript" or
// "JScript", exactly) into the collections. Returns 0 when every line was
// handled, otherwise the 1-based number of the line where parsing stopped (a
// name added twice); what was added before that line stays. Never fails.
std::int32_t ParseScript(std::string_view language, std::string_view scriptText);

// Empties both collections: enumerations first, then procedures.
void ClearScriptInfo();
void ClearEnumerators();
void ClearProcedures();

// Registers a procedure or enumeration; returns its 1-based position (the new
// count), or 0 when the name is already present in any letter case.
std::int16_t AddProcedure(std::string_view name);
std::int16_t AddEnumerator(std::string_view name);

// Whether an enumeration of that name (in any letter case) is registered.
bool EnumeratorExists(std::string_view name);

// Display form of a written name: "__" becomes " - ", then "_" becomes " ".
std::string DisplayName(std::string_view text);
// Written form of displayed text: " - " becomes "__", then " " becomes "_".
std::string KeyName(std::string_view text);

} // namespace cronsage
