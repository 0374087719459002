// The rules around every run of the service, in-process under a fake clock:
// moments missed while it was stopped or its timer fired late (recorded once
// per gap, made up once when asked, in due order), one run at a time per
// operation, retries, and the desktop notification of a failure streak.
#include "service/WindowsService.h"
#include "service/clsOperationList.h"
#include "service/clsRunPolicy.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/clsInstanceLock.h"
#include "shared/modOperationRow.h"
#include "shared/modRunHistory.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <QTimeZone>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cronsage {
namespace {

// The texts end in Z, so the moments are UTC whatever the machine's zone. A malformed text gives
// an invalid QDateTime instead of an error.
QDateTime At(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

constexpr const char* kHourly = "*-*-* *:00:00 UTC";
constexpr int kRaiseLine = 8; // the line of "Err.Raise 53" in Bad

class RunPolicyTest : public ::testing::Test {
protected:
    // Every procedure writes its tag before it does anything else, so the lines of probe.txt count
    // the runs begun, failed ones included. Flaky works on each third call: `tries` is global to
    // the script, so calls 1 and 2 raise the error, 3 works and 4 raises it again. Hold loops
    // until release.txt exists, which lets a test decide when the run ends.
    void SetUp() override {
        const std::string probe = folder.path() + "probe.txt";
        const std::string release = folder.path() + "release.txt";
        // Bad's Err.Raise is line kRaiseLine.
        const std::string script =
            "Dim tries\r\n"
            "Sub Probe(tag)\r\n"
            "  Dim f: Set f = CreateObject(\"Scripting.FileSystemObject\").OpenTextFile(\"" +
            probe +
            "\", 8, True)\r\n"
            "  f.WriteLine tag: f.Close\r\n"
            "End Sub\r\n"
            "Sub Bad(tag)\r\n"
            "  Probe tag\r\n"
            "  Err.Raise 53\r\n"
            "End Sub\r\n"
            "Sub Flaky(tag)\r\n"
            "  Probe tag\r\n"
            "  tries = tries + 1\r\n"
            "  If tries Mod 3 <> 0 Then Err.Raise 53\r\n"
            "End Sub\r\n"
            "Sub Hold(tag)\r\n"
            "  Probe tag\r\n"
            "  Dim fso: Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
            "  Do While Not fso.FileExists(\"" +
            release +
            "\"): Loop\r\n"
            "End Sub\r\n";
        EXPECT_TRUE(db.dbQuery(
            "UPDATE Settings SET Language = 'VBScript', VBScriptText = ? WHERE ID = 1;", {script}));
        // Bounds Hold at 20 seconds should release.txt never appear. It is written here, before
        // Start() creates the service.
        folder.writeConfig("RunTimeLimit = 20\n");
    }

    // An empty calendar stores ScheduleType 0 and a NULL calendar, for operations a test runs by
    // request; otherwise the type is 3 and the calendar text gives the moments. The name is also
    // the parameter handed to the procedure, so it is what appears in probe.txt.
    std::int64_t Add(const std::string& name, const std::string& procedure,
                     const std::string& calendar, int missedRuns = kMissedSkip, int retries = 0,
                     int delayMinutes = 0) {
        EXPECT_TRUE(db.dbQuery(
            "INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
            "IncrementInterval, Enabled, Calendar, MissedRuns, RetryCount, "
            "RetryDelayMinutes) VALUES (?, ?, ?, 0, 0, 1, ?, ?, ?, ?);",
            {name, procedure, calendar.empty() ? 0 : 3,
             calendar.empty() ? DbValue() : DbValue(calendar), missedRuns, retries, delayMinutes}));
        const auto id = db.lastInsertRowId();
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                       "VALUES (?, 1, 3, ?);",
                       {id, name}));
        return id;
    }

