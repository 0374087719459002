#pragma once

// A unique temporary app folder for one test, by default holding a fresh
// database made exactly as the build tool makes it. Removed with everything in
// it when the object goes.

#include <optional>
#include <string>
#include <string_view>

namespace cronsage {

class TempAppFolder {
public:
    // password: written to cronsage.conf before the database is made, so the
    // database is keyed with it; none: no cronsage.conf, the default password.
    explicit TempAppFolder(bool withDatabase = true,
                           std::optional<std::string> password = std::nullopt);
    ~TempAppFolder();

    TempAppFolder(const TempAppFolder&) = delete;
    TempAppFolder& operator=(const TempAppFolder&) = delete;

    // The folder, ending in "/".
    const std::string& path() const { return path_; }
    std::string databasePath() const;

    // Writes cronsage.conf (mode 0600) with the given content.
    void writeConfig(std::string_view content) const;

private:
    std::string path_;
};

} // namespace cronsage
