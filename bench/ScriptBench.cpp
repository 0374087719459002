// The same five programs in VBScript on our interpreter and in JavaScript on
// Duktape, timed side by side; prints each time and the ratio VBScript/Duktape.
// The target is a ratio of at most 1.5 on every program.
//
// Then the load of big VBScript texts (1, 5 and 20 MB of ordinary
// procedures, and the same procedures as the methods of one class): the time
// AddCode takes and the memory it holds at its peak, both per MB of text, each
// size in a process of its own. Loading is linear when the figures per MB stay
// flat from 1 to 20 MB.

#include "base/Utf.h"
#include "script/core/ScriptEngine.h"
#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <duktape.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace cronsage;

struct Program {
    const char* name;
    const char* vbs; // defines Run()
    const char* js;  // defines run()
};

const Program kPrograms[] = {
    {"nested loops with arithmetic",
     "Function Run()\n Dim i, j, s\n s = 0\n For i = 1 To 600\n  For j = 1 To 600\n   s = s + i * "
     "j Mod 7\n  Next\n Next\n Run = s\nEnd Function\n",
     "function run() { var s = 0; for (var i = 1; i <= 600; i++) for (var j = 1; j <= 600; j++) s "
     "= s + (i * j) % 7; return s; }"},
    {"string building with &",
     "Function Run()\n Dim s, i\n s = \"\"\n For i = 1 To 200000\n  s = s & \"x\"\n Next\n Run = "
     "Len(s)\nEnd Function\n",
     "function run() { var s = ''; for (var i = 1; i <= 200000; i++) s = s + 'x'; return s.length; "
     "}"},
    {"recursive function calls",
     "Function Fib(n)\n If n < 2 Then\n  Fib = n\n Else\n  Fib = Fib(n - 1) + Fib(n - 2)\n End "
     "If\nEnd Function\nFunction Run()\n Run = Fib(22)\nEnd Function\n",
     "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } function run() { return "
     "fib(22); }"},
    {"array fill and sum",
     "Function Run()\n Dim a(), i, k, s\n ReDim a(99999)\n s = 0\n For k = 1 To 3\n  For i = 0 To "
     "99999\n   a(i) = i * 2\n  Next\n  For i = 0 To 99999\n   s = s + a(i)\n  Next\n Next\n Run = "
     "s\nEnd Function\n",
     "function run() { var a = new Array(100000), s = 0; for (var k = 1; k <= 3; k++) { for (var i "
     "= 0; i < 100000; i++) a[i] = i * 2; for (var i = 0; i < 100000; i++) s = s + a[i]; } return "
     "s; }"},
    {"Select Case dispatch",
     "Function Run()\n Dim i, c\n c = 0\n For i = 1 To 300000\n  Select Case i Mod 5\n   Case 0\n  "
     "  c = c + 1\n   Case 1\n    c = c + 2\n   Case 2\n    c = c + 3\n   Case 3\n    c = c - 1\n  "
     " Case Else\n    c = c - 2\n  End Select\n Next\n Run = c\nEnd Function\n",
     "function run() { var c = 0; for (var i = 1; i <= 300000; i++) { switch (i % 5) { case 0: c = "
     "c + 1; break; case 1: c = c + 2; break; case 2: c = c + 3; break; case 3: c = c - 1; break; "
     "default: c = c - 2; } } return c; }"},
};

template <class F> double bestOf(int rounds, F f) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

// `script_bench N vbs|js` runs program N once on one engine only, so that a
// profiler (callgrind) can count its instructions on a loaded machine.
int runOne(int index, const std::string& engineName) {
    constexpr int kCount = static_cast<int>(sizeof kPrograms / sizeof kPrograms[0]);
    if (index < 0 || index >= kCount || (engineName != "vbs" && engineName != "js")) {
        std::fprintf(stderr, "usage: script_bench [0-%d vbs|js | load MB]\n", kCount - 1);
        return 2;
    }
    const Program& p = kPrograms[index];
    if (engineName == "vbs") {
        ScriptHost host;
        auto engine = makeVBScriptEngine(host);
        ScriptErrorInfo err;
        Variant v;
        if (!engine->addCode(p.vbs, err) || !engine->eval("Run()", v, err)) {
            std::printf("%s: VBScript error %d\n", p.name, err.number);
            return 1;
        }
        std::u16string t;
        toString(v, t);
        std::printf("%s: %s\n", p.name, utf16ToUtf8(t).c_str());
        return 0;
    }
    duk_context* ctx = duk_create_heap_default();
    const bool ok = duk_peval_string(ctx, p.js) == 0 && (duk_pop(ctx), true) &&
                    duk_peval_string(ctx, "run()") == 0;
    std::printf("%s: %s\n", p.name, duk_safe_to_string(ctx, -1));
    duk_destroy_heap(ctx);
    return ok ? 0 : 1;
}