    // Starts the service as a new process would, on the same folder and clock. The notifier is set
    // before InitializeService() so that notes made during initialization are caught too. The
    // timer is switched off, which leaves every later pass to the test, and the closing
    // ProcessMessages() carries out the make-ups asked for at the start. InitializeService()
    // returns false when it succeeded.
    WindowsService& Start() {
        service.reset();
        service.emplace(folder.path(), clock);
        service->SetNotifier([this](const std::string& summary, const std::string& body) {
            notes.push_back(summary + ": " + body);
            return true;
        });
        EXPECT_FALSE(service->InitializeService());
        service->ServiceTimer.SetEnabled(false);
        service->ProcessMessages();
        return *service;
    }

    // Does nothing if no service is there. Afterwards `service` is empty, so RunNow() and
    // AdvanceTo() need another Start() first.
    void Stop() {
        if (service) service->TerminateService();
        service.reset();
    }

    // Only queues the request; nothing runs until ProcessMessages(). That lets a test have two
    // requests waiting at once.
    void Post(std::int64_t id) {
        EXPECT_TRUE(settings.Message(kServiceReceiver,
                                     std::string(kVerbStartOperation) + ":" + std::to_string(id)));
    }

    void RunNow(std::int64_t id) {
        Post(id);
        service->ProcessMessages();
    }

    // The clock moves on and the schedules look, as their timer would.
    void AdvanceTo(const char* iso) {
        clock.Set(At(iso));
        // Both checks read the clock, so it is set before them, and the messages come last so that
        // the runs they ask for happen within this call. The clock jumps straight to the new time:
        // hourly moments in between are not visited one by one, which is how a late timer is
        // imitated.
        service->Operations()->Schedule().CheckDue();
        service->Policy()->Retries().CheckDue();
        service->ProcessMessages();
    }

