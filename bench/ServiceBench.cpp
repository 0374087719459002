// Service figures, printed:
//  - schedule latency (in-process, this build): from an operation's due
//    moment to the start of its procedure over the whole path (schedule
//    queue, the message to the service's own queue, the pass, the script
//    engine): p50, p99, max;
//  - burst: 100 operations due at the same moment in the real program: time
//    from the moment to the start of the last run, and that time less the
//    runs' own durations;
//  - queue: 2,000 start requests of a procedure that does nothing, queued
//    before the real program starts: time to run them all, per run (the
//    round trip to the engine worker and the run's two records);
//  - engine call: one call of a procedure that does nothing, in this
//    process's engine (as the service ran them before the worker) and in
//    the engine worker: p50, p99;
//  - message delay: from a message committed by another process (this one)
//    to the start of the procedure it asks for, in the real program while
//    idle: p50, p99, max;
//  - scale and idle: the real program on 0, 1,000 and 10,000 enabled
//    operations (3 parameters each, none due while measured): time from
//    start to ready, resident memory, then CPU and wake-ups per minute while
//    idle, beside Debian's cron daemon with as many jobs over the same
//    minutes when it is installed; once with daily increment schedules
//    and once with calendar schedules at the same times of day.
//
//   service_bench [latency-runs=300] [idle-seconds=60] [sizes=0,1000,10000]
//                 [messages=200]
//                 [kinds=increment,calendar]
//
// CRONSAGE_BENCH_SERVICE names another build of the service program to
// measure in the process runs (an older build, for figures side by side);
// the in-process latency is then left out.
#include "bench/BenchAppFolder.h"
#include "bench/BenchIdle.h"
#include "bench/BenchStore.h"
#include "script/clsScriptControl.h"
#include "service/WindowsService.h"
#include "service/clsEngineWorker.h"
#include "service/clsOperationList.h"
#include "service/modEngineWorker.h"
#include "shared/Clock.h"
#include "shared/MessageVocabulary.h"
#include "shared/Recordset.h"
#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modServiceControl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cronsage {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ShiftedClock final : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime().addMSecs(offsetMs); }
    qint64 offsetMs = 0;
};

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

// A JScript procedure Stamp that appends "start end" in ms to the file; end
// is taken once the file is open, so it covers the run's own work.
std::string StampScript(const std::string& file) {
    return "function Stamp() { var t0 = new Date().getTime(); var f = new "
           "ActiveXObject(\"Scripting.FileSystemObject\").OpenTextFile(\"" +
           file +
           "\", 8, true); var t1 = new Date().getTime(); f.WriteLine(t0 + \" \" + t1); "
           "f.Close(); }";
}

void Latency(int runs) {
    TempFolder folder;
    const std::string stamps = folder.path + "stamps.txt";
    {
        clsDBConnection db(folder.path);
        Must(db.dbQuery("UPDATE Settings SET Language = 'JScript', JScriptText = ? WHERE ID = 1;",
                        {StampScript(stamps)}));
        // Every minute from midnight today.
        Must(db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                        "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                        "('latency', 'Stamp', 1, 0, 1, ?, '12:00 AM', 1);",
                        {QDate::currentDate().toString("M/d/yyyy").toStdString()}));
    }
    ShiftedClock clock;
    WindowsService service(folder.path, clock);
    if (auto error = service.InitializeService()) {
        std::fprintf(stderr, "service did not start: %s\n", error.description.c_str());
        return;
    }
    const std::int64_t id = service.Operations()->Items().front()->OperationID;
    ScheduleQueue& schedule = service.Operations()->Schedule();

    std::mt19937 random(7);
    std::uniform_int_distribution<int> lead(50, 400);
    std::vector<double> latencies;
    for (int i = 0; i < runs; ++i) {
        const auto due = schedule.NextDue(id);
        if (!due) break;
        // Shortly before the due moment, then let the queue look again.
        const qint64 leadMs = lead(random);
        clock.offsetMs = QDateTime::currentDateTime().msecsTo(*due) - leadMs;
        const qint64 dueReal = due->toMSecsSinceEpoch() - clock.offsetMs;
        schedule.CheckDue();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (Lines(stamps).size() < static_cast<size_t>(i + 1) &&
               std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const auto lines = Lines(stamps);
        if (lines.size() < static_cast<size_t>(i + 1)) {
            std::fprintf(stderr, "run %d did not start\n", i);
            break;
        }
        latencies.push_back(static_cast<double>(std::stoll(lines.back()) - dueReal));
    }
    service.StopService();
    if (latencies.empty()) return;
    std::printf("latency, due moment to procedure start, %zu runs: p50 %.1f ms, p99 %.1f ms, "
                "max %.1f ms (target p99 < 5 ms)\n",
                latencies.size(), Percentile(latencies, 0.50), Percentile(latencies, 0.99),
                *std::max_element(latencies.begin(), latencies.end()));
}

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

