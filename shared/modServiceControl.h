#pragma once

// The service's control from the outside, as the manager and the utility need
// it: start, stop, pause and continue "CronsageService". With systemd running
// and this app folder's unit installed, start and stop go through systemctl;
// otherwise the app folder's CronsageSvc is started detached and stopped with
// SIGTERM; an installation's user unit "cronsage" serves a user's installed
// data folder the same way. Pause and continue are SIGUSR1 and SIGUSR2 to the service process.

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace cronsage {

inline constexpr std::string_view kServiceName = "CronsageService";
inline constexpr std::string_view kServiceProgram = "CronsageSvc";
inline constexpr std::string_view kServiceDisplayName = "Cronsage Operations";
inline constexpr std::string_view kServiceDescription =
    "Pools maintains and manages scheduled script operations incorporated with the "
    "Cronsage interface.";
// The user unit an installation ships (lib/systemd/user/cronsage.service next
// to lib/cronsage/), so that any user can "systemctl --user enable --now cronsage".
inline constexpr std::string_view kPackagedUnitName = "cronsage";
// In the data folder: the single-instance lock (it holds the service's pid) and
// the log of a service started without systemd.
inline constexpr std::string_view kServiceLockFile = "cronsage-service.lock";
inline constexpr std::string_view kServiceLogFile = "cronsage-service.log";

enum class ServiceCommand { Start, Stop, Pause, Continue };

struct ServiceControlResult {
    bool ok = false;
    std::string description; // one sentence for the user or the log
};

struct ServiceControlOptions {
    bool allowSystemd = true; // false: always control the process directly
    std::chrono::milliseconds startWait{10000};
    std::chrono::milliseconds stopWait{20000};
};

// appFolder is a data folder ending in "/"; the service program is
// appFolder + "CronsageSvc" for a portable folder, else the installation's.
ServiceControlResult ControlService(ServiceCommand command, const std::string& appFolder,
                                    const ServiceControlOptions& options = {});

// The systemd unit that runs the service of appFolder, as systemctl and
// journalctl name it; an empty name when none does (or systemd does not run).
struct ServiceUnitChoice {
    std::string name;
    bool user = false; // a user unit ("--user")
};
ServiceUnitChoice InstalledServiceUnit(const std::string& appFolder);

// Whether the service of the app folder runs: whether the folder's service
// lock file is held. The one answer every program of the folder gets, never
// the machine's process names (another folder's service shares them).
bool IsServiceRunning(const std::string& appFolder);

// The pid of the service running from appFolder, or 0.
pid_t ServiceProcessId(const std::string& appFolder);

// Whether systemd manages this machine (its runtime directory exists).
bool SystemdRunning();

// Runs "systemctl [--user] arguments..." without a shell and waits for it;
// its exit status, or -1 when it could not run.
int RunSystemctl(std::vector<std::string> arguments, bool user);

// The installation's user unit file, found from the programs' folder.
std::string PackagedUserUnitFile();

// The folder of the system unit (root) or of the user's units.
std::string SystemUnitDirectory();
std::string UserUnitDirectory();

// One argument quoted for an Exec line: double quotes, with backslash, quote,
// "%" and "$" escaped so systemd reads back exactly the text. The installer
// writes the program path so, and control finds its unit by that line.
std::string QuoteUnitArgument(std::string_view text);

} // namespace cronsage
