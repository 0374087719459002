#pragma once

// A data folder of its own for cronsagectl's verbs: a fresh database holding
// a small script of known annotations, a clock that stands at 2027-01-01
// 10:00 in Berlin, and the stored rows read back as texts.

#include "ctl/modCtl.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempAppFolder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace cronsage {

// Work fails with error 1000 for a negative count; Quiet takes nothing.
// Stored with CR LF, as the manager's editor stores a script.
inline constexpr const char* kCtlTestScript =
    "'Cronsage:Enum:Level(Low:1, High:2)\r\n"
    "'Cronsage:Function:Work(Count:Numeric, Label:String, Loud:Boolean, Level:Level)\r\n"
    "Function Work(aCount, aLabel, aLoud, aLevel)\r\n"
    "    If aCount < 0 Then Err.Raise 1000, \"test\", \"it broke\"\r\n"
    "End Function\r\n"
    "'Cronsage:Sub:Quiet()\r\n"
    "Sub Quiet()\r\n"
    "End Sub";

class CtlFixture : public ::testing::Test {
protected:
    CtlFixture();

    // Makes folder the one the next calls work on; it gets the test script.
    void UseFolder(const TempAppFolder& other);

    // Runs cronsagectl on the folder ("--data" and the folder first).
    int Run(const std::vector<std::string>& arguments, bool interactive = false,
            const std::string& answers = {});

    // Each operation as "Name|Enabled|ProcName|ScheduleType|IncrementType|
    // IncrementInterval|ExecuteDate|ExecuteTime|Calendar", by ID.
    std::vector<std::string> OperationRows();
    // The operation's run choices as "MissedRuns|RetryCount|RetryDelayMinutes".
    std::string RunChoiceRow(std::int64_t id);
    // The operation's parameters as "ParamNum:ParamType:ParamValue" joined by ",".
    std::string ParamRows(std::int64_t id);
    // Adds an operation directly; its ID.
    std::int64_t AddRow(const std::string& name, const std::string& procName, bool enabled = true);

    TempAppFolder folder;
    const TempAppFolder* active = &folder; // the folder the calls work on
    FakeClock clock;
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    std::string serviceProgram; // for run --here
};

} // namespace cronsage
