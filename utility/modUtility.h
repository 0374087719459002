#pragma once

// The utility's command line: the switch grammar, the confirmations and
// messages around each database operation, and the outcome as an exit status.

#include "shared/modServiceControl.h"

#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

// What the switches act on beyond the database: the service and the wait for
// running programs. Tests replace it.
class UtilityHost {
public:
    virtual ~UtilityHost() = default;
    // The folder of the programs and the database, ending in "/".
    virtual std::string Folder() const = 0;
    // Starts or stops the service of the given name and waits for it.
    virtual ServiceControlResult ControlService(ServiceCommand command,
                                                const std::string& serviceName) = 0;
    // Shows the running-application warning and returns once the manager and
    // the service are gone or the user chose to continue.
    virtual void CloseAll() = 0;
};

// One switch as the grammar cuts it: lower-cased name and its argument.
struct SwitchCall {
    std::string name;
    std::string argument;
    friend bool operator==(const SwitchCall&, const SwitchCall&) = default;
};

// Cuts a command text into switches: "+", "%20" and "%" become blanks; then
// token by token, at "\r\n" while the text holds one; else, once the text
// began with "/" (or "-"), at every further "/" (or "-"); otherwise the whole
// rest lower-cased is one token. A token's first word, lower-cased and
// without blanks, is the switch name; the rest is its argument.
std::vector<SwitchCall> CutCommandLine(std::string commandText);

// The switches of a command line as the shell handed it over: as
// CutCommandLine cuts the words joined by blanks, except that a word which
// does not start with the switch character (a path the user quoted, or the
// last thing on the line) is never cut and keeps its "+" and "%".
std::vector<SwitchCall> CutArguments(const std::vector<std::string>& arguments);

struct CommandLineOutcome {
    bool result = false;       // the last switch was a known one
    bool allSucceeded = false; // at least one switch, and each was carried out
    std::string fatalError;    // for the top-level handler; later switches did not run
};

// Carries out every switch of commandText in order; an unknown one is said
// on standard error.
CommandLineOutcome ProcessCommandLine(std::string commandText, UtilityHost& host);
CommandLineOutcome ProcessSwitches(const std::vector<SwitchCall>& calls, UtilityHost& host);

// Exit status of a run: 0 when every switch succeeded, 1 when one failed,
// was declined or unknown (or there was none), 2 after a top-level error.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitSwitchFailed = 1;
inline constexpr int kExitTopLevelError = 2;
int ExitStatus(const CommandLineOutcome& outcome);

// The setup switches' backup file: installer.madb in the app folder.
std::string InstallerBackupFile(std::string_view appFolder);

// Reads "true"/"false" in any letter case or a number (0 false, other true);
// false when the text is none of these.
bool ParseBooleanText(std::string_view text, bool& value);

// The routines behind the switches; each returns whether it was carried out
// (a declined question or a failure give false). Messages and questions go
// through MsgBox unless silent.
bool RunReset(std::string_view appFolder, int options, bool silent, bool compact);
bool RunBackup(std::string_view appFolder, int options, const std::string& fileName, bool silent);
bool RunRestore(std::string_view appFolder, int options, const std::string& fileName, bool silent,
                bool compact);
bool RunCompact(std::string_view appFolder, bool silent);

// The text of "Utility --help", ending with dataFolderLine (the data folder in use).
std::string UtilityHelpText(std::string_view dataFolderLine = {});

} // namespace cronsage
