#include "manager/modManager.h"

#include "manager/frmMain.h"
#include "shared/MessageVocabulary.h"
#include "shared/modProcess.h"
#include "shared/modServiceControl.h"

#include <QComboBox>
#include <QListWidget>
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <unistd.h>

namespace cronsage {

namespace {

frmMain* gMainWindow = nullptr;

// The start of a small file; none when it cannot be opened or read.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

// The pid the text names, or 0.
pid_t PidOf(const std::string& text) {
    char* end = nullptr;
    const long pid = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return 0;
    return static_cast<pid_t>(pid);
}

// Whether pid is a live (not zombie) process whose name is the service's.
bool IsLiveService(pid_t pid) {
    const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat").value_or("");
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

LockFileAnswer ServiceLockFileAnswer(const std::string& appFolder) {
    const auto text = ReadSmallFile(appFolder + std::string(kServiceLockFile));
    if (!text) return LockFileAnswer::Unknown;
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) return LockFileAnswer::NotRunning;
    const pid_t pid = PidOf(*text);
    if (pid == 0) return LockFileAnswer::Unknown;
    return IsLiveService(pid) ? LockFileAnswer::Running : LockFileAnswer::NotRunning;
}

bool IsServiceRunning(const std::string& appFolder, const ProcessCount& count) {
    switch (ServiceLockFileAnswer(appFolder)) {
    case LockFileAnswer::Running:
        return true;
    case LockFileAnswer::NotRunning:
        return false;
    case LockFileAnswer::Unknown:
        break;
    }
    return count(kServiceReceiver) > 0;
}

bool IsServiceRunning(const std::string& appFolder) {
    return IsServiceRunning(appFolder, [](std::string_view name) { return CountProcesses(name); });
}

clsServiceProbe::clsServiceProbe(std::string appFolder, ProcessCount count, int countEvery)
    : appFolder_(std::move(appFolder)), count_(std::move(count)),
      countEvery_(std::max(countEvery, 1)) {}

bool clsServiceProbe::Running() {
    switch (ServiceLockFileAnswer(appFolder_)) {
    case LockFileAnswer::Running:
        return true;
    case LockFileAnswer::NotRunning:
        return false;
    case LockFileAnswer::Unknown:
        break;
    }
    if (!counted_ || ++callsSinceCount_ >= countEvery_) {
        lastCount_ = count_(kServiceReceiver) > 0;
        counted_ = true;
        callsSinceCount_ = 0;
    }
    return lastCount_;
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
