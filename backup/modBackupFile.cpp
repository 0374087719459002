#include "backup/modBackupFile.h"

#include "backup/modHex.h"
#include "base/UniqueFd.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cronsage {

namespace {

std::string SystemError(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error) + ".";
}

std::string FolderOf(std::string_view path) {
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string FileNameOf(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A temporary file made for one write, held locked while it exists, so that
// the clean-up of another writer can tell it from the leftover of a killed
// one. Removed unless it was renamed into place.
class LockedTemporaryFile {
public:
    std::string Create(const std::string& prefixPath) {
        // A clean-up may remove the file between its creation and its lock;
        // the lock then sits on a file no longer in the folder, so try again.
        for (int attempt = 0; attempt < 8; ++attempt) {
            path_ = prefixPath + "XXXXXX";
            UniqueFd fd(::mkostemp(path_.data(), O_CLOEXEC));
            if (!fd) return SystemError("The temporary file cannot be made", errno);
            struct stat mine {
            }, named{};
            const bool locked = ::flock(fd.get(), LOCK_EX) == 0;
            if (locked && ::fstat(fd.get(), &mine) == 0 && ::lstat(path_.c_str(), &named) == 0 &&
                SameFile(mine, named)) {
                fd_ = std::move(fd);
                return {};
            }
            if (!locked) ::unlink(path_.c_str()); // still ours, and of no use unlocked
        }
        path_.clear();
        return "The temporary file cannot be made: it was removed again and again.";
    }
    ~LockedTemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    LockedTemporaryFile() = default;
    LockedTemporaryFile(const LockedTemporaryFile&) = delete;
    LockedTemporaryFile& operator=(const LockedTemporaryFile&) = delete;

    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    void Kept() { path_.clear(); }

private:
    std::string path_;
    UniqueFd fd_;
};

} // namespace

std::string TemporaryFilePrefix(std::string_view path) {
    return "." + FileNameOf(path) + ".";
}

void RemoveStaleTemporaryFiles(std::string_view path) {
    const std::string folder = FolderOf(path);
    const std::string prefix = TemporaryFilePrefix(path);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const UniqueFd dirFd(::dup(::dirfd(dir)));
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsTemporaryName(entry->d_name, prefix)) stale.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    if (!dirFd) return;
    for (const std::string& name : stale) {
        // Only a regular file of ours that no writer holds locked is a leftover.
        const UniqueFd fd(
            ::openat(dirFd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {
        }, named{};
        if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_uid != ::geteuid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::fstatat(dirFd.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(opened, named))
            ::unlinkat(dirFd.get(), name.c_str(), 0);
    }
}

namespace {

// Writes document to path through a temporary file renamed into place, as
// hexadecimal digits or as it is; noun names the file in the messages.
std::string WriteInPlace(std::string_view path, std::string_view document, bool hexadecimal,
                         std::string_view noun) {
    const std::string target(path);
    const std::string file(noun);
    const std::string folder = FolderOf(target);
    RemoveStaleTemporaryFiles(target);

    // The backup is always a new file of its writer, readable by the writer
    // only: never the old file's owner or mode, which someone else may have
    // chosen to read it. A symbolic link at the target is replaced by the
    // rename, never followed.
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return file + " is a folder, not a file.";
    LockedTemporaryFile temp;
    if (auto error = temp.Create(folder + "/" + TemporaryFilePrefix(target)); !error.empty())
        return error;
    if (::fchmod(temp.fd(), 0600) != 0) return SystemError(file + " cannot be written", errno);
    // The hexadecimal text goes out in pieces, never whole in memory.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string hex;
    if (hexadecimal) hex.reserve(kPiece * 2);
    for (std::size_t at = 0; at < document.size(); at += kPiece) {
        std::string_view piece = document.substr(at, kPiece);
        if (hexadecimal) {
            hex.clear();
            AppendHexEncoded(hex, piece);
            piece = hex;
        }
        if (!WriteAll(temp.fd(), piece.data(), piece.size()))
            return SystemError(file + " cannot be written", errno);
    }
    if (::fsync(temp.fd()) != 0) return SystemError(file + " cannot be written", errno);
    if (::rename(temp.path().c_str(), target.c_str()) != 0)
        return SystemError(file + " cannot be put in place", errno);
    temp.Kept();
    // Make the rename itself durable.
    if (const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        ::fsync(dir.get());
    return {};
}

} // namespace

std::string WriteBackupFile(std::string_view path, std::string_view document) {
    return WriteInPlace(path, document, true, "The backup file");
}

std::string WriteDocumentFile(std::string_view path, std::string_view document) {
    return WriteInPlace(path, document, false, "The file");
}

} // namespace cronsage
