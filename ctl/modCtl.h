#pragma once

// cronsagectl's command line: "cronsagectl [OPTION]... VERB [ARGUMENT]...".
// Each verb is a row of one table (its name, its usage line, what it does and
// the function that runs it), so a new verb is a new row.

#include "shared/Clock.h"

#include <QTimeZone>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace cronsage {

inline constexpr std::string_view kCtlProgram = "cronsagectl";

// Exit statuses: success, a failure of the verb's own, a usage error.
inline constexpr int kCtlSuccess = 0;
inline constexpr int kCtlFailure = 1;
inline constexpr int kCtlUsage = 2;

// What a verb may touch: its output streams, the clock and the machine's zone.
struct CtlContext {
    std::ostream& out;
    std::ostream& err;
    const Clock& clock;
    QTimeZone zone;
};

struct CtlVerb {
    std::string_view name;
    std::string_view usage;   // the arguments after the verb's name
    std::string_view summary; // one line for the program's --help
    std::string_view details; // the verb's --help after its usage line
    int (*run)(std::span<const std::string_view> arguments, CtlContext& context);
};

std::span<const CtlVerb> CtlVerbs();

// The program's --help text.
std::string CtlHelpText();

// Runs the command line arguments (without the program's name); returns the
// exit status.
int RunCtl(std::span<const std::string_view> arguments, CtlContext& context);

// For a verb's own options: writes "cronsagectl VERB: message" and the hint
// to --help on err, and gives the usage status.
int CtlUsageError(CtlContext& context, std::string_view verb, std::string_view message);

} // namespace cronsage
