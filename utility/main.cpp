// Utility: the maintenance program. Carries out the switches of its command
// line in order and ends; see "Utility --help".
#include "gui/QtMessageBoxFace.h"
#include "shared/modCommon.h"
#include "shared/modConfig.h"
#include "shared/modDataFolder.h"
#include "shared/modInformationOption.h"
#include "shared/modMessageBox.h"
#include "utility/modUtility.h"
#include "utility/modWarning.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace cronsage;

class ProgramHost final : public UtilityHost {
public:
    explicit ProgramHost(UserInterface ui) : ui_(ui) {}
    std::string Folder() const override { return DataFolder(); }
    ServiceControlResult ControlService(ServiceCommand command,
                                        const std::string& serviceName) override {
        if (QString::fromStdString(serviceName)
                .compare(QString::fromUtf8(kServiceName.data(), kServiceName.size()),
                         Qt::CaseInsensitive) == 0) {
            // Nothing stopped is no success: the service the user means may
            // be another user's, or another folder's.
            if (command == ServiceCommand::Stop && ServiceProcessId(DataFolder()) <= 0 &&
                InstalledServiceUnit(DataFolder()).name.empty())
                return {false, "the service of the data folder " + DataFolder() +
                                   " is not running; nothing was stopped."};
            return cronsage::ControlService(command, DataFolder());
        }
        // Another service: its systemd unit; "--" keeps a name from reading as an option.
        const char* verb = command == ServiceCommand::Start ? "start" : "stop";
        int status = RunSystemctl({verb, "--", serviceName}, ::geteuid() != 0);
        if (status == 0) return {true, {}};
        return {false, "systemctl " + std::string(verb) + " " + serviceName + " failed."};
    }
    void CloseAll() override { CloseAllApplications(ui_, AppFolder()); }

private:
    UserInterface ui_;
};

UserInterface ChooseInterface() {
    if (::isatty(STDIN_FILENO) || ::isatty(STDOUT_FILENO)) return UserInterface::Terminal;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return UserInterface::Dialog;
    }
    return UserInterface::None;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << UtilityHelpText(DataFolderHelpLine(ThisDataFolder()));
        return kExitSuccess;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << VersionText("Utility");
        return kExitSuccess;
    }
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::vector<SwitchCall> switches = CutArguments(arguments);
    if (switches.empty()) {
        std::cerr << ProgramName() << ": no switch given\nTry '" << ProgramName()
                  << " --help' for more information.\n";
        return kExitSwitchFailed;
    }

    const UserInterface ui = ChooseInterface();
    std::unique_ptr<QCoreApplication> app;
    if (ui == UserInterface::Dialog) {
        app = std::make_unique<QApplication>(argc, argv);
        SetMessageBoxFace(std::make_shared<QtMessageBoxFace>());
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
        if (ui == UserInterface::Terminal)
            SetMessageBoxFace(std::make_shared<TerminalMessageBoxFace>());
        else
            SetMessageBoxFace(
                std::make_shared<TerminalMessageBoxFace>(std::cin, std::cerr, std::cerr, false));
    }

    // An installation's first program of a user makes the database; every
    // switch needs it.
    const DataFolderReady ready = PrepareDataFolder(ThisDataFolder());
    if (!ready.error.empty()) {
        MsgBox(ready.error, ProgramName(), vbOKOnly | vbExclamation);
        return kExitTopLevelError;
    }
    if (!ready.made.empty()) std::cerr << ProgramName() << ": " << ready.made << '\n';
    if (const std::string loose = ConfigFileWarning(ConfigPath(DataFolder())); !loose.empty())
        std::cerr << ProgramName() << ": " << loose << '\n';

    // The top-level handler: an error that escapes the dispatch is shown with
    // the program's name as title and ends the run; later switches do not run.
    CommandLineOutcome outcome;
    try {
        ProgramHost host(ui);
        outcome = ProcessSwitches(switches, host);
    } catch (const std::exception& error) {
        outcome.fatalError = error.what();
    } catch (...) {
        outcome.fatalError = "An unexpected error ended the utility.";
    }
    if (!outcome.fatalError.empty()) {
        MsgBox(outcome.fatalError, ProgramName(), vbOKOnly | vbExclamation);
        return kExitTopLevelError;
    }
    return ExitStatus(outcome);
}
