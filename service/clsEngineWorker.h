#pragma once

// The service's side of its engine worker (modEngineWorker): starts the
// worker, keeps it and its loaded script between runs, and waits for each
// call with the time limit and the stop flag in hand. When the limit passes
// or a stop or pause arrives, the worker is ended (SIGTERM, then SIGKILL
// after a short grace) whatever the script does; so is a worker that broke
// the protocol. The next call starts a fresh worker and loads the script
// again. A worker that dies (a crash in an engine or a component) fails the
// call it ran, never the service.

#include "base/UniqueFd.h"
#include "base/clsChildProcess.h"
#include "script/core/ScriptEngine.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <span>
#include <string>

namespace cronsage {

class clsEngineWorker {
public:
    // How a call ended.
    enum class Ending {
        Returned,  // the engine answered: `error` holds its outcome
        TimeLimit, // the time limit passed (the worker was ended, or answered too late)
        Stopped,   // the stop flag was set while it ran; `request` holds it
        Crashed,   // the worker died or could not start; `error` says how
    };
    struct Outcome {
        Ending ending = Ending::Returned;
        ScriptErrorInfo error; // number 0: it worked
        int request = 0;       // the stop flag's value, for Stopped
        bool ok() const { return ending == Ending::Returned && error.number == 0; }
    };

    // How long a worker that is told to end gets before SIGKILL.
    static constexpr std::chrono::milliseconds kGrace{250};

    clsEngineWorker();
    ~clsEngineWorker();
    clsEngineWorker(const clsEngineWorker&) = delete;
    clsEngineWorker& operator=(const clsEngineWorker&) = delete;

    // The longest one call may take (0: no limit) and the flag that ends it
    // when non-zero; both apply from the next call.
    void SetTimeLimit(std::chrono::milliseconds limit) { limit_ = limit; }
    void SetStopRequest(const std::atomic<int>* flag) { stop_ = flag; }
    // Lines a component of the running call writes for the log.
    std::function<void(const std::string&)> OnLog;

    // Ends the worker and loads the code in a fresh one; it is kept for the
    // runs that follow and loaded again into each new worker.
    Outcome Load(const std::string& language, const std::string& code);
    // Runs one statement in the loaded script.
    Outcome Run(const std::string& statement);
    // Calls a procedure of the loaded script, text arguments as values.
    Outcome Call(const std::string& procedure, std::span<const ScriptArgument> arguments);
    // Ends the worker and forgets the script.
    void End();

    // The running worker's process ID; 0 when none runs.
    pid_t WorkerId() const { return process_.started() ? process_.pid() : 0; }
    const std::string& Language() const { return language_; }

private:
    // Starts a worker and loads the code into it.
    Outcome Start();
    // Sends one encoded request and waits for its Done under the limit and
    // the stop flag.
    Outcome Exchange(const std::string& frame);
    // Starts a worker with the script when none holds it, then exchanges.
    Outcome Request(const std::string& frame);
    // The outcome of a worker that is gone: reaps it and says how it ended.
    Outcome Lost(const std::string& how);
    void Kill();

    std::string language_;
    std::string code_;
    bool loaded_ = false; // the current worker holds the code
    std::chrono::milliseconds limit_{0};
    const std::atomic<int>* stop_ = nullptr;
    clsChildProcess process_;
    UniqueFd socket_;
};

} // namespace cronsage
