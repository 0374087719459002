#include "shared/modDataFolder.h"

#include "base/modExecutable.h"
#include "shared/modConfig.h"
#include "shared/modDatabaseFactory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cronsage {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string AccountHome() {
    if (const passwd* account = ::getpwuid(::geteuid()); account && account->pw_dir)
        return account->pw_dir;
    return {};
}

std::string UserName(uid_t uid) {
    if (const passwd* account = ::getpwuid(uid); account && account->pw_name)
        return account->pw_name;
    return "with id " + std::to_string(uid);
}

// An XDG base folder: the variable when it holds an absolute path, else the
// default under the home folder.
std::string BaseFolder(const std::string& variable, const std::string& home,
                       std::string_view fallback) {
    if (!variable.empty() && variable.front() == '/') return WithTrailingSlash(variable);
    return WithTrailingSlash(home) + std::string(fallback);
}

// Absolute, with links resolved as far as the path exists, ending in "/": two
// spellings of one folder compare equal.
std::string SameFolderKey(std::string_view folder) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(std::string(folder), ec);
    auto path = std::filesystem::weakly_canonical(absolute, ec);
    return WithTrailingSlash(ec ? absolute.lexically_normal().string() : path.string());
}

// The folder that holds path, ending in "/"; a folder's path may end in "/".
std::string ParentFolderOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string("./")
                                           : std::string(path.substr(0, slash + 1));
}

std::string OctalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// What the file is, for a message: from its name.
std::string KindOfFile(std::string_view path) {
    if (path.ends_with(".lock")) return "The lock file ";
    if (path.ends_with(kDatabaseFileName)) return "The database ";
    if (path.ends_with(".log")) return "The log ";
    if (path.ends_with("/")) return "The data folder ";
    return "The file ";
}

// Makes folder and its missing parents, owner only; 0 or the errno of the
// first folder that could not be made, which failedAt then names.
int MakeFolders(const std::string& folder, std::string& failedAt) {
    std::string path;
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        path = folder.substr(0, at);
        if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) continue;
        failedAt = WithTrailingSlash(path);
        return errno;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        failedAt = WithTrailingSlash(folder);
        return ENOTDIR;
    }
    return 0;
}

} // namespace

DataFolderPlace ChooseDataFolder(const DataFolderInputs& inputs) {
    DataFolderPlace place;
    place.programFolder = WithTrailingSlash(inputs.programFolder);
    if (inputs.programFolderHasDatabase) {
        place.kind = DataFolderKind::Portable;
        place.dataFolder = place.programFolder;
        place.configFile = place.dataFolder + std::string(kConfigFileName);
    } else if (inputs.root) {
        place.kind = DataFolderKind::System;
        place.dataFolder = std::string(kSystemDataFolder);
        place.configFile = std::string(kSystemConfigFile);
    } else {
        place.kind = DataFolderKind::User;
        place.dataFolder =
            BaseFolder(inputs.xdgDataHome, inputs.home, ".local/share/") + "cronsage/";
        place.configFile = BaseFolder(inputs.xdgConfigHome, inputs.home, ".config/") + "cronsage/" +
                           std::string(kConfigFileName);
    }
    return place;
}

const DataFolderPlace& ThisDataFolder() {
    static const DataFolderPlace place = [] {
        DataFolderInputs inputs;
        inputs.programFolder = ExecutableFolder();
        if (inputs.programFolder.empty())
            inputs.programFolder = WithTrailingSlash(std::filesystem::current_path().string());
        struct stat info {};
        inputs.programFolderHasDatabase =
            ::stat(DatabasePath(inputs.programFolder).c_str(), &info) == 0;
        inputs.root = ::geteuid() == 0;
        inputs.home = Environment("HOME");
        if (inputs.home.empty()) inputs.home = AccountHome();
        inputs.xdgDataHome = Environment("XDG_DATA_HOME");
        inputs.xdgConfigHome = Environment("XDG_CONFIG_HOME");
        return ChooseDataFolder(inputs);
    }();
    return place;
}

std::string DataFolder() {
    return ThisDataFolder().dataFolder;
}

bool IsInstalledDataFolder(std::string_view dataFolder) {
    const DataFolderPlace& place = ThisDataFolder();
    if (place.kind == DataFolderKind::Portable || dataFolder.empty()) return false;
    static const std::string key = SameFolderKey(place.dataFolder);
    return SameFolderKey(dataFolder) == key;
}

