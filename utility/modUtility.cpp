#include "utility/modUtility.h"

#include "backup/BackupFormat.h"
#include "base/modText.h"
#include "shared/modCommon.h"
#include "shared/modMessageBox.h"
#include "utility/clsArchive.h"

#include <charconv>
#include <filesystem>
#include <iostream>

namespace cronsage {

namespace {

constexpr std::string_view kTitle = "Cronsage";

// Every text the utility shows.
namespace text {
constexpr std::string_view kResetQuestion = "Are you sure you want to reset the Cronsage database?";
constexpr std::string_view kResetDone = "Database reset complete.";
constexpr std::string_view kPathMissing = "The specified path does not exist.";
constexpr std::string_view kBackupQuestion =
    "Are you sure you want to backup the Cronsage database to";
constexpr std::string_view kBackupDone = "Database backup complete.";
constexpr std::string_view kFileMissing = "The specified file does not exist.";
constexpr std::string_view kRestoreQuestion =
    "Are you sure you want to restore the Cronsage database from";
constexpr std::string_view kRestoreDone = "Database restore complete.";
constexpr std::string_view kErrorPrefix = "Error: ";
} // namespace text

bool Confirmed(std::string_view question) {
    return MsgBox(question, kTitle, vbYesNo | vbQuestion) == vbYes;
}

// A failure is shown as an alarm, which a terminal prints on standard error.
void ShowResult(const std::string& error, std::string_view done) {
    if (error.empty())
        MsgBox(done, kTitle, vbOKOnly | vbInformation);
    else
        MsgBox(std::string(text::kErrorPrefix) + error, kTitle, vbOKOnly | vbCritical);
}

// A relative path is taken from the current folder, as a shell user means it.
std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

// Reads the Silent argument of "reset" and "compact"; false with fatal set
// when it is not a Boolean text.
bool SilentArgument(const std::string& argument, bool& silent, std::string& fatal) {
    silent = false;
    if (argument.empty()) return true;
    if (ParseBooleanText(argument, silent)) return true;
    fatal = "Type mismatch: \"" + argument + "\" is not true, false or a number.";
    return false;
}

// Why a path cannot be restored from, or "" when it names a regular file.
std::string RestoreFileProblem(const std::string& path) {
    if (path.empty()) return "no backup file given.";
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return path + " does not exist.";
    if (ec) return path + " cannot be examined: " + ec.message() + ".";
    if (status.type() == std::filesystem::file_type::directory)
        return path + " is a folder, not a backup file.";
    if (status.type() != std::filesystem::file_type::regular)
        return path + " is a device, a pipe or a socket, not a backup file.";
    return {};
}

bool ServiceSwitch(UtilityHost& host, ServiceCommand command, const std::string& argument) {
    std::string name = argument.empty() ? std::string(kServiceName) : argument;
    ServiceControlResult result = host.ControlService(command, name);
    if (!result.ok && !result.description.empty())
        std::cerr << ProgramName() << ": " << result.description << '\n';
    return result.ok;
}

} // namespace

std::vector<SwitchCall> CutCommandLine(std::string commandText) {
    std::vector<SwitchCall> calls;
    if (commandText.find_first_not_of(' ') == std::string::npos) return calls;
    commandText = ReplaceAll(ReplaceAll(ReplaceAll(commandText, "+", " "), "%20", " "), "%", " ");
    // After a leading switch character the rest of the line is cut at every
    // further one, so "/stop /setupbackup /setupreset" gives three switches.
    // A dash starts a switch only at the start of a word, so one inside a
    // path ("-backup /srv/cron-2025.madb") stays in it, and "--backup" is the
    // GNU spelling of "-backup".
    std::string mode;
    const auto dropSecondDash = [&] {
        if (mode == "-" && commandText.starts_with('-')) commandText.erase(0, 1);
    };
    while (!commandText.empty()) {
        std::string token;
        if (commandText.find("\r\n") != std::string::npos) {
            token = NextToken(commandText, "\r\n");
        } else if (mode == "-") {
            std::size_t cut = std::string::npos;
            for (std::size_t i = 1; i < commandText.size() && cut == std::string::npos; ++i)
                if (commandText[i] == '-' &&
                    (commandText[i - 1] == ' ' || commandText[i - 1] == '\t'))
                    cut = i;
            token = std::string(Trimmed(std::string_view(commandText).substr(0, cut)));
            commandText = cut == std::string::npos
                              ? std::string()
                              : std::string(Trimmed(std::string_view(commandText).substr(cut + 1)));
            dropSecondDash();
        } else if (!mode.empty()) {
            token = NextToken(commandText, mode);
        } else if (commandText.front() == '/' || commandText.front() == '-') {
            mode.assign(1, commandText.front());
            commandText.erase(0, 1);
            dropSecondDash();
            continue;
        } else {
            token = Lower(commandText);
            commandText.clear();
        }
        SwitchCall call;
        std::string word = NextToken(token, " ");
        // "--backup=FILE": the value after "=", as GNU programs take it.
        if (const auto eq = word.find('='); eq != std::string::npos) {
            const std::string value = word.substr(eq + 1);
            word.erase(eq);
            token = token.empty() ? value : value + " " + token;
        }
        call.name = Lower(word);
        std::erase(call.name, ' ');
        call.argument = token;
        calls.push_back(std::move(call));
    }
    return calls;
}

std::vector<SwitchCall> CutArguments(const std::vector<std::string>& arguments) {
    if (arguments.size() <= 1) return CutCommandLine(arguments.empty() ? "" : arguments.front());
    const char first = arguments.front().empty() ? '\0' : arguments.front().front();
    const char mode = first == '/' || first == '-' ? first : '\0';
    // An argument the shell kept whole that does not start a switch is a
    // value as written: its switch characters, "+" and "%" are its own.
    constexpr char kSwitchMark = '\x1f';
    constexpr char kPlusMark = '\x1e';
    constexpr char kPercentMark = '\x1d';
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        if (mode != '\0' && !argument.starts_with(mode))
            for (char& c : argument)
                c = c == mode ? kSwitchMark : c == '+' ? kPlusMark : c == '%' ? kPercentMark : c;
        text += (i > 0 ? " " : "") + argument;
    }
    std::vector<SwitchCall> calls = CutCommandLine(std::move(text));
    for (SwitchCall& call : calls)
        for (char& c : call.argument)
            c = c == kSwitchMark ? mode : c == kPlusMark ? '+' : c == kPercentMark ? '%' : c;
    return calls;
}

