#include "service/modServiceLog.h"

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

} // namespace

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
    // One event, one line: line breaks inside the text (a box's text, a
    // script error) are folded so the log stays line-oriented.
    for (char c : text) {
        if (c == '\r') continue;
        line += c == '\n' ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace cronsage
