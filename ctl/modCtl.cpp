/*
 * Holds the table of verbs and leads a command line to one of them. Options before the verb are
 * read into the context, the verb is looked up in the table, and the arguments after it go to its
 * function, whose result is the exit status. The program's help and each verb's help are built
 * from the same table. Usage errors are written to err and end the run before a verb starts.
 */
#include "ctl/modCtl.h"

#include "ctl/modCalendarVerb.h"
#include "ctl/modListVerbs.h"
#include "ctl/modOperationVerbs.h"
#include "ctl/modRunVerb.h"
#include "ctl/modScriptVerb.h"
#include "ctl/modServiceVerb.h"
#include "ctl/modTransferVerbs.h"
#include "shared/modConfig.h"
#include "shared/modInformationOption.h"

#include <array>
#include <filesystem>

namespace cronsage {

namespace {

// The order of the rows is the order in the program's help. The array lives as long as the
// program, so the pointer FindVerb gives and the span CtlVerbs gives stay valid.
constexpr std::array kVerbs{
    CtlVerb{"list", "[--json | --names]", "list the operations with their schedules and last runs",
            kListVerbDetails, RunListVerb},
    CtlVerb{"show", "[--json] NAME|ID", "show one operation with its parameters", kShowVerbDetails,
            RunShowVerb},
    CtlVerb{"history", "[--limit=N] [--json] NAME|ID", "list the runs of an operation",
            kHistoryVerbDetails, RunHistoryVerb},
    CtlVerb{"add",
            "NAME --procedure=PROC [--param NAME=VALUE]... SCHEDULE [--disabled] "
            "[--missed=WHAT] [--retries=N [--retry-delay=MINUTES]]",
            "add an operation", kAddVerbDetails, RunAddVerb},
    CtlVerb{"edit", "NAME|ID [--name=NEW] [OPTION OF add]... [--enabled|--disabled]",
            "change an operation", kEditVerbDetails, RunEditVerb},
    CtlVerb{"remove", "[--yes] NAME|ID...", "remove operations", kRemoveVerbDetails, RunRemoveVerb},
    CtlVerb{"enable", "NAME|ID...", "enable operations", kEnableVerbDetails, RunEnableVerb},
    CtlVerb{"disable", "NAME|ID...", "disable operations", kDisableVerbDetails, RunDisableVerb},
    CtlVerb{"export", "NAME|ID... FILE", "write operations to a file that 'import' reads",
            kExportVerbDetails, RunExportVerb},
    CtlVerb{"import", "[--dry-run] [--replace] FILE",
            "add the operations of an exported file, all or none", kImportVerbDetails,
            RunImportVerb},
    CtlVerb{"run", "[--wait | --here] NAME|ID", "run an operation now", kRunVerbDetails,
            RunRunVerb},
    CtlVerb{"script", "show | check FILE | set FILE [--language=vbscript|jscript]",
            "print, check or store the shared script", kScriptVerbDetails, RunScriptVerb},
    CtlVerb{"service", "status | start | stop | pause | continue",
            "ask after or control the data folder's service", kServiceVerbDetails, RunServiceVerb},
    CtlVerb{"log", "[--follow]", "print the service's log", kLogVerbDetails, RunLogVerb},
    CtlVerb{"calendar", "[--iterations=N] [--base-time=TIME] EXPRESSION...",
            "print the normalized form and the next moments of calendar expressions",
            kCalendarVerbDetails, RunCalendarVerb},
};

// The name must match in full and in case; "List" or "hist" finds nothing and gives null.
const CtlVerb* FindVerb(std::string_view name) {
    for (const CtlVerb& verb : kVerbs)
        if (verb.name == name) return &verb;
    return nullptr;
}

std::string VerbHelp(const CtlVerb& verb) {
    return "Usage: " + std::string(kCtlProgram) + " " + std::string(verb.name) + " " +
           std::string(verb.usage) + "\n" + std::string(verb.details);
}

// The folder --data names, absolute, ending in "/".
std::string DataFolderArgument(std::string_view given) {
    // With the error code, absolute reports a failure instead of throwing, and the text is then
    // used as it was given. The normal form is worked out from the text alone, without following
    // links: from /srv, "a/../b" becomes "/srv/b".
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(std::filesystem::path(given), ec);
    return WithTrailingSlash(ec ? std::string(given) : absolute.lexically_normal().string());
}

} // namespace

std::span<const CtlVerb> CtlVerbs() {
    return kVerbs;
}

std::string CtlHelpText() {
    std::string text = "Usage: " + std::string(kCtlProgram) +
                       " [OPTION]... COMMAND [ARGUMENT]...\n"
                       "Manage Cronsage's operations, script and service from the command "
                       "line.\n\nCommands:\n";
    // Each verb takes two lines, its name with its usage and, indented further, its summary.
    for (const CtlVerb& verb : kVerbs) {
        text += "  " + std::string(verb.name) + " " + std::string(verb.usage) + "\n";
        text += "      " + std::string(verb.summary) + "\n";
    }
    text += "\nOptions:\n"
            "      --data=DIR  the data folder to use (default: the one the programs\n"
            "                  find: a portable folder's own, else the user's\n"
            "                  ~/.local/share/cronsage, or /var/lib/cronsage for root)\n"
            "      --json      output for programs, where a command prints a table\n"
            "  -h, --help      display this help and exit\n"
            "      --version   output version information and exit\n"
            "\n'" +
            std::string(kCtlProgram) +
            " COMMAND --help' describes a command. An operation is named by its\n"
            "name (any case) or its ID. SCHEDULE is one of --manual, --once \"DATE TIME\",\n"
            "--every N minutes|hours|days [--start \"DATE TIME\"] or --calendar=EXPR.\n"
            "\nExit status: 0 on success, 1 when a command fails or its input is refused,\n"
            "2 on a usage error, 3 when a run's script failed, 4 when the service does\n"
            "not run.\n";
    return text;
}

// An empty verb means the error is in the program's own options: its name and the blank before it
// are left out, and the hint reads "cronsagectl --help" rather than, say, "cronsagectl calendar
// --help".
int CtlUsageError(CtlContext& context, std::string_view verb, std::string_view message) {
    context.err << kCtlProgram;
    if (!verb.empty()) context.err << ' ' << verb;
    context.err << ": " << message << "\nTry '" << kCtlProgram << (verb.empty() ? "" : " ") << verb
                << " --help' for more information.\n";
    return kCtlUsage;
}

// Gives back the status it was handed, so a verb can report and return in one statement. Unlike
// CtlUsageError it adds no hint to the help.
int CtlError(CtlContext& context, std::string_view verb, std::string_view message, int status) {
    context.err << kCtlProgram;
    if (!verb.empty()) context.err << ' ' << verb;
    context.err << ": " << message << '\n';
    return status;
}

int RunCtl(std::span<const std::string_view> arguments, CtlContext& context) {
    std::size_t i = 0;
    // Stops at the first argument without a leading "-", the verb, and leaves i there. So "--json
    // list" sets the flag here, while in "list --json" the option is left for the verb to read.
    for (; i < arguments.size() && arguments[i].starts_with('-'); ++i) {
        const std::string_view arg = arguments[i];
        // Help and version answer at once; what follows them is not read, but a wrong option
        // before them has already ended the run.
        if (arg == "--help" || arg == "-h") {
            context.out << CtlHelpText();
            return kCtlSuccess;
        }
        if (arg == "--version") {
            context.out << VersionText(kCtlProgram);
            return kCtlSuccess;
        }
        if (arg == "--json") {
            context.json = true;
            continue;
        }
        if (arg == "--data" || arg.starts_with("--data=")) {
            std::string_view folder;
            if (arg == "--data") {
                if (i + 1 == arguments.size())
                    return CtlUsageError(context, {}, "option '--data' requires an argument");
                // The folder is the next argument whatever it looks like, and i moves past it so
                // that it is not taken for the verb.
                folder = arguments[++i];
            } else {
                // 7 is the length of "--data=".
                folder = arg.substr(7);
            }
            // An empty dataFolder in the context means the folder the programs find. Without this
            // test "--data=" would quietly work on that default folder.
            if (folder.empty()) return CtlUsageError(context, {}, "option '--data' needs a folder");
            context.dataFolder = DataFolderArgument(folder);
            continue;
        }
        if (arg == "--") {
            // Steps over "--" so that i stands on the verb, as it does when the loop ends by
            // itself.
            ++i;
            break;
        }
        context.err << UnrecognizedOptionText(kCtlProgram, arg);
        return kCtlUsage;
    }
    // Also reached when only options were given, or nothing follows "--". The lookup below relies
    // on i being in range.
    if (i == arguments.size()) return CtlUsageError(context, {}, "missing command");
    const CtlVerb* verb = FindVerb(arguments[i]);
    if (verb == nullptr)
        return CtlUsageError(context, {}, "unknown command '" + std::string(arguments[i]) + "'");
    // Empty when the verb is the last argument; subspan allows a start equal to the size.
    const std::span<const std::string_view> rest = arguments.subspan(i + 1);
    // A verb's help is answered here, before the verb runs, so it has no effects even when other
    // arguments are wrong. The search looks at each argument, option values included: "calendar
    // --base-time -h" prints the help. After "--" the word "-h" is left to the verb.
    for (const std::string_view arg : rest) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            context.out << VerbHelp(*verb);
            return kCtlSuccess;
        }
    }
    return verb->run(rest, context);
}

} // namespace cronsage
