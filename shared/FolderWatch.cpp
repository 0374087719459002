#include "shared/FolderWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace cronsage {

namespace {

// What makes a file changed; closing after reading is left out, so that
// reading a watched file never wakes its reader.
constexpr std::uint32_t kChangeMask =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// File systems whose files other machines may change without the kernel
// here hearing of it (statfs f_type).
constexpr std::array<unsigned long, 8> kNetworkFileSystems = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x01021997, // 9P
    0x00C36400, // Ceph
    0x5346414F, // AFS
    0x73757245, // Coda
};

} // namespace

FolderWatch::FolderWatch(std::string folder)
    : folder_(std::move(folder)), alive_(std::make_shared<bool>(true)) {
    if (folder_.empty()) folder_ = ".";
}

FolderWatch::~FolderWatch() {
    Stop();
}

void FolderWatch::Watch(std::string name, std::function<void()> changed) {
    files_.push_back({std::move(name), std::move(changed)});
}

bool FolderWatch::OnNetworkFileSystem(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) return false;
    const auto type = static_cast<unsigned long>(static_cast<unsigned int>(info.f_type));
    return std::find(kNetworkFileSystems.begin(), kNetworkFileSystems.end(), type) !=
           kNetworkFileSystems.end();
}

bool FolderWatch::Start() {
    Stop();
    error_.clear();
    if (OnNetworkFileSystem(folder_)) {
        error_ = folder_ + " is on a network file system";
        return false;
    }
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::string("no inotify instance: ") + std::strerror(errno);
        return false;
    }
    watch_ = ::inotify_add_watch(fd_, folder_.c_str(), kChangeMask | IN_ONLYDIR);
    if (watch_ < 0) {
        const int why = errno;
        error_ = "cannot watch " + folder_ + ": " +
                 (why == ENOSPC ? std::string("the limit of inotify watches is reached "
                                              "(fs.inotify.max_user_watches)")
                                : std::string(std::strerror(why)));
        Stop();
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { onReadable(); });
    return true;
}

void FolderWatch::Stop() {
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->disconnect();
        // Released from inside its own signal, the notifier is still emitting.
        if (QCoreApplication::instance() != nullptr)
            notifier_.release()->deleteLater();
        else
            notifier_.reset();
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    watch_ = -1;
}

void FolderWatch::onReadable() {
    std::vector<bool> changed(files_.size(), false);
    bool lost = false;
    bool overflow = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break; // EAGAIN: all read
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) overflow = true;
            if (event->mask & IN_IGNORED) lost = true;
            if (event->len == 0) continue;
            const std::string_view name(event->name);
            for (size_t i = 0; i < files_.size(); ++i)
                if (files_[i].name == name) changed[i] = true;
        }
    }
    if (lost) Stop();
    // Events were dropped: any file may have changed.
    if (overflow) std::fill(changed.begin(), changed.end(), true);
    const std::weak_ptr<bool> alive = alive_;
    for (size_t i = 0; i < files_.size(); ++i) {
        if (!changed[i]) continue;
        const auto handler = files_[i].changed; // a copy: the handler may release us
        if (handler) handler();
        if (alive.expired()) return;
    }
    if (lost && OnLost) {
        const auto handler = OnLost;
        handler();
    }
}

} // namespace cronsage
