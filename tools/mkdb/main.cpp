// cronsage_mkdb: makes the delivered database cronsage.mdb in an app folder.
//
//   cronsage_mkdb [--force [--backup]] <app folder>
//
// Without --force an existing database is left alone and the tool fails.
// --force replaces it; with --backup the old file is kept next to it.

#include "shared/modConfig.h"
#include "shared/modDatabaseFactory.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

int usage() {
    std::fputs("usage: cronsage_mkdb [--force [--backup]] <app folder>\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool force = false;
    bool backup = false;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--force")
            force = true;
        else if (arg == "--backup")
            backup = true;
        else if (!arg.empty() && arg.front() != '-' && folder.empty())
            folder = arg;
        else
            return usage();
    }
    if (folder.empty() || (backup && !force)) return usage();

    using cronsage::ExistingDatabase;
    const auto existing = !force   ? ExistingDatabase::Refuse
                          : backup ? ExistingDatabase::KeepAsBackup
                                   : ExistingDatabase::Replace;
    const auto result = cronsage::CreateDatabase(folder, existing);
    if (!result.ok()) {
        std::fprintf(stderr, "cronsage_mkdb: %s\n", result.error.c_str());
        return 1;
    }
    if (!result.backupPath.empty())
        std::printf("cronsage_mkdb: the previous database is kept as %s\n",
                    result.backupPath.c_str());
    std::printf("cronsage_mkdb: made %s\n", cronsage::DatabasePath(folder).c_str());
    return 0;
}
