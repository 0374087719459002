#pragma once

// The verbs that only read: "list" (every operation with its schedule in
// words and its runs), "show" (one operation with its parameters) and
// "history" (one operation's runs).

#include "ctl/modCtl.h"

namespace cronsage {

inline constexpr std::string_view kListVerbDetails =
    "List the operations by name: ID, name, whether enabled, procedure, schedule\n"
    "in words, next run, last run and its result.\n"
    "\n"
    "      --json    every field of each operation, as a JSON array\n"
    "      --names   only the names, one a line (for completion and scripts)\n";

inline constexpr std::string_view kShowVerbDetails =
    "Show one operation, its stored fields and its parameters. NAME|ID is its\n"
    "name (any case) or its ID.\n"
    "\n"
    "      --json   the same as a JSON object\n";

inline constexpr std::string_view kHistoryVerbDetails =
    "List the runs of one operation, newest first: start, duration, result.\n"
    "\n"
    "      --limit=N   at most N runs (default all that are kept)\n"
    "      --json      the runs as a JSON array\n";

int RunListVerb(std::span<const std::string_view> arguments, CtlContext& context);
int RunShowVerb(std::span<const std::string_view> arguments, CtlContext& context);
int RunHistoryVerb(std::span<const std::string_view> arguments, CtlContext& context);

} // namespace cronsage
