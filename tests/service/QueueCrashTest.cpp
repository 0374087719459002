// The service's queue under kill -9 and stop: thousands of start requests
// are queued, the real CronsageSvc is ended at random moments during its
// pass, and afterwards every request has either run exactly once (its run on
// record, finished or interrupted) or is still queued.
#include "shared/MessageVocabulary.h"
#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"
#include "shared/modRunHistory.h"
#include "shared/modServiceControl.h"
#include "tests/support/TempAppFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace cronsage {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls every 10 ms and returns false once the timeout has passed. `done` is asked before the
// deadline is looked at, so it runs at least once, and a condition that comes true during the last
// sleep still counts. It runs on the caller's thread, so it may use the fixture's connection.
template <typename Predicate>
bool WaitFor(Predicate done, std::chrono::milliseconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Each run appends its operation's tag to the probe file.
constexpr const char* kProbe = R"(
function Probe(tag) {
    var f = new ActiveXObject("Scripting.FileSystemObject").OpenTextFile(PROBE_FILE, 8, true);
    f.WriteLine(tag);
    f.Close();
}
)";

class QueueCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string program = folder.path() + std::string(kServiceProgram);
        std::error_code ec;
        // A hard link spares copying the binary for each test, but it cannot cross file systems.
        // In that case the copy takes over; it gets no error code, so a failure there throws and
        // fails the test.
        fs::create_hard_link(CRONSAGE_SERVICE_BINARY, program, ec);
        if (ec) fs::copy_file(CRONSAGE_SERVICE_BINARY, program);
        EXPECT_TRUE(
            db.dbQuery("UPDATE Settings SET Language = 'JScript', JScriptText = ? WHERE ID = 1;",
                       {"var PROBE_FILE = \"" + probeFile() + "\";\n" + kProbe}));
    }
    // Catches a service left running when a failed ASSERT ends the test body early. The members
    // are destroyed only after this, so the folder still exists while the service stops.
    void TearDown() override {
        if (ServiceProcessId(folder.path()) > 0)
            ControlService(ServiceCommand::Stop, folder.path(), kDirect);
    }

    // `count` operations, each asked to start once, in one unit.
    void Queue(int count) {
        Transaction unit(db.database());
        ASSERT_TRUE(unit.begin(TransactionMode::Immediate));
        for (int i = 1; i <= count; ++i) {
            EXPECT_TRUE(
                db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                           "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                           "(?, 'Probe', 0, 0, 1, '1/1/2030', '9:00 AM', 1);",
                           {"op" + std::to_string(i)}));
            // Read before the next INSERT changes it. The ID serves as the parent key, as the
            // operation's only parameter and as the request's target, so each operation writes a
            // tag of its own to the probe file.
            const auto id = db.lastInsertRowId();
            EXPECT_TRUE(db.dbQuery(
                "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                "VALUES (?, 1, 3, ?);",
                {id, std::to_string(id)}));
            EXPECT_TRUE(db.dbQuery(
                "INSERT INTO MessageQueue (MessageTo, MessageText) VALUES (?, ?);",
                {kServiceReceiver, std::string(kVerbStartOperation) + ":" + std::to_string(id)}));
        }
        ASSERT_TRUE(unit.commit());
    }

    void Start() {
        const auto started = ControlService(ServiceCommand::Start, folder.path(), kDirect);
        ASSERT_TRUE(started.ok) << started.description;
    }

    // First field of the first row, or -1 when there is no row. As no real count is -1, a wait for
    // `Queued() == 0` does not mistake a missing result for an empty queue.
    std::int64_t Count(const std::string& sql) {
        Recordset rs;
        db.rsQuery(rs, sql);
        return rs.eof() ? -1 : rs.field(0)->toInt64();
    }
    // The literal has to equal kServiceReceiver, the name under which Queue() posts.
    std::int64_t Queued() {
        return Count("SELECT COUNT(*) FROM MessageQueue WHERE MessageTo = 'CronsageSvc.exe';");
    }
    // Runs on record, finished or marked in progress (a killed service's
    // last run, recorded at its next start).
    std::int64_t Runs() {
        return Count("SELECT COUNT(*) FROM RunHistory") + Count("SELECT COUNT(*) FROM "
                                                                "RunInProgress");
    }
    // MAX over no groups is NULL, which IFNULL turns into 0. With history rows for operations 1, 1
    // and 2 the groups count 2 and 1, and the result is 2.
    std::int64_t MostRunsOfOneOperation() {
        return Count("SELECT IFNULL(MAX(n), 0) FROM (SELECT COUNT(*) AS n FROM RunHistory "
                     "GROUP BY OperationID)");
    }
    // Lines per tag; a tag counted twice means an operation that ran twice. If no run has created
    // the file yet, the stream does not open and the map stays empty.
    std::map<std::string, int> ProbeTags() const {
        std::map<std::string, int> tags;
        std::ifstream in(probeFile());
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) ++tags[line];
        return tags;
    }
    std::string probeFile() const { return folder.path() + "probe.txt"; }

    static constexpr ServiceControlOptions kDirect{false, 10s, 20s};
    // Declared before `db`, whose initializer needs the path; being destroyed in reverse order,
    // the connection goes before its folder.
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
};

