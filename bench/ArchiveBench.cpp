// The utility's backup, restore and compaction on a large database: 10,000
// operations of 5 parameters each and both default scripts. Prints the time
// of each step and the sizes (targets: export below 1 s, import below 3 s).

#include "backup/BackupFormat.h"
#include "bench/BenchStore.h"
#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"
#include "shared/modDatabaseFactory.h"
#include "utility/clsArchive.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

using namespace cronsage;
using Clock = std::chrono::steady_clock;

constexpr int kOperations = 10000;
constexpr int kParams = 5;

// The steady clock does not jump when the system time is set, so a step's duration stays true.
double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of this process, which a busy machine does not inflate.
double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double MiB(const std::string& path) {
    std::error_code ec;
    return static_cast<double>(std::filesystem::file_size(path, ec)) / (1024.0 * 1024.0);
}

// False when the database does not open or the transaction does not begin or commit; a failed
// insert ends the program through Must.
bool Fill(const std::string& folder) {
    clsDBConnection db(folder);
    // One transaction holds all 60,000 inserts (10,000 operations and 50,000 parameters), so they
    // are committed once and not row by row.
    Transaction fill(db.database());
    if (!db.isOpen() || !fill.begin(TransactionMode::Immediate)) return false;
    for (int i = 0; i < kOperations; ++i) {
        Must(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) "
                       "VALUES (?, 'Popup_Window_with_Sound', 1, 0, 15, '12/5/2026', '9:05 AM', 1)",
                       {"Operation " + std::to_string(i)}));
        // Read before the parameters go in, because each of those inserts changes the last row id.
        const std::int64_t id = db.lastInsertRowId();
        for (int p = 1; p <= kParams; ++p)
            Must(db.dbQuery(
                "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                "VALUES (?, ?, 3, ?)",
                {id, p,
                 "Line one of parameter " + std::to_string(p) + "\r\n\tit's \"quoted\" <&>"}));
    }
    return fill.commit().ok();
}

} // namespace

int main() {
    std::string folder =
        (std::filesystem::temp_directory_path() / "cronsage-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the string must be writable and
    // keep its length.
    if (::mkdtemp(folder.data()) == nullptr) return 1;
    folder += "/";
    const std::string database = folder + "cronsage.mdb";
    const std::string backup = folder + "bench.madb";
    int status = 0;
    // Fill runs only when the database was created. Its connection is closed on return, before the
    // archive starts work.
    if (auto made = CreateDatabase(folder); !made.ok() || !Fill(folder)) {
        std::fprintf(stderr, "cannot make the database\n");
        status = 1;
    } else {
        clsArchive archive(folder);
        std::printf("database: %d operations x %d parameters, both default scripts, %.2f MiB\n",
                    kOperations, kParams, MiB(database));
        // Runs one step and prints its wall time and this process's CPU time
        // (a busy machine inflates the first, not the second).
        auto step = [&status](const char* name, const char* note, auto&& run) {
            // Both clocks are read before the step runs and again as arguments of the print, so
            // printing is not timed. A step that returns an error text prints it and sets the exit
            // status, but the later steps still run.
            const auto start = Clock::now();
            const double cpu = CpuSeconds();
            const std::string error = run();
            std::printf("%-11s %.3f s wall, %.3f s CPU  %s%s%s\n", name, Seconds(start),
                        CpuSeconds() - cpu, note, error.empty() ? "" : "  FAILED: ", error.c_str());
            if (!error.empty()) status = 1;
        };
        step("connection:", "(opening with the key; part of each step below)", [&] {
            clsDBConnection db(folder);
            return std::string();
        });
        // Must come before the import, which reads the backup file written here.
        step("export:", "(target < 1 s)",
             [&] { return archive.ExportToBackup(optAll, backup, true); });
        std::printf("backup file: %.2f MiB\n", MiB(backup));
        step("import:", "(target < 3 s)",
             [&] { return archive.ImportFromBackup(0, backup, true); });
        // Taken after the import, so the figure shows the file as the import left it and not as it
        // was first filled.
        const double beforeCompaction = MiB(database);
        step("compaction:", "", [&] { return archive.CompactDatabase(true); });
        std::printf("database: %.2f MiB before compaction, %.2f MiB after\n", beforeCompaction,
                    MiB(database));
    }
    std::error_code ignored;
    // The error code overload does not throw when something cannot be removed, so the exit status
    // still reports the steps.
    std::filesystem::remove_all(folder, ignored);
    return status;
}
