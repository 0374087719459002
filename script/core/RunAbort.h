#pragma once

// Whether the call that is running must end now: the host's stop flag is set
// or the call's time limit has passed. The engines look at both between
// statements; a component that blocks (waiting for a program, reading a
// pipe to its end, waiting for sounds) looks here between short slices of
// its wait, so a stop or a time limit ends the run as promptly as it ends
// script code, with the same error.
//
// Every copy of a ScriptHost shares one RunAbort, so a component created
// from the host sees the calls its engine makes. Used on the engine's thread
// only; the flag alone may be written elsewhere (a signal handler).

#include "script/core/ScriptError.h"

#include <atomic>
#include <chrono>
#include <functional>

namespace cronsage {

class RunAbort {
public:
    using Clock = std::chrono::steady_clock;

    // How long a wait sleeps before it looks again while an abort can come.
    static constexpr std::chrono::milliseconds kSlice{50};

    // Arms the check for one call from outside the engine; the state before
    // comes back when the call ends, so a nested call cannot disarm its caller.
    class Scope {
    public:
        Scope(RunAbort& abort, std::chrono::milliseconds limit,
              const std::atomic<int>* interrupt) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        RunAbort& abort_;
        bool armed_;
        Clock::time_point deadline_;
        const std::atomic<int>* interrupt_;
        bool fired_;
    };

    // True while a call runs with a limit or a stop flag.
    bool armed() const noexcept { return armed_; }
    // The flag is set or the deadline has passed.
    bool requested() const;
    // True once a component has ended a wait with interrupted() in this call;
    // the engines then end the run as at their own check.
    bool fired() const noexcept { return fired_; }

    // The error a wait ends with: error 18, the engines' own for a stop or a
    // time limit. Marks the call as aborted.
    ScriptError interrupted();

    // Waits until `waitOnce` reports it is done. `waitOnce(timeout)` blocks at
    // most `timeout` (a negative timeout: without end, what it gets when
    // nothing is armed) and returns true when what it waits for has come.
    // Between rounds the flag and the clock are looked at; when they ask for
    // the end the result is interrupted() and the wait is left unfinished.
    ScriptError wait(const std::function<bool(std::chrono::milliseconds timeout)>& waitOnce);

    // Tests replace the clock the waits read.
    void setClock(std::function<Clock::time_point()> now);

private:
    std::chrono::milliseconds nextSlice() const;
    Clock::time_point now() const { return now_ ? now_() : Clock::now(); }

    bool armed_ = false;
    bool fired_ = false;
    Clock::time_point deadline_ = Clock::time_point::max();
    const std::atomic<int>* interrupt_ = nullptr;
    std::function<Clock::time_point()> now_;
};

} // namespace cronsage
