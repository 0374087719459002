#pragma once

// "cronsagectl service": the data folder's service asked after, started,
// stopped, paused and continued (shared/modServiceControl, as the manager
// and the utility do); "cronsagectl log": its log.

#include "ctl/modCtl.h"

namespace cronsage {

inline constexpr std::string_view kServiceVerbDetails =
    "  status     whether the data folder's service runs, and its process ID\n"
    "  start      start it (its systemd unit when one is installed) and wait\n"
    "  stop       stop it and wait\n"
    "  pause      pause it: no operation runs until it continues\n"
    "  continue   let a paused service run operations again\n"
    "\n"
    "      --json   status as a JSON object\n"
    "\n"
    "Exit status: 0 when done (status: when it runs), 1 when it failed, 4 when\n"
    "the service does not run (status, pause, continue).\n";

inline constexpr std::string_view kLogVerbDetails =
    "Print the service's log: the journal of its systemd unit, or the log file\n"
    "in the data folder of a service started without one.\n"
    "\n"
    "  -f, --follow   keep printing new lines until interrupted (Ctrl+C, SIGINT or\n"
    "                 SIGTERM), then end with status 0\n";

int RunServiceVerb(std::span<const std::string_view> arguments, CtlContext& context);
int RunLogVerb(std::span<const std::string_view> arguments, CtlContext& context);

} // namespace cronsage
