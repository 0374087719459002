#include "ctl/modCtl.h"

#include "ctl/modCalendarVerb.h"
#include "shared/modInformationOption.h"

#include <array>

namespace cronsage {

namespace {

constexpr std::array kVerbs{
    CtlVerb{"calendar", "[--iterations=N] [--base-time=TIME] EXPRESSION...",
            "print the normalized form and the next moments of calendar expressions",
            kCalendarVerbDetails, RunCalendarVerb},
};

const CtlVerb* FindVerb(std::string_view name) {
    for (const CtlVerb& verb : kVerbs)
        if (verb.name == name) return &verb;
    return nullptr;
}

std::string VerbHelp(const CtlVerb& verb) {
    return "Usage: " + std::string(kCtlProgram) + " " + std::string(verb.name) + " " +
           std::string(verb.usage) + "\n" + std::string(verb.details);
}

} // namespace

std::span<const CtlVerb> CtlVerbs() {
    return kVerbs;
}

std::string CtlHelpText() {
    std::string text = "Usage: " + std::string(kCtlProgram) +
                       " [OPTION]... COMMAND [ARGUMENT]...\n"
                       "Manage Cronsage from the command line.\n\nCommands:\n";
    for (const CtlVerb& verb : kVerbs) {
        text += "  " + std::string(verb.name) + " " + std::string(verb.usage) + "\n";
        text += "      " + std::string(verb.summary) + "\n";
    }
    text += "\nOptions:\n"
            "  -h, --help     display this help and exit\n"
            "      --version  output version information and exit\n"
            "\n'" +
            std::string(kCtlProgram) +
            " COMMAND --help' describes a command.\n"
            "\nExit status: 0 on success, 1 when a command fails, 2 on a usage error.\n";
    return text;
}

int CtlUsageError(CtlContext& context, std::string_view verb, std::string_view message) {
    context.err << kCtlProgram;
    if (!verb.empty()) context.err << ' ' << verb;
    context.err << ": " << message << "\nTry '" << kCtlProgram << (verb.empty() ? "" : " ") << verb
                << " --help' for more information.\n";
    return kCtlUsage;
}

int RunCtl(std::span<const std::string_view> arguments, CtlContext& context) {
    std::size_t i = 0;
    for (; i < arguments.size() && arguments[i].starts_with('-'); ++i) {
        const std::string_view arg = arguments[i];
        if (arg == "--help" || arg == "-h") {
            context.out << CtlHelpText();
            return kCtlSuccess;
        }
        if (arg == "--version") {
            context.out << VersionText(kCtlProgram);
            return kCtlSuccess;
        }
        if (arg == "--") {
            ++i;
            break;
        }
        context.err << UnrecognizedOptionText(kCtlProgram, arg);
        return kCtlUsage;
    }
    if (i == arguments.size()) return CtlUsageError(context, {}, "missing command");
    const CtlVerb* verb = FindVerb(arguments[i]);
    if (verb == nullptr)
        return CtlUsageError(context, {}, "unknown command '" + std::string(arguments[i]) + "'");
    const std::span<const std::string_view> rest = arguments.subspan(i + 1);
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
