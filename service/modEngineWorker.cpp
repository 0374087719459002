#include "service/modEngineWorker.h"

#include "script/clsScriptControl.h"
#include "service/modWorkerProtocol.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace cronsage {

namespace {

std::string& WorkerProgram() {
    static std::string program = "/proc/self/exe";
    return program;
}

} // namespace

const std::string& EngineWorkerProgram() {
    return WorkerProgram();
}

void SetEngineWorkerProgram(std::string program) {
    WorkerProgram() = std::move(program);
}

int RunEngineWorker(int fd) {
    // A service killed outright takes its worker along; one that ended
    // before this line leaves us a parent of 1.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent || parent == 1) return 1;
    // Programs a script starts must not hold the socket open: the service
    // learns of this worker's end by its closing.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);

    clsScriptControl control;
    control.Host().log = [fd](const std::string& line) { worker::Send(fd, worker::Log{line}); };
    control.SetAllowUI(false);
    control.SetUseSafeSubset(false);

    worker::FrameReader reader;
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        std::optional<worker::Message> message = reader.Next();
        if (!message) {
            if (reader.Broken()) return 2;
            const ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return 0; // the service closed its end
            reader.Feed(chunk.data(), static_cast<std::size_t>(n));
            continue;
        }
        worker::Done done;
        if (auto* load = std::get_if<worker::Load>(&*message)) {
            control.Reset();
            control.SetTimeLimit(load->limit);
            if (!control.SetLanguage(load->language) || !control.AddCode(load->code))
                done.error = control.Error();
        } else if (auto* run = std::get_if<worker::Run>(&*message)) {
            if (!control.ExecuteStatement(run->statement)) done.error = control.Error();
        } else if (auto* call = std::get_if<worker::Call>(&*message)) {
            if (!control.CallProcedure(call->procedure, call->arguments))
                done.error = control.Error();
        } else {
            return 2; // only the worker sends the other kinds
        }
        control.ClearError();
        if (!worker::Send(fd, done)) return 0;
    }
}

} // namespace cronsage
