#pragma once

// cronsagectl's command line: "cronsagectl [OPTION]... VERB [ARGUMENT]...".
// Each verb is a row of one table (its name, its usage line, what it does and
// the function that runs it), so a new verb is a new row.

#include "shared/Clock.h"
#include "shared/modServiceControl.h"

#include <QTimeZone>
#include <functional>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace cronsage {

inline constexpr std::string_view kCtlProgram = "cronsagectl";

// Exit statuses: success, a failure of the verb's own (bad input included), a
// usage error, a script error of a run, a service that does not run.
inline constexpr int kCtlSuccess = 0;
inline constexpr int kCtlFailure = 1;
inline constexpr int kCtlUsage = 2;
inline constexpr int kCtlScriptError = 3;
inline constexpr int kCtlNoService = 4;

// What a verb may touch: its streams, the clock, the machine's zone, the data
// folder and the service. Tests fill in their own.
struct CtlContext {
    std::ostream& out;
    std::ostream& err;
    const Clock& clock;
    QTimeZone zone;
    // Answers to questions; questions are asked only when interactive.
    std::istream* in = nullptr;
    bool interactive = false;
    // The data folder, ending in "/"; empty: the one the programs find
    // (made when it is an installation's first use). --data sets it.
    std::string dataFolder;
    // --json: output for programs instead of columns.
    bool json = false;
    // Starts, stops, pauses or continues the service of a data folder;
    // unset: shared/modServiceControl's ControlService.
    std::function<ServiceControlResult(ServiceCommand, const std::string& dataFolder)>
        controlService;
    // The service program that runs an operation here (run --here); empty:
    // the one beside the data folder's programs.
    std::string serviceProgram;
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

// A verb that could not do its work: "cronsagectl VERB: message" on err, and
// the failure status (or the one given).
int CtlError(CtlContext& context, std::string_view verb, std::string_view message,
             int status = kCtlFailure);

} // namespace cronsage
