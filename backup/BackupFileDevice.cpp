#include "backup/BackupFileDevice.h"

#include "backup/BackupFormat.h"
#include "backup/modHex.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cronsage {

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

std::string SystemError(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error) + ".";
}

bool IsBlank(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

// Reads up to size bytes; -1 with errno on failure, 0 at the end.
ssize_t ReadSome(int fd, char* into, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, into, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// What one pass over the whole file tells: whether it is XML text, or else
// whether it is nothing but an even number of hexadecimal digits, blanks and
// line breaks allowed only at the end.
class FormatScan {
public:
    void Add(std::string_view piece) {
        for (const char c : piece) {
            if (c == '>' || (c == '/' && last_ == '<')) xml_ = true;
            last_ = c;
            if (IsBlank(c)) {
                trailing_ = true;
            } else if (trailing_ || HexDigitValue(c) < 0) {
                hex_ = false;
            } else {
                ++digits_;
            }
        }
    }
    bool Xml() const { return xml_; }
    bool Hex() const { return hex_ && digits_ % 2 == 0; }

private:
    bool xml_ = false;
    bool hex_ = true;
    bool trailing_ = false;
    char last_ = '\0';
    std::size_t digits_ = 0;
};

} // namespace

std::string BackupFileDevice::Open(std::string_view path) {
    const std::string name(path);
    // O_NONBLOCK: opening a pipe without a writer must not wait.
    fd_ = UniqueFd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd_) {
        if (errno == ENOENT) return "The backup file does not exist.";
        return SystemError("The backup file cannot be opened", errno);
    }
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) return SystemError("The backup file cannot be read", errno);
    if (S_ISDIR(info.st_mode)) return "The backup file is a folder, not a file.";
    // A device or a pipe could be read without end.
    if (!S_ISREG(info.st_mode)) return "The backup file is not a regular file.";

    FormatScan scan;
    raw_.resize(kPiece);
    for (;;) {
        const ssize_t n = ReadSome(fd_.get(), raw_.data(), raw_.size());
        if (n < 0) return SystemError("The backup file cannot be read", errno);
        if (n == 0) break;
        scan.Add(std::string_view(raw_.data(), static_cast<std::size_t>(n)));
    }
    if (!scan.Xml() && !scan.Hex())
        return "The backup file is damaged: it is neither XML nor complete hexadecimal text.";
    hex_ = !scan.Xml();
    if (::lseek(fd_.get(), 0, SEEK_SET) != 0)
        return SystemError("The backup file cannot be read", errno);
    raw_.clear();
    QIODevice::open(QIODevice::ReadOnly);
    return {};
}

bool BackupFileDevice::Refill() {
    if (fileEnded_) return false;
    const std::size_t kept = raw_.size(); // an odd digit of the last piece
    raw_.resize(kept + kPiece);
    const ssize_t n = ReadSome(fd_.get(), raw_.data() + kept, kPiece);
    if (n < 0) {
        readError_ = SystemError("The backup file cannot be read", errno);
        fileEnded_ = true;
        return false;
    }
    raw_.resize(kept + static_cast<std::size_t>(n));
    fileEnded_ = n == 0;
    if (!hex_) {
        pending_ += raw_;
        raw_.clear();
    } else {
        // The digits were checked when the file was opened; blanks end them.
        std::size_t at = 0;
        while (at + 1 < raw_.size() && !IsBlank(raw_[at])) {
            pending_.push_back(
                static_cast<char>(HexDigitValue(raw_[at]) * 16 + HexDigitValue(raw_[at + 1])));
            at += 2;
        }
        raw_.erase(0, at < raw_.size() && IsBlank(raw_[at]) ? raw_.size() : at);
    }
    Filter(fileEnded_);
    return true;
}

void BackupFileDevice::Filter(bool atEnd) {
    // The same as one pass over the whole text: each declaration found from
    // left to right is taken out, and the search goes on after it.
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = pending_.find(kBackupDeclaration, at);
        if (next == std::string::npos) break;
        ready_.append(pending_, at, next - at);
        at = next + kBackupDeclaration.size();
    }
    const std::size_t held =
        atEnd ? 0 : std::min(pending_.size() - at, kBackupDeclaration.size() - 1);
    ready_.append(pending_, at, pending_.size() - at - held);
    pending_.erase(0, pending_.size() - held);
}

qint64 BackupFileDevice::readData(char* data, qint64 maxSize) {
    while (readyAt_ == ready_.size()) {
        ready_.clear();
        readyAt_ = 0;
        if (!Refill()) return readError_.empty() ? 0 : -1;
    }
    const std::size_t count =
        std::min(ready_.size() - readyAt_, static_cast<std::size_t>(std::max<qint64>(maxSize, 0)));
    std::memcpy(data, ready_.data() + readyAt_, count);
    readyAt_ += count;
    return static_cast<qint64>(count);
}

} // namespace cronsage
