#include "shared/modConfig.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace cronsage {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool sameKey(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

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

std::string DatabasePassword(std::string_view appFolder) {
    std::string password;
    std::ifstream file(ConfigPath(appFolder));
    for (std::string line; std::getline(file, line);) {
        const std::string_view entry = trimmed(line);
        if (entry.empty() || entry.front() == '#' || entry.front() == ';') continue;
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        if (sameKey(trimmed(entry.substr(0, equals)), kDatabasePasswordKey))
            password = trimmed(entry.substr(equals + 1));
    }
    return password.empty() ? std::string(kDefaultDatabasePassword) : password;
}

} // namespace cronsage
