#pragma once

// The real service of a test's own app folder: controlled directly, never
// through systemd (which would reach the user's own unit), and stopped when
// the test ends.

#include "shared/modServiceControl.h"

#include <chrono>
#include <string>

namespace cronsage {

// Puts the built program into the folder under name (folder ends in '/'):
// a hard link where it can, else a copy.
void PlaceProgram(const std::string& built, const std::string& folder, const std::string& name);

// Options that start, stop or pause the folder's service process itself.
ServiceControlOptions
DirectServiceControl(std::chrono::milliseconds startWait = ServiceControlOptions{}.startWait);

// Stops the folder's service when it runs; a stop that fails fails the test.
void StopServiceIfRunning(const std::string& appFolder);

} // namespace cronsage
