// Manager figures, printed:
//  - start to the list shown: the manager's whole start (lock, database check,
//    window, settings, list, script into the engine, first paint) on a
//    database of 10,000 and of 100,000 operations, in-process on the
//    offscreen platform;
//  - the tick, which runs only where the app folder cannot be watched: CPU
//    time of one 250 ms tick of an idle shown window (service probe, title,
//    the queue's count), for each way the service probe answers, and what
//    four ticks a second cost of one core;
//  - idle cost of the real Cronsage program with its window shown, on 0,
//    1,000 and 10,000 operations: CPU and wake-ups per minute.
//
//   manager_bench [start-runs=10] [ticks=4000] [idle-seconds=60]
//                 [sizes=0,1000,10000]
#include "bench/BenchAppFolder.h"
#include "bench/BenchIdle.h"
#include "bench/BenchStore.h"
#include "manager/frmMain.h"
#include "manager/modMain.h"
#include "shared/Transaction.h"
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

namespace cronsage {
namespace {

namespace fs = std::filesystem;

// A process named like the service: a copy of sleep.
struct FakeService {
    pid_t pid = 0;
    // The program is copied and not linked, because /proc resolves a symbolic link to its target
    // and would show sleep's own name. The process lives 600 seconds at most, so the ticks that
    // need a running service must be done by then.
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
        // Waiting after the kill reaps the child, so no zombie keeps its pid. The folder holding
        // its program must outlive this object.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

// Counts the time of all threads of this process and leaves out time spent sleeping or waiting for
// a processor.
double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void AddOperations(const std::string& folder, int count) {
    // A single transaction covers all rows; with a count of 0 it commits empty.
    clsDBConnection db(folder);
    Transaction unit(db.database());
    Must(unit.begin(TransactionMode::Immediate));
    for (int i = 0; i < count; ++i) {
        // The row number spreads the kinds of schedule: row 31 gets schedule type 1, increment
        // type 1 and interval 2, and is disabled because 31 is odd.
        Must(db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                        "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) "
                        "VALUES (?, 'Popup_Window', ?, ?, ?, '3/9/2025', '9:05 AM', ?);",
                        {"Operation " + std::to_string(i), i % 3, i % 3, 1 + i % 30, i % 2 == 0}));
        // Must be read before the parameter inserts, which move the last row id on.
        const auto id = db.lastInsertRowId();
        for (int p = 1; p <= 3; ++p)
            Must(db.dbQuery(
                "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                "VALUES (?, ?, 3, 'text');",
                {id, p}));
    }
    Must(unit.commit());
}

ManagerSeams Seams(const std::string& folder) {
    ManagerSeams seams = DefaultSeams(folder);
    // Every service command is answered with success and nothing is done, so a measured manager
    // cannot start or stop a real service through this seam.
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
    // Writes runs for operation ids 1 to the given count, so it relies on AddOperations having
    // filled an empty table first.
    clsDBConnection db(folder);
    Transaction unit(db.database());
    Must(unit.begin(TransactionMode::Immediate));
    const QDateTime start(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc());
    // The outer loop is the run, so rows of different operations alternate as they would in time.
    // Runs start a minute apart and last one second: run 7 goes from 00:07:00 to 00:07:01 and,
    // being a multiple of 7, is recorded as failed with outcome 53.
    for (int run = 0; run < runsEach; ++run)
        for (int id = 1; id <= operations; ++id)
            Must(db.dbQuery("INSERT INTO RunHistory (OperationID, StartedUtc, EndedUtc, Outcome, "
                            "Description, ProcedureText) VALUES (?, ?, ?, ?, ?, 'Popup_Window');",
                            {id, RunMomentText(start.addSecs(run * 60)),
                             RunMomentText(start.addSecs(run * 60 + 1)), run % 7 == 0 ? 53 : 0,
                             run % 7 == 0 ? "File not found" : ""}));
    Must(unit.commit());
}

// Needs at least one run, because the figures are read from the list of times without a check for
// an empty one. All runs share one filled database.
void StartToListShown(int operations, int runs, int historyEach) {
    TempFolder folder;
    AddOperations(folder.path, operations);
    if (historyEach > 0) AddHistory(folder.path, operations, historyEach);
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // Made anew in each round and destroyed at its end, after the time is taken, so closing
        // the manager is not part of the figure.
        ManagerProgram program;
        if (StartManager(folder.path, Seams(folder.path), program) != ManagerStart::Started)
            std::abort();
        // repaint draws the list at once instead of queueing it, and processEvents then handles
        // what the start left pending, so the clock stops after the first paint.
        program.window->lstObjects->repaint();
        QCoreApplication::processEvents();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        // A list of the wrong length would make the time meaningless, so the run ends here instead
        // of printing it.
        if (program.window->lstObjects->topLevelItemCount() != operations) std::abort();
        program.window->Timer1.SetEnabled(false);
    }
    std::sort(ms.begin(), ms.end());
    // With 10 runs the median is the element at index 5, the sixth smallest; no average of the two
    // middle values is made.
    std::printf("start to the list shown, %d operations (3 parameters each, %d runs of "
                "history each): median %.1f ms, best %.1f ms, worst %.1f ms over %d starts "
                "(target < 1000 ms)\n",
                operations, historyEach, ms[ms.size() / 2], ms.front(), ms.back(), runs);
    std::fflush(stdout);
}

void TickCost(int ticks) {
    TempFolder folder;
    AddOperations(folder.path, 50);
    // Started before the probes are listed, since the first one writes this pid into the lock
    // file. Declared after the folder, it is also destroyed before the folder is removed.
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
    // The ticks are called by hand below; a timer still running could add its own whenever events
    // are processed.
    window.Timer1.SetEnabled(false);
    QCoreApplication::processEvents();
    for (const Probe& probe : probes) {
        std::error_code ec;
        fs::remove(lock, ec);
        // Opening the stream creates the file even for an empty text, which is what sets a stopped
        // service apart from one without a lock file. The temporary stream closes at the end of
        // the statement, so the text is on file before the first tick.
        if (probe.lockText != "-") std::ofstream(lock) << probe.lockText;
        // These unmeasured ticks let the window take in the new state of the lock file, so the
        // figure covers only ticks on which nothing changes.
        for (int i = 0; i < 50; ++i)
            window.Timer1_OnTicking();
        const double before = ProcessCpuSeconds();
        for (int i = 0; i < ticks; ++i)
            window.Timer1_OnTicking();
        // A tick of 100 microseconds, four times a second, would print as 0.040 % of one core.
        const double perTick = (ProcessCpuSeconds() - before) / ticks;
        std::printf("tick, %s: %.1f us CPU each, %.3f %% of one core at 4 ticks/s "
                    "(target < 0.5 %%)\n",
                    probe.name, perTick * 1e6, perTick * 4 * 100);
    }
}

void RealProgramIdle(int operations, int seconds) {
    TempFolder folder;
    AddOperations(folder.path, operations);
    const std::string program = folder.path + "Cronsage";
    // The copy stands beside the database because neither an argument nor an added variable names
    // the folder; only the program's own path leads to it.
    fs::copy_file(CRONSAGE_MANAGER_BINARY, program);
    std::vector<std::string> env;
    // An inherited platform setting is dropped before the new one is added, since with two entries
    // of one name a lookup may return the first. The child is thus offscreen even when the bench
    // itself was started with another platform.
    for (char** e = environ; e && *e; ++e)
        if (!std::string_view(*e).starts_with("QT_QPA_PLATFORM=")) env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    // These pointers lead into the strings of env, so nothing may be added to env from here on;
    // the closing null marks the end for posix_spawn.
    for (auto& each : env)
        envp.push_back(each.data());
    envp.push_back(nullptr);
    std::string argv0 = program;
    char* argv[] = {argv0.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) std::abort();
    std::this_thread::sleep_for(std::chrono::seconds(3)); // loaded and shown
    // The first sample comes after the start has settled, so only the difference over the idle
    // window counts. With a window of 30 seconds, 10 switches are reported as 20 per minute.
    const IdleSample before = SampleIdle(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const IdleCost cost = CostBetween(before, SampleIdle(pid), seconds);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::printf("idle real manager, window shown, no service, %6d operations: %.1f ms CPU and "
                "%.1f wake-ups per minute (target: none more often than once a minute)\n",
                operations, cost.cpuMsPerMinute, cost.wakeUpsPerMinute);
    std::fflush(stdout);
}

} // namespace
} // namespace cronsage

