#include "manager/ManagerContext.h"

#include "manager/modDesktopNotify.h"
#include "manager/modManager.h"
#include "shared/modProcess.h"

#include <QMenu>
#include <memory>

namespace cronsage {

ManagerSeams DefaultSeams(const std::string& appFolder) {
    ManagerSeams seams;
    // Four ticks a second: a process count, when the lock file cannot answer,
    // is made every 2 seconds.
    auto probe = std::make_shared<clsServiceProbe>(
        appFolder, [](std::string_view name) { return CountProcesses(name); }, 8);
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
