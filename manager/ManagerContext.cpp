#include "manager/ManagerContext.h"

#include "manager/modManager.h"
#include "shared/modDataFolder.h"
#include "shared/modDesktopNotify.h"
#include "shared/modProcess.h"
#include "shared/modServiceControl.h"

#include <QMenu>
#include <memory>
#include <utility>

namespace cronsage {

ManagerSeams DefaultSeams(const std::string& appFolder) {
    ManagerSeams seams;
    // Asked when the service's lock file changes and once a minute (every
    // 250 ms only where the app folder cannot be watched): one flock probe.
    seams.serviceRunning = [appFolder] { return IsServiceRunning(appFolder); };
    seams.controlService = [appFolder](ServiceCommand command) {
        return ControlService(command, appFolder);
    };
    seams.popupMenu = [](QMenu& menu, const QPoint& at) { menu.exec(at); };
    seams.openUrl = DesktopOpener();
    seams.notify = DesktopNotify;
    return seams;
}

} // namespace cronsage
