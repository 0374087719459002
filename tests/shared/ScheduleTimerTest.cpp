/*
 * Drives ScheduleTimer with a clock that the tests set by hand, so a schedule hours or weeks away
 * is checked without waiting. Most cases configure the timer, move the clock and call CheckDue
 * directly, then read the event count, the log lines and NextDue. Two cases pump the Qt event loop
 * instead, because they test how the event is delivered. The last case runs IntervalTimer on the
 * real event loop and counts its ticks.
 */
#include "shared/ScheduleTimer.h"

#include "shared/IntervalTimer.h"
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

// Malformed text gives an invalid QDateTime rather than an error, so a typo in a test shows up
// later as a failed comparison. The offset in the text fixes the moment whatever zone the test
// machine is in.
QDateTime At(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// A timer on a fake clock in Berlin, counting its events and log lines.
class ScheduleTimerFixture : public ::testing::Test {
protected:
    FakeClock clock{At("2024-05-01T07:00:00+02:00")};
    // Must stay below clock: members are built in the order of declaration, and the timer is given
    // the clock when it is built.
    ScheduleTimer timer{clock, QTimeZone("Europe/Berlin")};
    int fired = 0;
    std::vector<std::string> log;

    void SetUp() override {
        timer.ScheduledEvent = [this] { ++fired; };
        timer.OnLog = [this](const std::string& line) { log.push_back(line); };
    }

    // The order the service uses: off, schedule, on.
    void configure(int type, int unit, std::int16_t interval, const char* date, const char* time) {
        // A test may configure twice, as LongWaitsAreCoveredInSteps does. Switching off first
        // keeps the timer from running on a mix of old and new values between the setters.
        timer.SetEnabled(false);
        timer.SetScheduleType(type);
        timer.SetIncrementType(unit);
        timer.SetIncrementInterval(interval);
        timer.SetExecuteDate(date);
        timer.SetExecuteTime(time);
        timer.SetEnabled(true);
    }

    void advanceTo(const char* iso) {
        clock.Set(At(iso));
        // Looking by hand lets the result be read on the next line, without running the event
        // loop.
        timer.CheckDue();
    }
};

TEST_F(ScheduleTimerFixture, SetScheduleFiresOnceAtItsMoment) {
    // An interval of 0 does no harm here because stSet names a single moment; the same 0 makes an
    // stIncrement schedule unusable, as the rows further down show.
    configure(stSet, itMinutes, 0, "5/1/2024", "8:00 AM");
    ASSERT_TRUE(timer.NextDue());
    EXPECT_EQ(*timer.NextDue(), At("2024-05-01T08:00:00+02:00"));
    // The looks come one second early, exactly on time and 30 seconds late. Reaching the moment is
    // enough to fire, and the late look finds the schedule already spent.
    advanceTo("2024-05-01T07:59:59+02:00");
    EXPECT_EQ(fired, 0);
    advanceTo("2024-05-01T08:00:00+02:00");
    EXPECT_EQ(fired, 1);
    advanceTo("2024-05-01T08:00:30+02:00");
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.NextDue());
}

TEST_F(ScheduleTimerFixture, PastSetScheduleNeverFires) {
    // The clock starts on 1 May at 07:00, so this moment is 23 hours gone when the timer is
    // enabled.
    configure(stSet, itMinutes, 0, "4/30/2024", "8:00 AM");
    EXPECT_FALSE(timer.NextDue());
    advanceTo("2024-05-02T08:00:00+02:00");
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(log.empty()); // a past moment is no fault
}

TEST_F(ScheduleTimerFixture, IncrementFiresOnGridWithoutBurst) {
    configure(stIncrement, itMinutes, 5, "5/1/2024", "7:00 AM");
    // The first grid point equals the clock's starting moment and still counts as due.
    advanceTo("2024-05-01T07:00:00+02:00");
    EXPECT_EQ(fired, 1);
    advanceTo("2024-05-01T07:05:02+02:00"); // late look
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(*timer.NextDue(), At("2024-05-01T07:10:00+02:00")); // no drift
    advanceTo("2024-05-01T10:03:00+02:00");                       // hours asleep: one run, not 35
    // The grid points from 07:10 to 10:00 span 170 minutes, which makes 35 with both ends counted.
    // They collapse into one event, and the next due moment is the first point after 10:03.
    EXPECT_EQ(fired, 3);
    timer.CheckDue();
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(*timer.NextDue(), At("2024-05-01T10:05:00+02:00"));
}

TEST_F(ScheduleTimerFixture, DisablingTakesEffectAtOnceAndMissedRunsAreNotMadeUp) {
    configure(stIncrement, itHours, 1, "5/1/2024", "8:00 AM");
    // Only the clock moves here. The 08:00 run is due but nothing has looked yet, so switching off
    // must still cancel it.
    clock.Set(At("2024-05-01T08:00:00+02:00"));
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    timer.CheckDue();
    EXPECT_EQ(fired, 0);
    // -1 stands for no further look planned.
    EXPECT_EQ(timer.CheckDelay(), -1);
    // The points at 08:00, 09:00 and 10:00 have passed while the timer was off, so enabling it
    // arms 11:00 and fires nothing.
    clock.Set(At("2024-05-01T10:30:00+02:00"));
    timer.SetEnabled(true);
    timer.CheckDue();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(*timer.NextDue(), At("2024-05-01T11:00:00+02:00"));
}

TEST_F(ScheduleTimerFixture, ClockSetBackDoesNotRepeatARun) {
    configure(stSet, itMinutes, 0, "5/1/2024", "8:00 AM");
    advanceTo("2024-05-01T08:00:10+02:00");
    EXPECT_EQ(fired, 1);
    // Going back before the moment and then reaching it again must not re-arm a schedule that has
    // run.
    advanceTo("2024-05-01T07:30:00+02:00");
    advanceTo("2024-05-01T08:00:00+02:00");
    EXPECT_EQ(fired, 1);
}

