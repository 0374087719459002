#include "shared/ScheduleQueue.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace cronsage {

namespace {

// Heap order: the earliest moment on top; equal moments in arming order.
bool Later(const auto& a, const auto& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}

} // namespace

ScheduleQueue::ScheduleQueue(const Clock& clock, std::optional<QTimeZone> zone)
    : clock_(clock), fixedZone_(std::move(zone)), alive_(std::make_shared<bool>(true)) {
    refreshZone();
    timerFd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(timerFd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { onWakeUp(); });
    } else {
        fallback_ = std::make_unique<QTimer>();
        fallback_->setSingleShot(true);
        fallback_->setTimerType(Qt::PreciseTimer);
        QObject::connect(fallback_.get(), &QTimer::timeout, [this] { CheckDue(); });
    }
}

ScheduleQueue::~ScheduleQueue() {
    *alive_ = false;
    // Released from inside an event, the notifier or timer is still emitting.
    const bool app = QCoreApplication::instance() != nullptr;
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->disconnect();
        if (app) notifier_.release()->deleteLater();
    }
    if (fallback_) {
        fallback_->stop();
        fallback_->disconnect();
        if (app) fallback_.release()->deleteLater();
    }
    if (timerFd_ >= 0) ::close(timerFd_);
}

bool ScheduleQueue::refreshZone() {
    if (fixedZone_) {
        if (zone_ == *fixedZone_) return false;
        zone_ = *fixedZone_;
        return true;
    }
    // One look at the system's setting; the zone's rules are read only when
    // it names another zone.
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (id == zoneId_ && zone_.isValid()) return false;
    zoneId_ = id;
    zone_ = QTimeZone::systemTimeZone();
    return true;
}

ScheduleQueue::Batch::Batch(ScheduleQueue& queue) : queue_(queue) {
    if (!queue_.batchNow_) queue_.batchNow_ = queue_.clock_.Now();
}

ScheduleQueue::Batch::~Batch() {
    if (!queue_.batchNow_) return;
    const qint64 nowMs = queue_.batchNow_->toMSecsSinceEpoch();
    queue_.batchNow_.reset();
    queue_.batchMemo_.clear();
    queue_.wait(nowMs);
}

void ScheduleQueue::SetOnce(Key key, const QDateTime& when) {
    Entry& entry = entries_[key];
    entry.fields = {};
    entry.enabled = true;
    entry.once = when.toMSecsSinceEpoch();
    entry.lastFired = kNone;
    entry.lastProblem.clear();
    const QDateTime now = batchNow_ ? *batchNow_ : clock_.Now();
    arm(key, entry, now, true);
    if (!batchNow_) wait(now.toMSecsSinceEpoch());
}

std::optional<QDateTime> ScheduleQueue::LastFired(Key key) const {
    const auto found = entries_.find(key);
    if (found == entries_.end() || found->second.lastFired == kNone) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(found->second.lastFired, zone_);
}

void ScheduleQueue::Set(Key key, const ScheduleFields& fields, bool enabled) {
    Entry& entry = entries_[key];
    entry.once = kNone;
    entry.fields = fields;
    entry.enabled = enabled;
    entry.lastProblem.clear();
    const QDateTime now = batchNow_ ? *batchNow_ : clock_.Now();
    arm(key, entry, now, true);
    if (!batchNow_) wait(now.toMSecsSinceEpoch());
}

cronsage::NextDue ScheduleQueue::nextDue(const ScheduleFields& fields, const QDateTime& from,
                                         bool fresh) {
    if (!batchNow_ || !fresh) return NextDueMoment(fields, from, zone_);
    std::string key = std::to_string(fields.scheduleType) + '|' +
                      std::to_string(fields.incrementType) + '|' +
                      std::to_string(fields.incrementInterval) + '|' + fields.executeDate + '|' +
                      fields.executeTime + '|' + fields.calendar;
    const auto found = batchMemo_.find(key);
    if (found != batchMemo_.end()) return found->second;
    return batchMemo_.emplace(std::move(key), NextDueMoment(fields, from, zone_)).first->second;
}

void ScheduleQueue::Remove(Key key) {
    // Its heap item goes stale and is dropped when it comes up.
    if (entries_.erase(key) == 0) return;
    wait(clock_.Now().toMSecsSinceEpoch());
}

void ScheduleQueue::Clear() {
    entries_.clear();
    heap_.clear();
    wait(0);
}

std::optional<QDateTime> ScheduleQueue::NextDue(Key key) const {
    const auto found = entries_.find(key);
    if (found == entries_.end() || found->second.due == kNone) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(found->second.due, zone_);
}

void ScheduleQueue::arm(Key key, Entry& entry, const QDateTime& now, bool push) {
    entry.due = kNone;
    entry.armedSeq = 0;
    if (!entry.enabled) return;
    if (entry.once != kNone) {
        if (entry.lastFired != kNone) return; // raised: it is over
        entry.due = entry.once;
        entry.armedSeq = nextSeq_++;
        if (push) {
            heap_.push_back({entry.due, entry.armedSeq, key});
            std::push_heap(heap_.begin(), heap_.end(), Later<HeapItem, HeapItem>);
        }
        return;
    }
    // A moment already raised is never raised again, even if the clock is
    // set back over it.
    QDateTime from = now;
    const bool fresh = entry.lastFired == kNone || now.toMSecsSinceEpoch() > entry.lastFired;
    if (!fresh) from = QDateTime::fromMSecsSinceEpoch(entry.lastFired + 1, QTimeZone::utc());
    const cronsage::NextDue next = nextDue(entry.fields, from, fresh);
    if (!next.problem.empty()) {
        if (next.problem != entry.lastProblem) {
            entry.lastProblem = next.problem;
            const std::string line = "Schedule not armed: " + next.problem;
            if (OnLog) {
                OnLog(key, line);
            } else {
                qWarning("%s", line.c_str());
            }
        }
        return;
    }
    if (!next.when) return;
    entry.due = next.when->toMSecsSinceEpoch();
    entry.armedSeq = nextSeq_++;
    if (push) {
        heap_.push_back({entry.due, entry.armedSeq, key});
        std::push_heap(heap_.begin(), heap_.end(), Later<HeapItem, HeapItem>);
        // Reconfigured entries leave stale items behind; drop them before
        // they outnumber the live ones.
        if (heap_.size() > 2 * entries_.size() + 64) compact();
    }
}

