#pragma once

// When a program looks at its message queue. Every committed write to the
// database lands in its write-ahead log (the "-wal" file beside it), whoever
// made it: another program, a hand-typed statement or this program itself.
// So the program looks when that file changes, once a minute as a safety
// net, and on its tick only where the folder cannot be watched (said once
// through OnLog).
//
// A look is the owner's: one indexed look-up when nothing waits. A write that
// is still being made when its first bytes wake us is not yet visible; the
// data version (which only other connections' commits move) tells, and a few
// short checks of it follow until the commit shows. Writes of this program's
// own connection move its change count instead and cost the one look-up.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace cronsage {

class FolderWatch;
class IntervalTimer;
class clsDBConnection;

class MessageWake {
public:
    static constexpr int kSafetyLookMs = 60 * 1000;

    // tick: the owner's message tick, enabled by Start only where the folder
    // cannot be watched; its handler is the owner's.
    MessageWake(clsDBConnection& db, std::string appFolder, IntervalTimer& tick);
    ~MessageWake();
    MessageWake(const MessageWake&) = delete;
    MessageWake& operator=(const MessageWake&) = delete;

    // The owner's look at its queue; called on a write and on the safety look.
    std::function<void()> OnLook;
    // Also once a minute while watching, before the look: the owner's other
    // looks that have no event of their own.
    std::function<void()> OnMinute;
    // The line that says why the tick took over.
    std::function<void(const std::string&)> OnLog;

    // Also calls changed when this file of the app folder changes (a lock
    // file, say). Set before Start.
    void WatchFile(std::string name, std::function<void()> changed);

    // Watches the folder and looks once, for what was written before;
    // watch false, or a folder that cannot be watched, starts the tick
    // instead.
    void Start(bool watch = true);
    void Stop();
    bool Watching() const;

    // How many looks the writes and the safety net asked for.
    std::uint64_t Looks() const { return looks_; }

private:
    struct Versions {
        std::int64_t data = -1;
        std::int64_t changes = -1;
        bool operator==(const Versions&) const = default;
    };

    Versions read();
    // False when the owner released this object from inside its look.
    bool look();
    void onWritten();
    void onSettle();
    void fallBack(const std::string& why);

    clsDBConnection& db_;
    std::string appFolder_;
    IntervalTimer& tick_;
    std::unique_ptr<FolderWatch> watch_;
    std::unique_ptr<QTimer> safety_;
    std::unique_ptr<QTimer> settle_;
    int settleStep_ = 0;
    Versions seen_;
    std::uint64_t looks_ = 0;
    bool fellBack_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace cronsage
