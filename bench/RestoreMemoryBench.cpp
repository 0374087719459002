// Peak memory of a restore against the size of the backup file. Writes a
// backup of the given size (default 200 MiB on disk) in the export's own
// format, then restores it into a fresh database in a child process and
// prints the child's peak resident set beside the file size.
//
//   restore_memory_bench [MIB]            make a file of MIB MiB, restore it, print
//   restore_memory_bench make FILE MIB    only write the file
//   restore_memory_bench restore FILE     only restore it (for /usr/bin/time -v)
//   restore_memory_bench check FILE       only read and check it, storing nothing

#include "backup/BackupFormat.h"
#include "backup/BackupWriter.h"
#include "backup/clsString.h"
#include "backup/modHex.h"
#include "bench/BenchAppFolder.h"
#include "bench/SyntheticBackupRows.h"
#include "shared/DbValue.h"
#include "shared/modCommon.h"
#include "shared/modDefaultScripts.h"
#include "utility/clsArchive.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace cronsage;

bool Make(const std::string& file, double mib) {
    // The size of one operation in the file, measured on a hundred.
    SyntheticRows probe(100);
    clsString sample;
    BackupWriter(probe).Write(optAll, sample);
    const double perOperation = static_cast<double>(sample.Size()) * 2.0 / 100.0;
    const auto operations = static_cast<std::int64_t>(mib * 1024 * 1024 / perOperation);
    SyntheticRows rows(operations);
    clsString document;
    if (!BackupWriter(rows).Write(optAll, document).empty()) return false;
    std::string hex;
    hex.reserve(document.Size() * 2);
    AppendHexEncoded(hex, document.GetString());
    document.Reset();
    if (WriteWholeFile(file, hex)) return false;
    std::printf("backup file: %lld operations x %d parameters, %.1f MiB\n",
                static_cast<long long>(operations), kSyntheticParams,
                static_cast<double>(hex.size()) / (1024.0 * 1024.0));
    return true;
}

int Restore(const std::string& file) {
    TempFolder app;
    const auto start = std::chrono::steady_clock::now();
    const std::string error = clsArchive(app.path).ImportFromBackup(0, file, true);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!error.empty()) {
        std::fprintf(stderr, "restore failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("restore: %.2f s\n", seconds);
    return 0;
}

// Only the reading and the check, without the store: how much of a
// restore's time is the parser's.
int Check(const std::string& file) {
    const auto start = std::chrono::steady_clock::now();
    const int options = clsArchive(std::string()).GetOptionsFromBackup(file);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("read and check: %.2f s (options %d)\n", seconds, options);
    return options == 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "make")
        return Make(argv[2], std::atof(argv[3])) ? 0 : 1;
    if (argc == 3 && std::string_view(argv[1]) == "restore") return Restore(argv[2]);
    if (argc == 3 && std::string_view(argv[1]) == "check") return Check(argv[2]);
    const double mib = argc == 2 ? std::atof(argv[1]) : 200.0;

    TempFolder scratch;
    const std::string file = scratch.path + "big.madb";
    if (!Make(file, mib)) {
        std::fprintf(stderr, "cannot write the backup file\n");
        return 1;
    }
    std::fflush(stdout);
    // The restore runs in a child of its own, so its peak is not the writer's.
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/proc/self/exe", argv[0], "restore", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return 1;
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const double peak = static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB to MiB
    const double size = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
    std::printf("peak resident memory of the restore: %.1f MiB for a %.1f MiB file (%.2f x)\n",
                peak, size, peak / size);
    return 0;
}
