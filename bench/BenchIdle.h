#pragma once

// What an idle process costs, read from /proc: the CPU time of all its
// threads to the nanosecond (schedstat) and its wake-ups (context switches:
// a thread that sleeps and wakes again switches once). And Debian's cron
// daemon started beside a measurement, with as many jobs as the program
// measured has operations, so that both are measured over the same minutes.

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace cronsage {

// Per thread, so that a thread that ends between two samples takes its
// counts with it instead of making the difference negative.
struct IdleSample {
    std::map<std::string, std::pair<double, long>> threads; // CPU seconds, switches
};

inline IdleSample SampleIdle(pid_t pid) {
    namespace fs = std::filesystem;
    IdleSample sample;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        auto& [cpu, switches] = sample.threads[task.path().filename().string()];
        std::ifstream stat(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (stat >> ns) cpu = static_cast<double>(ns) / 1e9;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                switches += std::stol(line.substr(line.find(':') + 1));
    }
    return sample;
}

// The cost over a window: CPU milliseconds and wake-ups per minute, of the
// threads alive at its end.
struct IdleCost {
    double cpuMsPerMinute = 0;
    double wakeUpsPerMinute = 0;
};

inline IdleCost CostBetween(const IdleSample& before, const IdleSample& after, double seconds) {
    double cpu = 0;
    long switches = 0;
    for (const auto& [tid, counts] : after.threads) {
        const auto earlier = before.threads.find(tid);
        const auto base =
            earlier != before.threads.end() ? earlier->second : std::pair<double, long>{0.0, 0};
        cpu += counts.first - base.first;
        switches += counts.second - base.second;
    }
    return {cpu * 1000.0 * 60.0 / seconds, static_cast<double>(switches) * 60.0 / seconds};
}

// Debian's cron in the foreground with `jobs` daily jobs in /etc/cron.d, none
// due for the next two hours; nothing when cron is not installed, is already
// running, or this is not root. Stopped, and its jobs removed, when the
// object goes.
class CronBeside {
public:
    static constexpr const char* kProgram = "/usr/sbin/cron";

    explicit CronBeside(int jobs) {
        if (::access(kProgram, X_OK) != 0) {
            why = "cron is not installed (apt-get install cron)";
            return;
        }
        if (::geteuid() != 0) {
            why = "cron's jobs need root";
            return;
        }
        std::ifstream pidFile("/run/crond.pid");
        long other = 0;
        if (pidFile >> other && other > 0 && ::kill(static_cast<pid_t>(other), 0) == 0) {
            why = "cron is already running";
            return;
        }
        jobsFile_ = "/etc/cron.d/cronsage-bench-" + std::to_string(::getpid());
        {
            std::ofstream out(jobsFile_);
            const auto first = std::chrono::system_clock::to_time_t(
                std::chrono::system_clock::now() + std::chrono::hours(2));
            std::tm at{};
            ::localtime_r(&first, &at);
            for (int i = 0; i < jobs; ++i) {
                const int minutes = at.tm_hour * 60 + at.tm_min + i % 600;
                out << minutes % 60 << ' ' << (minutes / 60) % 24 << " * * * root true\n";
            }
        }
        ::chmod(jobsFile_.c_str(), 0644);
        std::string argv0 = kProgram, foreground = "-f";
        char* argv[] = {argv0.data(), foreground.data(), nullptr};
        if (::posix_spawn(&pid_, kProgram, nullptr, nullptr, argv, environ) != 0) {
            pid_ = 0;
            why = "cron did not start";
        }
    }
    ~CronBeside() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!jobsFile_.empty()) ::unlink(jobsFile_.c_str());
    }
    CronBeside(const CronBeside&) = delete;
    CronBeside& operator=(const CronBeside&) = delete;

    pid_t pid() const { return pid_; }
    std::string why; // why there is no cron beside, else empty

private:
    pid_t pid_ = 0;
    std::string jobsFile_;
};

} // namespace cronsage
