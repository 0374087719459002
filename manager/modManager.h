#pragma once

// The manager's module helpers that its windows and dialogs share.

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QComboBox;
class QListWidget;

namespace cronsage {

class CodeEdit;
class frmMain;

// The main window's script editor; nullptr while no main window exists.
CodeEdit* GetCodeEditor();
// The main window registers itself here while it exists.
void SetMainWindow(frmMain* window);

using ProcessCount = std::function<std::int32_t(std::string_view exeName)>;

// What the service's lock file in the app folder says: the service runs, it
// does not (no pid: a service empties the file when it stops; or a pid that is
// not a live service), or the file cannot tell (missing or unreadable).
enum class LockFileAnswer { Running, NotRunning, Unknown };
LockFileAnswer ServiceLockFileAnswer(const std::string& appFolder);

// Whether the service of the app folder runs: the lock file answers; only when
// it cannot are the processes counted.
bool IsServiceRunning(const std::string& appFolder, const ProcessCount& count);
bool IsServiceRunning(const std::string& appFolder);

// IsServiceRunning for a caller that asks four times a second: reading the
// lock file costs microseconds, counting the processes a millisecond or more,
// so a count is reused for the next countEvery - 1 calls that need one.
class clsServiceProbe {
public:
    clsServiceProbe(std::string appFolder, ProcessCount count, int countEvery);
    bool Running();

private:
    std::string appFolder_;
    ProcessCount count_;
    int countEvery_;
    int callsSinceCount_ = 0;
    bool counted_ = false;
    bool lastCount_ = false;
};

// The index of the first entry whose text equals text, both trimmed and
// compared without regard to case; -1 when none does.
std::int16_t FindListIndex(const QListWidget& list, const QString& text);
std::int16_t FindListIndex(const QComboBox& combo, const QString& text);

} // namespace cronsage
