#pragma once

// The service program's entry: the single-instance test, the registration
// data, the command line and the run.

#include "shared/Clock.h"

namespace cronsage {

// The program: argc/argv of main. Returns the exit status.
int Main(int argc, char** argv);

// The same with the clock the schedules read, for a build that must see a
// schedule fall due without waiting for it.
int Main(int argc, char** argv, const Clock& clock);

} // namespace cronsage