int main(int argc, char** argv) {
    // Must be set before the QApplication is made, which chooses its platform then. A value the
    // caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any manager starts, so a box shown during a start is answered without a user.
    cronsage::SetMessageBoxFace(std::make_shared<cronsage::SilentFace>());
    // atoi turns text that is not a number into 0, and 0 skips the part: "0 0 30 1000" measures
    // only idle cost, for 30 seconds on 1,000 operations.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const int ticks = argc > 2 ? std::atoi(argv[2]) : 4000;
    // At least one second, because the idle cost is divided by the length of the window.
    const int idle = argc > 3 ? std::max(1, std::atoi(argv[3])) : 60;
    std::vector<int> sizes{0, 1000, 10000};
    if (argc > 4) {
        // A given list replaces the default sizes; an empty argument leaves none, so no idle run
        // takes place.
        sizes.clear();
        std::istringstream list(argv[4]);
        for (std::string each; std::getline(list, each, ',');)
            sizes.push_back(std::atoi(each.c_str()));
    }
    if (runs > 0) {
        cronsage::StartToListShown(10000, runs, 0);
        cronsage::StartToListShown(10000, runs, cronsage::kRunHistoryKept);
        // The large database gets a third of the runs, 3 of 10, but never fewer than one.
        cronsage::StartToListShown(100000, std::max(1, runs / 3), 0);
    }
    if (ticks > 0) cronsage::TickCost(ticks);
    for (const int size : sizes)
        cronsage::RealProgramIdle(size, idle);
    return 0;
}
