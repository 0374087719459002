#pragma once

// Changes to named files of one folder, learnt from the kernel (inotify) on
// the program's event loop instead of by looking again and again. A file is
// changed when it is written, closed after writing, created, removed or
// renamed; whoever did it, this program included. Changes read together call
// each file's handler once. Folders where the kernel cannot tell (no inotify,
// the watch limit reached, a network file system, whose other clients' writes
// it never sees) are refused by Start, with the reason.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace cronsage {

class FolderWatch {
public:
    // folder: ends in "/" or not.
    explicit FolderWatch(std::string folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Calls changed when the file of that name in the folder changes. Set
    // before Start.
    void Watch(std::string name, std::function<void()> changed);

    // Starts watching; false, with Error() saying why, when the kernel cannot
    // tell of the folder's changes.
    bool Start();
    // Stops watching; Start may watch again.
    void Stop();
    bool Watching() const { return notifier_ != nullptr; }
    const std::string& Error() const { return error_; }

    // The watch ended after Start (the folder was removed or unmounted);
    // Watching() is false from then on.
    std::function<void()> OnLost;

    // Whether a folder lies on a network file system (statfs); false when it
    // cannot be told.
    static bool OnNetworkFileSystem(const std::string& folder);

private:
    struct File {
        std::string name;
        std::function<void()> changed;
    };

    void onReadable();

    std::string folder_;
    std::vector<File> files_;
    int fd_ = -1;
    int watch_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::shared_ptr<bool> alive_;
    std::string error_;
};

} // namespace cronsage
