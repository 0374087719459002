#include "service/modService.h"

#include "service/WindowsService.h"
#include "service/clsServiceController.h"
#include "service/modCommandLine.h"
#include "service/modEngineWorker.h"
#include "service/modRunOnce.h"
#include "service/modServiceLog.h"
#include "shared/clsInstanceLock.h"
#include "shared/modCommon.h"
#include "shared/modConfig.h"
#include "shared/modDataFolder.h"
#include "shared/modMessageBox.h"
#include "shared/modServiceControl.h"

#include <QCoreApplication>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace cronsage {

namespace {

// The report of a failure that ends the program: a box titled with the
// program's name, which the service's face writes to the log, and the status
// the starter reads, which reaches it when the log cannot be written.
int EndWithError(const ServiceError& error) {
    clsServiceController::NotifyFailure(error.description);
    MsgBox(error.description, kServiceProgram, vbOKOnly, vbExclamation);
    return 1;
}

} // namespace

int Main(int argc, char** argv) {
    return Main(argc, argv, SystemClock::Instance());
}

int Main(int argc, char** argv, const Clock& clock) {
    // The service's own engine worker (clsEngineWorker starts it so); not a
    // user's option, so --help leaves it out.
    if (argc == 2 && argv[1] == kEngineWorkerOption) return RunEngineWorker(kEngineWorkerFd);
    // One operation now, for "cronsagectl run --here".
    if (const auto ran = RunOnceFromCommandLine(argc, argv, clock)) return *ran;
    // Answered before the single-instance test, so they work while the
    // service runs, and without starting anything.
    const InformationRequest info = FindInformationOption(argc, argv);
    switch (info.option) {
    case InformationOption::Help:
        std::cout << ServiceHelpText(ThisDataFolder().programFolder,
                                     DataFolderHelpLine(ThisDataFolder()));
        return 0;
    case InformationOption::Version:
        std::cout << ServiceVersionText();
        return 0;
    case InformationOption::Unrecognized:
        std::cerr << UnrecognizedOptionText(info.argument);
        return kExitUsage;
    case InformationOption::None:
        break;
    }

    QCoreApplication app(argc, argv);
    const DataFolderPlace& place = ThisDataFolder();
    const std::string appFolder = place.dataFolder;
    // The folder first, for the lock; the database only for a service run,
    // not for "install" or "uninstall".
    if (const DataFolderReady folder = PrepareDataFolder(place, false); !folder.error.empty())
        return EndWithError({errStartFailed, folder.error});

    std::string line;
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? " " : "") + std::string(argv[i]);

    // One service per data folder; a second start ends silently. Install and
    // uninstall still do their work: they write the unit, not the data.
    clsInstanceLock lock(appFolder + std::string(kServiceLockFile));
    const bool runsElsewhere = lock.state() == clsInstanceLock::State::HeldElsewhere;
    if (runsElsewhere && line.find_first_not_of(' ') == std::string::npos) return 0;
    if (lock.state() == clsInstanceLock::State::Failed)
        return EndWithError({errStartFailed, FileAccessAdvice(lock.path(), lock.errorNumber())});

    WindowsService service(appFolder, clock);
    auto& controller = service.Controller;
    controller.SetServiceName(std::string(kServiceName));
    controller.SetDisplayName(std::string(kServiceDisplayName));
    controller.SetDescription(std::string(kServiceDescription));
    controller.SetAccount(".\\LocalSystem");
    controller.SetDependencies("*");
    controller.SetStartOption(0);
    controller.SetProgramPath(place.programFolder + std::string(kServiceProgram));
    // Staging (packaging, tests): the unit goes to this folder and systemctl
    // is left alone.
    if (const char* dir = std::getenv("CRONSAGE_UNIT_DIR"); dir && *dir)
        controller.SetUnitDirectory(dir);

    const auto parsed = ParseCommandLine(line, controller);
    if (parsed.error) return EndWithError(parsed.error);
    if (parsed.handled || runsElsewhere) return 0;

    const DataFolderReady ready = PrepareDataFolder(place);
    if (!ready.error.empty()) return EndWithError({errStartFailed, ready.error});
    if (!ready.made.empty()) std::cerr << kServiceProgram << ": " << ready.made << '\n';
    if (const std::string loose = ConfigFileWarning(ConfigPath(appFolder)); !loose.empty())
        std::cerr << kServiceProgram << ": " << loose << '\n';

    if (auto error = service.InitializeService()) return EndWithError(error);
    service.OnTerminated = [] { QCoreApplication::exit(0); };
    return app.exec();
}

} // namespace cronsage