std::string ServiceBinary() {
    const char* other = std::getenv("CRONSAGE_BENCH_SERVICE");
    return other && *other ? other : CRONSAGE_SERVICE_BINARY;
}

void InstallService(const TempFolder& folder) {
    const std::string program = folder.path + std::string(kServiceProgram);
    fs::copy_file(ServiceBinary(), program);
}

bool Start(const TempFolder& folder, double& readyMs, pid_t& pid) {
    const auto start = std::chrono::steady_clock::now();
    const auto started =
        ControlService(ServiceCommand::Start, folder.path, ServiceControlOptions{false, 120s, 20s});
    readyMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    pid = ServiceProcessId(folder.path);
    if (!started.ok || pid <= 0) {
        std::fprintf(stderr, "service did not start: %s\n", started.description.c_str());
        return false;
    }
    return true;
}

void Stop(const TempFolder& folder) {
    ControlService(ServiceCommand::Stop, folder.path, ServiceControlOptions{false, 10s, 60s});
}

void Burst(int count) {
    TempFolder folder;
    InstallService(folder);
    const std::string stamps = folder.path + "stamps.txt";
    // Whole seconds a little ahead, in local wall-clock time as stored.
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(
        QDateTime::currentDateTime().toSecsSinceEpoch() + 4 + (count / 2000));
    {
        clsDBConnection db(folder.path);
        Must(db.dbQuery("UPDATE Settings SET Language = 'JScript', JScriptText = ? WHERE ID = 1;",
                        {StampScript(stamps)}));
        Transaction unit(db.database());
        Must(unit.begin(TransactionMode::Immediate));
        for (int i = 0; i < count; ++i)
            Must(db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                            "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                            "(?, 'Stamp', 2, 0, 0, ?, ?, 1);",
                            {"burst " + std::to_string(i),
                             moment.date().toString("M/d/yyyy").toStdString(),
                             moment.time().toString("H:mm:ss").toStdString()}));
        Must(unit.commit());
    }
    double readyMs = 0;
    pid_t pid = 0;
    if (!Start(folder, readyMs, pid)) return;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (Lines(stamps).size() < static_cast<size_t>(count) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    Stop(folder);
    const auto lines = Lines(stamps);
    if (lines.size() < static_cast<size_t>(count)) {
        std::fprintf(stderr, "burst: only %zu of %d runs started\n", lines.size(), count);
        return;
    }
    qint64 lastStart = 0;
    qint64 own = 0;
    for (const auto& line : lines) {
        std::istringstream in(line);
        qint64 t0 = 0, t1 = 0;
        in >> t0 >> t1;
        lastStart = std::max(lastStart, t0);
        own += t1 - t0;
    }
    const qint64 toLast = lastStart - moment.toMSecsSinceEpoch();
    std::printf("burst of %d due at one moment: last started %lld ms after it, %lld ms beyond "
                "the runs' own %lld ms (target < 50 ms)\n",
                count, static_cast<long long>(toLast), static_cast<long long>(toLast - own),
                static_cast<long long>(own));
}

