#pragma once

// The manager's script engine set up in one place: scripts may show message
// boxes and input boxes (Qt dialogs through the program's faces). Every call
// the window makes into the engine goes to an engine set up here.

namespace cronsage {

class clsScriptControl;

void ConfigureManagerEngine(clsScriptControl& control);

} // namespace cronsage
