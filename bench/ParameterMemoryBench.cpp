// Memory of one call with a long text parameter, in both languages, along
// the ways a value can reach the engine. `statement`: the value written as a
// literal of a statement the engine compiles and runs (how the service passed
// it before). The service's way is measured on each side, as each is a
// process of its own: `service`, the operation's arguments built and checked
// and the Call frame written; `worker`, the frame read (from a memory file,
// as from the socket) and the procedure called with the value. Each call
// runs in a child process of its own; the figure is the child's peak resident
// set above what it held before the call was built, against the value's size.
//
//   parameter_memory_bench              every value kind at 1 and 4 MiB, every way
//   parameter_memory_bench MIB...       the same at the sizes given
//   parameter_memory_bench run WAY LANGUAGE KIND MIB   one call (for the parent)

#include "script/clsScriptControl.h"
#include "service/modParameterList.h"
#include "service/modWorkerProtocol.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

using namespace cronsage;

// The value kinds: what a hostile backup or a careless user can store.
std::string Value(std::string_view kind, std::size_t bytes) {
    if (kind == "nul") return std::string(bytes, '\0');
    if (kind == "plain") return std::string(bytes, 'x');
    if (kind == "mixed") {
        // Every other character non-printable: no run of one kind to join.
        std::string value;
        value.reserve(bytes);
        for (std::size_t i = 0; value.size() < bytes; ++i)
            value.push_back(i % 2 == 0 ? 'a' : static_cast<char>(1 + i % 30));
        return value;
    }
    if (kind == "accented") {
        std::string value;
        value.reserve(bytes);
        while (value.size() + 2 <= bytes)
            value += "\xC3\xA9";
        return value;
    }
    return {};
}

// Resident set (VmRSS) or its peak since the last ResetPeak (VmHWM) in KiB,
// from /proc/self/status.
long StatusKiB(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == field) {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

long ResidentKiB() {
    return StatusKiB("VmRSS:");
}

// The peak counts from here: what was built to set the call up is not the call's.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

int RunOne(const std::string& way, const std::string& language, const std::string& kind,
           double mib) {
    const auto bytes = static_cast<std::size_t>(mib * 1024 * 1024);
    clsScriptControl sc;
    sc.SetLanguage(language);
    const bool vbscript = language == "VBScript";
    if (!sc.AddCode(vbscript ? "Dim n\nSub Take(a)\n  n = Len(a)\nEnd Sub\n"
                             : "var n = 0;\nfunction Take(a) { n = a.length; }\n"))
        return 2;
    std::string value = Value(kind, bytes);
    const double valueMiB = static_cast<double>(value.size()) / (1024.0 * 1024.0);
    int frameFile = -1;
    if (way == "worker") {
        // What the socket would bring, kept outside the heap until read.
        const std::vector<ScriptArgument> arguments{{ScriptArgument::Kind::Text, value}};
        const std::string frame = worker::EncodeCall("Take", arguments);
        frameFile = ::memfd_create("frame", 0);
        if (frameFile < 0 ||
            ::write(frameFile, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
            return 6;
        ::lseek(frameFile, 0, SEEK_SET);
    }
    // As the service holds them, read from the database.
    const std::vector<ParameterRow> rows{{ParamType::Text, value}};
    ResetPeak();
    const long before = ResidentKiB();
    std::size_t sentBytes = 0;
    bool ran = true;
    if (way == "statement") {
        const ArgumentList list = BuildArgumentList(rows, language);
        if (!list.problem.empty()) return 3;
        const std::string statement = vbscript ? "Take " + list.text : "Take(" + list.text + ");";
        sentBytes = statement.size();
        ran = sc.ExecuteStatement(statement);
    } else if (way == "service") {
        const ArgumentList list = BuildArgumentList(rows, language);
        if (!list.problem.empty()) return 3;
        const std::string frame = worker::EncodeCall("Take", list.arguments);
        sentBytes = frame.size();
    } else {
        worker::FrameReader reader;
        std::optional<worker::Message> message;
        std::vector<char> chunk(64 * 1024);
        while (!message && !reader.Broken()) {
            const ssize_t n = ::read(frameFile, chunk.data(), chunk.size());
            if (n <= 0) return 5;
            sentBytes += static_cast<std::size_t>(n);
            reader.Feed(chunk.data(), static_cast<std::size_t>(n));
            message = reader.Next();
        }
        auto* call = message ? std::get_if<worker::Call>(&*message) : nullptr;
        if (!call) return 5;
        ran = sc.CallProcedure(call->procedure, call->arguments);
    }
    if (!ran) {
        std::fprintf(stderr, "%s\n", sc.Error().description.c_str());
        return 4;
    }
    const double peakAbove = static_cast<double>(StatusKiB("VmHWM:") - before) / 1024.0;
    std::printf("%-9s %-8s %-9s %6.1f MiB value: sent %7.1f MiB, peak above start %8.1f MiB "
                "(%5.2f x the value)\n",
                way.c_str(), language.c_str(), kind.c_str(), valueMiB,
                static_cast<double>(sentBytes) / (1024.0 * 1024.0), peakAbove,
                peakAbove / valueMiB);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string_view(argv[1]) == "run")
        return RunOne(argv[2], argv[3], argv[4], std::atof(argv[5]));
    std::vector<std::string> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.emplace_back(argv[i]);
    if (sizes.empty()) sizes = {"1", "4"};
    for (const std::string& size : sizes) {
        for (const char* way : {"statement", "service", "worker"}) {
            for (const char* language : {"VBScript", "JScript"}) {
                for (const char* kind : {"nul", "mixed", "accented", "plain"}) {
                    std::fflush(stdout);
                    const pid_t child = ::fork();
                    if (child == 0) {
                        ::execl("/proc/self/exe", argv[0], "run", way, language, kind, size.c_str(),
                                static_cast<char*>(nullptr));
                        ::_exit(127);
                    }
                    int status = 0;
                    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
                        WEXITSTATUS(status) != 0)
                        std::printf("%-9s %-8s %-9s %s MiB: the call failed\n", way, language, kind,
                                    size.c_str());
                }
            }
        }
    }
    return 0;
}
