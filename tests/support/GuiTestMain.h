#pragma once

// What the widget-test main sets up for every test: an offscreen
// QApplication, and a scripted message box in place for the whole run, so a
// box no test expected is recorded instead of waiting for a click.

#include "tests/support/ScriptedMessageBox.h"

namespace cronsage {

// The face the main installed. A test that installs its own face
// (ScopedScriptedMessageBox) sees its boxes there instead.
ScriptedMessageBox& SessionMessageBox();

} // namespace cronsage
