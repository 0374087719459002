#pragma once

// The service's run-time log: one line per event on standard error. Under
// systemd (the journal reads standard error) each line carries its priority
// prefix; otherwise a timestamp, as the line goes to a plain log file.

#include <string_view>

namespace cronsage {

enum class LogLevel { Error = 3, Warning = 4, Info = 6 };

void LogLine(LogLevel level, std::string_view text);
inline void LogInfo(std::string_view text) {
    LogLine(LogLevel::Info, text);
}
inline void LogError(std::string_view text) {
    LogLine(LogLevel::Error, text);
}

} // namespace cronsage
