#pragma once

// Where a program keeps its data: the database, the lock files, the log and
// the backups it makes by itself. A folder of programs that holds cronsage.mdb
// is portable and keeps everything; otherwise (an installation) each user has
// a data folder of their own under the XDG base folders, and root, for
// servers, /var/lib/cronsage with its settings under /etc/cronsage.

#include <string>
#include <string_view>

namespace cronsage {

enum class DataFolderKind {
    Portable, // the programs' own folder holds the database
    User,     // $XDG_DATA_HOME/cronsage/, settings in $XDG_CONFIG_HOME/cronsage/
    System,   // root without a portable folder: /var/lib/cronsage/, /etc/cronsage/
};

struct DataFolderPlace {
    DataFolderKind kind = DataFolderKind::Portable;
    std::string programFolder; // ends in "/"
    std::string dataFolder;    // ends in "/"
    std::string configFile;    // cronsage.conf
};

// What the choice depends on, read from the process and its environment.
struct DataFolderInputs {
    std::string programFolder; // ends in "/"
    bool programFolderHasDatabase = false;
    bool root = false;
    std::string home;          // $HOME, or the account's home when unset
    std::string xdgDataHome;   // as set; ignored unless absolute
    std::string xdgConfigHome; // as set; ignored unless absolute
};

inline constexpr std::string_view kSystemDataFolder = "/var/lib/cronsage/";
inline constexpr std::string_view kSystemConfigFile = "/etc/cronsage/cronsage.conf";

DataFolderPlace ChooseDataFolder(const DataFolderInputs& inputs);

// The running program's place, chosen once per process.
const DataFolderPlace& ThisDataFolder();

// ThisDataFolder().dataFolder: the one answer to "where is my data folder".
std::string DataFolder();

// The folder of the programs that use dataFolder: this program's own for its
// data folder, the data folder itself for any other (a portable folder).
std::string ProgramFolderFor(std::string_view dataFolder);

// The settings file of dataFolder: the installation's for this program's data
// folder, dataFolder + "cronsage.conf" for any other.
std::string ConfigFileFor(std::string_view dataFolder);

// Whether dataFolder is this program's installed (not portable) data folder.
bool IsInstalledDataFolder(std::string_view dataFolder);

// Readies this program's data folder: for an installation, makes the folder
// (owner only) and, with makeDatabase and when it holds no database, the
// database from the default scripts. `made` names the new database for the
// one program that made it; `error` says what went wrong and what the user
// can do.
struct DataFolderReady {
    std::string made;
    std::string error;
};
DataFolderReady PrepareDataFolder(const DataFolderPlace& place, bool makeDatabase = true);

// A sentence for a file of the data folder the program could not use
// (open, lock, create): which file, why, and what the user can do. `error` is
// the errno of the failure.
std::string FileAccessAdvice(std::string_view path, int error);

// The warning for a settings file that holds DatabasePassword and that users
// other than its owner can read; empty when there is nothing to warn about.
std::string ConfigFileWarning(std::string_view configFile);

// The line of --help that names the data folder in use.
std::string DataFolderHelpLine(const DataFolderPlace& place);

} // namespace cronsage