// About `megabytes` MB of VBScript: pairs of a Function and a Sub such as a
// big shared script holds, each with its own locals, a loop, a branch and calls;
// `inClass`: all of them the methods of one class.
std::string bigScript(int megabytes, bool inClass) {
    const size_t target = static_cast<size_t>(megabytes) * 1024 * 1024;
    std::string out;
    out.reserve(target + 1024);
    if (inClass) out += "Class Shared\n";
    for (int i = 0; out.size() < target; ++i) {
        const std::string n = std::to_string(i);
        out += "' Procedure " + n + ": an ordinary helper\n";
        out += "Function Helper" + n + "(a, b)\n    Dim total, k, text\n    total = 0\n";
        out += "    For k = 1 To a\n        total = total + k * " + std::to_string(i % 97) +
               "\n    Next\n";
        out += "    If total > b Then\n        text = \"large \" & CStr(total)\n    Else\n";
        out += "        text = \"small \" & CStr(b)\n    End If\n    Helper" + n +
               " = text\nEnd Function\n\n";
        out += "Sub Task" + n + "(name)\n    Dim result\n    result = Helper" + n + "(3, 5)\n";
        out += "    If Len(result) > 0 Then\n        result = UCase(name) & \": \" & result\n";
        out += "    End If\nEnd Sub\n\n";
    }
    if (inClass) out += "End Class\n";
    return out;
}

long residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Loads one big text into a fresh engine and prints the time and the peak
// memory the load added, per MB of text.
int loadOne(int megabytes, bool inClass) {
    if (megabytes < 1 || megabytes > 1024) {
        std::fprintf(stderr, "usage: script_bench load MB [class] (1 to 1024)\n");
        return 2;
    }
    const std::string text = bigScript(megabytes, inClass);
    ScriptHost host;
    auto engine = makeVBScriptEngine(host);
    const long before = residentKb();
    ScriptErrorInfo err;
    auto t0 = std::chrono::steady_clock::now();
    const bool ok = engine->addCode(text, err);
    auto t1 = std::chrono::steady_clock::now();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (!ok) {
        std::printf("%2d MB: VBScript error %d %s\n", megabytes, err.number,
                    err.description.c_str());
        return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double peakMb = static_cast<double>(usage.ru_maxrss - before) / 1024.0;
    std::printf(
        "%-30s %12.1f %12.1f %12.1f %12.1f\n",
        (std::to_string(megabytes) + (inClass ? " MB in one class" : " MB of procedures")).c_str(),
        ms, ms / megabytes, peakMb, peakMb / megabytes);
    return 0;
}

// Each size in a child process, so that one size's peak is not another's.
bool loadSizes() {
    std::printf("\n%-30s %12s %12s %12s %12s\n", "VBScript load", "ms", "ms per MB", "peak MB",
                "MB per MB");
    std::fflush(stdout);
    bool ok = true;
    for (bool inClass : {false, true}) {
        for (int megabytes : {1, 5, 20}) {
            const pid_t child = fork();
            if (child == 0) {
                const int rc = loadOne(megabytes, inClass);
                std::fflush(stdout);
                _exit(rc);
            }
            int status = 0;
            if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0)
                ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // `script_bench load MB [class]` loads one text of that size (for a profiler).
    if ((argc == 3 || (argc == 4 && std::string(argv[3]) == "class")) &&
        std::string(argv[1]) == "load")
        return loadOne(std::atoi(argv[2]), argc == 4);
    if (argc == 3) return runOne(std::atoi(argv[1]), argv[2]);
    ScriptHost host;
    std::printf("%-30s %12s %12s %8s\n", "program", "VBScript ms", "Duktape ms", "ratio");
    bool allOk = true;
    for (const Program& p : kPrograms) {
        auto engine = makeVBScriptEngine(host);
        ScriptErrorInfo err;
        if (!engine->addCode(p.vbs, err)) {
            std::printf("%s: VBScript error %d %s\n", p.name, err.number, err.description.c_str());
            allOk = false;
            continue;
        }
        std::string vbsResult, jsResult;
        double vbs = bestOf(3, [&] {
            Variant v;
            if (!engine->eval("Run()", v, err))
                vbsResult = "error " + std::to_string(err.number);
            else {
                std::u16string t;
                toString(v, t);
                vbsResult = utf16ToUtf8(t);
            }
        });

        duk_context* ctx = duk_create_heap_default();
        if (duk_peval_string(ctx, p.js) != 0) {
            std::printf("%s: JavaScript error %s\n", p.name, duk_safe_to_string(ctx, -1));
            duk_destroy_heap(ctx);
            allOk = false;
            continue;
        }
        duk_pop(ctx);
        double js = bestOf(3, [&] {
            duk_peval_string(ctx, "run()");
            jsResult = duk_safe_to_string(ctx, -1);
            duk_pop(ctx);
        });
        duk_destroy_heap(ctx);
        std::printf("%-30s %12.2f %12.2f %8.2f%s\n", p.name, vbs, js, vbs / js,
                    vbsResult == jsResult ? "" : "  (results differ!)");
        if (vbsResult != jsResult)
            std::printf("    VBScript %s, JavaScript %s\n", vbsResult.c_str(), jsResult.c_str());
    }
    if (!loadSizes()) allOk = false;
    return allOk ? 0 : 1;
}
