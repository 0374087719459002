/*
 * Takes the manager from its command line to the event loop. RunManager answers the information
 * options, checks the display, creates the application object and prepares the data folder, then
 * calls StartManager. That takes the instance lock, opens and checks the database, and builds
 * settings, window and raise channel into a ManagerProgram, which keeps them for the whole run.
 * Failures come back as a ManagerStart value, which RunManager turns into the exit status.
 */
#include "manager/modMain.h"

#include "gui/QtMessageBoxFace.h"
#include "gui/modDisplay.h"
#include "manager/clsRaiseChannel.h"
#include "manager/frmMain.h"
#include "manager/modIcons.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/clsInstanceLock.h"
#include "shared/modCommon.h"
#include "shared/modConfig.h"
#include "shared/modDataFolder.h"
#include "shared/modMessageBox.h"

#include <QApplication>
#include <QSessionManager>
#include <cerrno>
#include <iostream>
#include <unistd.h>

namespace cronsage {

namespace {

// In a box and on standard error, which a terminal or the journal keeps.
void StartFailure(const std::string& reason) {
    // Written first, so the reason is on standard error whatever becomes of the box.
    std::cerr << "Cronsage: " << reason << '\n';
    MsgBox(reason, "Cronsage", vbOKOnly, vbExclamation);
}

} // namespace

ManagerProgram::ManagerProgram() = default;

// Goes in the reverse of the order in which StartManager builds. The raiser's callback holds a
// bare pointer to the window, and the window was given the settings and the database, so each user
// goes before what it uses. The lock goes last, so that another start cannot take the folder while
// this one still has the database open. After a start that failed halfway some pointers are null,
// and resetting those does nothing.
ManagerProgram::~ManagerProgram() {
    raiser.reset();
    window.reset();
    settings.reset();
    db.reset();
    lock.reset();
}

// Returns an empty string when the database can be used, else a sentence for the user. It checks
// in three steps, since a file may open and still not be readable as a database, or be readable
// without holding the settings row.
std::string CheckManagerDatabase(const std::string& appFolder, clsDBConnection& db) {
    const std::string path = DatabasePath(appFolder);
    // The existence test comes first so that a missing file does not get advice about permissions;
    // it falls through to the connection's own error. When the advice is given, errno stems from
    // the second access call, the one that failed.
    if (!db.isOpen()) {
        // A file of another user, or one we may not write: say what to do.
        if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), R_OK | W_OK) != 0)
            return FileAccessAdvice(path, errno);
        const std::string why = db.lastErrorDescription();
        return "The database " + path + " cannot be opened" + (why.empty() ? "" : ": " + why) + ".";
    }
    Recordset rs;
    if (!db.rsQuery(rs, "SELECT ID FROM Settings WHERE ID = 1;")) {
        const std::string why = db.lastErrorDescription();
        return "The database " + path + " cannot be read" + (why.empty() ? "" : ": " + why) + ".";
    }
    // An empty table is no query error, so a missing row shows only here.
    if (rs.eof())
        return "The database " + path +
               " has no settings row: it is not a Cronsage database, or it is damaged.";
    return {};
}

// Needs the application object and the message box face in place, since it may show a box and
// creates a window. The parts are stored in program as they are made; on AlreadyRunning or Failed
// it stays partly filled, and its destructor releases what is there.
ManagerStart StartManager(const std::string& appFolder, ManagerSeams seams,
                          ManagerProgram& program) {
    // Taken before the database is opened, so a second start ends without touching it.
    program.lock = std::make_unique<clsInstanceLock>(appFolder + std::string(kManagerLockFile));
    switch (program.lock->state()) {
    case clsInstanceLock::State::HeldElsewhere:
        // The running manager's window comes up instead of a second one.
        clsRaiseChannel::AskToRaise(appFolder);
        return ManagerStart::AlreadyRunning;
    case clsInstanceLock::State::Failed:
        StartFailure("The manager cannot start. " +
                     FileAccessAdvice(program.lock->path(), program.lock->errorNumber()));
        return ManagerStart::Failed;
    case clsInstanceLock::State::Acquired:
        break;
    }

    program.db = std::make_unique<clsDBConnection>(appFolder);
    if (const std::string why = CheckManagerDatabase(appFolder, *program.db); !why.empty()) {
        StartFailure(why);
        return ManagerStart::Failed;
    }
    program.settings = std::make_unique<clsDBSettings>(*program.db);

    const ManagerSeams real = DefaultSeams(appFolder);
    // Each function is filled in on its own, so a caller can replace one and keep the others;
    // RunManager passes none and gets the defaults for these five.
    if (!seams.serviceRunning) seams.serviceRunning = real.serviceRunning;
    if (!seams.controlService) seams.controlService = real.controlService;
    if (!seams.popupMenu) seams.popupMenu = real.popupMenu;
    if (!seams.openUrl) seams.openUrl = real.openUrl;
    if (!seams.notify) seams.notify = real.notify;
    program.window = std::make_unique<frmMain>(
        ManagerContext{appFolder, *program.db, *program.settings, std::move(seams)});
    // Listening before Load: a start while Load shows a box finds the window.
    frmMain* window = program.window.get();
    program.raiser = std::make_unique<clsRaiseChannel>(appFolder, [window] { window->Raise(); });
    // A channel that does not listen is reported but does not stop the start: the window still
    // opens, and only being raised by another start is lost.
    if (!program.raiser->Listening())
        std::cerr << "Cronsage: " << program.raiser->Error().toStdString() << '\n';
    program.window->Load();
    program.window->show();
    return ManagerStart::Started;
}

