/*
 * Asks after or controls the service of one data folder, and prints that service's log. For status
 * it gathers the running state, process ID and unit and prints them as text or JSON; the other
 * actions are looked up in a table and handed to a control function, which the context can
 * replace. The log is read from the file in the data folder if that opens, and otherwise this
 * process turns into journalctl. Following the file is a polling loop that ends through a flag set
 * by a signal handler.
 */
#include "ctl/modServiceVerb.h"

#include "ctl/modCtlArguments.h"
#include "ctl/modCtlOutput.h"
#include "ctl/modCtlStore.h"

#include <QJsonObject>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cronsage {

namespace {

constexpr CtlOptionSpec kJsonOnly[] = {{"--json", 0}};
constexpr CtlOptionSpec kFollowOnly[] = {{"--follow", 0}};
constexpr std::chrono::milliseconds kFollowStep{200};

// Set by SIGINT or SIGTERM while the log is followed: the follow ends as
// asked, with what is written so far printed, rather than dying mid-line.
volatile std::sig_atomic_t followEnd = 0;

// Does no more than set the flag, since a signal can arrive in the middle of any statement;
// printing and flushing are left to the loop that reads it.
extern "C" void EndFollow(int) {
    followEnd = 1;
}

// The two signals go to EndFollow while it lives, and back to what they did.
class FollowSignals {
public:
    // The flag is cleared before the handlers are in place. Cleared afterwards, it could wipe out
    // a signal that had just arrived, and the follow would not end.
    FollowSignals() {
        followEnd = 0;
        struct sigaction action {};
        action.sa_handler = EndFollow;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &oldInt_);
        ::sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~FollowSignals() {
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    // A copy would put the old handlers back a second time, at the end of its own life.
    FollowSignals(const FollowSignals&) = delete;
    FollowSignals& operator=(const FollowSignals&) = delete;

private:
    // What the two signals did before, kept for the destructor to restore.
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

struct ServiceAction {
    std::string_view word;
    ServiceCommand command;
};
// Status is not in this table: it changes nothing and is answered before the table is searched.
constexpr ServiceAction kActions[] = {
    {"start", ServiceCommand::Start},
    {"stop", ServiceCommand::Stop},
    {"pause", ServiceCommand::Pause},
    {"continue", ServiceCommand::Continue},
};

} // namespace

int RunServiceVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    constexpr std::string_view verb = "service";
    CtlArguments read;
    if (auto problem = ReadCtlArguments(arguments, kJsonOnly, read))
        return CtlUsageError(context, verb, *problem);
    if (read.operands.size() != 1)
        return CtlUsageError(context, verb,
                             read.operands.empty()
                                 ? "missing status, start, stop, pause or continue"
                                 : "one action at a time");
    const std::string_view action = read.operands.front();
    // An empty folder means that none could be settled on, and neither status nor control can go
    // on without one.
    const std::string folder = CtlDataFolder(context, verb);
    if (folder.empty()) return kCtlFailure;

