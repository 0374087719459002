// A component that blocks (waiting for a program, reading its output to the
// end, waiting for sounds) gives up its wait when the run is stopped or
// passes its time limit: the call fails with error 18 as the engines' own
// check does, no error handler takes it, and the program the script waited
// for is ended and reaped. The programs are real (`sleep 30`); the stop flag
// and the clock the waits read are set by the test the moment the program
// runs, so every case ends within milliseconds.
#include "script/components/modHostComponents.h"
#include "script/components/modSound.h"
#include "script/core/ComponentRegistry.h"
#include "script/core/RunAbort.h"
#include "script/core/ScriptEngine.h"
#include "script/jscript/JScriptEngine.h"
#include "script/vbscript/VBScriptEngine.h"
#include "tests/script/components/TestWav.h"
#include "tests/support/TempAppFolder.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>

namespace cronsage {
namespace {

using namespace std::chrono_literals;
using test::writeSilentWav;
using Clock = RunAbort::Clock;

// What ends the run while the component waits.
enum class Trigger { StopFlag, TimeLimit };

struct WaitCase {
    const char* label;
    bool vbscript;
    // The script; PIDFILE stands for a file the program writes its process
    // id to, just before it becomes `sleep 30` itself.
    const char* code;
    Trigger trigger;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.label;
}

#define SLEEPER "sh -c 'echo $$ > PIDFILE; exec sleep 30'"
#define SLEEPER_CLOSED "sh -c 'echo $$ > PIDFILE; exec sleep 30 >/dev/null 2>&1'"

const WaitCase kWaits[] = {
    {"VBScript_Shell_Run_waiting_stopped", true,
     "CreateObject(\"WScript.Shell\").Run \"" SLEEPER "\", 0, True", Trigger::StopFlag},
    {"VBScript_Shell_Run_waiting_timed_out", true,
     "CreateObject(\"WScript.Shell\").Run \"" SLEEPER "\", 0, True", Trigger::TimeLimit},
    {"JScript_Shell_Run_waiting_stopped", false,
     "new ActiveXObject('WScript.Shell').Run(\"" SLEEPER "\", 0, true);", Trigger::StopFlag},
    {"JScript_Shell_Run_waiting_timed_out", false,
     "new ActiveXObject('WScript.Shell').Run(\"" SLEEPER "\", 0, true);", Trigger::TimeLimit},
    {"VBScript_Process_Run_waiting", true,
     "CreateObject(\"DEDaroz22.Process\").Run \"sh\", \"-c 'echo $$ > PIDFILE; exec sleep "
     "30'\", 0, True",
     Trigger::TimeLimit},
    {"VBScript_Exec_StdOut_ReadAll", true,
     "t = CreateObject(\"WScript.Shell\").Exec(\"" SLEEPER "\").StdOut.ReadAll", Trigger::StopFlag},
    {"JScript_Exec_StdOut_ReadLine", false,
     "var t = new ActiveXObject('WScript.Shell').Exec(\"" SLEEPER "\").StdOut.ReadLine();",
     Trigger::TimeLimit},
    // The output is closed at once; the wait is for the program's end.
    {"VBScript_Exec_StdOut_of_a_program_that_closed_it", true,
     "t = CreateObject(\"WScript.Shell\").Exec(\"" SLEEPER_CLOSED "\").StdOut.ReadAll",
     Trigger::TimeLimit},
    // No handler takes it, and the run ends before the endless loop after it.
    {"VBScript_Resume_Next_does_not_take_it", true,
     "On Error Resume Next\nCreateObject(\"WScript.Shell\").Run \"" SLEEPER "\", 0, True\nDo\nLoop",
     Trigger::TimeLimit},
    {"JScript_catch_does_not_get_past_it", false,
     "try { new ActiveXObject('WScript.Shell').Run(\"" SLEEPER "\", 0, true); } catch (e) { }\n"
     "for (;;) { }",
     Trigger::TimeLimit},
};

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The process id the program wrote, once it has written it; 0 when it never
// does (then the component did not start it).
pid_t awaitPid(const std::string& pidFile, const std::atomic<bool>& callEnded) {
    for (int i = 0; i < 5000 && !callEnded; ++i) {
        std::ifstream in(pidFile);
        long pid = 0;
        if (in >> pid && pid > 0) return static_cast<pid_t>(pid);
        std::this_thread::sleep_for(1ms);
    }
    return 0;
}

bool processExists(pid_t pid) {
    return std::filesystem::exists("/proc/" + std::to_string(pid));
}

class WaitAbortTest : public ::testing::Test {
protected:
    WaitAbortTest() : folder_(false) {
        registerStandardComponents(registry_);
        host_.registry = &registry_;
        // The waits read this clock; the engines' own checks keep the real
        // one, whose hour-long limit never passes here.
        host_.abort->setClock(
            [this] { return Clock::time_point(Clock::duration(fakeNow_.load())); });
    }

