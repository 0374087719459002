#pragma once

// What a message addressed to the manager asks for. The verb before the first
// ":" is compared in lower case, the argument exactly.

#include "shared/ErrorReport.h"

#include <string>
#include <string_view>

namespace cronsage {

struct ManagerMessage {
    enum class Kind {
        Ignored,        // an unknown verb, or a status with an unknown argument
        Status,         // "status:" with "paused" or "resumed" in argument
        Error,          // a well-formed error report in report
        MalformedError, // "error:" that cannot be read; why in problem
        Reload,         // "reload": a restore or reset replaced the data
    };
    Kind kind = Kind::Ignored;
    std::string argument;
    ErrorReport report;
    std::string problem;
};

ManagerMessage ReadManagerMessage(std::string_view text);

} // namespace cronsage
