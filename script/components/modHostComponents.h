#pragma once

// The automation components the product ships beside the scripting runtime:
// the four notice, sound, process and web components of the default scripts,
// Scripting.FileSystemObject and WScript.Shell.

#include "script/core/ComponentRegistry.h"

namespace cronsage {

void registerHostComponents(ComponentRegistry& registry);

// Every component the product ships: Scripting.Dictionary and the above.
void registerStandardComponents(ComponentRegistry& registry);

} // namespace cronsage
