// One procedure call through the script control, as the service's host makes
// it for every run (one statement naming the procedure with its literals,
// under a time limit), in both languages. Prints the CPU time per call and the
// ratio VBScript/JScript, first in this small process and then with some
// thousands of extra mappings, as a program on Qt and SQLCipher has: the cost
// of a call must not grow with the process's mappings.
//
//   script_call_bench [calls]      (default 20000 per language and row)

#include "script/clsScriptControl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace cronsage;

struct Language {
    const char* name;
    const char* code;
    const char* statement;
};

const Language kLanguages[] = {
    {"VBScript",
     "Dim total\n"
     "Sub Work(flag, n, text)\n If flag Then total = total + n + Len(text)\nEnd Sub\n",
     "Work True, 42, \"it's a text\""},
    {"JScript",
     "var total = 0;\n"
     "function Work(flag, n, text) { if (flag) total += n + text.length; }\n",
     "Work(true, 42, \"it's a text\")"},
};

double cpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// CPU microseconds per call, the best of three rounds.
double perCall(const Language& lang, int calls) {
    clsScriptControl control;
    control.SetTimeLimit(std::chrono::seconds(60));
    if (!control.SetLanguage(lang.name) || !control.AddCode(lang.code)) {
        std::printf("%s: the code did not load: %s\n", lang.name,
                    control.Error().description.c_str());
        std::exit(1);
    }
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        const double t0 = cpuMicros();
        for (int i = 0; i < calls; ++i) {
            if (!control.ExecuteStatement(lang.statement)) {
                std::printf("%s: the call failed: %s\n", lang.name,
                            control.Error().description.c_str());
                std::exit(1);
            }
        }
        best = std::min(best, (cpuMicros() - t0) / calls);
    }
    return best;
}

int mappingCount() {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return -1;
    int lines = 0;
    for (int c; (c = std::fgetc(maps)) != EOF;)
        lines += c == '\n';
    std::fclose(maps);
    return lines;
}

// Adds `count` separate mappings: every other page of one reservation is made
// readable, so that no two neighbours merge.
void addMappings(int count) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t span = page * 2 * static_cast<size_t>(count);
    void* base = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return;
    char* p = static_cast<char*>(base);
    for (int i = 0; i < count; ++i)
        mprotect(p + page * 2 * static_cast<size_t>(i), page, PROT_READ);
}

void row(int calls) {
    const double vbs = perCall(kLanguages[0], calls);
    const double js = perCall(kLanguages[1], calls);
    std::printf("%10d %14.2f %14.2f %8.2f\n", mappingCount(), vbs, js, vbs / js);
}

} // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    std::printf("one procedure call through the script control, CPU per call\n");
    std::printf("%10s %14s %14s %8s\n", "mappings", "VBScript us", "JScript us", "ratio");
    row(calls);
    addMappings(3000);
    row(calls);
    return 0;
}
