// Looks at the queue come from writes to the database, whoever made them;
// the tick runs only where the folder cannot be watched, and the program's
// own writes never make it look again and again.
#include "shared/MessageWake.h"

#include "shared/FolderWatch.h"
#include "shared/IntervalTimer.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "tests/support/TempAppFolder.h"

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// Runs the event loop until done() or the time is up; whether done().
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

class MessageWakeTest : public ::testing::Test {
protected:
    MessageWakeTest() {
        tick.SetInterval(200);
        tick.OnTicking = [this] { Look(); };
        wake.OnLook = [this] { Look(); };
        wake.OnLog = [this](const std::string& line) { logged.push_back(line); };
    }

    // The program's look: takes its messages and, as a service would, records
    // what it did in the same database.
    void Look() {
        ++looks;
        if (!settings.MessageWaiting(kManagerReceiver)) return;
        for (const std::string& text : settings.MessageQueue(kManagerReceiver, -1)) {
            taken.push_back(text);
            EXPECT_TRUE(settings.SetSetting("wTop", static_cast<std::int64_t>(taken.size())));
        }
    }

    TempAppFolder folder;
    clsDBConnection own{folder.path()};
    clsDBSettings settings{own};
    clsDBConnection other{folder.path()};
    clsDBSettings otherSettings{other};
    IntervalTimer tick;
    MessageWake wake{own, folder.path(), tick};
    std::vector<std::string> taken;
    std::vector<std::string> logged;
    int looks = 0;
};

TEST_F(MessageWakeTest, AnotherConnectionsMessageArrivesWithoutATick) {
    wake.Start();
    ASSERT_TRUE(wake.Watching());
    EXPECT_FALSE(tick.Enabled());
    EXPECT_TRUE(otherSettings.Message(kManagerReceiver, "status:paused"));
    ASSERT_TRUE(RunUntil([&] { return !taken.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(taken, std::vector<std::string>{"status:paused"});
    EXPECT_FALSE(tick.Enabled());
    EXPECT_TRUE(logged.empty());
}

TEST_F(MessageWakeTest, UnwatchedFolderFallsBackToTheTickAndSaysSoOnce) {
    wake.Start(false);
    EXPECT_FALSE(wake.Watching());
    EXPECT_TRUE(tick.Enabled());
    EXPECT_TRUE(otherSettings.Message(kManagerReceiver, "status:paused"));
    ASSERT_TRUE(RunUntil([&] { return !taken.empty(); }, std::chrono::seconds(5)));
    wake.Start(false);
    EXPECT_EQ(logged.size(), 1u);
    wake.Stop();
    EXPECT_FALSE(tick.Enabled());
}

// Taking the messages and recording them are writes of the program's own:
// each costs one look, and then the program rests.
TEST_F(MessageWakeTest, OwnWritesDoNotMakeItLookAgainAndAgain) {
    wake.Start();
    ASSERT_TRUE(wake.Watching());
    EXPECT_TRUE(otherSettings.Message(kManagerReceiver, "status:paused"));
    ASSERT_TRUE(RunUntil([&] { return !taken.empty(); }, std::chrono::seconds(5)));
    RunUntil([] { return false; }, std::chrono::milliseconds(300));
    const int settled = looks;
    EXPECT_LE(settled, 3);
    RunUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(looks, settled);
}

TEST(FolderWatchTest, MissingFolderCannotBeWatchedAndSaysWhy) {
    FolderWatch watch("/nonexistent-folder-of-a-test/");
    EXPECT_FALSE(watch.Start());
    EXPECT_FALSE(watch.Watching());
    EXPECT_NE(watch.Error().find("nonexistent-folder-of-a-test"), std::string::npos);
}

} // namespace
} // namespace cronsage
