#pragma once

// JScript on Duktape behind the ScriptEngine contract.

#include "script/core/ScriptEngine.h"

#include <memory>

namespace cronsage {

std::unique_ptr<ScriptEngine> makeJScriptEngine(const ScriptHost& host);

} // namespace cronsage
