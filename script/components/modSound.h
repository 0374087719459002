#pragma once

// Background sound for the player component, on SDL2_mixer. The mixer opens on
// first use and stays open for the life of the process, so a sound keeps
// playing after the object that started it is gone.

#include "script/core/RunAbort.h"

#include <string>

namespace cronsage {

// Decodes the file now (so a bad file is reported to the caller) and starts
// it; `plays` is how many times it runs (at least once). False with `error`
// set when the file cannot be read or decoded or no audio device opens.
bool playSoundFile(const std::string& path, int plays, std::string& error);

// Blocks until every started sound has finished (tests and orderly exit).
void waitForSounds();
// The same while a run may be stopped or time out: then the sounds are
// halted and the result is the run's interruption error.
ScriptError waitForSounds(RunAbort& abort);

} // namespace cronsage
