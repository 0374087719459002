#pragma once

// What the main window works with: its app folder, the program's one database
// connection with its settings and queue object, and the seams through which
// tests replace the service probe, the service control and the pop-up menu.

#include "manager/clsServiceControlRunner.h"
#include "manager/modWebLinks.h"

#include <QPoint>
#include <functional>
#include <string>

class QMenu;

namespace cronsage {

class clsDBConnection;
class clsDBSettings;

struct ManagerSeams {
    // Whether the service runs; asked on every tick.
    std::function<bool()> serviceRunning;
    // Starts or stops the service; runs off the GUI thread and may wait.
    ServiceControlFunction controlService;
    // Shows a menu as a pop-up at a global position and returns when it closed.
    std::function<void(QMenu& menu, const QPoint& at)> popupMenu;
    // Hands a web address or a local page to the desktop's browser.
    UrlOpener openUrl;
};

// The seams of the real program for the app folder.
ManagerSeams DefaultSeams(const std::string& appFolder);

struct ManagerContext {
    std::string appFolder; // ends in "/"
    clsDBConnection& db;
    clsDBSettings& settings;
    ManagerSeams seams;
};

} // namespace cronsage