TEST_F(QueueCrashTest, KillsAtRandomMomentsLoseNoRequestAndRunNoneTwice) {
    constexpr int kPosted = 3000;
    Queue(kPosted);
    // A new seed each time varies the kill moments; the trace prints it with a failure so that the
    // same delays can be drawn again.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, 700);
    SCOPED_TRACE("seed " + std::to_string(seed));
    int kills = 0;
    for (int round = 0; round < 8 && Queued() > 0; ++round) {
        Start();
        const pid_t pid = ServiceProcessId(folder.path());
        // Start()'s own ASSERT leaves only Start(), so the pid is checked here: kill() with 0
        // would signal the test's whole process group.
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        ++kills;
        // SIGKILL does not wait for the process to end. The counts below and the next start need
        // it gone.
        ASSERT_TRUE(WaitFor([&] { return ServiceProcessId(folder.path()) == 0; }));
        // With 40 runs in the history, 1 in progress and 2959 queued the sum is 3000. A lost
        // request makes it smaller, one both recorded and still queued makes it larger.
        EXPECT_EQ(Runs() + Queued(), kPosted) << "after kill " << kills;
    }
    // The last start finishes the queue.
    Start();
    ASSERT_TRUE(WaitFor([&] { return Queued() == 0; }, 120s)) << Queued() << " left";
    // A request leaves the queue when its run is marked, so the last run may still be going when
    // the queue is empty. The service is stopped before the final counts are taken.
    ASSERT_TRUE(ControlService(ServiceCommand::Stop, folder.path(), kDirect).ok);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM RunHistory"), kPosted);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RunInProgress"), 0);
    EXPECT_EQ(MostRunsOfOneOperation(), 1);
    const auto interrupted = Count("SELECT COUNT(*) FROM RunHistory WHERE Description = '" +
                                   std::string(kRunInterrupted) + "'");
    // Runs go one at a time, so a kill cuts short one at most. With 5 interrupted runs, at least
    // 2995 tags must be in the probe file.
    EXPECT_LE(interrupted, kills);
    const auto tags = ProbeTags();
    for (const auto& [tag, times] : tags)
        EXPECT_EQ(times, 1) << "operation " << tag << " ran " << times << " times";
    // Every run that finished wrote its line; an interrupted one may have.
    EXPECT_GE(static_cast<std::int64_t>(tags.size()), kPosted - interrupted);
}

TEST_F(QueueCrashTest, StopWithTwentyThousandQueuedLeavesTheRestQueued) {
    constexpr int kPosted = 20000;
    Queue(kPosted);
    Start();
    // Ten recorded runs show that the pass is under way, so the stop arrives in the middle of it
    // and not before the first request.
    ASSERT_TRUE(WaitFor([&] { return Count("SELECT COUNT(*) FROM RunHistory") >= 10; }));
    const auto stopped = ControlService(ServiceCommand::Stop, folder.path(), kDirect);
    ASSERT_TRUE(stopped.ok) << stopped.description;
    const auto queued = Queued();
    // Fails if the service works off the whole queue before it heeds the stop.
    EXPECT_GT(queued, 0);
    EXPECT_EQ(Runs() + queued, kPosted);
    // Unlike a kill, a stop may leave no run marked as in progress.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RunInProgress"), 0);
    EXPECT_EQ(MostRunsOfOneOperation(), 1);
}

} // namespace
} // namespace cronsage
