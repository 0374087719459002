#pragma once

// "cronsagectl script": the shared script printed, a file checked as the
// manager checks the editor's text (the engine loads it, then the
// annotations are read), and a checked file stored for the service.

#include "ctl/modCtl.h"

namespace cronsage {

inline constexpr std::string_view kScriptVerbDetails =
    "  show         print the stored script of the active language\n"
    "  check FILE   load FILE into the engine and read its annotations; errors\n"
    "               as FILE:LINE:COLUMN: error NUMBER: DESCRIPTION\n"
    "  set FILE     check FILE, store it as the language's script and tell the\n"
    "               service\n"
    "\n"
    "      --language=vbscript|jscript   the language (default: the active one)\n"
    "\n"
    "Loading runs the script's top-level code, as the manager's check does.\n"
    "Exit status: 0 when shown, checked or stored; 1 when the file is refused.\n";

int RunScriptVerb(std::span<const std::string_view> arguments, CtlContext& context);

} // namespace cronsage
