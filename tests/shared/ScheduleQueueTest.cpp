// The schedule queue keeps the rules of one ScheduleTimer per entry: each
// scenario runs on both, look by look, and they must agree. Then what only
// the queue has: many entries, order, removal, the real wait.
#include "shared/ScheduleQueue.h"

#include "shared/ScheduleTimer.h"
#include "shared/modCommon.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RowName.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace cronsage {
namespace {

// The offset in the text fixes the exact moment, which keeps apart the two 2:30 readings of an
// autumn night.
QDateTime At(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// The schedules hold wall-clock text that is read in this zone: 8:00 AM on 5/1/2024 is
// 08:00+02:00. Passing the zone in makes the results independent of the machine's own.
const QTimeZone kBerlin("Europe/Berlin");

struct ScenarioCase {
    const char* what;
    ScheduleFields fields;
    bool enabled;
    // The clock is set to the first moment before the schedule is armed, then
    // to each further moment, with a look after each.
    std::vector<const char*> moments;
};

void PrintTo(const ScenarioCase& row, std::ostream* os) {
    *os << row.what;
}

class ScheduleQueueAsTimer : public ::testing::TestWithParam<ScenarioCase> {};

// Arms one ScheduleTimer and one queue entry with the same fields, moves two clocks through the
// same moments, and compares events, next due moment and log after each. The expected values come
// from the timer, so no row has to state them.
TEST_P(ScheduleQueueAsTimer, RaisesWhatAScheduleTimerRaises) {
    const ScenarioCase& c = GetParam();
    FakeClock timerClock(At(c.moments.front()));
    FakeClock queueClock(At(c.moments.front()));
    ScheduleTimer timer(timerClock, kBerlin);
    ScheduleQueue queue(queueClock, kBerlin);
    int timerFired = 0, queueFired = 0;
    std::vector<std::string> timerLog, queueLog;
    timer.ScheduledEvent = [&] { ++timerFired; };
    timer.OnLog = [&](const std::string& line) { timerLog.push_back(line); };
    // Counts key 1 only, because the neighbours 7 and 9 fire as well. The log handler ignores the
    // key, so a line logged for a neighbour would show up as a difference.
    queue.ScheduledEvent = [&](ScheduleQueue::Key key) { queueFired += key == 1 ? 1 : 0; };
    queue.OnLog = [&](ScheduleQueue::Key, const std::string& line) { queueLog.push_back(line); };

    // Neighbours in the queue, due every minute, so the heap is never trivial.
    const ScheduleFields everyMinute{stIncrement, itMinutes, 1, "1/1/2024", "0:00"};
    queue.Set(7, everyMinute, true);
    // The timer takes its fields one by one and is disabled meanwhile, so it is not armed from a
    // half-changed schedule. The queue gets all the fields in a single Set.
    timer.SetEnabled(false);
    timer.SetScheduleType(c.fields.scheduleType);
    timer.SetIncrementType(c.fields.incrementType);
    timer.SetIncrementInterval(c.fields.incrementInterval);
    timer.SetExecuteDate(c.fields.executeDate);
    timer.SetExecuteTime(c.fields.executeTime);
    timer.SetEnabled(c.enabled);
    queue.Set(1, c.fields, c.enabled);
    queue.Set(9, everyMinute, true);

    // The first moment is compared without a look, which shows that arming alone raises nothing in
    // one that it does not raise in the other. Counts and logs add up over the moments, so the
    // trace names the first look at which the two part.
    for (size_t i = 0; i < c.moments.size(); ++i) {
        SCOPED_TRACE(c.moments[i]);
        if (i > 0) {
            timerClock.Set(At(c.moments[i]));
            queueClock.Set(At(c.moments[i]));
            timer.CheckDue();
            queue.CheckDue();
        }
        EXPECT_EQ(queueFired, timerFired);
        EXPECT_EQ(queue.NextDue(1), timer.NextDue());
        EXPECT_EQ(queueLog, timerLog);
    }
}

// In the spring row 2:30 does not exist on March 31: clocks go from 02:00+01:00 to 03:00+02:00, so
// the look at 03:00 comes one minute after the one at 01:59. In the autumn row 2:30 occurs twice,
// first at +02:00 and an hour later at +01:00, and both are looked at. The repeated 10:03 in the
// long-sleep row shows whether a second look at the same moment raises anything more. The date
// 5/41/2024 names no calendar day.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, ScheduleQueueAsTimer,
    ::testing::Values(ScenarioCase{"set once, never again when the clock goes back",
                                   {stSet, itMinutes, 0, "5/1/2024", "8:00 AM"},
                                   true,
                                   {"2024-05-01T07:00:00+02:00", "2024-05-01T07:59:59+02:00",
                                    "2024-05-01T08:00:00+02:00", "2024-05-01T08:00:30+02:00",
                                    "2024-05-01T07:30:00+02:00", "2024-05-01T08:00:00+02:00",
                                    "2024-05-01T09:00:00+02:00"}},
                      ScenarioCase{"every 5 minutes, a late look and a long sleep",
                                   {stIncrement, itMinutes, 5, "5/1/2024", "7:00 AM"},
                                   true,
                                   {"2024-05-01T06:59:00+02:00", "2024-05-01T07:00:00+02:00",
                                    "2024-05-01T07:05:02+02:00", "2024-05-01T10:03:00+02:00",
                                    "2024-05-01T10:03:00+02:00", "2024-05-01T10:05:00+02:00"}},
                      ScenarioCase{"every 5 minutes, clock set back an hour",
                                   {stIncrement, itMinutes, 5, "5/1/2024", "7:00 AM"},
                                   true,
                                   {"2024-05-01T06:59:00+02:00", "2024-05-01T07:00:00+02:00",
                                    "2024-05-01T07:10:00+02:00", "2024-05-01T06:10:00+02:00",
                                    "2024-05-01T06:15:00+02:00", "2024-05-01T07:14:59+02:00",
                                    "2024-05-01T07:15:00+02:00"}},
                      ScenarioCase{"daily across the spring gap",
                                   {stIncrement, itDays, 1, "3/30/2024", "2:30 AM"},
                                   true,
                                   {"2024-03-30T02:00:00+01:00", "2024-03-30T02:30:00+01:00",
                                    "2024-03-31T01:59:00+01:00", "2024-03-31T03:00:00+02:00",
                                    "2024-04-01T02:30:00+02:00"}},
                      ScenarioCase{"daily across the autumn repeat",
                                   {stIncrement, itDays, 1, "10/26/2024", "2:30 AM"},
                                   true,
                                   {"2024-10-26T02:00:00+02:00", "2024-10-27T02:30:00+02:00",
                                    "2024-10-27T02:30:00+01:00", "2024-10-28T02:30:00+01:00"}},
                      ScenarioCase{"hourly, the clock jumps a day ahead",
                                   {stIncrement, itHours, 1, "5/1/2024", "8:00 AM"},
                                   true,
                                   {"2024-05-01T07:00:00+02:00", "2024-05-01T08:00:00+02:00",
                                    "2024-05-02T08:30:00+02:00", "2024-05-02T09:00:00+02:00"}},
                      ScenarioCase{"day 41 stays unarmed and is logged once",
                                   {stSet, itMinutes, 0, "5/41/2024", "8:00 AM"},
                                   true,
                                   {"2024-05-01T07:00:00+02:00", "2024-05-01T07:30:00+02:00",
                                    "2024-05-01T06:00:00+02:00", "2024-06-01T00:00:00+02:00"}},
                      ScenarioCase{"disabled raises nothing",
                                   {stIncrement, itMinutes, 1, "5/1/2024", "7:00 AM"},
                                   false,
                                   {"2024-05-01T07:00:00+02:00", "2024-05-01T07:01:00+02:00",
                                    "2024-05-01T09:00:00+02:00"}}),
    RowNameOfWhat());

// Starts at 7:00 Berlin time, ahead of the schedules most tests use, and records the keys in the
// order they are raised.
class ScheduleQueueTest : public ::testing::Test {
protected:
    FakeClock clock{At("2024-05-01T07:00:00+02:00")};
    ScheduleQueue queue{clock, kBerlin};
    std::vector<ScheduleQueue::Key> fired;

