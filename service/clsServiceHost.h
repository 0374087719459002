#pragma once

// The service's script host: the script engine holding the shared script of
// the current language, and the one place where a failed procedure call is
// reported, to the manager when it runs, otherwise into the log.

#include "script/clsScriptControl.h"

#include <functional>
#include <string>

namespace cronsage {

class clsDBSettings;

class clsServiceHost {
public:
    // Loads the stored script (UpdateScript), as the hidden form's load did.
    explicit clsServiceHost(clsDBSettings& settings);
    // Resets the engine (EndScript).
    ~clsServiceHost();
    clsServiceHost(const clsServiceHost&) = delete;
    clsServiceHost& operator=(const clsServiceHost&) = delete;

    // Resets the engine and loads the stored script of the current language.
    // Failures are cleared without a report.
    void UpdateScript();
    // Drops all code.
    void EndScript();
    // Executes one statement; a failure is reported and never reaches the
    // caller. ended, when given, learns the outcome (number 0: it worked)
    // before anyone is told of a failure.
    void RunProcedure(const std::string& procedureText,
                      const std::function<void(const ScriptErrorInfo&)>& ended = {});

    clsScriptControl ScriptControl1;

private:
    clsDBSettings& settings_;
};

} // namespace cronsage
