#include "shared/MessageWake.h"

#include "shared/FolderWatch.h"
#include "shared/IntervalTimer.h"
#include "shared/clsDBConnection.h"
#include "shared/modConfig.h"

#include <QCoreApplication>
#include <QTimer>

namespace cronsage {

namespace {

// Checks of the data version after a write that did not show yet: 1, 2, 4
// ... 128 ms after it, a quarter of a second in all. A writer's commit shows
// microseconds after its last write to the log; one that takes longer writes
// again, which wakes us again.
constexpr int kSettleSteps = 8;

std::int64_t FirstNumber(clsDBConnection& db, std::string_view sql) {
    Recordset rs;
    if (!db.rsQuery(rs, sql)) return -1;
    const auto value = rs.field(0);
    return value ? value->toInt64() : -1;
}

void Release(std::unique_ptr<QTimer>& timer) {
    if (!timer) return;
    timer->stop();
    timer->disconnect();
    // Released from inside its own timeout, the timer is still emitting.
    if (QCoreApplication::instance() != nullptr)
        timer.release()->deleteLater();
    else
        timer.reset();
}

} // namespace

MessageWake::MessageWake(clsDBConnection& db, std::string appFolder, IntervalTimer& tick)
    : db_(db), appFolder_(std::move(appFolder)), tick_(tick),
      watch_(std::make_unique<FolderWatch>(appFolder_)) {
    watch_->Watch(std::string(kDatabaseFileName) + "-wal", [this] { onWritten(); });
    watch_->OnLost = [this] { fallBack("the app folder is no longer watched"); };
}

MessageWake::~MessageWake() {
    Stop();
}

void MessageWake::WatchFile(std::string name, std::function<void()> changed) {
    watch_->Watch(std::move(name), std::move(changed));
}

bool MessageWake::Watching() const {
    return watch_ && watch_->Watching();
}

void MessageWake::Start(bool watch) {
    Stop();
    seen_ = read();
    if (!watch) {
        fallBack("watching the app folder is turned off");
        return;
    }
    if (!watch_->Start()) {
        fallBack(watch_->Error());
        return;
    }
    tick_.SetEnabled(false);
    safety_ = std::make_unique<QTimer>();
    safety_->setTimerType(Qt::VeryCoarseTimer);
    safety_->setInterval(kSafetyLookMs);
    QObject::connect(safety_.get(), &QTimer::timeout, [this] {
        const std::weak_ptr<bool> alive = alive_;
        const auto minute = OnMinute;
        if (minute) minute();
        if (alive.expired()) return;
        seen_ = read();
        look();
    });
    safety_->start();
    // What was written before the watch began has woken nobody.
    look();
}

void MessageWake::Stop() {
    tick_.SetEnabled(false);
    Release(safety_);
    Release(settle_);
    watch_->Stop();
}

MessageWake::Versions MessageWake::read() {
    return {FirstNumber(db_, "PRAGMA data_version;"), FirstNumber(db_, "SELECT total_changes();")};
}

bool MessageWake::look() {
    ++looks_;
    const auto handler = OnLook; // a copy: the handler may release us
    const std::weak_ptr<bool> alive = alive_;
    if (handler) handler();
    return !alive.expired();
}

void MessageWake::onWritten() {
    const Versions now = read();
    const bool shown = !(now == seen_);
    seen_ = now;
    if (!look()) return;
    if (shown) {
        Release(settle_);
        return;
    }
    // Nothing new is visible: another program's commit is still on its way.
    settleStep_ = 0;
    if (!settle_) {
        settle_ = std::make_unique<QTimer>();
        settle_->setSingleShot(true);
        settle_->setTimerType(Qt::PreciseTimer);
        QObject::connect(settle_.get(), &QTimer::timeout, [this] { onSettle(); });
    }
    settle_->start(1);
}

void MessageWake::onSettle() {
    const Versions now = read();
    if (now.data != seen_.data) {
        seen_ = now;
        look();
        return;
    }
    if (++settleStep_ < kSettleSteps) settle_->start(1 << settleStep_);
}

void MessageWake::fallBack(const std::string& why) {
    Release(safety_);
    Release(settle_);
    tick_.SetEnabled(true);
    if (fellBack_) return;
    fellBack_ = true;
    if (OnLog) OnLog("messages are looked for on a timer: " + why);
}

} // namespace cronsage