    void SetUp() override {
        queue.ScheduledEvent = [this](ScheduleQueue::Key key) { fired.push_back(key); };
    }
    // A single run on the day the fixture clock starts, so only the time differs between entries.
    static ScheduleFields SetAt(const char* time) {
        return {stSet, itMinutes, 0, "5/1/2024", time};
    }
    // The clock has to move first, since CheckDue judges by the clock's present moment. Calling it
    // directly spares these tests the wait for the event loop.
    void advanceTo(const char* iso) {
        clock.Set(At(iso));
        queue.CheckDue();
    }
};

// A handler learns the moment raised, however late: a timer that fired
// late is told apart from one on time.
TEST_F(ScheduleQueueTest, TheHandlerLearnsTheMomentItWasRaisedFor) {
    std::vector<QDateTime> moments;
    queue.ScheduledEvent = [&](ScheduleQueue::Key key) {
        // LastFired must already hold the moment while the handler runs; were it set afterwards,
        // this would dereference an empty value on the first event.
        moments.push_back(*queue.LastFired(key));
    };
    queue.Set(1, {stIncrement, itHours, 1, "5/1/2024", "8:00 AM"}, true);
    EXPECT_FALSE(queue.LastFired(1));
    advanceTo("2024-05-01T10:30:00+02:00");
    ASSERT_EQ(moments.size(), 1u) << "once, however late";
    // The look at 10:30 raises the 8:00 event. Those of 9:00 and 10:00 are passed over, and the
    // next due moment is the following full hour, 11:00, not one hour after the late look.
    EXPECT_EQ(moments[0], At("2024-05-01T08:00:00+02:00"));
    EXPECT_EQ(*queue.NextDue(1), At("2024-05-01T11:00:00+02:00"));
}

// A single moment of its own (a retry): raised once, at once when it has
// passed already, and never again.
TEST_F(ScheduleQueueTest, AOnceEntryIsRaisedOnce) {
    queue.SetOnce(2, At("2024-05-01T07:05:00+02:00"));
    // An hour before the clock's 7:00, so this moment has passed when it is set. It waits for a
    // look all the same: nothing is raised inside SetOnce.
    queue.SetOnce(3, At("2024-05-01T06:00:00+02:00"));
    EXPECT_EQ(queue.CheckDelay(), 0) << "a passed moment is due at the next look";
    advanceTo("2024-05-01T07:00:01+02:00");
    EXPECT_EQ(fired, std::vector<ScheduleQueue::Key>{3});
    advanceTo("2024-05-01T07:05:00+02:00");
    // A look long after the moment must not raise key 2 a second time.
    advanceTo("2024-05-01T09:00:00+02:00");
    EXPECT_EQ(fired, (std::vector<ScheduleQueue::Key>{3, 2}));
    EXPECT_FALSE(queue.NextDue(2));
}

TEST_F(ScheduleQueueTest, DueEntriesFireEarliestFirstThenInArmingOrder) {
    // The keys are armed out of numeric order on purpose, so that arming order (5, 3, 8) can be
    // told from key order (3, 5, 8).
    for (const ScheduleQueue::Key key : {5, 3, 8})
        queue.Set(key, SetAt("8:00 AM"), true);
    queue.Set(4, SetAt("7:30 AM"), true);
    queue.Set(6, SetAt("9:00 AM"), true);
    // The nearest entry is 30 minutes away, yet the wait is capped. With regular looks a changed
    // system clock is noticed in bounded time.
    EXPECT_EQ(queue.CheckDelay(), ScheduleQueue::kMaxCheckDelayMs);
    advanceTo("2024-05-01T08:00:00+02:00");
    // Key 4 was armed after these three but was due at 7:30, so the due moment decides first and
    // the arming order only among equals.
    EXPECT_EQ(fired, (std::vector<ScheduleQueue::Key>{4, 5, 3, 8}));
    EXPECT_EQ(queue.CheckDelay(), ScheduleQueue::kMaxCheckDelayMs);
    advanceTo("2024-05-01T08:59:59+02:00");
    // Below the cap the delay is the exact remainder: from 8:59:59 to 9:00 is 1000 milliseconds.
    EXPECT_EQ(queue.CheckDelay(), 1000);
}

TEST_F(ScheduleQueueTest, ReconfiguredAndRemovedEntriesKeepNoOldMoment) {
    queue.Set(1, SetAt("8:00 AM"), true);
    queue.Set(2, SetAt("8:00 AM"), true);
    queue.Set(1, SetAt("8:30 AM"), true); // reloaded with another time
    queue.Remove(2);
    queue.Set(3, SetAt("8:00 AM"), true);
    queue.Set(3, SetAt("8:00 AM"), false); // disabled
    advanceTo("2024-05-01T08:00:00+02:00");
    // All three keys once had 8:00 as their moment. Replacing, removing and disabling must each
    // withdraw it, or one of them would fire here.
    EXPECT_TRUE(fired.empty());
    advanceTo("2024-05-01T08:30:00+02:00");
    EXPECT_EQ(fired, std::vector<ScheduleQueue::Key>{1});
    // The moment 8:30 equals the clock's present, so an entry that had forgotten its last run
    // would fire again at the next look.
    queue.Set(1, SetAt("8:30 AM"), true); // reloaded after it ran: not again
    advanceTo("2024-05-01T08:31:00+02:00");
    EXPECT_EQ(fired.size(), 1u);
    // Keys 1 and 3 remain. An entry that has finished or is disabled still counts; only the
    // removed key 2 is gone.
    EXPECT_EQ(queue.Count(), 2u);
    queue.Clear();
    // With no entry left there is nothing to wait for, which -1 tells apart from 0, meaning due
    // now.
    EXPECT_EQ(queue.CheckDelay(), -1);
}

// A batch (a whole load) arms every entry as single Sets would, the
// reloaded entry that already ran included.
TEST_F(ScheduleQueueTest, BatchArmsAsSingleSetsDo) {
    // The comparison queue has a clock of its own, which must be moved to the same moments by hand
    // because advanceTo serves only the fixture's queue.
    FakeClock otherClock{At("2024-05-01T07:00:00+02:00")};
    ScheduleQueue single{otherClock, kBerlin};
    const ScheduleFields every5{stIncrement, itMinutes, 5, "5/1/2024", "7:00 AM"};
    // Key 1 is armed in both queues and then run at 7:00, so that the load below meets one entry
    // with a past and others without.
    for (ScheduleQueue* q : {&queue, &single})
        q->Set(1, every5, true);
    advanceTo("2024-05-01T07:00:00+02:00");
    otherClock.Set(At("2024-05-01T07:00:00+02:00"));
    single.CheckDue();
    {
        // The block ends the batch before the queues are compared, so whatever its destructor
        // finishes is included in the results.
        const ScheduleQueue::Batch batch(queue);
        for (const ScheduleQueue::Key key : {1, 2, 3})
            queue.Set(key, every5, true);
        queue.Set(4, SetAt("7:00 AM"), true);
    }
    for (const ScheduleQueue::Key key : {1, 2, 3})
        single.Set(key, every5, true);
    single.Set(4, SetAt("7:00 AM"), true);
    for (const ScheduleQueue::Key key : {1, 2, 3, 4})
        EXPECT_EQ(queue.NextDue(key), single.NextDue(key)) << key;
    // Both keys have the same schedule and the clock stands at 7:00. Key 1 has had that run and
    // moves on to 7:05, while the newly added key 2 is still due at 7:00, which also makes the
    // delay 0.
    EXPECT_EQ(*queue.NextDue(1), At("2024-05-01T07:05:00+02:00")) << "ran at 7:00 already";
    EXPECT_EQ(*queue.NextDue(2), At("2024-05-01T07:00:00+02:00"));
    EXPECT_EQ(queue.CheckDelay(), 0);
}

// The real wait: a due entry is raised through the event loop, never inside
// Set, and a handler may release the queue.
TEST_F(ScheduleQueueTest, EventsArriveThroughTheEventLoopOnly) {
    // Set before arming, so the entry is due the moment it is added. Only then does the empty list
    // below prove that Set does not call the handler itself.
    clock.Set(At("2024-05-01T08:00:00+02:00"));
    queue.Set(1, SetAt("8:00 AM"), true);
    EXPECT_TRUE(fired.empty());
    // The bounded number of rounds lets a missing event fail the test instead of hanging it.
    for (int i = 0; i < 100 && fired.empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(fired, std::vector<ScheduleQueue::Key>{1});
}

TEST(ScheduleQueue, HandlerMayReleaseTheQueue) {
    FakeClock clock(At("2024-05-01T08:00:00+02:00"));
    auto queue = std::make_unique<ScheduleQueue>(clock, kBerlin);
    int fired = 0;
    queue->ScheduledEvent = [&](ScheduleQueue::Key) {
        // Counts before the release: the reset destroys the queue together with its handler
        // member, and this lambda's captures may go with it.
        ++fired;
        queue.reset();
    };
    // Both entries are due at once, so the second is still pending when the handler for the first
    // destroys the queue. It must not be raised, nor may the queue touch its own members after the
    // handler returns.
    for (const ScheduleQueue::Key key : {1, 2})
        queue->Set(key, {stSet, itMinutes, 0, "5/1/2024", "8:00 AM"}, true);
    for (int i = 0; i < 100 && !fired; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // Gives a leftover wake-up of the destroyed queue the chance to run before the count is
    // checked.
    PumpMessages();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(queue, nullptr);
}

} // namespace
} // namespace cronsage
