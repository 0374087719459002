#pragma once

// "export" and "import": operations moved between data folders and machines
// as operation files (ctl/modOperationFile). An import passes every operation
// through add's checks and stores the file's operations in one transaction:
// all of them, or none when one is refused.

#include "ctl/modCtl.h"

namespace cronsage {

inline constexpr std::string_view kExportVerbDetails =
    "Write operations with their parameters to FILE, the last argument, as XML in\n"
    "the form of a backup of operations. The file holds no IDs and nothing of this\n"
    "machine (no run history, no data folder), so 'cronsagectl import' on another\n"
    "machine makes the same operations there. FILE is written whole through a\n"
    "temporary file beside it, readable by you only, and replaces what was there.\n"
    "\n"
    "Exit status: 0 when written, 1 when an operation is not found or the file\n"
    "cannot be written (then nothing is written), 2 on a usage error.\n";

inline constexpr std::string_view kImportVerbDetails =
    "Add the operations of FILE, made by 'cronsagectl export' (or a backup of the\n"
    "utility, of which only the operations are taken). Each passes the checks of\n"
    "'add' against the active script: its procedure and each parameter's declared\n"
    "type and value, the schedule, the run choices. All are stored in one\n"
    "transaction, and a running service is told of them; when the file cannot be\n"
    "read or any operation is refused, nothing is stored.\n"
    "\n"
    "An operation whose name another operation has already is refused, unless\n"
    "--replace is given: then that operation takes the file's schedule, procedure\n"
    "and parameters, and keeps its ID and its run history.\n"
    "\n"
    "      --dry-run   check the file and say what would be added or replaced,\n"
    "                  changing nothing\n"
    "      --replace   replace operations of the same name (any case)\n"
    "\n"
    "Exit status: 0 when imported (or, with --dry-run, when it would be), 1 when\n"
    "the file or an operation in it is refused, 2 on a usage error.\n";

int RunExportVerb(std::span<const std::string_view> arguments, CtlContext& context);
int RunImportVerb(std::span<const std::string_view> arguments, CtlContext& context);

} // namespace cronsage
