#pragma once

// A desktop notification through the freedesktop notification service on
// the session bus. Without a bus or a service nothing happens: the call never
// waits and never fails the caller.

#include <string>

namespace cronsage {

void DesktopNotify(const std::string& summary, const std::string& body);

} // namespace cronsage
