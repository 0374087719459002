#include "service/modServiceLog.h"

#include "base/Utf.h"

#include <QDateTime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace cronsage {

namespace {

// Standard error is the journal's stream when it is the very file that
// JOURNAL_STREAM names (device:inode), not merely inherited from a parent.
bool UnderJournal() {
    static const bool journal = [] {
        const char* stream = std::getenv("JOURNAL_STREAM");
        struct stat st {};
        if (!stream || ::fstat(STDERR_FILENO, &st) != 0) return false;
        return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) == stream;
    }();
    return journal;
}

// Appends the text with control bytes and broken UTF-8 as escapes; line
// breaks fold to one blank unless `escapeBreaks`. Stops before `limit` bytes
// of output, on a character boundary; returns how many input bytes it took.
size_t AppendEscaped(std::string& out, std::string_view text, bool escapeBreaks, size_t limit) {
    size_t i = 0;
    while (i < text.size() && out.size() < limit) {
        const auto c = static_cast<unsigned char>(text[i]);
        char escape[8];
        if (c == '\r' || c == '\n') {
            if (escapeBreaks) {
                out += c == '\r' ? "\\r" : "\\n";
            } else if (c == '\n') {
                out += ' ';
            }
            ++i;
        } else if (c == '\t' && escapeBreaks) {
            out += "\\t";
            ++i;
        } else if (c == '\\' && escapeBreaks) {
            out += "\\\\"; // so that an escape in a value reads as one
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // One whole character when it is valid UTF-8, else this byte.
            const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            const std::string_view ch = text.substr(i, len);
            if (ch.size() == len && len > 1 && IsValidUtf8(ch)) {
                out += ch;
                i += len;
            } else {
                std::snprintf(escape, sizeof escape, "\\x%02X", c);
                out += escape;
                ++i;
            }
        }
    }
    return i;
}

} // namespace

std::string LogValue(std::string_view value) {
    std::string out = "\"";
    const size_t taken = AppendEscaped(out, value, true, kLogValueMax + 1);
    out += '"';
    if (taken < value.size())
        out += "... (" + std::to_string(value.size() - taken) + " more bytes)";
    return out;
}

std::string LoggedText(std::string_view text) {
    // One event, one line: line breaks inside the text (a box's text, a
    // script error) are folded so the log stays line-oriented.
    std::string line;
    const size_t taken = AppendEscaped(line, text, false, kLogLineMax);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    if (taken < text.size())
        line += " ... (" + std::to_string(text.size() - taken) + " more bytes)";
    return line;
}

void LogLine(LogLevel level, std::string_view text) {
    std::string line;
    if (UnderJournal()) {
        line = "<" + std::to_string(static_cast<int>(level)) + ">";
    } else {
        line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
        line += level == LogLevel::Error     ? " error: "
                : level == LogLevel::Warning ? " warning: "
                                             : " ";
    }
    line += LoggedText(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace cronsage
