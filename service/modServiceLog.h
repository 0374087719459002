#pragma once

// The service's run-time log: one line per event on standard error. Under
// systemd (the journal reads standard error) each line carries its priority
// prefix; otherwise a timestamp, as the line goes to a plain log file.

#include <cstddef>
#include <string>
#include <string_view>

namespace cronsage {

enum class LogLevel { Error = 3, Warning = 4, Info = 6 };

// Longest value LogValue shows, and longest line LogLine writes, in bytes.
inline constexpr std::size_t kLogValueMax = 300;
inline constexpr std::size_t kLogLineMax = 2000;

// Writes one line: line breaks in the text fold to blanks, other control
// bytes and bytes that are not UTF-8 are written as \xNN, and a text past
// kLogLineMax is cut with a note of how much was left out.
void LogLine(LogLevel level, std::string_view text);
// The text as LogLine writes it, without the time or priority before it.
std::string LoggedText(std::string_view text);

// A value quoted for a log line: control bytes (line breaks included) and
// bytes that are not UTF-8 written as escapes, cut after kLogValueMax bytes.
std::string LogValue(std::string_view value);
inline void LogInfo(std::string_view text) {
    LogLine(LogLevel::Info, text);
}
inline void LogError(std::string_view text) {
    LogLine(LogLevel::Error, text);
}

} // namespace cronsage
