/*
 * Runs one operation on request, by one of two routes. Normally it posts a start message to the
 * service through the database and returns; with --wait it then polls the database until a newer
 * run of the operation is recorded, the service ends, or the request is gone with no run to show
 * for it. With --here it starts the service program as a child for this one operation and turns
 * the child's exit code into its own. The newest run ID has to be read before the message is
 * posted, because the wait tells the new run from older ones by it.
 */
#include "ctl/modRunVerb.h"

#include "base/clsProcessStarter.h"
#include "ctl/modCtlArguments.h"
#include "ctl/modCtlStore.h"
#include "operations/modOperationStore.h"
#include "operations/modRunColumns.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBSettings.h"
#include "shared/modDataFolder.h"
#include "shared/modRunHistory.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace cronsage {

namespace {

constexpr std::string_view kVerb = "run";
// The service program's mode that runs one operation and ends.
constexpr std::string_view kRunOnceArgument = "--run-once";
constexpr CtlOptionSpec kRunOptions[] = {{"--wait", 0}, {"--here", 0}};
// How often a waiting run looks for its outcome: a person does not notice it,
// and an idle database is not kept busy.
constexpr std::chrono::milliseconds kWaitStep{200};
// How long a request may be gone from the queue with no run begun and none
// recorded before the wait gives up: the service refused it (see its log).
constexpr std::chrono::milliseconds kRefusalGrace{2000};

// A program given in the context wins, then one found in the data folder's program folder. The
// last choice is returned without a look at the disk, so if it is not there, the start in RunHere
// is what fails.
std::string ServiceProgramFor(const CtlContext& context) {
    if (!context.serviceProgram.empty()) return context.serviceProgram;
    const std::string beside = ProgramFolderFor(context.dataFolder) + std::string(kServiceProgram);
    if (std::filesystem::exists(beside)) return beside;
    return ThisDataFolder().programFolder + std::string(kServiceProgram);
}

// What the child writes to the pipe is passed on to context.err while it runs; the verb's result
// comes from how the child ends.
int RunHere(CtlContext& context, std::int64_t id) {
    const std::string program = ServiceProgramFor(context);
    clsChildProcess child =
        clsProcessStarter(program, {std::string(kRunOnceArgument), std::to_string(id), "--data",
                                    context.dataFolder})
            .inputFromNull()
            .outputToPipe()
            .start();
    if (!child.started())
        return CtlError(context, kVerb,
                        "cannot start " + program + ": " + std::strerror(child.startError()));
    // The pipe is read to its end before wait() is called: a child blocks once a pipe nobody reads
    // is full, and the wait would then never return.
    const UniqueFd output = child.takeOutput();
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(output.get(), buffer, sizeof buffer);
        if (got > 0) {
            context.err.write(buffer, got);
            continue;
        }
        // A signal that interrupts the read is not the end of the output. A result of 0 (the
        // writing end is closed) or another error leaves the loop.
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    const ProcessExit end = child.wait();
    // A child ended by a signal has no exit code of its own, so this is settled before end.code is
    // looked at.
    if (!end.exited())
        return CtlError(context, kVerb, program + " ended by signal " + std::to_string(end.signal));
    // 0 stays success and 3 stays a script error; another code, such as 1 or 2, becomes the
    // general failure.
    return end.code == 0 ? kCtlSuccess : end.code == 3 ? kCtlScriptError : kCtlFailure;
}

// A query that fails counts as "not queued", just as an empty result does; the wait then runs into
// its grace time instead of going on for good.
bool RequestQueued(clsDBConnection& db, std::int64_t messageId) {
    Recordset rs;
    return db.rsQuery(rs, "SELECT 1 FROM MessageQueue WHERE ID = ?;", {messageId}) && !rs.eof();
}

// Asks by operation and not by request, so a run of the same operation begun for another reason
// counts too.
bool RunBegun(clsDBConnection& db, std::int64_t id) {
    Recordset rs;
    return db.rsQuery(rs, "SELECT 1 FROM RunInProgress WHERE OperationID = ?;", {id}) && !rs.eof();
}

} // namespace

int RunRunVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    CtlArguments read;
    if (auto problem = ReadCtlArguments(arguments, kRunOptions, read))
        return CtlUsageError(context, kVerb, *problem);
    if (read.operands.size() != 1)
        return CtlUsageError(context, kVerb,
                             read.operands.empty() ? "missing NAME|ID" : "one NAME|ID at a time");
    if (read.Has("--here") && read.Has("--wait"))
        return CtlUsageError(context, kVerb, "'--here' always waits; leave out '--wait'");
    auto db = OpenCtlDatabase(context, kVerb);
    if (!db) return kCtlFailure;
    const auto found = FindOperationOrSay(context, kVerb, *db, read.operands.front());
    if (!found) return kCtlFailure;
    if (read.Has("--here")) {
        // The connection is let go before the child starts, so this process does not hold the
        // database open while the child works in it.
        db.reset();
        return RunHere(context, found->id);
    }

    if (!ServiceRuns(context))
        return CtlError(context, kVerb,
                        "the service is not running (start it with 'cronsagectl service start', "
                        "or run the operation here with --here)",
                        kCtlNoService);
    // Tested after the --here branch has returned, which is why a disabled operation still runs
    // with --here.
    if (StoredEnabled(*db, found->id) != true)
        return CtlError(context, kVerb,
                        "operation " + std::to_string(found->id) +
                            " is disabled: the service does not run it (enable it, or run it "
                            "with --here)");
    // Read before the request is posted. Read afterwards, it could already include a quick run,
    // and the wait would look past that run for a later one.
    const std::int64_t before = NewestRunId(*db);
    const std::string request = std::string(kVerbStartOperation) + ":" + std::to_string(found->id);
    if (const DbStatus posted = clsDBSettings(*db).Message(kServiceReceiver, request); !posted)
        return CtlError(context, kVerb, "the request cannot be stored: " + posted.message());
    if (!read.Has("--wait")) return kCtlSuccess;

    // Stays 0 when the message is no longer in the queue, as when the service has taken it before
    // this query.
    std::int64_t messageId = 0;
    {
        Recordset rs;
        // The same text may be queued more than once, so the highest ID stands for the latest
        // request. MAX without a match still gives one row, holding NULL, which value_or and
        // toInt64 deal with.
        if (db->rsQuery(rs,
                        "SELECT MAX(ID) FROM MessageQueue WHERE MessageTo = ? AND "
                        "MessageText = ?;",
                        {std::string(kServiceReceiver), request}) &&
            !rs.eof())
            messageId = rs.field(0).value_or(DbValue()).toInt64();
    }
    // The largest time point means "not idle": the grace time has not begun to count.
    auto idleSince = std::chrono::steady_clock::time_point::max();
    for (;;) {
        // The outcome is looked for before the service is, so a run recorded just before the
        // service ended is reported as what it was and not as lost.
        const auto runs = LastRunsAfter(*db, before);
        if (const auto run = runs.find(found->id); run != runs.end()) {
            if (run->second.number == 0) return kCtlSuccess;
            context.err << kCtlProgram << ' ' << kVerb << ": operation " << found->id << " \""
                        << found->name << "\" failed: " << RunResultText(run->second) << '\n';
            return kCtlScriptError;
        }
        if (!ServiceRuns(context))
            return CtlError(context, kVerb, "the service ended before the run did", kCtlNoService);
        const auto now = std::chrono::steady_clock::now();
        // Either sign of life sets the clock back, so only an unbroken gap counts. The gap is
        // normal for a moment between a message leaving the queue and its run appearing. If it is
        // first seen at 0 ms, the wait gives up at the first look later than 2000 ms.
        if (RequestQueued(*db, messageId) || RunBegun(*db, found->id)) {
            idleSince = std::chrono::steady_clock::time_point::max();
        } else if (idleSince == std::chrono::steady_clock::time_point::max()) {
            idleSince = now;
        } else if (now - idleSince > kRefusalGrace) {
            return CtlError(context, kVerb,
                            "the service did not run operation " + std::to_string(found->id) +
                                "; its log says why ('cronsagectl log')");
        }
        std::this_thread::sleep_for(kWaitStep);
    }
}

} // namespace cronsage
