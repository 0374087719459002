#pragma once

// Where the database lives and which password opens it. The password is a
// setting shared by the three programs: the key DatabasePassword in the
// optional file cronsage.conf of the data folder (an installation's settings
// folder, see modDataFolder), with a default when the file or the key is
// missing. It is never logged or shown.

#include <optional>
#include <string>
#include <string_view>

namespace cronsage {

inline constexpr std::string_view kDatabaseFileName = "cronsage.mdb";
inline constexpr std::string_view kConfigFileName = "cronsage.conf";
inline constexpr std::string_view kDatabasePasswordKey = "DatabasePassword";
inline constexpr std::string_view kDefaultDatabasePassword = "qzvlopa";
inline constexpr std::string_view kRunTimeLimitKey = "RunTimeLimit";
inline constexpr std::string_view kWebSiteKey = "WebSite";

// The folder with a "/" at its end (unchanged when it has one or is empty).
std::string WithTrailingSlash(std::string_view folder);

// appFolder + "cronsage.mdb".
std::string DatabasePath(std::string_view appFolder);

// The settings file of the data folder: appFolder + "cronsage.conf", or for
// this program's installed data folder the installation's settings file.
std::string ConfigPath(std::string_view appFolder);

// The database password of the app folder. cronsage.conf holds lines of
// key=value; blank lines and lines starting with "#" or ";" are skipped, keys
// compare without regard to case, keys and values are trimmed of blanks, and
// the last DatabasePassword line counts. A missing or unreadable file, a
// missing key or an empty value give kDefaultDatabasePassword.
std::string DatabasePassword(std::string_view appFolder);

// The value of the last line of `key` in cronsage.conf (the same reading);
// none when the file or the key is missing.
std::optional<std::string> ConfigValue(std::string_view appFolder, std::string_view key);

// The same, read from the settings file at configFile.
std::optional<std::string> ConfigFileValue(const std::string& configFile, std::string_view key);

// RunTimeLimit: the seconds one script run may take, 0 for no limit (the
// default). Whole seconds from 0 to a day; `problem` says why any other text
// was read as 0.
struct RunTimeLimitSetting {
    int seconds = 0;
    std::string problem;
};
RunTimeLimitSetting RunTimeLimit(std::string_view appFolder);

// The product's web site (WebSite=), without a trailing "/"; empty by default,
// and then the manager offers no link to it.
std::string WebSiteAddress(std::string_view appFolder);

} // namespace cronsage
