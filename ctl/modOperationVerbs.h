/*
 * Declares the entry points of the five verbs and the help text of each. A Run function takes the
 * words that follow its verb and the context with clock, zone and output, and returns the exit
 * status. The texts describe what the functions accept, so text and code have to change together.
 */
#pragma once

// The verbs that change operations: "add", "edit", "remove", "enable" and
// "disable". What is entered passes the wizard's own checks
// (operations/modOperationDraft) and is saved as the wizard saves it, in one
// transaction; a running service is told, as the manager tells it.

#include "ctl/modCtl.h"

namespace cronsage {

// The limits and defaults are written out here, while the code takes them from kMaxRetryCount,
// kMaxRetryDelayMinutes and kSuggestedRetryDelayMinutes. A change of those constants needs the
// same change in this text, and a new option needs an entry in kChangeOptions.
inline constexpr std::string_view kAddVerbDetails =
    "Add an operation that calls PROC, a procedure the active script declares in\n"
    "its annotations, on one SCHEDULE (--manual, --once, --every or --calendar):\n"
    "\n"
    "      --procedure=PROC       the procedure, as written or as the manager shows it\n"
    "      --param NAME=VALUE     a parameter's value, checked against its declared\n"
    "                             type: a number, text, true/false, or the name of a\n"
    "                             member of its enumeration; may be repeated\n"
    "      --manual               run only when started by hand\n"
    "      --once \"DATE TIME\"     run once: DATE as month/day/year or YYYY-MM-DD, TIME\n"
    "                             as 9:05 AM or 21:05\n"
    "      --every N UNIT         run every N minutes, hours or days from the start\n"
    "      --start \"DATE TIME\"    the first run of --every (default: the next full\n"
    "                             hour, 30 to 90 minutes ahead, as in the wizard)\n"
    "      --calendar=EXPR        run at the moments of a calendar expression, such\n"
    "                             as 'Mon..Fri 09:00' (see 'cronsagectl calendar')\n"
    "      --disabled             store it disabled\n"
    "      --missed=WHAT          a run missed while the service was stopped or the\n"
    "                             computer off or asleep: 'skip' it (the default)\n"
    "                             or 'run-once' as soon as possible\n"
    "      --retries=N            try a failed run again up to N times (0 to 10;\n"
    "                             default 0)\n"
    "      --retry-delay=MINUTES  the minutes between those tries (0 to 1440; 5 when\n"
    "                             --retries is given without it)\n"
    "\n"
    "Parameters not given take the value the wizard starts them with.\n"
    "Exit status: 0 when added, 1 when a value is refused (with the wizard's\n"
    "message), 2 on a usage error.\n";

// Unlike add, edit accepts several schedule options and applies one of them. Naming the procedure
// the operation already has does not reset its parameters.
inline constexpr std::string_view kEditVerbDetails =
    "Change an operation; what is not given stays as it is. Takes the options of\n"
    "'add' and:\n"
    "\n"
    "      --name=NEW    rename it\n"
    "      --enabled     enable it\n"
    "      --disabled    disable it\n"
    "\n"
    "A new --procedure starts its parameters afresh, as the wizard does.\n";

// The question is asked for each operation, and --yes answers all of them.
inline constexpr std::string_view kRemoveVerbDetails =
    "Remove operations with their parameters and their run history. Asks first\n"
    "on a terminal.\n"
    "\n"
    "  -y, --yes   remove without asking (needed where there is no terminal)\n";

inline constexpr std::string_view kEnableVerbDetails = "Enable operations: their schedules run.\n";
inline constexpr std::string_view kDisableVerbDetails =
    "Disable operations: neither their schedules nor 'run' start them until they\n"
    "are enabled again.\n";

// Takes exactly one name and prints the new ID on success.
int RunAddVerb(std::span<const std::string_view> arguments, CtlContext& context);
// Takes exactly one name or ID and prints nothing on success.
int RunEditVerb(std::span<const std::string_view> arguments, CtlContext& context);
// This verb and the two below take one or more names or IDs; one that fails does not stop the
// others, but makes the status a failure.
int RunRemoveVerb(std::span<const std::string_view> arguments, CtlContext& context);
int RunEnableVerb(std::span<const std::string_view> arguments, CtlContext& context);
int RunDisableVerb(std::span<const std::string_view> arguments, CtlContext& context);

} // namespace cronsage
