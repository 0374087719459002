#pragma once

// The manager's entry: one running copy per app folder, the database and its
// settings row checked, then the main window loaded and shown. A start that
// fails says why in a box and ends the program.

#include "manager/ManagerContext.h"
#include "shared/clsInstanceLock.h"
#include "shared/modInformationOption.h"

#include <memory>
#include <string>
#include <string_view>

namespace cronsage {

class clsDBConnection;
class clsDBSettings;
class clsRaiseChannel;
class frmMain;

// What a started manager holds, released in reverse order.
struct ManagerProgram {
    ManagerProgram();
    ~ManagerProgram();
    ManagerProgram(const ManagerProgram&) = delete;
    ManagerProgram& operator=(const ManagerProgram&) = delete;

    std::unique_ptr<clsInstanceLock> lock;
    std::unique_ptr<clsDBConnection> db;
    std::unique_ptr<clsDBSettings> settings;
    std::unique_ptr<frmMain> window;
    // Where a second start of the manager for the folder asks for the window.
    std::unique_ptr<clsRaiseChannel> raiser;
};

enum class ManagerStart {
    Started,        // the window is loaded and shown
    AlreadyRunning, // another copy runs: its window was asked to come up; end silently
    Failed,         // the reason was shown in a box
};

// Starts the manager of appFolder into program. seams null parts are filled
// with the real program's.
ManagerStart StartManager(const std::string& appFolder, ManagerSeams seams,
                          ManagerProgram& program);

// The reason the database of appFolder cannot serve the manager, or "".
std::string CheckManagerDatabase(const std::string& appFolder, clsDBConnection& db);

// The manager's information options: the Qt options a Qt program takes
// ("--platform", "--style", ...) are known words, every other "--word" is a
// usage error.
InformationRequest FindManagerInformationOption(int argc, const char* const* argv);

// The text of "Cronsage --help", naming the help pages of appFolder (the
// programs' folder) after dataFolderLine (the data folder in use).
std::string ManagerHelpText(std::string_view appFolder, std::string_view dataFolderLine = {});

// The program: "--help" and "--version" answered without a display, else the
// Qt application, StartManager, the event loop.
int RunManager(int argc, char** argv);

} // namespace cronsage
