// How long the helpers the programs poll take: counting processes by name
// (every wait and every message send does it) and the next-due computation
// (every schedule timer at least once a minute); and the base pieces every
// script leans on: starting a program and UTF conversion of its texts.
#include "base/Utf.h"
#include "base/clsProcessStarter.h"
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

// What the service's start costs per operation that was stopped over many
// moments: every moment of the gap is counted, up to kMomentsCountCap.
void MomentsFor(benchmark::State& state, const ScheduleFields& fields) {
    const QTimeZone zone("Europe/Berlin");
    const QDateTime from(QDate(2024, 10, 21), QTime(0, 0), zone);
    const QDateTime before = from.addDays(state.range(0));
    int count = 0;
    for (auto _ : state) {
        const MomentsFound found = MomentsBetween(fields, from, before, zone);
        count = found.count;
        benchmark::DoNotOptimize(found);
    }
    state.counters["moments"] = count;
}

void BM_MissedGap_EveryMinute(benchmark::State& state) {
    MomentsFor(state, {stIncrement, itMinutes, 1, "1/1/2024", "0:00"});
}
BENCHMARK(BM_MissedGap_EveryMinute)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_MissedGap_CalendarWeekdays(benchmark::State& state) {
    MomentsFor(state, {stCalendar, itMinutes, 0, "", "", "Mon..Fri *-*-* 08..18:00,30"});
}
BENCHMARK(BM_MissedGap_CalendarWeekdays)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_StartAndWait(benchmark::State& state) {
    for (auto _ : state) {
        clsChildProcess child = clsProcessStarter("true").inputFromNull().start();
        benchmark::DoNotOptimize(child.wait().status());
    }
}
BENCHMARK(BM_StartAndWait)->Unit(benchmark::kMicrosecond);

// A script-sized text: ASCII with accented letters, symbols and emoji mixed in.
std::string MixedText() {
    std::string text;
    while (text.size() < 64 * 1024)
        text += "Operation \xC3\xBC"
                "ber \xE2\x82\xAC 42 done \xF0\x9F\x98\x80\n";
    return text;
}

void BM_Utf8ToUtf16(benchmark::State& state) {
    const std::string text = MixedText();
    for (auto _ : state)
        benchmark::DoNotOptimize(utf8ToUtf16(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8ToUtf16);

void BM_Utf16ToUtf8(benchmark::State& state) {
    const std::u16string text = utf8ToUtf16(MixedText());
    for (auto _ : state)
        benchmark::DoNotOptimize(utf16ToUtf8(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_Utf16ToUtf8);

} // namespace
} // namespace cronsage

BENCHMARK_MAIN();
