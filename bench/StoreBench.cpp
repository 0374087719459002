// The store's hot paths: the service's idle poll (one MessageWaiting on an
// empty queue, every 200 ms; target below 50 µs), a message round trip
// through the queue, opening a connection (key derivation included), and the
// settings the manager's window restores, a column at a time and at once.

#include "bench/BenchStore.h"
#include "shared/MessageVocabulary.h"
#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modDatabaseFactory.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using namespace cronsage;

// A fresh app folder with a database, removed afterwards.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "cronsage-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern + "/";
        if (const auto made = CreateDatabase(path_); !made.ok())
            throw std::runtime_error(made.error);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void IdlePoll(benchmark::State& state) {
    BenchFolder folder;
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    Must(settings.Message(kManagerReceiver, "status:paused")); // another receiver's message
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.MessageWaiting(kServiceReceiver));
}
BENCHMARK(IdlePoll)->Unit(benchmark::kMicrosecond);

// Posts 10,000 messages, then takes them one at a time (Count 1), each take
// a transaction of its own (the service takes every waiting message in one);
// per_message is the time for one post and one take.
void MessageRoundTrip(benchmark::State& state) {
    constexpr int kMessages = 10000;
    BenchFolder folder;
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    std::size_t taken = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            Must(settings.Message(kServiceReceiver, "startoperation:" + std::to_string(i)));
        for (int i = 0; i < kMessages; ++i)
            taken += settings.MessageQueue(kServiceReceiver, 1).size();
    }
    if (taken != static_cast<std::size_t>(kMessages) * state.iterations())
        state.SkipWithError("messages were lost");
    state.counters["per_message"] =
        benchmark::Counter(static_cast<double>(kMessages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MessageRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(1);

void OpenConnection(benchmark::State& state) {
    BenchFolder folder;
    for (auto _ : state) {
        clsDBConnection db(folder.path());
        benchmark::DoNotOptimize(db.isOpen());
    }
}
BENCHMARK(OpenConnection)->Unit(benchmark::kMillisecond);

// The settings the manager's window restores at its start (the script view,
// the language, the window's place and the list's columns), one column at a
// time as GetSetting reads them; the stored scripts are the default ones.
void SettingsByColumn(benchmark::State& state) {
    static constexpr const char* kColumns[] = {
        "ShowScript", "Language", "wLeft",    "wTop",     "wWidth",   "wHeight", "wState",
        "hSizer",     "wColumn1", "wColumn2", "wColumn3", "wColumn4", "wColumn5"};
    BenchFolder folder;
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    for (auto _ : state)
        for (const char* column : kColumns)
            benchmark::DoNotOptimize(settings.GetSetting(column));
}
BENCHMARK(SettingsByColumn)->Unit(benchmark::kMicrosecond);

// The same settings in the one read the window makes now.
void SettingsReadOnce(benchmark::State& state) {
    BenchFolder folder;
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.ReadSettings());
}
BENCHMARK(SettingsReadOnce)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