    if (action == "status") {
        const bool runs = ServiceRuns(context);
        // The process ID is asked for only while the service runs; 0 stands for none.
        const pid_t pid = runs ? ServiceProcessId(folder) : 0;
        const ServiceUnitChoice unit = InstalledServiceUnit(folder);
        // JSON can be asked for in the context as well as by this verb's own option.
        if (context.json || read.Has("--json")) {
            QJsonObject object;
            object[QStringLiteral("dataFolder")] = JsonString(folder);
            object[QStringLiteral("running")] = runs;
            object[QStringLiteral("pid")] = static_cast<qint64>(pid);
            object[QStringLiteral("unit")] = JsonString(unit.name);
            object[QStringLiteral("userUnit")] = unit.user;
            PrintJson(context.out, object);
        } else {
            // The ID is left out when it is not known: "running (pid 4711)" with one, plain
            // "running" with 0.
            context.out << "Data folder: " << folder << '\n'
                        << "Service: "
                        << (runs ? "running" + (pid > 0 ? " (pid " + std::to_string(pid) + ")"
                                                        : std::string())
                                 : std::string("not running"))
                        << '\n';
            if (!unit.name.empty())
                context.out << "Unit: " << unit.name << (unit.user ? " (user)" : "") << '\n';
        }
        // The exit status carries the answer too, so a shell script can test it without reading
        // the text.
        return runs ? kCtlSuccess : kCtlNoService;
    }
    for (const ServiceAction& known : kActions) {
        if (known.word != action) continue;
        // Pausing and continuing make sense only for a running service, so they are refused here
        // with the status for "no service". Start and stop go on to the control function in either
        // state.
        if ((known.command == ServiceCommand::Pause || known.command == ServiceCommand::Continue) &&
            !ServiceRuns(context))
            return CtlError(context, verb, "the service is not running", kCtlNoService);
        // A function set in the context takes the place of the real control.
        const ServiceControlResult result = context.controlService
                                                ? context.controlService(known.command, folder)
                                                : ControlService(known.command, folder);
        if (!result.ok)
            return CtlError(context, verb,
                            result.description.empty() ? "the service did not answer"
                                                       : result.description);
        if (!result.description.empty()) context.out << result.description << '\n';
        return kCtlSuccess;
    }
    // Reached only when no word of the table matched, as a match returns from inside the loop.
    return CtlUsageError(context, verb, "unknown action '" + std::string(action) + "'");
}

int RunLogVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    constexpr std::string_view verb = "log";
    // The arguments are read-only, so a copy is made in which "-f" can be turned into the long
    // form that the option reader is given.
    std::vector<std::string_view> words(arguments.begin(), arguments.end());
    for (std::string_view& word : words)
        if (word == "-f") word = "--follow";
    CtlArguments read;
    if (auto problem = ReadCtlArguments(words, kFollowOnly, read))
        return CtlUsageError(context, verb, *problem);
    if (!read.operands.empty())
        return CtlUsageError(context, verb,
                             "unexpected argument '" + std::string(read.operands.front()) + "'");
    const bool follow = read.Has("--follow");
    const std::string folder = CtlDataFolder(context, verb);
    if (folder.empty()) return kCtlFailure;

    const std::string file = folder + std::string(kServiceLogFile);
    std::ifstream log(file, std::ios::binary);
    // A log file that cannot be opened sends the verb to the journal, provided a unit is installed
    // for the folder.
    if (!log) {
        const ServiceUnitChoice unit = InstalledServiceUnit(folder);
        if (unit.name.empty())
            return CtlError(context, verb,
                            "no log yet: " + file + " does not exist and no systemd unit runs " +
                                "this folder's service");
        // The journal keeps the log of a unit; journalctl prints it, and follows it.
        std::vector<std::string> args{"journalctl"};
        if (unit.user) args.push_back("--user");
        args.insert(args.end(), {"--unit", unit.name, "--no-pager"});
        if (follow) args.push_back("--follow");
        // execvp wants an array of char pointers closed by a null pointer. They point into the
        // strings of args, so args must not change once they are taken.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // execvp replaces the whole process, and output still in a buffer would be lost with it.
        // It comes back only if it failed, which makes the lines after it the error path.
        context.out.flush();
        ::execvp("journalctl", argv.data());
        return CtlError(context, verb,
                        std::string("journalctl cannot be started: ") + std::strerror(errno));
    }
    // Without --follow the handlers are not installed and Ctrl+C keeps its usual effect. With it
    // they stay until the function returns.
    std::optional<FollowSignals> signals;
    if (follow) signals.emplace();
    for (;;) {
        // Read before looking at the flag, so a line written before the
        // signal is printed.
        const bool last = !follow || followEnd != 0;
        std::string line;
        while (std::getline(log, line)) {
            context.out << line;
            // getline reaches the end of the file only on a last line that has no line break yet.
            // None is added then, so a line caught half written comes out whole: "abc" now and
            // "def" with its break on a later pass print as "abcdef".
            if (!log.eof()) context.out << '\n';
        }
        context.out.flush();
        if (last) return kCtlSuccess;
        // Reaching the end leaves the stream in a failed state in which further reads give
        // nothing; clearing it lets the next pass pick up what was appended.
        log.clear();
        std::this_thread::sleep_for(kFollowStep);
    }
}

} // namespace cronsage