void EngineCall(int calls) {
    const std::string code = "function Nothing() {}";
    clsScriptControl here;
    here.SetLanguage("JScript");
    here.AddCode(code);
    clsEngineWorker worker;
    worker.Load("JScript", code);
    std::vector<double> inProcess, inWorker;
    for (int i = 0; i < calls; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        here.ExecuteStatement("Nothing()");
        auto t1 = std::chrono::steady_clock::now();
        worker.Run("Nothing()");
        auto t2 = std::chrono::steady_clock::now();
        inProcess.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        inWorker.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    std::printf("engine call, %d calls: in process p50 %.0f us, p99 %.0f us; in the worker p50 "
                "%.0f us, p99 %.0f us\n",
                calls, Percentile(inProcess, 0.50), Percentile(inProcess, 0.99),
                Percentile(inWorker, 0.50), Percentile(inWorker, 0.99));
}

void Queue(int count) {
    TempFolder folder;
    InstallService(folder);
    {
        clsDBConnection db(folder.path);
        Must(db.dbQuery(
            "UPDATE Settings SET Language = 'JScript', JScriptText = 'function Nothing() {}' "
            "WHERE ID = 1;"));
        Must(db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                        "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                        "('queue', 'Nothing', 0, 0, 1, '1/1/2030', '9:00 AM', 1);"));
        const std::string message = "startoperation:" + std::to_string(db.lastInsertRowId());
        Transaction unit(db.database());
        Must(unit.begin(TransactionMode::Immediate));
        for (int i = 0; i < count; ++i)
            Must(db.dbQuery("INSERT INTO MessageQueue (MessageTo, MessageText) VALUES "
                            "('CronsageSvc.exe', ?);",
                            {message}));
        Must(unit.commit());
    }
    clsDBConnection db(folder.path);
    const auto queued = [&] {
        Recordset rs;
        db.rsQuery(rs, "SELECT COUNT(*) FROM MessageQueue;");
        return rs.eof() ? 0 : rs.field(0)->toInt64();
    };
    double readyMs = 0;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!Start(folder, readyMs, pid)) return;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (queued() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto left = queued();
    Stop(folder);
    if (left > 0) {
        std::fprintf(stderr, "queue: %lld of %d requests left\n", static_cast<long long>(left),
                     count);
        return;
    }
    std::printf("queue of %d start requests: ready after %.0f ms, all run after %.0f ms, %.3f ms "
                "per run\n",
                count, readyMs, ms, (ms - readyMs) / count);
}

void ScaleAndIdle(int size, int idleSeconds, bool calendar) {
    TempFolder folder;
    InstallService(folder);
    {
        clsDBConnection db(folder.path);
        Transaction unit(db.database());
        Must(unit.begin(TransactionMode::Immediate));
        // Daily, from two hours ahead over the next ten: all armed, none due
        // while measured.
        const QDateTime first = QDateTime::currentDateTime().addSecs(2 * 3600);
        for (int i = 0; i < size; ++i) {
            const QTime at = first.addSecs(60 * (i % 600)).time();
            if (calendar) {
                Must(db.dbQuery(
                    "INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                    "IncrementInterval, Enabled, Calendar) VALUES "
                    "(?, 'Notify', 3, 0, 0, 1, ?);",
                    {"operation " + std::to_string(i),
                     "*-*-* " + at.toString("HH:mm").toStdString()}));
            } else {
                Must(db.dbQuery(
                    "INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                    "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                    "(?, 'Notify', 1, 2, 1, '1/1/2025', ?, 1);",
                    {"operation " + std::to_string(i), at.toString("h:mm AP").toStdString()}));
            }
            const auto id = db.lastInsertRowId();
            Must(db.dbQuery(
                "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                "VALUES (?, 1, 3, 'It''s \"time\"'), (?, 2, 2, '42'), (?, 3, 1, 'True');",
                {id, id, id}));
        }
        Must(unit.commit());
    }
    double readyMs = 0;
    pid_t pid = 0;
    if (!Start(folder, readyMs, pid)) return;
    const double residentMB = static_cast<double>(ResidentKiB(pid)) / 1024.0;
    CronBeside cron(size);
    std::this_thread::sleep_for(2s); // let the start settle
    const IdleSample before = SampleIdle(pid);
    const IdleSample cronBefore = cron.pid() > 0 ? SampleIdle(cron.pid()) : IdleSample{};
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const IdleCost cost = CostBetween(before, SampleIdle(pid), idleSeconds);
    const IdleCost cronCost =
        cron.pid() > 0 ? CostBetween(cronBefore, SampleIdle(cron.pid()), idleSeconds) : IdleCost{};
    Stop(folder);
    std::printf("%-9s %7d enabled: ready after %6.0f ms, resident %6.1f MB; idle %.1f ms CPU and "
                "%.1f wake-ups per minute",
                calendar ? "calendar" : "increment", size, readyMs, residentMB, cost.cpuMsPerMinute,
                cost.wakeUpsPerMinute);
    if (cron.pid() > 0)
        std::printf("; cron beside, %d jobs: %.1f ms CPU and %.1f wake-ups per minute (%.1fx)\n",
                    size, cronCost.cpuMsPerMinute, cronCost.wakeUpsPerMinute,
                    cronCost.cpuMsPerMinute > 0 ? cost.cpuMsPerMinute / cronCost.cpuMsPerMinute
                                                : 0.0);
    else
        std::printf("; no cron beside: %s\n", cron.why.c_str());
    std::fflush(stdout);
}

// Messages committed by this process to the idle service, one at a time:
// from the commit to the start of the procedure the message runs.
void MessageDelay(int count) {
    TempFolder folder;
    InstallService(folder);
    const std::string stamps = folder.path + "stamps.txt";
    std::int64_t id = 0;
    {
        clsDBConnection db(folder.path);
        Must(db.dbQuery("UPDATE Settings SET Language = 'JScript', JScriptText = ? WHERE ID = 1;",
                        {StampScript(stamps)}));
        Must(db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                        "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                        "('by message', 'Stamp', 0, 0, 0, '', '', 1);"));
        id = db.lastInsertRowId();
    }
    double readyMs = 0;
    pid_t pid = 0;
    if (!Start(folder, readyMs, pid)) return;
    clsDBConnection db(folder.path);
    clsDBSettings settings(db);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pause(20, 120);
    std::vector<double> delays;
    for (int i = 0; i < count; ++i) {
        // Idle again: no pass and no run of the previous message is going on.
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        Must(settings.Message(kServiceReceiver, "startoperation:" + std::to_string(id)));
        const double committed = std::chrono::duration<double, std::milli>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (Lines(stamps).size() < static_cast<size_t>(i + 1) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        const auto lines = Lines(stamps);
        if (lines.size() < static_cast<size_t>(i + 1)) {
            std::fprintf(stderr, "message %d was not handled\n", i);
            break;
        }
        // The stamp has whole milliseconds: half a millisecond is its mean.
        delays.push_back(
            std::max(0.0, static_cast<double>(std::stoll(lines.back())) + 0.5 - committed));
    }
    Stop(folder);
    if (delays.empty()) return;
    std::printf("message delay, committed by another process to the procedure's start, %zu "
                "messages while idle: p50 %.1f ms, p99 %.1f ms, max %.1f ms (target p99 < 5 ms)\n",
                delays.size(), Percentile(delays, 0.50), Percentile(delays, 0.99),
                *std::max_element(delays.begin(), delays.end()));
    std::fflush(stdout);
}

} // namespace
} // namespace cronsage

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The in-process service starts the built program as its engine worker.
    cronsage::SetEngineWorkerProgram(CRONSAGE_SERVICE_BINARY);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 300;
    const int idle = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    std::vector<int> sizes{0, 1000, 10000};
    if (argc > 3) {
        sizes.clear();
        std::istringstream list(argv[3]);
        for (std::string each; std::getline(list, each, ',');)
            sizes.push_back(std::atoi(each.c_str()));
    }
    const int messages = argc > 4 ? std::atoi(argv[4]) : 200;
    std::vector<bool> kinds{false, true}; // increment, calendar
    if (argc > 5) {
        const std::string list = argv[5];
        kinds.clear();
        if (list.find("increment") != std::string::npos) kinds.push_back(false);
        if (list.find("calendar") != std::string::npos) kinds.push_back(true);
    }
    const char* other = std::getenv("CRONSAGE_BENCH_SERVICE");
    if (other && *other)
        std::printf("service program: %s\n", other);
    else if (runs > 0)
        cronsage::Latency(runs);
    std::fflush(stdout);
    cronsage::Burst(100);
    std::fflush(stdout);
    cronsage::Queue(2000);
    std::fflush(stdout);
    if (!other || !*other) cronsage::EngineCall(2000);
    std::fflush(stdout);
    if (messages > 0) cronsage::MessageDelay(messages);
    std::printf("targets: idle at most 2 wake-ups per minute and within 5x cron's CPU; 10,000 "
                "< 35 MB; 100,000 ready < 1.5 s, < 150 MB\n");
    for (const int size : sizes)
        for (const bool calendar : kinds)
            cronsage::ScaleAndIdle(size, idle, calendar);
    return 0;
}
