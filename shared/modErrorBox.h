#pragma once

// The text of the box that shows a failed script call. The manager shows it;
// the service writes it to its log when no manager runs to show it.

#include "shared/ErrorReport.h"

#include <string>
#include <string_view>

namespace cronsage {

// The box's title, the manager's name.
inline constexpr std::string_view kErrorBoxTitle = "Cronsage";

// The headings: a run that failed, and a script that does not compile (Update,
// a language switch), which is no run at all.
inline constexpr std::string_view kRunErrorHeading =
    "An error occurred while trying to run a scripted procedure.";
inline constexpr std::string_view kCompileErrorHeading = "The script does not compile.";

// Each piece ends in "\r\n": the heading and an empty line, the procedure, the
// number, the source (when not empty), the line and the column (each only when
// above 0) and the description.
std::string ErrorBoxText(const ErrorReport& error, std::string_view heading = kRunErrorHeading);

} // namespace cronsage
