#pragma once

// "cronsagectl calendar": checks calendar expressions as users write them
// for a calendar schedule. For each expression it prints its normalized
// form and its next moments, as `systemd-analyze calendar` computes them.

#include "ctl/modCtl.h"

namespace cronsage {

inline constexpr std::string_view kCalendarVerbDetails =
    "Print, for each EXPRESSION, the line 'Normalized form: ...' and its next N\n"
    "moments strictly after TIME, one a line in ISO 8601 with the zone offset.\n"
    "An expression without a zone of its own is read in the machine's zone.\n"
    "\n"
    "      --iterations=N   how many moments to print (default 1)\n"
    "      --base-time=TIME count from TIME, ISO 8601 with an offset, such as\n"
    "                       2027-01-04T09:00:00+01:00 (default now)\n"
    "  -h, --help           display this help and exit\n"
    "\n"
    "Examples of EXPRESSION: 'Mon..Fri 09:00', '*-*~01 23:00', 'Fri *-*~07/1',\n"
    "'*:0/15', 'quarterly', 'Mon..Fri 09:00 Europe/Berlin'.\n"
    "\n"
    "Exit status: 0 when every expression reads, 1 when one does not, 2 on a\n"
    "usage error.\n";

int RunCalendarVerb(std::span<const std::string_view> arguments, CtlContext& context);

} // namespace cronsage
