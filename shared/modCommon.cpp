/*
 * Collects small helpers for paths, text pieces, whole-file reading and writing, and event
 * processing. File failures are returned as values: errno is translated into a small set of error
 * numbers, each paired with its text and the program's name. Writing goes through a temporary file
 * that is renamed over the target, so readers see either the old content or the new. The helpers
 * keep no state between calls.
 */
#include "shared/modCommon.h"

#include "base/UniqueFd.h"
#include "base/modExecutable.h"
#include "base/modText.h"

#include <QCoreApplication>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace cronsage {

namespace {

// HelperErrorText searches this table. A number added to the mapping below needs a row here too,
// or its description comes out empty.
constexpr std::array<std::pair<int, std::string_view>, 6> kHelperErrors{{
    {errFileNotFound, "File not found"},
    {errDeviceIO, "Device I/O error"},
    {errDiskFull, "Disk full"},
    {errPermissionDenied, "Permission denied"},
    {errPathFileAccess, "Path/File access error"},
    {errPathNotFound, "Path not found"},
}};

HelperError MakeError(int number) {
    return HelperError{number, std::string(HelperErrorText(number)), ProgramName()};
}

// The file system's reason, in the numbering callers report.
HelperError ErrorFromErrno(int err) {
    // ENOENT becomes "Path not found" here; ReadWholeFile handles that code itself to report a
    // missing file instead. Codes without a case, such as ELOOP, share the general access error.
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return MakeError(errPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
        return MakeError(errPermissionDenied);
    case ENOSPC:
    case EDQUOT:
        return MakeError(errDiskFull);
    case EIO:
        return MakeError(errDeviceIO);
    default:
        return MakeError(errPathFileAccess);
    }
}

// Separator for ParentFolder / FileNameOf: "/" anywhere wins, then "\".
char SeparatorOf(std::string_view path) {
    // In "a/b\c" the slash decides, so the folder is "a" and the file name is "b\c".
    if (path.find('/') != std::string_view::npos) return '/';
    if (path.find('\\') != std::string_view::npos) return '\\';
    return '\0';
}

mode_t ProcessUmask() {
    // Reading the mask from the kernel avoids umask()'s set-and-restore race.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel's line looks like "Umask:", a tab and "0022". stoul skips the tab and reads
        // the digits as octal.
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    // Used when the status file cannot be read or has no such line; new shared files then get
    // 0644.
    return 022;
}

// A single write may accept only part of the bytes, so the loop goes on with the rest. On false,
// errno still holds the reason for the caller.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

std::string_view HelperErrorText(int number) {
    for (const auto& [n, text] : kHelperErrors) {
        if (n == number) return text;
    }
    return {};
}

std::string AppFolder() {
    std::string folder = ExecutableFolder();
    if (folder.empty()) {
        folder = std::filesystem::current_path().string();
        // The working directory normally has no final slash, but "/" itself does and must not
        // become "//".
        if (!folder.ends_with('/')) folder += '/';
    }
    return folder;
}

std::string ProgramName() {
    const std::string name = std::filesystem::path(ExecutablePath()).filename().string();
    const auto dot = name.rfind('.');
    // Only the last extension goes: "tool.v2.bin" gives "tool.v2". A name whose only dot comes
    // first, such as ".tool", stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string ParentFolder(std::string_view path) {
    const char sep = SeparatorOf(path);
    if (sep == '\0') return {};
    const auto pos = path.rfind(sep);
    // For "/etc" the folder is the root, so the separator is returned; an empty string would mean
    // that the path has no folder part.
    if (pos == 0) return std::string(1, sep);
    return std::string(path.substr(0, pos));
}

// A path that ends in its separator, such as "dir/", gives an empty name.
std::string FileNameOf(std::string_view path) {
    const char sep = SeparatorOf(path);
    if (sep == '\0') return std::string(path);
    return std::string(path.substr(path.rfind(sep) + 1));
}

bool PathExists(std::string_view path, std::optional<bool> mustBeFile) {
    if (path.empty()) return false;
    if (mustBeFile.has_value()) {
        // A file must be named with a folder part: "notes.txt" is refused, while "./notes.txt"
        // goes on to the disk check.
        if (*mustBeFile && ParentFolder(path).empty()) return false;
        if (!*mustBeFile && FileNameOf(path).empty()) return false;
    }
    // A bare drive ("C:") needs its root appended on Windows; Linux has no drives.
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) != 0) return false;
    if (mustBeFile.value_or(false)) return !S_ISDIR(st.st_mode);
    return true;
}

