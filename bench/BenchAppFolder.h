#pragma once

// A temporary app folder with a fresh database for one benchmark, removed
// when it goes. Benchmarks have no test framework to report through, so a
// folder that cannot be made ends the run.

#include "shared/modDatabaseFactory.h"

#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace cronsage {

struct TempFolder {
    std::string path;
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "cronsage-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern + "/";
        if (!CreateDatabase(path).ok()) std::abort();
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

} // namespace cronsage
