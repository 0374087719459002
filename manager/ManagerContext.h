#pragma once

// What the main window works with: its app folder, the program's one database
// connection with its settings and queue object, and the seams through which
// tests replace the service probe, the service control and the pop-up menu.

#include "manager/clsServiceControlRunner.h"
#include "manager/help/modWebLinks.h"

#include <QPoint>
#include <functional>
#include <string>

class QMenu;

namespace cronsage {

class Clock;
class clsDBConnection;
class clsDBSettings;

struct ManagerSeams {
    // Whether the service runs; asked when its lock file changes, once a
    // minute, and on every tick where the app folder cannot be watched.
    std::function<bool()> serviceRunning;
    // Starts or stops the service; runs off the GUI thread and may wait.
    ServiceControlFunction controlService;
    // Shows a menu as a pop-up at a global position and returns when it closed.
    std::function<void(QMenu& menu, const QPoint& at)> popupMenu;
    // Hands a web address or a local page to the desktop's browser.
    UrlOpener openUrl;
    // Shows a desktop notification (summary, body); never waits.
    std::function<void(const std::string& summary, const std::string& body)> notify;
    // Where "now" comes from for the Next Run column; null: the machine's clock.
    const Clock* clock = nullptr;
    // The user's settings file for what is not kept in the database (the run
    // columns' widths); empty: the user's Qt settings of Cronsage.
    std::string userSettingsFile;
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