bool ScheduleQueue::valid(const HeapItem& item) const {
    const auto found = entries_.find(item.key);
    return found != entries_.end() && found->second.armedSeq == item.seq;
}

void ScheduleQueue::compact() {
    std::erase_if(heap_, [this](const HeapItem& item) { return !valid(item); });
    std::make_heap(heap_.begin(), heap_.end(), Later<HeapItem, HeapItem>);
}

void ScheduleQueue::rearmAll(const QDateTime& now) {
    // One moment for all, so equal schedules share their computation.
    const bool ownBatch = !batchNow_;
    if (ownBatch) batchNow_ = now;
    heap_.clear();
    std::vector<std::pair<std::uint64_t, Key>> order; // keep the arming order
    order.reserve(entries_.size());
    for (auto& [key, entry] : entries_)
        order.emplace_back(entry.armedSeq == 0 ? UINT64_MAX : entry.armedSeq, key);
    std::sort(order.begin(), order.end());
    for (const auto& [seq, key] : order) {
        Entry& entry = entries_.at(key);
        arm(key, entry, now, false);
        if (entry.due != kNone) heap_.push_back({entry.due, entry.armedSeq, key});
    }
    std::make_heap(heap_.begin(), heap_.end(), Later<HeapItem, HeapItem>);
    if (ownBatch) {
        batchNow_.reset();
        batchMemo_.clear();
    }
}

void ScheduleQueue::ClockChanged() {
    lastNowMs_ = kNone;
    rearmAll(clock_.Now());
    CheckDue();
}

void ScheduleQueue::CheckDue() {
    const QDateTime now = clock_.Now();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // A changed zone moves the wall-clock moments; a clock set back may
    // bring a moment nearer than the one waited for.
    const bool zoneChanged = refreshZone();
    if (zoneChanged || (lastNowMs_ != kNone && nowMs < lastNowMs_)) rearmAll(now);
    lastNowMs_ = nowMs;

    std::vector<Key> due;
    while (!heap_.empty() && heap_.front().due <= nowMs) {
        std::pop_heap(heap_.begin(), heap_.end(), Later<HeapItem, HeapItem>);
        const HeapItem item = heap_.back();
        heap_.pop_back();
        if (!valid(item)) continue;
        // Once, however late: runs that fell in a suspend or a clock jump
        // are not made up.
        Entry& entry = entries_.at(item.key);
        entry.lastFired = entry.due;
        arm(item.key, entry, now, false);
        due.push_back(item.key);
    }
    // Armed again only now: a next moment that is already due waits for the
    // next look, as a timer of its own would.
    for (const Key key : due) {
        const Entry& entry = entries_.at(key);
        if (entry.due == kNone) continue;
        heap_.push_back({entry.due, entry.armedSeq, key});
        std::push_heap(heap_.begin(), heap_.end(), Later<HeapItem, HeapItem>);
    }
    wait(nowMs);
    // The handlers may reconfigure entries or release the queue.
    const auto alive = alive_;
    const auto handler = ScheduledEvent;
    for (const Key key : due) {
        if (!*alive) return;
        if (handler && entries_.contains(key) && entries_.at(key).enabled) handler(key);
    }
}

void ScheduleQueue::wait(qint64 nowMs) {
    while (!heap_.empty() && !valid(heap_.front())) {
        std::pop_heap(heap_.begin(), heap_.end(), Later<HeapItem, HeapItem>);
        heap_.pop_back();
    }
    checkDelay_ =
        heap_.empty() ? -1 : std::clamp<qint64>(heap_.front().due - nowMs, 0, kMaxCheckDelayMs);
    if (fallback_) {
        if (checkDelay_ < 0)
            fallback_->stop();
        else
            fallback_->start(static_cast<int>(checkDelay_));
        return;
    }
    if (timerFd_ < 0) return;
    itimerspec spec{};
    int flags = 0;
    if (checkDelay_ >= 0) {
        // The injected clock may run apart from the real one: the wait is
        // the delay from now on the real-time clock.
        timespec real{};
        ::clock_gettime(CLOCK_REALTIME, &real);
        const qint64 ns = real.tv_nsec + (checkDelay_ % 1000) * 1000000;
        spec.it_value.tv_sec = real.tv_sec + checkDelay_ / 1000 + ns / 1000000000;
        spec.it_value.tv_nsec = ns % 1000000000;
        flags = TFD_TIMER_ABSTIME | (cancelOnSet_ ? TFD_TIMER_CANCEL_ON_SET : 0);
    }
    if (::timerfd_settime(timerFd_, flags, &spec, nullptr) == 0) return;
    // A kernel that cannot tell of clock changes: the minute's look and the
    // check for a clock set back remain.
    if (cancelOnSet_) {
        cancelOnSet_ = false;
        wait(nowMs);
        return;
    }
    qWarning("the schedule timer cannot be set: %s", std::strerror(errno));
}

void ScheduleQueue::onWakeUp() {
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(timerFd_, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED) {
        ClockChanged();
        return;
    }
    if (n < 0) return; // a wake-up already taken
    CheckDue();
}

} // namespace cronsage
