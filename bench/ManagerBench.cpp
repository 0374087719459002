// Manager figures, printed:
//  - start to the list shown: the manager's whole start (lock, database check,
//    window, settings, list, script into the engine, first paint) on a
//    database of 10,000 operations, in-process on the offscreen platform;
//  - the tick: CPU time of one 250 ms tick of an idle shown window (service
//    probe, title, the queue's count), for each way the service probe answers,
//    and what four ticks a second cost of one core;
//  - idle cost of the real Cronsage program with its window shown.
//
//   manager_bench [start-runs=10] [ticks=4000] [idle-seconds=20]
#include "bench/BenchAppFolder.h"
#include "manager/frmMain.h"
#include "manager/modMain.h"
#include "shared/clsDBConnection.h"
#include "shared/modDatabaseFactory.h"
#include "shared/modMessageBox.h"
#include "shared/modRunHistory.h"
#include "shared/modServiceControl.h"

#include <QApplication>
#include <QTimeZone>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace cronsage {
namespace {

namespace fs = std::filesystem;

// A process named like the service: a copy of sleep.
struct FakeService {
    pid_t pid = 0;
    explicit FakeService(const std::string& folder) {
        const std::string program = folder + "bin/CronsageSvc";
        fs::create_directories(folder + "bin");
        fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
        std::string argv0 = program;
        std::string seconds = "600";
        char* argv[] = {argv0.data(), seconds.data(), nullptr};
        posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    }
    ~FakeService() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double CpuSecondsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stoul(field);
        if (i == 15) {
            stime = std::stoul(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void AddOperations(const std::string& folder, int count) {
    clsDBConnection db(folder);
    db.beginTransaction();
    for (int i = 0; i < count; ++i) {
        db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                   "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) "
                   "VALUES (?, 'Popup_Window', ?, ?, ?, '3/9/2025', '9:05 AM', ?);",
                   {"Operation " + std::to_string(i), i % 3, i % 3, 1 + i % 30, i % 2 == 0});
        const auto id = db.lastInsertRowId();
        for (int p = 1; p <= 3; ++p)
            db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                       "VALUES (?, ?, 3, 'text');",
                       {id, p});
    }
    db.commit();
}

ManagerSeams Seams(const std::string& folder) {
    ManagerSeams seams = DefaultSeams(folder);
    seams.controlService = [](ServiceCommand) { return ServiceControlResult{true, ""}; };
    return seams;
}

// A message-box face that answers at once: the bench never waits on a box.
class SilentFace final : public MessageBoxFace {
public:
    int Show(const MessageBoxRequest& box) override { return DefaultAnswer(box); }
};

// Runs in every operation's history, as the service records them.
void AddHistory(const std::string& folder, int operations, int runsEach) {
    clsDBConnection db(folder);
    db.beginTransaction();
    const QDateTime start(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (int run = 0; run < runsEach; ++run)
        for (int id = 1; id <= operations; ++id)
            db.dbQuery("INSERT INTO RunHistory (OperationID, StartedUtc, EndedUtc, Outcome, "
                       "Description, ProcedureText) VALUES (?, ?, ?, ?, ?, 'Popup_Window');",
                       {id, RunMomentText(start.addSecs(run * 60)),
                        RunMomentText(start.addSecs(run * 60 + 1)), run % 7 == 0 ? 53 : 0,
                        run % 7 == 0 ? "File not found" : ""});
    db.commit();
}

void StartToListShown(int runs, int historyEach) {
    TempFolder folder;
    AddOperations(folder.path, 10000);
    if (historyEach > 0) AddHistory(folder.path, 10000, historyEach);
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        ManagerProgram program;
        if (StartManager(folder.path, Seams(folder.path), program) != ManagerStart::Started)
            std::abort();
        program.window->lstObjects->repaint();
        QCoreApplication::processEvents();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (program.window->lstObjects->topLevelItemCount() != 10000) std::abort();
        program.window->Timer1.SetEnabled(false);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("start to the list shown, 10,000 operations (3 parameters each, %d runs of "
                "history each): median %.1f ms, best %.1f ms, worst %.1f ms over %d starts "
                "(target < 1000 ms)\n",
                historyEach, ms[ms.size() / 2], ms.front(), ms.back(), runs);
}

void TickCost(int ticks) {
    TempFolder folder;
    AddOperations(folder.path, 50);
    FakeService service(folder.path);
    const std::string lock = folder.path + std::string(kServiceLockFile);
    struct Probe {
        const char* name;
        std::string lockText; // nullopt-like: "-" means no lock file
    };
    const Probe probes[] = {
        {"service running (its pid in the lock file)", std::to_string(service.pid) + "\n"},
        {"service stopped (lock file emptied at its stop)", ""},
        {"service never started here (no lock file)", "-"},
    };
    ManagerProgram program;
    if (StartManager(folder.path, Seams(folder.path), program) != ManagerStart::Started)
        std::abort();
    frmMain& window = *program.window;
    window.Timer1.SetEnabled(false);
    QCoreApplication::processEvents();
    for (const Probe& probe : probes) {
        std::error_code ec;
        fs::remove(lock, ec);
        if (probe.lockText != "-") std::ofstream(lock) << probe.lockText;
        for (int i = 0; i < 50; ++i)
            window.Timer1_OnTicking();
        const double before = ProcessCpuSeconds();
        for (int i = 0; i < ticks; ++i)
            window.Timer1_OnTicking();
        const double perTick = (ProcessCpuSeconds() - before) / ticks;
        std::printf("tick, %s: %.1f us CPU each, %.3f %% of one core at 4 ticks/s "
                    "(target < 0.5 %%)\n",
                    probe.name, perTick * 1e6, perTick * 4 * 100);
    }
}

void RealProgramIdle(int seconds) {
    TempFolder folder;
    AddOperations(folder.path, 50);
    const std::string program = folder.path + "Cronsage";
    fs::copy_file(CRONSAGE_MANAGER_BINARY, program);
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (!std::string_view(*e).starts_with("QT_QPA_PLATFORM=")) env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (auto& each : env)
        envp.push_back(each.data());
    envp.push_back(nullptr);
    std::string argv0 = program;
    char* argv[] = {argv0.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) std::abort();
    std::this_thread::sleep_for(std::chrono::seconds(3)); // loaded and shown
    const double before = CpuSecondsOf(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double used = CpuSecondsOf(pid) - before;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::printf("idle cost of the real manager, window shown, no service: %.3f s CPU over %d s = "
                "%.3f %% of one core (target < 0.5 %%)\n",
                used, seconds, 100.0 * used / seconds);
}

} // namespace
} // namespace cronsage

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cronsage::SetMessageBoxFace(std::make_shared<cronsage::SilentFace>());
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const int ticks = argc > 2 ? std::atoi(argv[2]) : 4000;
    const int idle = argc > 3 ? std::atoi(argv[3]) : 20;
    cronsage::StartToListShown(std::max(runs, 1), 0);
    cronsage::StartToListShown(std::max(runs, 1), cronsage::kRunHistoryKept);
    cronsage::TickCost(std::max(ticks, 1));
    cronsage::RealProgramIdle(std::max(idle, 1));
    return 0;
}
