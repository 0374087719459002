#include "manager/modManager.h"

#include "manager/frmMain.h"
#include "shared/MessageVocabulary.h"
#include "shared/modProcess.h"
#include "shared/modServiceControl.h"

#include <QComboBox>
#include <QListWidget>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace cronsage {

namespace {

frmMain* gMainWindow = nullptr;

// The whole small file, or "" when it cannot be read.
std::string ReadSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// The pid the lock file names, or 0.
pid_t LockFilePid(const std::string& appFolder) {
    const std::string text = ReadSmallFile(appFolder + std::string(kServiceLockFile));
    char* end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return 0;
    return static_cast<pid_t>(pid);
}

// Whether pid is a live (not zombie) process whose name is the service's.
bool IsLiveService(pid_t pid) {
    const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    // "pid (comm) S ...": comm is at most 15 bytes, enough for "CronsageSvc".
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size())
        return false;
    const char state = stat[close + 2];
    return stat.compare(open + 1, close - open - 1, kServiceProgram) == 0 && state != 'Z' &&
           state != 'X';
}

template <typename Entries>
std::int16_t FindIndex(int count, const Entries& textAt, const QString& text) {
    const QString wanted = text.trimmed().toLower();
    const int last = std::min(count, static_cast<int>(std::numeric_limits<std::int16_t>::max()));
    for (int i = 0; i < last; ++i)
        if (textAt(i).trimmed().toLower() == wanted) return static_cast<std::int16_t>(i);
    return -1;
}

} // namespace

CodeEdit* GetCodeEditor() {
    return gMainWindow ? gMainWindow->CodeEdit1 : nullptr;
}

void SetMainWindow(frmMain* window) {
    gMainWindow = window;
}

bool IsServiceRunning(const std::string& appFolder, const ProcessCount& count) {
    if (const pid_t pid = LockFilePid(appFolder)) return IsLiveService(pid);
    return count(kServiceReceiver) > 0;
}

bool IsServiceRunning(const std::string& appFolder) {
    return IsServiceRunning(appFolder, [](std::string_view name) { return CountProcesses(name); });
}

std::int16_t FindListIndex(const QListWidget& list, const QString& text) {
    return FindIndex(
        list.count(), [&](int i) { return list.item(i)->text(); }, text);
}

std::int16_t FindListIndex(const QComboBox& combo, const QString& text) {
    return FindIndex(
        combo.count(), [&](int i) { return combo.itemText(i); }, text);
}

} // namespace cronsage
