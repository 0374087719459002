#pragma once

// "cronsagectl run": asks the service to run an operation now, and with
// --wait waits for the run's outcome; with --here runs it without the
// service, through the service program's own run of one operation
// ("CronsageSvc --run-once"), so the engine, the limits and the history row
// are the service's.

#include "ctl/modCtl.h"

namespace cronsage {

inline constexpr std::string_view kRunVerbDetails =
    "Run an operation now.\n"
    "\n"
    "      --wait   wait until the service has run it and print a failure\n"
    "      --here   run it in a process of its own without the service (it need\n"
    "               not run), with the service's engine, time limit and history;\n"
    "               a disabled operation runs too\n"
    "\n"
    "Exit status: 0 when asked (or, waiting, when the run worked), 1 when the\n"
    "operation cannot be run, 3 when the script failed (the error is printed),\n"
    "4 when the service does not run.\n";

int RunRunVerb(std::span<const std::string_view> arguments, CtlContext& context);

} // namespace cronsage
