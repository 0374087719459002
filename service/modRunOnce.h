#pragma once

// "CronsageSvc --run-once ID [--data DIR]": runs one operation now in this
// process and ends, for "cronsagectl run --here". The run is the service's
// own: the same engine worker, time limit, statement and history row; only
// the schedule and the queue are left out. A disabled operation runs too, so
// another scheduler can call an operation whose own schedule is off.

#include "shared/Clock.h"

#include <optional>
#include <string_view>

namespace cronsage {

inline constexpr std::string_view kRunOnceOption = "--run-once";

// Exit statuses: the run worked, it was not made (no such operation, a
// refusal, a database that cannot be used), the script failed, a usage error.
inline constexpr int kRunOnceSuccess = 0;
inline constexpr int kRunOnceFailure = 1;
inline constexpr int kRunOnceUsage = 2;
inline constexpr int kRunOnceScriptError = 3;

// The exit status when argv asks for a run once; none when it does not.
std::optional<int> RunOnceFromCommandLine(int argc, char** argv, const Clock& clock);

} // namespace cronsage
