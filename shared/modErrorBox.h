#pragma once

// The text of the box that shows a failed script call. The manager shows it;
// the service writes it to its log when no manager runs to show it.

#include "shared/ErrorReport.h"

#include <string>
#include <string_view>

namespace cronsage {

// The box's title, the manager's name.
inline constexpr std::string_view kErrorBoxTitle = "Cronsage";

// The headings, one for each kind of fault: a run that failed, a script that
// does not compile (Update, a language switch, a call the service could not
// compile), which is no run at all, a run the service refused, and a line
// typed in the manager's console.
inline constexpr std::string_view kRunErrorHeading =
    "An error occurred while trying to run a scripted procedure.";
inline constexpr std::string_view kCompileErrorHeading = "The script does not compile.";
inline constexpr std::string_view kRefusedErrorHeading = "The service did not run the operation.";
inline constexpr std::string_view kConsoleErrorHeading = "The line typed in the console failed.";

// The source of the reports of runs the service refused.
inline constexpr std::string_view kServiceRefusalSource = "Cronsage service";

// The heading that fits a report: by its source, a refusal or a compile error
// ("... compilation error"), otherwise a run-time error.
std::string_view ErrorHeading(const ErrorReport& error);

// Each piece ends in "\r\n": the heading and an empty line, the procedure, the
// number, the source (when not empty), the line and the column (each only when
// above 0) and the description. Without a heading, the one that fits.
std::string ErrorBoxText(const ErrorReport& error, std::string_view heading);
std::string ErrorBoxText(const ErrorReport& error);

} // namespace cronsage
