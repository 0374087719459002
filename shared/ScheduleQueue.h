#pragma once

// Every schedule of a program in one queue: the due moments of all entries
// sit in a min-heap and one timer waits for the earliest, so the cost of
// waiting does not grow with the number of schedules. Each entry keeps the
// rules of a ScheduleTimer of its own: the same due moments, once however
// late, never a moment twice, missed runs not made up.
//
// The wait is a timerfd on the real-time clock that the kernel cancels when
// the clock is set, so a changed clock is noticed at once; a resume from
// suspend ends a wait that passed meanwhile. The queue also looks at least
// once a minute: the zone is read once and read again only when the system's
// zone changed, and a clock found set back makes every entry look afresh.
// Events arrive through the program's event loop, never inside a setter.

#include "shared/Clock.h"
#include "shared/modSchedule.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace cronsage {

class ScheduleQueue {
public:
    using Key = std::int64_t;

    // Longest wait before the queue looks at the clock again.
    static constexpr qint64 kMaxCheckDelayMs = 60 * 1000;

    // zone: the zone the date and time texts are read in; by default the
    // system's zone, read again when it changes.
    explicit ScheduleQueue(const Clock& clock = SystemClock::Instance(),
                           std::optional<QTimeZone> zone = std::nullopt);
    ~ScheduleQueue();
    ScheduleQueue(const ScheduleQueue&) = delete;
    ScheduleQueue& operator=(const ScheduleQueue&) = delete;

    // Gives key this schedule and arms it from now when enabled; a disabled
    // entry raises nothing from this moment on. A moment the key raised
    // before is never raised again.
    void Set(Key key, const ScheduleFields& fields, bool enabled);
    // Many Sets as one: every entry is armed from the same moment, entries
    // of equal schedules share one computation, and the wait is set once at
    // the end. Scoped: the batch ends when the object goes.
    class Batch {
    public:
        explicit Batch(ScheduleQueue& queue);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ScheduleQueue& queue_;
    };

    // Gives key one moment of its own instead of a schedule: raised once, at
    // `when` or at the next look when that has passed already.
    void SetOnce(Key key, const QDateTime& when);

    // Drops the entry: no event follows for it.
    void Remove(Key key);
    void Clear();
    std::size_t Count() const { return entries_.size(); }

    // The due moment the entry waits for; none while unarmed.
    std::optional<QDateTime> NextDue(Key key) const;
    // The moment the entry was last raised for (during ScheduledEvent: the
    // one being raised, however late); none before its first.
    std::optional<QDateTime> LastFired(Key key) const;
    // The zone the wall-clock texts are read in now.
    const QTimeZone& Zone() const { return zone_; }
    // The delay of the pending look at the clock in milliseconds, -1 when none.
    qint64 CheckDelay() const { return checkDelay_; }

    // An entry's schedule is due.
    std::function<void(Key)> ScheduledEvent;
    // Why an entry could not be armed; by default a warning in the log.
    std::function<void(Key, const std::string&)> OnLog;

    // What the queue does when its wait ends: raises ScheduledEvent for every
    // entry whose moment has come (earliest first, then in the order they
    // were armed), arms each for its next moment, then waits for the
    // earliest. Tests call it after moving their clock.
    void CheckDue();
    // The clock was set or the machine resumed: every entry looks afresh.
    void ClockChanged();

private:
    static constexpr qint64 kNone = INT64_MIN;

    struct Entry {
        ScheduleFields fields;
        bool enabled = false;
        qint64 due = kNone;       // ms since the epoch
        qint64 lastFired = kNone; // ms since the epoch
        qint64 once = kNone;      // SetOnce's moment, ms since the epoch
        std::uint64_t armedSeq = 0;
        std::string lastProblem;
    };
    struct HeapItem {
        qint64 due;
        std::uint64_t seq;
        Key key;
    };

    // The next moment of fields from `from`; within a batch, shared by equal
    // schedules.
    cronsage::NextDue nextDue(const ScheduleFields& fields, const QDateTime& from, bool fresh);
    // Computes the entry's next moment from now; pushes it when there is one.
    void arm(Key key, Entry& entry, const QDateTime& now, bool push);
    void rearmAll(const QDateTime& now);
    bool refreshZone();
    void wait(qint64 nowMs);
    void onWakeUp();
    bool valid(const HeapItem& item) const;
    void compact();

    const Clock& clock_;
    std::optional<QTimeZone> fixedZone_;
    QTimeZone zone_;
    QByteArray zoneId_;
    std::unordered_map<Key, Entry> entries_;
    std::vector<HeapItem> heap_;
    std::uint64_t nextSeq_ = 1;
    qint64 lastNowMs_ = kNone;
    qint64 checkDelay_ = -1;
    int timerFd_ = -1;
    bool cancelOnSet_ = true;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> fallback_; // where no timerfd can be had
    std::shared_ptr<bool> alive_;
    std::optional<QDateTime> batchNow_;
    std::unordered_map<std::string, cronsage::NextDue> batchMemo_;
};

} // namespace cronsage
