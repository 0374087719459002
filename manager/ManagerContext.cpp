#include "manager/ManagerContext.h"

#include "manager/modManager.h"

#include <QMenu>

namespace cronsage {

ManagerSeams DefaultSeams(const std::string& appFolder) {
    ManagerSeams seams;
    seams.serviceRunning = [appFolder] { return IsServiceRunning(appFolder); };
    seams.controlService = [appFolder](ServiceCommand command) {
        return ControlService(command, appFolder);
    };
    seams.popupMenu = [](QMenu& menu, const QPoint& at) { menu.exec(at); };
    return seams;
}

} // namespace cronsage