std::string ProgramFolderFor(std::string_view dataFolder) {
    if (IsInstalledDataFolder(dataFolder)) return ThisDataFolder().programFolder;
    return WithTrailingSlash(dataFolder);
}

std::string ConfigFileFor(std::string_view dataFolder) {
    if (IsInstalledDataFolder(dataFolder)) return ThisDataFolder().configFile;
    return WithTrailingSlash(dataFolder) + std::string(kConfigFileName);
}

DataFolderReady PrepareDataFolder(const DataFolderPlace& place, bool makeDatabase) {
    DataFolderReady ready;
    if (place.kind == DataFolderKind::Portable) return ready;
    // Without a home folder the path would be relative to wherever we run.
    if (place.dataFolder.empty() || place.dataFolder.front() != '/') {
        ready.error = "Cronsage cannot find your home folder for its data folder " +
                      place.dataFolder + ": set HOME, or XDG_DATA_HOME to a folder of yours.";
        return ready;
    }
    std::string failedAt;
    if (const int error = MakeFolders(place.dataFolder, failedAt); error != 0) {
        ready.error = "Cronsage cannot make its data folder " + place.dataFolder + ". " +
                      FileAccessAdvice(failedAt, error);
        return ready;
    }
    const std::string database = DatabasePath(place.dataFolder);
    struct stat info {};
    if (!makeDatabase || ::stat(database.c_str(), &info) == 0) return ready;
    if (::access(place.dataFolder.c_str(), W_OK | X_OK) != 0) {
        ready.error = FileAccessAdvice(place.dataFolder, errno);
        return ready;
    }
    const CreateDatabaseResult made = CreateDatabase(place.dataFolder, ExistingDatabase::Refuse);
    if (made.ok())
        ready.made = "Made your Cronsage database " + database + " from the default scripts.";
    else if (::stat(database.c_str(), &info) != 0) // another program made it meanwhile: fine
        ready.error = made.error;
    return ready;
}

std::string FileAccessAdvice(std::string_view pathView, int error) {
    const std::string path(pathView);
    std::string text = KindOfFile(path) + path + " cannot be used: " + std::strerror(error) + ".";
    if (error == EROFS)
        return text + " It is on a read-only file system; " +
               (IsInstalledDataFolder(ParentFolderOf(path))
                    ? "set XDG_DATA_HOME to a writable folder of yours."
                    : "copy the folder with its programs to a writable place.");
    if (error != EACCES && error != EPERM) return text;

    // The file, or the folder it would be made in when it does not exist.
    std::string subject = path;
    struct stat info {};
    if (::stat(subject.c_str(), &info) != 0) {
        subject = ParentFolderOf(path);
        if (::stat(subject.c_str(), &info) != 0) return text;
    }
    const std::string folder =
        S_ISDIR(info.st_mode) ? WithTrailingSlash(subject) : ParentFolderOf(subject);
    const bool installed = IsInstalledDataFolder(folder);
    if (info.st_uid != ::geteuid()) {
        const std::string owner = UserName(info.st_uid);
        text += " " + subject + " belongs to user " + owner + ", and each user's Cronsage needs " +
                "files of their own.";
        if (installed)
            text += " Give your data folder back to you: sudo chown -R " + UserName(::geteuid()) +
                    ": " + folder;
        else
            text += " Run Cronsage as " + owner +
                    ", or copy the folder with its programs to a folder of yours (an installed "
                    "Cronsage keeps each user's data in ~/.local/share/cronsage/).";
        return text;
    }
    return text + " Its mode is " + OctalMode(info.st_mode) +
           "; make it yours to write: chmod u+rwX " + subject;
}

std::string ConfigFileWarning(std::string_view configFile) {
    const std::string path(configFile);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & (S_IRGRP | S_IROTH)) == 0) return {};
    if (!ConfigFileValue(path, kDatabasePasswordKey)) return {};
    return "Warning: the settings file " + path +
           " holds the database password and other users can read it (mode " +
           OctalMode(info.st_mode) + "); make it private with: chmod 600 " + path;
}

std::string DataFolderHelpLine(const DataFolderPlace& place) {
    switch (place.kind) {
    case DataFolderKind::Portable:
        return "Data folder: " + place.dataFolder + " (portable: it holds the programs and " +
               std::string(kDatabaseFileName) + ")\n";
    case DataFolderKind::User:
    case DataFolderKind::System:
        break;
    }
    return "Data folder: " + place.dataFolder + "\nSettings:    " + place.configFile + "\n";
}

} // namespace cronsage