    TempAppFolder folder_;
    ComponentRegistry registry_;
    ScriptHost host_;
    std::atomic<int> stop_{0};
    std::atomic<Clock::rep> fakeNow_{Clock::duration(1h).count()};
};

class ComponentWaitAbort : public WaitAbortTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(ComponentWaitAbort, EndsTheWaitWithTheRunsErrorAndEndsTheProgram) {
    const WaitCase& c = GetParam();
    const std::string pidFile = folder_.path() + "pid";
    const std::string code = replaced(c.code, "PIDFILE", pidFile);
    if (c.trigger == Trigger::StopFlag) host_.interrupt = &stop_;
    auto engine = c.vbscript ? makeVBScriptEngine(host_) : makeJScriptEngine(host_);
    if (c.trigger == Trigger::TimeLimit) engine->setTimeLimit(1h);

    std::atomic<bool> callEnded{false};
    pid_t pid = 0;
    std::thread trigger([&] {
        pid = awaitPid(pidFile, callEnded);
        if (c.trigger == Trigger::StopFlag)
            stop_ = 15;
        else
            fakeNow_ += Clock::duration(2h).count();
    });
    ScriptErrorInfo err;
    const bool ok = engine->addCode(code, err);
    callEnded = true;
    trigger.join();

    ASSERT_NE(pid, 0) << "the program started: " << err.description;
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.number, 18);
    EXPECT_EQ(err.description, "User interrupt occurred");
    EXPECT_EQ(err.source, std::string(c.vbscript ? "VBScript" : "JScript") + " runtime error");
    EXPECT_FALSE(processExists(pid)) << "the program waited for was ended and reaped";
}

INSTANTIATE_TEST_SUITE_P(Waits, ComponentWaitAbort, ::testing::ValuesIn(kWaits),
                         [](const ::testing::TestParamInfo<WaitCase>& p) {
                             return std::string(p.param.label);
                         });

TEST_F(WaitAbortTest, AProgramTheScriptDidNotWaitForRunsOn) {
    const std::string pidFile = folder_.path() + "pid";
    host_.interrupt = &stop_;
    auto engine = makeVBScriptEngine(host_);
    ScriptErrorInfo err;
    ASSERT_TRUE(
        engine->addCode(replaced("CreateObject(\"WScript.Shell\").Run \"" SLEEPER "\", 0, False",
                                 "PIDFILE", pidFile),
                        err))
        << err.description;
    const std::atomic<bool> never{false};
    const pid_t pid = awaitPid(pidFile, never);
    ASSERT_NE(pid, 0);
    stop_ = 15;
    EXPECT_FALSE(engine->addCode("Do\nLoop", err));
    EXPECT_EQ(err.number, 18);
    EXPECT_TRUE(processExists(pid)) << "a stop leaves what the script only started";
    ::kill(pid, SIGKILL);
}

TEST_F(WaitAbortTest, WithNothingArmedAWaitRunsToTheProgramsEnd) {
    auto engine = makeJScriptEngine(host_);
    ScriptErrorInfo err;
    Variant v;
    ASSERT_TRUE(
        engine->eval("new ActiveXObject('WScript.Shell').Run(\"sh -c 'sleep 0.05; exit 7'\", "
                     "0, true)",
                     v, err))
        << err.description;
    EXPECT_EQ(v.asLong(), 7);
}

TEST_F(WaitAbortTest, WaitingForSoundsEndsWithTheRunAndHaltsThem) {
    const std::string wav = folder_.path() + "tone.wav";
    writeSilentWav(wav);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    const std::string sink = folder_.path() + "audio.raw";
    setenv("SDL_DISKAUDIOFILE", sink.c_str(), 1);
    std::string error;
    ASSERT_TRUE(playSoundFile(wav, 1000, error)) << error; // a hundred seconds

    RunAbort& abort = *host_.abort;
    RunAbort::Scope call(abort, 0ms, &stop_);
    std::thread trigger([&] {
        std::this_thread::sleep_for(5ms);
        stop_ = 15;
    });
    const ScriptError e = waitForSounds(abort);
    trigger.join();
    EXPECT_EQ(e.number, 18);
    EXPECT_TRUE(abort.fired());
    waitForSounds(); // returns at once: nothing plays any more
}

} // namespace
} // namespace cronsage
