#pragma once

// JScript on Duktape behind the ScriptEngine contract. The factory
// makeJScriptEngine is declared in ScriptEngine.h; this header only gathers
// what the engine's helpers share.

#include "script/core/ScriptEngine.h"
