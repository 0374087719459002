#pragma once

// Where the running program lives.

#include <string>
#include <sys/types.h>

namespace cronsage {

// The running executable's full path ("" when the system cannot say). A
// binary replaced while it runs still gives its own path.
std::string ExecutablePath();

// The same for another process; "" when it is gone or not ours to inspect.
std::string ExecutablePathOf(pid_t pid);

// The folder of the running executable, ending in "/" ("" when unknown).
std::string ExecutableFolder();

} // namespace cronsage
