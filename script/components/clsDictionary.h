#pragma once

// Scripting.Dictionary: keys of any scalar subtype, compared as VBScript
// compares them (text mode case-insensitive), in insertion order.

#include "script/core/ComponentRegistry.h"
#include "script/core/Dispatch.h"

namespace cronsage {

Ref<Dispatch> createDictionary();

// Registers the components of the scripting runtime (Scripting.Dictionary).
void registerScriptingComponents(ComponentRegistry& registry);

} // namespace cronsage
