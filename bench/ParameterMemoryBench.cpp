// Memory of one call with a long text parameter, in both languages: the value
// becomes a literal of the statement, the engine compiles and runs it. Each
// call runs in a child process of its own; the figure is the child's peak
// resident set above what it held before the statement was built, against
// the value's size.
//
//   parameter_memory_bench              every value kind at 1 and 4 MiB
//   parameter_memory_bench MIB...       the same at the sizes given
//   parameter_memory_bench run LANGUAGE KIND MIB   one call (for the parent)

#include "script/clsScriptControl.h"
#include "service/modParameterList.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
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

// Resident set in KiB, from /proc/self/status.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

int RunOne(const std::string& language, const std::string& kind, double mib) {
    const auto bytes = static_cast<std::size_t>(mib * 1024 * 1024);
    clsScriptControl sc;
    sc.SetLanguage(language);
    const bool vbscript = language == "VBScript";
    if (!sc.AddCode(vbscript ? "Dim n\nSub Take(a)\n  n = Len(a)\nEnd Sub\n"
                             : "var n = 0;\nfunction Take(a) { n = a.length; }\n"))
        return 2;
    std::string value = Value(kind, bytes);
    const long before = ResidentKiB();
    const ArgumentList list = BuildArgumentList({{ptText, value}}, language);
    if (!list.problem.empty()) return 3;
    const std::string statement = vbscript ? "Take " + list.text : "Take(" + list.text + ");";
    const std::size_t statementBytes = statement.size();
    if (!sc.ExecuteStatement(statement)) {
        std::fprintf(stderr, "%s\n", sc.Error().description.c_str());
        return 4;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double peakAbove = static_cast<double>(usage.ru_maxrss - before) / 1024.0;
    const double valueMiB = static_cast<double>(value.size()) / (1024.0 * 1024.0);
    std::printf("%-8s %-9s %6.1f MiB value: statement %7.1f MiB, peak above start %8.1f MiB "
                "(%5.2f x the value)\n",
                language.c_str(), kind.c_str(), valueMiB,
                static_cast<double>(statementBytes) / (1024.0 * 1024.0), peakAbove,
                peakAbove / valueMiB);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "run")
        return RunOne(argv[2], argv[3], std::atof(argv[4]));
    std::vector<std::string> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.emplace_back(argv[i]);
    if (sizes.empty()) sizes = {"1", "4"};
    for (const std::string& size : sizes) {
        for (const char* language : {"VBScript", "JScript"}) {
            for (const char* kind : {"nul", "mixed", "accented", "plain"}) {
                std::fflush(stdout);
                const pid_t child = ::fork();
                if (child == 0) {
                    ::execl("/proc/self/exe", argv[0], "run", language, kind, size.c_str(),
                            static_cast<char*>(nullptr));
                    ::_exit(127);
                }
                int status = 0;
                if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
                    WEXITSTATUS(status) != 0)
                    std::printf("%-8s %-9s %s MiB: the call failed\n", language, kind,
                                size.c_str());
            }
        }
    }
    return 0;
}