    // The tags in the order the runs began. Before the first run there is no file, and the result
    // is empty.
    std::vector<std::string> Probes() const {
        std::ifstream in(folder.path() + "probe.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The operation's history, oldest first.
    std::vector<RunRecord> History(std::int64_t id) {
        // ReadRunHistory() puts the newest run first, so the rows are turned round here and the
        // tests can list outcomes in the order they happened.
        auto runs = ReadRunHistory(db, id);
        return {runs.rbegin(), runs.rend()};
    }

    static std::vector<RunOutcome> Outcomes(const std::vector<RunRecord>& runs) {
        std::vector<RunOutcome> outcomes;
        for (const auto& run : runs)
            outcomes.push_back(ClassifyRun(run));
        return outcomes;
    }

    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};
    ScopedScriptedMessageBox boxes;
    // Half a minute before the first hourly moment, so that 09:00 is still ahead when a test first
    // starts the service. Declared before `service`, which keeps reading it after each Set() and
    // so must not outlive it.
    FakeClock clock{At("2030-01-15T08:59:30Z")};
    std::optional<WindowsService> service;
    std::vector<std::string> notes;
};

// Downtime across one and many moments, with either choice.
struct DowntimeRow {
    const char* name;
    int missedRuns;
    const char* restart;
    // The hourly moments from 09:00 up to `restart`. Until 11:30 the same day these are 09:00,
    // 10:00 and 11:00, so 3; until 11:30 the next day 24 more, so 27.
    int moments;
    const char* last;
};

class DowntimeTest : public RunPolicyTest, public ::testing::WithParamInterface<DowntimeRow> {};

// The first start and stop happen at 08:59:30 and leave the schedule known with nothing missed.
// The clock then jumps to `restart`, so the second start finds the moments that passed while no
// service was there.
TEST_P(DowntimeTest, OneRowPerGapAndAtMostOneRun) {
    const DowntimeRow& row = GetParam();
    const auto id = Add("Report", "Probe", kHourly, row.missedRuns);
    Start();
    Stop();
    clock.Set(At(row.restart));
    Start();

    const auto runs = History(id);
    const bool makeUp = row.missedRuns == kMissedRunOnce;
    ASSERT_EQ(runs.size(), makeUp ? 2u : 1u);
    EXPECT_EQ(ClassifyRun(runs[0]), RunOutcome::Missed);
    // The service words the times in the machine's own zone, so the expected text is built with
    // that zone too and not written out.
    EXPECT_EQ(runs[0].description,
              MissedDescription(row.moments, At("2030-01-15T09:00:00Z"), At(row.last), false,
                                kMissedServiceStopped, QTimeZone::systemTimeZone()));
    // A missed row stands for the whole gap: its start and end are the first and last missed
    // moments, not the times of a run. For a single moment both are 09:00.
    EXPECT_EQ(runs[0].started, At("2030-01-15T09:00:00Z"));
    EXPECT_EQ(runs[0].ended, At(row.last));
    if (makeUp) {
        EXPECT_EQ(ClassifyRun(runs[1]), RunOutcome::Late);
        // The make-up carries the time it really ran, not the moment it makes up for.
        EXPECT_EQ(runs[1].started, At(row.restart));
    }
    EXPECT_EQ(Probes().size(), makeUp ? 1u : 0u);
    // Skipped gaps tell the user once, with the row's words.
    if (makeUp)
        EXPECT_TRUE(notes.empty());
    else
        EXPECT_EQ(notes, std::vector<std::string>{"Cronsage: 'Report': " + runs[0].description});

    // Started again with no moment passed: nothing is recorded or run twice.
    Stop();
    Start();
    // The clock has not moved since the last start, so a gap already recorded must not be found
    // again.
    EXPECT_EQ(History(id).size(), runs.size());
    EXPECT_EQ(Probes().size(), makeUp ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, DowntimeTest,
    ::testing::Values(DowntimeRow{"OneMomentSkipped", kMissedSkip, "2030-01-15T09:30:00Z", 1,
                                  "2030-01-15T09:00:00Z"},
                      DowntimeRow{"OneMomentRunOnce", kMissedRunOnce, "2030-01-15T09:30:00Z", 1,
                                  "2030-01-15T09:00:00Z"},
                      DowntimeRow{"ManyMomentsSkipped", kMissedSkip, "2030-01-15T11:30:00Z", 3,
                                  "2030-01-15T11:00:00Z"},
                      DowntimeRow{"ManyMomentsRunOnce", kMissedRunOnce, "2030-01-16T11:30:00Z", 27,
                                  "2030-01-16T11:00:00Z"}),
    [](const auto& row) { return std::string(row.param.name); });

// Fixed to UTC, so the texts can be written out in full. The three cases cover a gap within one
// day, where the end shows only its time; a single moment, with "at" and "1 run"; and a gap over
// midnight, where both ends carry their date. The `true` in the last one adds "more than" to the
// count.
TEST_F(RunPolicyTest, MissedMomentsSayHowManyAndWhen) {
    EXPECT_EQ(MissedDescription(3, At("2027-01-04T09:00:00Z"), At("2027-01-04T11:00:00Z"), false,
                                kMissedServiceStopped, QTimeZone::utc()),
              "Missed 3 runs between 2027-01-04 09:00 and 11:00: the service was not running");
    EXPECT_EQ(MissedDescription(1, At("2027-01-04T09:00:00Z"), At("2027-01-04T09:00:00Z"), false,
                                kMissedServiceStopped, QTimeZone::utc()),
              "Missed 1 run at 2027-01-04 09:00: the service was not running");
    EXPECT_EQ(MissedDescription(26, At("2027-01-04T09:00:00Z"), At("2027-01-05T10:00:00Z"), true,
                                "why", QTimeZone::utc()),
              "Missed more than 26 runs between 2027-01-04 09:00 and 2027-01-05 10:00: why");
}

// After a long stop, every operation makes up once, in the order its
// moments came, whatever the order of the IDs.
TEST_F(RunPolicyTest, MakeUpsRunOneAfterAnotherInDueOrder) {
    // Added first, so Half has the lower ID but the later moment. Running by ID would give Half,
    // Full and fail the check below.
    const auto half = Add("Half", "Probe", "*-*-* 09:30:00 UTC", kMissedRunOnce);
    const auto full = Add("Full", "Probe", "*-*-* 09:00:00 UTC", kMissedRunOnce);
    Start();
    Stop();
    clock.Set(At("2030-01-15T10:00:00Z"));
    Start();
    EXPECT_EQ(Probes(), (std::vector<std::string>{"Full", "Half"}));
    EXPECT_EQ(Outcomes(History(half)), (std::vector{RunOutcome::Missed, RunOutcome::Late}));
    EXPECT_EQ(Outcomes(History(full)), (std::vector{RunOutcome::Missed, RunOutcome::Late}));
}

// A disabled operation misses nothing; enabled again, its moments count from
// its reload on.
TEST_F(RunPolicyTest, ADisabledOperationMissesNothing) {
    const auto id = Add("Report", "Probe", kHourly, kMissedRunOnce);
    // Disabled before the first start, so the service never sees it enabled. Had it been enabled,
    // the restart at 11:30 would leave a missed and a late row, as in the downtime tests.
    EXPECT_TRUE(db.dbQuery("UPDATE Operations SET Enabled = 0 WHERE ID = ?;", {id}));
    Start();
    Stop();
    clock.Set(At("2030-01-15T11:30:00Z"));
    Start();
    EXPECT_TRUE(History(id).empty());
}

struct LateRow {
    const char* name;
    int missedRuns;
    // The time at which the schedule is looked at again, with the service running throughout.
    const char* fired;
    std::vector<RunOutcome> outcomes;
    const char* next; // the moment after
};

class LateTimerTest : public RunPolicyTest, public ::testing::WithParamInterface<LateRow> {};

// At 09:00:30 the 09:00 moment is 30 seconds old and runs as if on time. At 11:30 three moments
// have passed, and even the latest is 30 minutes old, so they are recorded as one missed row,
// followed by a single late run if the operation asks for it.
TEST_P(LateTimerTest, MoreThanAMinuteLateIsMissed) {
    const LateRow& row = GetParam();
    const auto id = Add("Report", "Probe", kHourly, row.missedRuns);
    Start();
    AdvanceTo(row.fired);
    const auto runs = History(id);
    EXPECT_EQ(Outcomes(runs), row.outcomes);
    if (!runs.empty() && ClassifyRun(runs[0]) == RunOutcome::Missed) {
        EXPECT_EQ(runs[0].description,
                  MissedDescription(3, At("2030-01-15T09:00:00Z"), At("2030-01-15T11:00:00Z"),
                                    false, kMissedTimerLate, QTimeZone::systemTimeZone()));
    }
    // The next moment runs on time again.
    AdvanceTo(row.next);
    // Ok and not Late: the lateness of one check must not carry over to the next moment. The size
    // shows that this moment added exactly one row.
    EXPECT_EQ(ClassifyRun(History(id).back()), RunOutcome::Ok);
    EXPECT_EQ(History(id).size(), row.outcomes.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Timers, LateTimerTest,
                         ::testing::Values(LateRow{"OnTime",
                                                   kMissedSkip,
                                                   "2030-01-15T09:00:30Z",
                                                   {RunOutcome::Ok},
                                                   "2030-01-15T10:00:00Z"},
                                           LateRow{"LateSkipped",
                                                   kMissedSkip,
                                                   "2030-01-15T11:30:00Z",
                                                   {RunOutcome::Missed},
                                                   "2030-01-15T12:00:00Z"},
                                           LateRow{"LateRunOnce",
                                                   kMissedRunOnce,
                                                   "2030-01-15T11:30:00Z",
                                                   {RunOutcome::Missed, RunOutcome::Late},
                                                   "2030-01-15T12:00:00Z"}),
                         [](const auto& row) { return std::string(row.param.name); });

// Both requests are in the queue before the pass begins. The first runs, and the second leaves a
// row that says why it did not, so a request is not dropped without a trace.
TEST_F(RunPolicyTest, ARequestWhileOneWaitsIsSkipped) {
    const auto id = Add("Report", "Probe", "");
    Start();
    Post(id);
    Post(id);
    service->ProcessMessages();
    const auto runs = History(id);
    EXPECT_EQ(Outcomes(runs), (std::vector{RunOutcome::Ok, RunOutcome::Skipped}));
    EXPECT_EQ(runs[1].description, kSkippedAlreadyWaiting);
    EXPECT_EQ(Probes().size(), 1u);
    // The skipped request is taken off the queue as well; otherwise a later pass would meet it
    // again.
    EXPECT_FALSE(settings.MessageWaiting(kServiceReceiver));
}

// A request and a due moment that come while the operation runs are
// recorded as skipped, not run after it.
TEST_F(RunPolicyTest, RequestsWhileItRunsAreSkipped) {
    const auto id = Add("Hold", "Hold", kHourly);
    Start();
    // Ten seconds before the 09:00 moment, so that the other thread can move the clock past it
    // while the run is still going.
    clock.Set(At("2030-01-15T08:59:50Z"));
    Post(id);
    // ProcessMessages() below does not return while Hold loops, so whatever happens during the run
    // has to come from a second thread. Hold writes its tag first, and that line is the sign that
    // the run has begun.
    std::thread other([&] {
        // Once the run has begun: another program asks again, and time passes
        // over the operation's own moment.
        while (Probes().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A connection of its own, as another program would have, instead of sharing `db` with the
        // main thread.
        clsDBConnection second(folder.path());
        EXPECT_TRUE(clsDBSettings(second).Message(
            kServiceReceiver, std::string(kVerbStartOperation) + ":" + std::to_string(id)));
        clock.Set(At("2030-01-15T09:00:30Z"));
        // Written last: as soon as the file exists the run may end, and both the request and the
        // clock's move must fall within it.
        std::ofstream(folder.path() + "release.txt") << "go\n";
    });
    service->ProcessMessages();
    other.join();
    // The clock already shows this time; the call makes the schedule look. The 09:00 moment is
    // only 30 seconds old and would otherwise run, but it fell within the run and is skipped.
    AdvanceTo("2030-01-15T09:00:30Z");
    const auto runs = History(id);
    EXPECT_EQ(Outcomes(runs),
              (std::vector{RunOutcome::Ok, RunOutcome::Skipped, RunOutcome::Skipped}));
    for (std::size_t i = 1; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].description, kSkippedStillRunning);
    EXPECT_EQ(Probes().size(), 1u);
    // Later requests run again.
    RunNow(id);
    EXPECT_EQ(Probes().size(), 2u);
}

// Three retries make four tries in all, 5 minutes apart. The first fails at 08:59:30, the second
// at 09:04:30, and the third works at 09:09:30, so the fourth is never needed.
TEST_F(RunPolicyTest, ARetryThatWorksEndsTheTriesWithoutAReport) {
    const auto id = Add("Flaky", "Flaky", "", kMissedSkip, 3, 5);
    Start();
    RunNow(id);
    ASSERT_TRUE(service->Policy()->RetryAt(id));
    EXPECT_EQ(*service->Policy()->RetryAt(id), At("2030-01-15T09:04:30Z"));
    // The moment is held by the running policy and stored in the database too; the stored one is
    // what a restarted service can go by.
    EXPECT_EQ(ReadDueStates(db)[id].retryAt, At("2030-01-15T09:04:30Z"));
    AdvanceTo("2030-01-15T09:04:29Z");
    EXPECT_EQ(Probes().size(), 1u) << "not before its moment";
    AdvanceTo("2030-01-15T09:04:30Z");
    AdvanceTo("2030-01-15T09:09:30Z");
    const auto runs = History(id);
    EXPECT_EQ(Outcomes(runs),
              (std::vector{RunOutcome::Retrying, RunOutcome::Retrying, RunOutcome::Ok}));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // `attempt` counts from 1, and `attempts` includes the first run: 1 + 3 retries = 4.
        EXPECT_EQ(runs[i].attempt, static_cast<int>(i) + 1);
        EXPECT_EQ(runs[i].attempts, 4);
    }
    EXPECT_EQ(RunNote(runs[1]), "try 2 of 4");
    EXPECT_TRUE(boxes->boxes.empty()) << "no try but the last reports";
    EXPECT_TRUE(notes.empty());
    // Success clears the waiting retry in both places; a stored moment left behind could start
    // another try after a restart.
    EXPECT_FALSE(service->Policy()->RetryAt(id));
    EXPECT_FALSE(ReadDueStates(db)[id].retryAt.isValid());
}

// Two retries a minute apart give tries at 08:59:30, 09:00:30 and 09:01:30. The first two are
// classed as Retrying because another follows; the third is Failed and brings the one message box
// and the one notification.
TEST_F(RunPolicyTest, WhenEveryTryFailsOnlyTheLastReports) {
    const auto id = Add("Bad", "Bad", "", kMissedSkip, 2, 1);
    Start();
    RunNow(id);
    AdvanceTo("2030-01-15T09:00:30Z");
    EXPECT_TRUE(boxes->boxes.empty());
    AdvanceTo("2030-01-15T09:01:30Z");
    EXPECT_EQ(Outcomes(History(id)),
              (std::vector{RunOutcome::Retrying, RunOutcome::Retrying, RunOutcome::Failed}));
    EXPECT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_FALSE(service->Policy()->RetryAt(id));
}

// A waiting retry outlives a restart of the service.
TEST_F(RunPolicyTest, AWaitingRetryIsKeptOverARestart) {
    const auto id = Add("Flaky", "Flaky", "", kMissedSkip, 3, 5);
    Start();
    RunNow(id);
    Stop();
    // The retry was due at 09:04:30, while the service was stopped. It is still made when the
    // service is back, more than five minutes late.
    clock.Set(At("2030-01-15T09:10:00Z"));
    Start();
    service->Policy()->Retries().CheckDue();
    service->ProcessMessages();
    const auto runs = History(id);
    ASSERT_EQ(runs.size(), 2u);
    // The count of tries goes on from before the restart instead of beginning again at 1.
    EXPECT_EQ(runs[1].attempt, 2);
}

// Without retries every failure is final. The second one belongs to the streak already told and
// stays silent; the success ends the streak with a note of its own, so the fourth run's failure
// counts as new and is told again.
TEST_F(RunPolicyTest, OneNotificationPerFailureStreak) {
    const auto id = Add("Disk report", "Flaky", "");
    Start();
    RunNow(id); // fails
    RunNow(id); // fails
    RunNow(id); // works
    RunNow(id); // fails
    const std::string failed =
        "Cronsage: 'Disk report' failed: 53 File not found, line " + std::to_string(kRaiseLine + 5);
    EXPECT_EQ(notes,
              (std::vector<std::string>{failed, "Cronsage: 'Disk report' works again", failed}));
}

// Bad raises 53 without a text of its own, so "File not found" is the standard description for
// that number.
TEST_F(RunPolicyTest, TheFailureTextNamesNumberDescriptionAndLine) {
    const auto id = Add("Disk report", "Bad", "");
    Start();
    RunNow(id);
    EXPECT_EQ(notes,
              std::vector<std::string>{"Cronsage: 'Disk report' failed: 53 File not found, line " +
                                       std::to_string(kRaiseLine)});
}

// Only this folder's manager takes the report over: one running for
// another folder changes nothing.
TEST_F(RunPolicyTest, OnlyThisFoldersManagerTakesTheReport) {
    const auto id = Add("Disk report", "Bad", "");
    TempAppFolder other;
    // The test plays the running manager by holding the lock file itself. Both locks are locals
    // and stay held until the test ends.
    clsInstanceLock elsewhere(other.path() + std::string(kManagerLockFile));
    ASSERT_EQ(elsewhere.state(), clsInstanceLock::State::Acquired);
    Start();
    RunNow(id);
    EXPECT_EQ(notes.size(), 1u) << "a manager of another folder is no manager of this one";

    // Drops the first half's note, so that the last check sees only what comes after the restart.
    notes.clear();
    Stop();
    clsInstanceLock here(folder.path() + std::string(kManagerLockFile));
    ASSERT_EQ(here.state(), clsInstanceLock::State::Acquired);
    Start();
    RunNow(id);
    EXPECT_TRUE(notes.empty()) << "this folder's manager shows the failure itself";
}

} // namespace
} // namespace cronsage
