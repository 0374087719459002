#pragma once

// Waiting for a started program while a run may be stopped or time out. The
// wait looks at the run's abort check between slices; when it fires, the
// program the script was waiting for is ended (SIGTERM, then SIGKILL after a
// short grace) rather than left running with nobody to wait for it, and the
// call fails with the run's interruption error.

#include "base/clsChildProcess.h"
#include "script/core/RunAbort.h"

#include <chrono>

namespace cronsage {

// How long an ended program may take to go on SIGTERM before SIGKILL.
inline constexpr std::chrono::milliseconds kProgramEndGrace{1000};

// Waits for the program's end into `end`, or ends the program and returns
// the interruption error.
ScriptError waitForProgram(RunAbort& abort, clsChildProcess& child, ProcessExit& end);

// Reads the program's output pipe to its end into `text`, then waits for the
// program; the pipe is closed once read to its end. On interruption the
// program is ended and what it wrote so far stays in `text`.
ScriptError readProgramToEnd(RunAbort& abort, clsChildProcess& child, UniqueFd& output,
                             std::string& text);

// Appends what the pipe holds now without blocking; closes it at its end.
void readAvailable(UniqueFd& output, std::string& text);

} // namespace cronsage