InformationRequest FindManagerInformationOption(int argc, const char* const* argv) {
    // Qt reads its options with one dash or two.
    static constexpr std::string_view kQtOptions[] = {"platform",
                                                      "platformpluginpath",
                                                      "platformtheme",
                                                      "plugin",
                                                      "qwindowgeometry",
                                                      "qwindowicon",
                                                      "qwindowtitle",
                                                      "reverse",
                                                      "session",
                                                      "style",
                                                      "stylesheet",
                                                      "widgetcount",
                                                      "display",
                                                      "geometry",
                                                      "name",
                                                      "title",
                                                      "visual",
                                                      "ncols",
                                                      "cmap",
                                                      "nograb",
                                                      "dograb",
                                                      "sync",
                                                      "qmljsdebugger"};
    // The scan runs before QApplication exists, which would take its own options out of argv, so
    // they are still there and have to be known by name.
    return FindInformationOption(argc, argv, kQtOptions);
}

// The folder is joined to the help page without a separator, so it must end in a slash:
// "/opt/cronsage/" gives "/opt/cronsage/Help/index.htm". The data folder line likewise has to
// bring its own line end.
std::string ManagerHelpText(std::string_view appFolder, std::string_view dataFolderLine) {
    return std::string(R"(Usage: Cronsage [QT-OPTION]...
Opens the Cronsage manager: the window where scheduled operations are made,
changed, run and watched, and where the shared script is written.

The manager works on the database cronsage.mdb in its data folder: the
programs' own folder when it holds that file (a portable folder), else each
user's ~/.local/share/cronsage (XDG_DATA_HOME), where the first start makes
it. One copy runs per data folder; while it runs, another start brings its
window to the front and ends.
The service (CronsageSvc) runs the operations whether the manager is open or
not.

Options:
  -h, --help      show this help and end
      --version   show the version and end
Qt's own options (such as -platform offscreen or -style fusion) are accepted.

Exit status: 0 when the window was closed, 1 when the manager could not
start, 2 for an unrecognized option.

)") + std::string(dataFolderLine) +
           "Help pages: " + std::string(appFolder) + "Help/index.htm\n";
}

int RunManager(int argc, char** argv) {
    // Answered before the display is opened, so they work without one.
    const InformationRequest info = FindManagerInformationOption(argc, argv);
    switch (info.option) {
    case InformationOption::Help:
        std::cout << ManagerHelpText(ThisDataFolder().programFolder,
                                     DataFolderHelpLine(ThisDataFolder()));
        return 0;
    case InformationOption::Version:
        std::cout << VersionText("Cronsage");
        return 0;
    case InformationOption::Unrecognized:
        std::cerr << UnrecognizedOptionText("Cronsage", info.argument);
        return kExitUsage;
    case InformationOption::None:
        break;
    }

    // QApplication aborts the process when it finds no usable display, so this check has to come
    // first to end with a readable reason and status 1. No box can be shown yet, hence standard
    // error only.
    if (const std::string why = DisplayProblem(ThisDisplayEnvironment()); !why.empty()) {
        std::cerr << "Cronsage: " << why << '\n';
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Cronsage"));
    QApplication::setWindowIcon(AppIcon());
    // Must precede PrepareDataFolder's error branch, the first place below that may open a box.
    SetMessageBoxFace(std::make_shared<QtMessageBoxFace>());

    const DataFolderPlace& place = ThisDataFolder();
    const DataFolderReady ready = PrepareDataFolder(place);
    if (!ready.error.empty()) {
        StartFailure(ready.error);
        return 1;
    }
    if (!ready.made.empty()) std::cerr << "Cronsage: " << ready.made << '\n';
    // Both notes go to standard error at once, but into boxes only after Started, so a start that
    // merely raises the running window opens no box.
    const std::string looseSettings = ConfigFileWarning(ConfigPath(place.dataFolder));
    if (!looseSettings.empty()) std::cerr << "Cronsage: " << looseSettings << '\n';

    // Declared after app and therefore destroyed before it: the window must be gone while
    // QApplication still exists.
    ManagerProgram program;
    switch (StartManager(place.dataFolder, {}, program)) {
    case ManagerStart::AlreadyRunning:
        return 0;
    case ManagerStart::Failed:
        return 1;
    case ManagerStart::Started:
        break;
    }
    // Said once: the new database at its first start, loose settings at each.
    if (!ready.made.empty()) MsgBox(ready.made, "Cronsage", vbOKOnly, vbInformation);
    if (!looseSettings.empty()) MsgBox(looseSettings, "Cronsage", vbOKOnly, vbExclamation);
    frmMain* window = program.window.get();
    // Passing window as the context object ends the connection when the window is destroyed, so
    // the lambda cannot run with a dangling pointer.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window,
                     [window](QSessionManager& session) { window->CommitData(session); });
    // By Qt's default this returns once the last window is closed; program and then app are torn
    // down after that.
    return QApplication::exec();
}

} // namespace cronsage
