#pragma once

// The engine worker: the service's script engines in a process of their own,
// so a run the script keeps alive, a built-in that never returns or a crash
// in an engine or a component ends the worker and never the service. It is
// CronsageSvc started with kEngineWorkerOption and its end of a socket pair
// on kEngineWorkerFd; it serves Load and Run requests (modWorkerProtocol)
// until the socket closes or the service is gone.

#include <string>
#include <string_view>

namespace cronsage {

inline constexpr std::string_view kEngineWorkerOption = "--engine-worker";
inline constexpr int kEngineWorkerFd = 3;

// The worker's loop on the socket; the program's exit code.
int RunEngineWorker(int fd);

// The program the service starts as its worker: this program unless set
// (tests, whose own executable is no service, set the built CronsageSvc).
const std::string& EngineWorkerProgram();
void SetEngineWorkerProgram(std::string program);

} // namespace cronsage