CommandLineOutcome ProcessCommandLine(std::string commandText, UtilityHost& host) {
    return ProcessSwitches(CutCommandLine(std::move(commandText)), host);
}

CommandLineOutcome ProcessSwitches(const std::vector<SwitchCall>& calls, UtilityHost& host) {
    CommandLineOutcome outcome;
    if (calls.empty()) return outcome;
    const std::string folder = host.Folder();
    outcome.allSucceeded = true;
    for (const SwitchCall& call : calls) {
        outcome.result = true;
        const std::string& name = call.name;
        const std::string& argument = call.argument;
        bool ok = false;
        bool silent = false;
        if (name == "setupreset") {
            ok = RunReset(folder, optAll, true, true);
        } else if (name == "setupbackup") {
            ok = RunBackup(folder, optAll, InstallerBackupFile(folder), true);
        } else if (name == "setuprestore") {
            ok = RunRestore(folder, optAll, InstallerBackupFile(folder), true, true);
        } else if (name == "stop") {
            ok = ServiceSwitch(host, ServiceCommand::Stop, argument);
        } else if (name == "start") {
            ok = ServiceSwitch(host, ServiceCommand::Start, argument);
        } else if (name == "reset" || name == "compact") {
            if (!SilentArgument(argument, silent, outcome.fatalError)) {
                outcome.allSucceeded = false;
                return outcome;
            }
            ok = name == "reset" ? RunReset(folder, optAll, silent, true)
                                 : RunCompact(folder, silent);
        } else if (name == "backup") {
            ok = RunBackup(folder, optAll, AbsolutePath(argument), false);
        } else if (name == "restore") {
            // Nothing is asked about a path that holds no file; a script
            // calling the utility still learns why it failed.
            const std::string path = AbsolutePath(argument);
            if (const std::string problem = RestoreFileProblem(path); !problem.empty())
                std::cerr << ProgramName() << ": cannot restore: " << problem << '\n';
            else
                ok = RunRestore(folder, 0, path, false, true);
        } else if (name == "closeall") {
            host.CloseAll();
            ok = true;
        } else {
            outcome.result = false;
            std::cerr << ProgramName() << ": unknown switch '" << name << "'\nTry '"
                      << ProgramName() << " --help' for more information.\n";
        }
        outcome.allSucceeded = outcome.allSucceeded && ok;
    }
    return outcome;
}

int ExitStatus(const CommandLineOutcome& outcome) {
    if (!outcome.fatalError.empty()) return kExitTopLevelError;
    return outcome.allSucceeded ? kExitSuccess : kExitSwitchFailed;
}

std::string InstallerBackupFile(std::string_view appFolder) {
    return std::string(appFolder) + "installer" + ".madb";
}

