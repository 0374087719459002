#include "service/clsEngineWorker.h"

#include "base/clsProcessStarter.h"
#include "service/modEngineWorker.h"
#include "service/modWorkerProtocol.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace cronsage {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long past the limit the engine's own check gets to answer (with its
// line and column) before the worker is ended.
constexpr std::chrono::milliseconds kLimitMargin{200};
// How often the stop flag is looked at while a call runs; a signal's arrival
// also ends the wait at once.
constexpr std::chrono::milliseconds kSlice{50};

// The source of the errors the service itself gives a call: the run-time's
// "Internal error" for a worker that died.
constexpr std::int32_t kInternalError = 51;
constexpr const char* kWorkerSource = "Cronsage service";

std::string EndText(const ProcessExit& end) {
    if (!end.known) return "it ended";
    if (end.signal != 0) {
        const char* name = ::sigabbrev_np(end.signal);
        return "it was ended by signal " + std::to_string(end.signal) +
               (name ? std::string(" (SIG") + name + ")" : std::string());
    }
    return "it exited with code " + std::to_string(end.code);
}

} // namespace

clsEngineWorker::clsEngineWorker() = default;

clsEngineWorker::~clsEngineWorker() {
    Kill();
}

void clsEngineWorker::Kill() {
    socket_.reset(); // a worker that reads sees the end and leaves by itself
    if (process_.started() && !process_.tryWait()) process_.terminate(kGrace);
    process_ = clsChildProcess();
    loaded_ = false;
}

void clsEngineWorker::End() {
    Kill();
    language_.clear();
    code_.clear();
}

clsEngineWorker::Outcome clsEngineWorker::Lost(const std::string& how) {
    socket_.reset();
    ProcessExit end;
    if (process_.started()) {
        // The socket closes a moment before the process is gone.
        auto waited = process_.waitFor(kGrace);
        end = waited ? *waited : process_.terminate(kGrace);
    }
    process_ = clsChildProcess();
    loaded_ = false;
    Outcome outcome;
    outcome.ending = Ending::Crashed;
    outcome.error.number = kInternalError;
    outcome.error.source = kWorkerSource;
    outcome.error.description = "the script engine's process " + how + ": " + EndText(end);
    return outcome;
}

clsEngineWorker::Outcome clsEngineWorker::Load(const std::string& language,
                                               const std::string& code) {
    Kill();
    language_ = language;
    code_ = code;
    return Start();
}

clsEngineWorker::Outcome clsEngineWorker::Start() {
    Kill();
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return Lost(std::string("cannot start: ") + std::strerror(errno));
    socket_.reset(ends[0]);
    UniqueFd theirs(ends[1]);
    process_ = clsProcessStarter(EngineWorkerProgram(), {std::string(kEngineWorkerOption)})
                   .inputFromNull()
                   .passDescriptor(theirs.get(), kEngineWorkerFd)
                   .start();
    theirs.reset();
    if (!process_.started()) {
        const int why = process_.startError();
        process_ = clsChildProcess();
        return Lost("cannot start (" + EngineWorkerProgram() + "): " + std::strerror(why));
    }
    Outcome loaded = Exchange(worker::Encode(worker::Load{language_, code_, limit_}));
    loaded_ = loaded.ending == Ending::Returned;
    return loaded;
}

clsEngineWorker::Outcome clsEngineWorker::Run(const std::string& statement) {
    return Request(worker::Encode(worker::Run{statement}));
}

clsEngineWorker::Outcome clsEngineWorker::Call(const std::string& procedure,
                                               std::span<const ScriptArgument> arguments) {
    return Request(worker::EncodeCall(procedure, arguments));
}

clsEngineWorker::Outcome clsEngineWorker::Request(const std::string& frame) {
    if (!loaded_) {
        // A fresh worker after one was ended: the script is loaded again.
        Outcome started = Start();
        if (!started.ok()) return started;
    }
    return Exchange(frame);
}

clsEngineWorker::Outcome clsEngineWorker::Exchange(const std::string& frame) {
    const auto started = SteadyClock::now();
    const auto deadline =
        limit_.count() > 0 ? started + limit_ + kLimitMargin : SteadyClock::time_point::max();
    const auto ranPastLimit = [&] {
        return limit_.count() > 0 && SteadyClock::now() - started >= limit_;
    };
    const auto sent = [&] {
        std::size_t done = 0;
        while (done < frame.size()) {
            const ssize_t n =
                ::send(socket_.get(), frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    if (!socket_ || !sent()) return Lost("is gone");

    worker::FrameReader reader;
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        if (const int request = stop_ ? stop_->load() : 0; request != 0) {
            Kill();
            return {Ending::Stopped, {}, request};
        }
        const auto now = SteadyClock::now();
        if (now >= deadline) {
            Kill();
            return {Ending::TimeLimit, {}, 0};
        }
        const auto left =
            deadline == SteadyClock::time_point::max()
                ? kSlice
                : std::min<std::chrono::milliseconds>(
                      kSlice, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        pollfd watch{socket_.get(), POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) return Lost("cannot be read");
        if (ready <= 0) continue;
        const ssize_t n = ::recv(socket_.get(), chunk.data(), chunk.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Under systemd the stop's SIGTERM reaches the whole group, the
            // worker too: its end is then the stop's doing.
            if (const int request = stop_ ? stop_->load() : 0; request != 0) {
                Kill();
                return {Ending::Stopped, {}, request};
            }
            if (ranPastLimit()) {
                Kill();
                return {Ending::TimeLimit, {}, 0};
            }
            return Lost("ended during the call");
        }
        reader.Feed(chunk.data(), static_cast<std::size_t>(n));
        while (auto message = reader.Next()) {
            if (auto* line = std::get_if<worker::Log>(&*message)) {
                if (OnLog) OnLog(line->line);
            } else if (auto* done = std::get_if<worker::Done>(&*message)) {
                // Ended by the limit, whatever the script did once it was
                // told: caught the error and returned, or raised another.
                if (ranPastLimit()) return {Ending::TimeLimit, {}, 0};
                return {Ending::Returned, done->error, 0};
            } else {
                return Lost("sent a request of its own");
            }
        }
        if (reader.Broken()) return Lost("sent a frame that cannot be read");
    }
}

} // namespace cronsage
