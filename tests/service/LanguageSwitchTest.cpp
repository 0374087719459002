// A language switch as the manager announces it: "updatescript", then
// "updateoperations". The service has to call the procedures of the new
// script with argument lists written in the new language.
#include "service/WindowsService.h"
#include "service/clsOperationList.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempAppFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// Runs a real WindowsService on a temporary folder and watches what one stored operation turns
// into when the script language changes. SetUp stores the same procedure in both languages and an
// operation with one text argument, then starts the service. A test queues messages with Send and
// works them off with TickUntilQueueEmpty; results show in the loaded argument list and in the
// lines the procedure appends to probe.txt. Declaration order matters: db and service need the
// folder's path, settings needs db, and service needs clock.
class LanguageSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string probe = folder.path() + "probe.txt";
        // Both procedures are named Probe and differ in the prefix they write, so each line tells
        // which language ran. Mode 8 appends, which keeps the lines from before the switch.
        EXPECT_TRUE(db.dbQuery(
            "UPDATE Settings SET Language = 'VBScript', VBScriptText = ?, JScriptText = ? "
            "WHERE ID = 1;",
            {"Sub Probe(tag)\r\n"
             "  Set f = CreateObject(\"Scripting.FileSystemObject\").OpenTextFile(\"" +
                 probe +
                 "\", 8, True)\r\n"
                 "  f.WriteLine \"vb:\" & tag\r\n  f.Close\r\nEnd Sub\r\n",
             "function Probe(tag) { var f = new ActiveXObject("
             "\"Scripting.FileSystemObject\").OpenTextFile(\"" +
                 probe + "\", 8, true); f.WriteLine(\"js:\" + tag); f.Close(); }"}));
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "('quoted', 'Probe', 0, 0, 0, '', '', 1);"));
        // Has to be read before the next INSERT, which would replace it with the parameter's row
        // ID.
        id = static_cast<std::int32_t>(db.lastInsertRowId());
        // Quotes and an apostrophe: each language writes them differently.
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                       "VALUES (?, 1, 3, ?);",
                       {id, kArgument}));
        ASSERT_FALSE(service.InitializeService());
        // With the service's own timer off, the tests decide when messages are processed.
        service.ServiceTimer.SetEnabled(false);
    }

    void Send(const std::string& text) { EXPECT_TRUE(settings.Message(kServiceReceiver, text)); }
    // The limit of ten ticks keeps a message that is never taken from hanging the test.
    void TickUntilQueueEmpty() {
        for (int tick = 0; tick < 10 && settings.MessageWaiting(kServiceReceiver); ++tick)
            service.ProcessMessages();
    }
    std::vector<std::string> probes() const {
        std::ifstream in(folder.path() + "probe.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // Needs the operation to be loaded, since the result of Item is dereferenced unchecked.
    std::string parameters() const { return service.Operations()->Item(id)->Parameters; }

    static constexpr const char* kArgument = "say \"hi\", it's";
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};
    FakeClock clock;
    WindowsService service{folder.path(), clock};
    std::int32_t id = 0;
};

TEST_F(LanguageSwitchTest, UpdateOperationsRebuildsArgumentListsInTheNewLanguage) {
    EXPECT_EQ(parameters(), "\"say \"\"hi\"\", it's\"");
    Send("startoperation:" + std::to_string(id));
    TickUntilQueueEmpty();

    EXPECT_TRUE(settings.SetSetting("Language", "JScript"));
    Send(std::string(kVerbUpdateScript));
    Send(std::string(kVerbUpdateOperations));
    Send("startoperation:" + std::to_string(id));
    TickUntilQueueEmpty();

    EXPECT_EQ(parameters(), "\"say \\\"hi\\\", it\\'s\"");
    // The literals differ, yet both procedures receive the same text.
    EXPECT_EQ(probes(), (std::vector<std::string>{"vb:say \"hi\", it's", "js:say \"hi\", it's"}));
}

TEST_F(LanguageSwitchTest, UpdateOperationsWhilePausedLoadsNothingAndContinueUsesTheNewLanguage) {
    ASSERT_TRUE(service.PauseService());
    EXPECT_TRUE(settings.SetSetting("Language", "JScript"));
    Send(std::string(kVerbUpdateOperations));
    TickUntilQueueEmpty();
    EXPECT_EQ(service.Operations()->Count(), 0) << "a paused service arms nothing";

    // No message follows, so the load and the new language must come from ContinueService itself.
    ASSERT_TRUE(service.ContinueService());
    EXPECT_EQ(parameters(), "\"say \\\"hi\\\", it\\'s\"");
}

} // namespace
} // namespace cronsage
