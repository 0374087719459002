// JScript through the engine contract: the cost of what the service does per
// run (one procedure call statement), of Eval, and of an automation object's
// round trip (create, set properties, call, release) through the Duktape
// binding. Google Benchmark prints the time per iteration.
#include "script/components/modHostComponents.h"
#include "script/core/ComponentRecorder.h"
#include "script/core/ComponentRegistry.h"
#include "script/jscript/JScriptEngine.h"

#include <benchmark/benchmark.h>

namespace cronsage {
namespace {

struct Fixture {
    Fixture() {
        registerStandardComponents(registry);
        host.registry = &registry;
        host.recorder = &recorder;
        engine = makeJScriptEngine(host);
        ScriptErrorInfo err;
        engine->addCode(
            "var total = 0;\n"
            "function Work(flag, n, text) { if (flag) total += n + text.length; }\n"
            "function Notice(m, t, i) { var p = new ActiveXObject('DEVorad21.Window');\n"
            "  with (p) { Message = m; Title = t; Icon = i; Visible = true; } p = null; }\n"
            "function Loop(n) { var s = 0; for (var i = 0; i < n; i++) s += i; return s; }\n",
            err);
    }
    ComponentRegistry registry;
    ComponentRecorder recorder;
    ScriptHost host;
    std::unique_ptr<ScriptEngine> engine;
};

void BM_ExecuteProcedureCall(benchmark::State& state) {
    Fixture f;
    ScriptErrorInfo err;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            f.engine->executeStatement("Work(true, 42, 'it\\'s a text')", err));
}
BENCHMARK(BM_ExecuteProcedureCall);

void BM_EvalExpression(benchmark::State& state) {
    Fixture f;
    ScriptErrorInfo err;
    Variant v;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.engine->eval("1 + 2 * total", v, err));
}
BENCHMARK(BM_EvalExpression);

void BM_ComponentRoundTrip(benchmark::State& state) {
    Fixture f;
    ScriptErrorInfo err;
    for (auto _ : state) {
        f.engine->executeStatement("Notice('Backup done', 'Cronsage', 64)", err);
        f.recorder.clear();
    }
}
BENCHMARK(BM_ComponentRoundTrip);

// Loop throughput without and with a step budget (the budget rewrites loops).
void BM_Loop(benchmark::State& state) {
    Fixture f;
    if (state.range(0)) f.engine->setStepBudget(uint64_t(1) << 40);
    ScriptErrorInfo err;
    Variant v;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.engine->eval("Loop(100000)", v, err));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Loop)->Arg(0)->Arg(1);

void BM_FreshHeapAndDefaultLoad(benchmark::State& state) {
    ComponentRegistry registry;
    registerStandardComponents(registry);
    ScriptHost host;
    host.registry = &registry;
    ScriptErrorInfo err;
    for (auto _ : state) {
        auto engine = makeJScriptEngine(host);
        benchmark::DoNotOptimize(engine->addCode("function f() { return 1; }", err));
    }
}
BENCHMARK(BM_FreshHeapAndDefaultLoad);

} // namespace
} // namespace cronsage

BENCHMARK_MAIN();