bool ParseBooleanText(std::string_view textValue, bool& value) {
    std::string word = Lower(std::string(textValue));
    while (!word.empty() && word.front() == ' ')
        word.erase(0, 1);
    while (!word.empty() && word.back() == ' ')
        word.pop_back();
    if (word == "true" || word == "false") {
        value = word == "true";
        return true;
    }
    double number = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return false;
    value = number != 0;
    return true;
}

bool RunReset(std::string_view appFolder, int options, bool silent, bool compact) {
    if (!silent && !Confirmed(text::kResetQuestion)) return false;
    clsArchive archive{std::string(appFolder)};
    if (compact) archive.CompactDatabase(silent);
    const std::string error = archive.ResetDatabase(options, silent, true);
    if (compact) archive.CompactDatabase(silent);
    if (!silent) ShowResult(error, text::kResetDone);
    return error.empty();
}

bool RunBackup(std::string_view appFolder, int options, const std::string& fileName, bool silent) {
    if (!PathExists(ParentFolder(fileName), false)) {
        if (!silent) MsgBox(text::kPathMissing, kTitle, vbOKOnly | vbExclamation);
        return false;
    }
    if (!silent && !Confirmed(std::string(text::kBackupQuestion) + "\r\n" + fileName + "?"))
        return false;
    clsArchive archive{std::string(appFolder)};
    const std::string error = archive.ExportToBackup(options, fileName, silent);
    if (!silent) ShowResult(error, text::kBackupDone);
    return error.empty();
}

bool RunRestore(std::string_view appFolder, int options, const std::string& fileName, bool silent,
                bool compact) {
    if (!PathExists(fileName, true)) {
        if (!silent) MsgBox(text::kFileMissing, kTitle, vbOKOnly | vbExclamation);
        return false;
    }
    if (!silent && !Confirmed(std::string(text::kRestoreQuestion) + "\r\n" + fileName + "?"))
        return false;
    clsArchive archive{std::string(appFolder)};
    const std::string error = archive.ImportFromBackup(options, fileName, silent);
    if (compact) archive.CompactDatabase(silent);
    if (!silent) ShowResult(error, text::kRestoreDone);
    return error.empty();
}

bool RunCompact(std::string_view appFolder, bool silent) {
    const std::string error = clsArchive{std::string(appFolder)}.CompactDatabase(silent);
    // No box, as designed; a person at a terminal still learns why.
    if (!error.empty() && !silent) std::cerr << ProgramName() << ": " << error << '\n';
    return error.empty();
}

std::string UtilityHelpText(std::string_view dataFolderLine) {
    return R"(Usage: Utility SWITCH [ARGUMENT] [SWITCH [ARGUMENT] ...]

Maintenance of the Cronsage database in the data folder: the program's own
folder when it holds cronsage.mdb (a portable folder), else the user's
~/.local/share/cronsage (XDG_DATA_HOME), or for root /var/lib/cronsage. The
first run makes the database there from the default scripts. The switches run
in the order given. A switch starts with "/" or "-" ("--backup FILE" and
"--backup=FILE" as well); its argument is the rest up to the next switch. With
"/" every further "/" starts a switch, so write "-backup /home/me/cron.madb"
for a path with "/"; with "-" only a dash at the start of a word does, and a
value the shell keeps whole (quoted) is never cut. "+" and "%" in the command
line stand for blanks, except inside such a value.

  setupbackup       back up settings and operations to installer.madb in the
                    data folder, silently
  setuprestore      restore installer.madb silently (reset, import, compact)
  setupreset        reset to the default scripts silently, compacting before
                    and after
  backup FILE       back up settings and operations to FILE, after asking
  restore FILE      replace settings and operations by those of FILE, after
                    asking, and tell a running service to reload them; a
                    missing FILE, a folder or a device is refused with the
                    reason on standard error
  reset [SILENT]    reset to the default scripts (SILENT: true/false or a
                    number; without it the utility asks first)
  compact [SILENT]  compact the database; refused while the manager or the
                    service holds it open
  start [NAME]      start the service (default CronsageService) and wait
  stop [NAME]       stop the service (default CronsageService) and wait
  closeall          wait until the manager and the service have ended, or
                    until you choose to continue

Questions are asked on the terminal, or in dialogs when there is a display
and no terminal; with neither, every question is answered No.

  --help            display this help and exit
  --version         output version information and exit

Exit status: 0 when every switch was carried out; 1 when a switch failed, was
declined or unknown (or none was given), each said on standard error; 2 when
an error ended the run early. A stop that finds no service of the data folder
fails.
)" + (dataFolderLine.empty() ? std::string() : "\n" + std::string(dataFolderLine));
}

} // namespace cronsage
