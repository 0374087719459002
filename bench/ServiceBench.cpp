// Service figures, printed:
//  - schedule latency: from an operation's due moment to the start of its
//    procedure, over the whole in-process path (schedule timer, the message
//    to the service's own queue, the 200 ms tick, the script engine), p50/p99;
//  - scale: the real CronsageSvc on a database of 10,000 operations (half
//    enabled, 3 parameters each): time from start to ready, resident memory;
//  - idle cost: CPU time of that idle service over a window.
//
//   service_bench [latency-runs=200] [idle-seconds=60]
//
// The latency runs move an offset clock to shortly before each due moment of
// an every-minute schedule and let the timer look again, as it does when the
// system clock changes; the wait that follows is real time on the real event
// loop.
#include "bench/BenchAppFolder.h"
#include "service/WindowsService.h"
#include "service/clsOperationList.h"
#include "shared/Clock.h"
#include "shared/clsDBConnection.h"
#include "shared/modDatabaseFactory.h"
#include "shared/modServiceControl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

void Latency(int runs) {
    TempFolder folder;
    const std::string stamps = folder.path + "stamps.txt";
    {
        clsDBConnection db(folder.path);
        db.dbQuery("UPDATE Settings SET Language = 'JScript', JScriptText = ? WHERE ID = 1;",
                   {"function Stamp() { var f = new ActiveXObject(\"Scripting.FileSystemObject\")"
                    ".OpenTextFile(\"" +
                    stamps +
                    "\", 8, true); f.WriteLine(String(new Date().getTime())); f.Close(); }"});
        // Every minute from midnight today.
        db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                   "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                   "('latency', 'Stamp', 1, 0, 1, ?, '12:00 AM', 1);",
                   {QDate::currentDate().toString("M/d/yyyy").toStdString()});
    }
    ShiftedClock clock;
    WindowsService service(folder.path, clock);
    if (auto error = service.InitializeService()) {
        std::fprintf(stderr, "service did not start: %s\n", error.description.c_str());
        return;
    }
    clsOperation* op = service.Operations()->Items().front().get();

    std::mt19937 random(7);
    std::uniform_int_distribution<int> lead(50, 400);
    std::vector<double> latencies;
    for (int i = 0; i < runs; ++i) {
        const auto due = service.Operations()->Schedule().NextDue(op->OperationID);
        if (!due) break;
        // Shortly before the due moment, then let the timer look again.
        const qint64 leadMs = lead(random);
        clock.offsetMs = QDateTime::currentDateTime().msecsTo(*due) - leadMs;
        const qint64 dueReal = due->toMSecsSinceEpoch() - clock.offsetMs;
        service.Operations()->Schedule().CheckDue();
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
    std::printf("schedule latency, due to procedure start, %zu runs: p50 %.0f ms, p99 %.0f ms, "
                "max %.0f ms (target p99 <= 220 ms)\n",
                latencies.size(), Percentile(latencies, 0.50), Percentile(latencies, 0.99),
                *std::max_element(latencies.begin(), latencies.end()));
}

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoul(field);
        if (i == 15) stime = std::stoul(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void ScaleAndIdle(int idleSeconds) {
    TempFolder folder;
    fs::copy_file(CRONSAGE_SERVICE_BINARY, folder.path + std::string(kServiceProgram));
    {
        clsDBConnection db(folder.path);
        db.beginTransaction();
        for (int i = 0; i < 10000; ++i) {
            const QTime at(i % 24, i % 60);
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "(?, 'Notify', 1, 2, 1, '1/1/2025', ?, ?);",
                       {"operation " + std::to_string(i), at.toString("h:mm AP").toStdString(),
                        i % 2 == 0});
            const auto id = db.lastInsertRowId();
            db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                       "VALUES (?, 1, 3, 'It''s \"time\"'), (?, 2, 2, '42'), (?, 3, 1, 'True');",
                       {id, id, id});
        }
        db.commit();
    }
    const auto start = std::chrono::steady_clock::now();
    const auto started =
        ControlService(ServiceCommand::Start, folder.path, ServiceControlOptions{false, 60s, 20s});
    const double readyMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const pid_t pid = ServiceProcessId(folder.path);
    if (!started.ok || pid <= 0) {
        std::fprintf(stderr, "service did not start: %s\n", started.description.c_str());
        return;
    }
    std::printf("scale, 10,000 operations (5,000 enabled, 3 parameters each): ready after %.0f ms "
                "(target < 1000 ms), resident %.1f MB (target < 60 MB)\n",
                readyMs, static_cast<double>(ResidentKiB(pid)) / 1024.0);

    const double before = CpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double used = CpuSeconds(pid) - before;
    std::printf("idle cost with those operations armed: %.3f s CPU over %d s = %.3f %% of one core "
                "(target < 0.5 %%)\n",
                used, idleSeconds, 100.0 * used / idleSeconds);
    ControlService(ServiceCommand::Stop, folder.path, ServiceControlOptions{false, 10s, 20s});
}

} // namespace
} // namespace cronsage

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
    const int idle = argc > 2 ? std::atoi(argv[2]) : 60;
    cronsage::Latency(runs);
    cronsage::ScaleAndIdle(idle);
    return 0;
}
