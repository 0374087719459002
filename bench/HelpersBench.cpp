// How long the helpers the programs poll take: counting processes by name
// (every wait and every message send does it) and the next-due computation
// (every schedule timer at least once a minute).
#include "shared/modProcess.h"
#include "shared/modSchedule.h"

#include <benchmark/benchmark.h>

namespace cronsage {
namespace {

void BM_CountProcesses(benchmark::State& state) {
    std::int32_t count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(count = CountProcesses("CronsageSvc.exe"));
    state.counters["processes_scanned"] = static_cast<double>(CountProcesses(""));
}
BENCHMARK(BM_CountProcesses)->Unit(benchmark::kMicrosecond);

void NextDueFor(benchmark::State& state, const ScheduleFields& fields) {
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2024, 10, 27), QTime(2, 30), zone);
    for (auto _ : state)
        benchmark::DoNotOptimize(NextDueMoment(fields, now, zone));
}

void BM_NextDue_Minutes(benchmark::State& state) {
    NextDueFor(state, {stIncrement, itMinutes, 5, "1/1/2024", "9:00 AM"});
}
BENCHMARK(BM_NextDue_Minutes)->Unit(benchmark::kMicrosecond);

void BM_NextDue_Days(benchmark::State& state) {
    NextDueFor(state, {stIncrement, itDays, 3, "1/1/2024", "2:30 AM"});
}
BENCHMARK(BM_NextDue_Days)->Unit(benchmark::kMicrosecond);

void BM_NextDue_SetIsoDate(benchmark::State& state) {
    NextDueFor(state, {stSet, itMinutes, 0, "2024-12-24", "18:00"});
}
BENCHMARK(BM_NextDue_SetIsoDate)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace cronsage

BENCHMARK_MAIN();
