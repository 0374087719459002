#pragma once

// A desktop notification through the freedesktop notification service on
// the session bus, for the manager and for the service when no manager runs.
// Without a bus or a service nothing happens: the call never waits and never
// fails the caller.

#include <string>

namespace cronsage {

// False when there is no session bus or no notification service on it.
bool DesktopNotify(const std::string& summary, const std::string& body);

} // namespace cronsage