// Cuts the first token off text and leaves the rest: "a ; b ; c" with ";" returns "a" and leaves
// "b ; c". An empty token does not mean the end, since ";b" returns one and leaves "b"; test text
// instead. An empty delimiter takes everything.
std::string NextToken(std::string& text, std::string_view delimiter) {
    const auto pos = delimiter.empty() ? std::string::npos : text.find(delimiter);
    if (pos == std::string::npos) {
        std::string token(Trimmed(text));
        text.clear();
        return token;
    }
    std::string token(Trimmed(std::string_view(text).substr(0, pos)));
    text = std::string(Trimmed(std::string_view(text).substr(pos + delimiter.size())));
    return token;
}

std::string StripLeading(std::string_view text, std::string_view piece) {
    // Every text starts with an empty piece, so without this return the loop would never end.
    if (piece.empty()) return std::string(text);
    while (text.starts_with(piece))
        text.remove_prefix(piece.size());
    return std::string(text);
}

std::string StripTrailing(std::string_view text, std::string_view piece) {
    if (piece.empty()) return std::string(text);
    while (text.ends_with(piece))
        text.remove_suffix(piece.size());
    return std::string(text);
}

// The order matters when matches overlap: "ababa" with "aba" loses its end first and gives "ab",
// not "ba".
std::string StripEnds(std::string_view text, std::string_view piece) {
    return StripLeading(StripTrailing(text, piece), piece);
}

ReadResult ReadWholeFile(std::string_view path) {
    ReadResult result;
    if (!PathExists(path, true)) {
        result.error = MakeError(errFileNotFound);
        return result;
    }
    const UniqueFd fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        // The file can vanish between the check above and the open, and that is still reported as
        // a missing file.
        result.error = errno == ENOENT ? MakeError(errFileNotFound) : ErrorFromErrno(errno);
        return result;
    }
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = ErrorFromErrno(errno);
            // Drops what was read so far, so an error never comes with a partial text.
            result.text.clear();
            break;
        }
        result.text.append(buffer.data(), static_cast<size_t>(n));
    }
    return result;
}

HelperError WriteWholeFile(std::string_view path, std::string_view text, NewFileMode newFileMode) {
    const std::string target(path);
    if (target.empty()) return MakeError(errPathNotFound);
    // A bare file name has no parent path, and the temporary file and the folder sync below both
    // need one.
    std::string folder = std::filesystem::path(target).parent_path().string();
    if (folder.empty()) folder = ".";

    // With a umask of 022 a shared file gets 0666 & ~022 = 0644. An existing target's mode
    // replaces this value below, whatever newFileMode says.
    mode_t mode = newFileMode == NewFileMode::Private ? 0600 : (0666 & ~ProcessUmask());
    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0;
    if (replacing) {
        if (S_ISDIR(existing.st_mode)) return MakeError(errPathFileAccess);
        mode = existing.st_mode & 07777;
    }

    // The temporary file sits beside the target because rename cannot cross file systems. mkostemp
    // replaces the six X's in place, so temp holds the real name afterwards.
    std::string temp =
        folder + "/." + std::filesystem::path(target).filename().string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return ErrorFromErrno(errno);

    // Ownership is set before the mode, since changing the owner can clear the set-user-ID and
    // set-group-ID bits.
    if (replacing && ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        // Only root may hand the file back to its owner; anyone else owns the copy.
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file. The chain stops at the first failure, so errno belongs to that step.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    // Saved at once, because the close and unlink that follow may overwrite errno.
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return ErrorFromErrno(err);
    }
    // Make the rename itself durable.
    if (const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        ::fsync(dir.get());
    return {};
}

// Handles the events now pending, so their handlers run inside this call and may re-enter the
// caller's code. Without an application object it does nothing.
void PumpMessages() {
    if (QCoreApplication::instance() == nullptr) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace cronsage
