#include "manager/ManagerContext.h"

#include "manager/modManager.h"
#include "shared/modDataFolder.h"
#include "shared/modDesktopNotify.h"
#include "shared/modProcess.h"

#include <QMenu>
#include <memory>
#include <utility>

namespace cronsage {

ManagerSeams DefaultSeams(const std::string& appFolder) {
    ManagerSeams seams;
    // Asked when the service's lock file changes and once a minute (every
    // 250 ms only where the app folder cannot be watched): a process count,
    // when the lock file cannot answer, is made every 8th time at most. An
    // installation's service program is every user's, so there only the data
    // folder's lock file answers.
    ProcessCount count = [](std::string_view name) { return CountProcesses(name); };
    if (IsInstalledDataFolder(appFolder)) count = [](std::string_view) { return 0; };
    auto probe = std::make_shared<clsServiceProbe>(appFolder, std::move(count), 8);
    seams.serviceRunning = [probe] { return probe->Running(); };
    seams.controlService = [appFolder](ServiceCommand command) {
        return ControlService(command, appFolder);
    };
    seams.popupMenu = [](QMenu& menu, const QPoint& at) { menu.exec(at); };
    seams.openUrl = DesktopOpener();
    seams.notify = DesktopNotify;
    return seams;
}

} // namespace cronsage
