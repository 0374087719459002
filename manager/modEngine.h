#pragma once

// The manager's script engine set up in one place: scripts may show message
// boxes and input boxes (Qt dialogs through the program's faces). Every call
// the window makes into the engine goes to an engine set up here.

#include <chrono>

namespace cronsage {

class clsScriptControl;

// How long one load or console line may run before the engine stops it.
inline constexpr std::chrono::milliseconds kManagerScriptTimeLimit{10000};

void ConfigureManagerEngine(clsScriptControl& control);

} // namespace cronsage