TEST_F(ScheduleTimerFixture, ClockJumpAheadIsNoticedAtTheNextLook) {
    configure(stSet, itMinutes, 0, "5/1/2024", "9:00 AM");
    // The moment is two hours off, but the delay is capped. That cap is what bounds how late a
    // jump of the clock can be noticed.
    EXPECT_EQ(timer.CheckDelay(), ScheduleTimer::kMaxCheckDelayMs);
    advanceTo("2024-05-01T09:30:00+02:00"); // resumed from suspend
    EXPECT_EQ(fired, 1);
}

TEST_F(ScheduleTimerFixture, LongWaitsAreCoveredInSteps) {
    // The largest 16-bit interval, in days, must not upset the delay; the first run is 24 hours
    // away, so the cap applies. The second schedule is 20 seconds away, below the cap, and gives
    // the exact wait.
    configure(stIncrement, itDays, 32767, "5/2/2024", "7:00 AM");
    EXPECT_EQ(timer.CheckDelay(), ScheduleTimer::kMaxCheckDelayMs);
    configure(stSet, itMinutes, 0, "5/1/2024", "7:00:20 AM");
    EXPECT_EQ(timer.CheckDelay(), 20000);
}

// A schedule that can be enabled but gives no moment to run at, with a piece of the log line it
// should cause.
struct UnusableCase {
    const char* what;
    int type, unit;
    std::int16_t interval;
    const char* date;
    const char* time;
    const char* logged; // nullptr: nothing to log
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UnusableCase.
void PrintTo(const UnusableCase& row, std::ostream* os) {
    *os << row.what;
}

class ScheduleTimerUnusable : public ScheduleTimerFixture,
                              public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(ScheduleTimerUnusable, StaysUnarmedAndIsLoggedOnce) {
    const UnusableCase& c = GetParam();
    configure(c.type, c.unit, c.interval, c.date, c.time);
    // Looking twice shows that the complaint is not repeated with each look.
    timer.CheckDue();
    timer.CheckDue();
    // Enabled tells the state of the switch, not whether a run is planned; NextDue tells that.
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.NextDue());
    if (c.logged == nullptr) {
        EXPECT_TRUE(log.empty());
    } else {
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(c.logged), std::string::npos) << log[0];
    }
    advanceTo("2024-06-01T00:00:00+02:00");
    EXPECT_EQ(fired, 0);
}

// For a bad date or time the expected piece includes the quotation marks, so the log must show the
// text exactly as it was given.
INSTANTIATE_TEST_SUITE_P(Schedules, ScheduleTimerUnusable,
                         ::testing::Values(UnusableCase{"manual", stManual, itMinutes, 5,
                                                        "5/1/2024", "8:00 AM", nullptr},
                                           UnusableCase{"interval zero", stIncrement, itMinutes, 0,
                                                        "5/1/2024", "8:00 AM", "interval"},
                                           UnusableCase{"negative interval", stIncrement, itMinutes,
                                                        -1, "5/1/2024", "8:00 AM", "interval"},
                                           UnusableCase{"day 41", stSet, itMinutes, 0, "5/41/2024",
                                                        "8:00 AM", "\"5/41/2024\""},
                                           UnusableCase{"time in words", stSet, itMinutes, 0,
                                                        "5/1/2024", "8 o'clock", "\"8 o'clock\""}),
                         RowNameOfWhat());

TEST_F(ScheduleTimerFixture, EventsArriveThroughTheEventLoopOnly) {
    // The clock already stands at the due moment before the timer is configured, and CheckDue is
    // not called, so the event can come from the event loop alone.
    clock.Set(At("2024-05-01T08:00:00+02:00"));
    configure(stSet, itMinutes, 0, "5/1/2024", "8:00 AM");
    EXPECT_EQ(fired, 0); // due now, yet never inside a setter
    PumpMessages();
    EXPECT_EQ(fired, 1);
}

TEST(ScheduleTimer, HandlerMayReleaseItsTimer) {
    FakeClock clock(At("2024-05-01T08:00:00+02:00"));
    auto timer = std::make_unique<ScheduleTimer>(clock, QTimeZone("Europe/Berlin"));
    int fired = 0;
    timer->ScheduledEvent = [&] {
        ++fired;
        // Destroys the timer while its own event is being delivered. It is the handler's last
        // statement, and the timer must not touch its members once the handler returns.
        timer.reset();
    };
    timer->SetScheduleType(stSet);
    timer->SetExecuteDate("5/1/2024");
    timer->SetExecuteTime("8:00 AM");
    timer->SetEnabled(true);
    PumpMessages();
    // A second round would bring out an event still queued for the released timer.
    PumpMessages();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timer, nullptr);
}

TEST(IntervalTimer, TicksOnlyWhileEnabled) {
    IntervalTimer timer;
    int ticks = 0;
    timer.OnTicking = [&] { ++ticks; };
    timer.SetInterval(1);
    EXPECT_FALSE(timer.Enabled());
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1);
    // The 1000 rounds keep the loop finite when other events keep arriving but no ticks do.
    for (int i = 0; i < 1000 && ticks < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_GE(ticks, 3);
    timer.SetEnabled(false);
    // Taken after switching off, so a tick still waiting in the queue would raise the count during
    // the pumps below and fail the test.
    const int stopped = ticks;
    for (int i = 0; i < 5; ++i)
        PumpMessages();
    EXPECT_EQ(ticks, stopped);
}

} // namespace
} // namespace cronsage
