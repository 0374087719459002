#include "tests/support/TempAppFolder.h"

#include "shared/modConfig.h"
#include "shared/modDatabaseFactory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace cronsage {

TempAppFolder::TempAppFolder(bool withDatabase, std::optional<std::string> password) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "cronsage-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary app folder");
    path_ = pattern + "/";
    if (password) writeConfig(std::string(kDatabasePasswordKey) + "=" + *password + "\n");
    if (withDatabase) {
        const auto made = CreateDatabase(path_);
        if (!made.ok()) throw std::runtime_error(made.error);
    }
}

TempAppFolder::~TempAppFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempAppFolder::databasePath() const {
    return DatabasePath(path_);
}

void TempAppFolder::writeConfig(std::string_view content) const {
    const std::string file = ConfigPath(path_);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
}

} // namespace cronsage
