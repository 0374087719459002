#include "shared/modConfig.h"

#include "base/modText.h"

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
    return WithTrailingSlash(appFolder) + std::string(kConfigFileName);
}

std::string ConfigValue(std::string_view appFolder, std::string_view key) {
    std::string value;
    std::ifstream file(ConfigPath(appFolder));
    for (std::string line; std::getline(file, line);) {
        const std::string_view entry = Trimmed(line, kLineBlanks);
        if (entry.empty() || entry.front() == '#' || entry.front() == ';') continue;
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        if (SameText(Trimmed(entry.substr(0, equals), kLineBlanks), key))
            value = Trimmed(entry.substr(equals + 1), kLineBlanks);
    }
    return value;
}

std::string DatabasePassword(std::string_view appFolder) {
    const std::string password = ConfigValue(appFolder, kDatabasePasswordKey);
    return password.empty() ? std::string(kDefaultDatabasePassword) : password;
}

std::string WebSiteAddress(std::string_view appFolder) {
    std::string address = ConfigValue(appFolder, kWebSiteKey);
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

} // namespace cronsage
