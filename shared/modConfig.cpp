#include "shared/modConfig.h"

#include "base/modText.h"
#include "shared/modDataFolder.h"

#include <charconv>
#include <fstream>

namespace cronsage {

namespace {

// Blanks around a line, a key or a value of the file.
constexpr std::string_view kLineBlanks = " \t\r\n";

} // namespace

std::string WithTrailingSlash(std::string_view folder) {
    std::string result(folder);
    if (!result.empty() && result.back() != '/') result += '/';
    return result;
}

std::string DatabasePath(std::string_view appFolder) {
    return WithTrailingSlash(appFolder) + std::string(kDatabaseFileName);
}

std::string ConfigPath(std::string_view appFolder) {
    return ConfigFileFor(appFolder);
}

std::optional<std::string> ConfigValue(std::string_view appFolder, std::string_view key) {
    return ConfigFileValue(ConfigPath(appFolder), key);
}

std::optional<std::string> ConfigFileValue(const std::string& configFile, std::string_view key) {
    std::optional<std::string> value;
    std::ifstream file(configFile);
    for (std::string line; std::getline(file, line);) {
        const std::string_view entry = Trimmed(line, kLineBlanks);
        if (entry.empty() || entry.front() == '#' || entry.front() == ';') continue;
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        if (SameText(Trimmed(entry.substr(0, equals), kLineBlanks), key))
            value = std::string(Trimmed(entry.substr(equals + 1), kLineBlanks));
    }
    return value;
}

std::string DatabasePassword(std::string_view appFolder) {
    const auto password = ConfigValue(appFolder, kDatabasePasswordKey);
    return !password || password->empty() ? std::string(kDefaultDatabasePassword) : *password;
}

RunTimeLimitSetting RunTimeLimit(std::string_view appFolder) {
    constexpr int kDay = 24 * 60 * 60;
    RunTimeLimitSetting setting;
    const auto text = ConfigValue(appFolder, kRunTimeLimitKey);
    if (!text || text->empty()) return setting;
    int seconds = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), seconds);
    if (ec != std::errc() || end != text->data() + text->size() || seconds < 0 || seconds > kDay)
        setting.problem = "RunTimeLimit=" + *text +
                          " in cronsage.conf is not a number of seconds from 0 to " +
                          std::to_string(kDay) + "; runs have no time limit";
    else
        setting.seconds = seconds;
    return setting;
}

std::string WebSiteAddress(std::string_view appFolder) {
    std::string address = ConfigValue(appFolder, kWebSiteKey).value_or("");
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

} // namespace cronsage
