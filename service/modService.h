#pragma once

// The service program's entry: the single-instance test, the registration
// data, the command line and the run.

namespace cronsage {

// The program: argc/argv of main. Returns the exit status.
int Main(int argc, char** argv);

} // namespace cronsage
