#pragma once

// The texts the programs send each other through the message queue. A message
// is a verb, optionally followed by ":" and an argument; receivers split it at
// the first ":" and compare the trimmed verb in lower case.

#include <string_view>

namespace cronsage {

// Receivers: the executable file names the messages are addressed to.
inline constexpr std::string_view kServiceReceiver = "CronsageSvc.exe";
inline constexpr std::string_view kManagerReceiver = "Cronsage.exe";

inline constexpr std::string_view kVerbSeparator = ":";

// To the service.
inline constexpr std::string_view kVerbUpdateOperation = "updateoperation"; // + ":" + ID
inline constexpr std::string_view kVerbRemoveOperation = "removeoperation"; // + ":" + ID
inline constexpr std::string_view kVerbUpdateOperations = "updateoperations";
inline constexpr std::string_view kVerbUpdateScript = "updatescript";
inline constexpr std::string_view kVerbStopOperations = "stopoperations";
inline constexpr std::string_view kVerbStartOperation = "startoperation"; // + ":" + ID

// To the manager.
inline constexpr std::string_view kVerbStatus = "status";
inline constexpr std::string_view kVerbError = "error"; // + ":" + the error report
inline constexpr std::string_view kMessageStatusPaused = "status:paused";
inline constexpr std::string_view kMessageStatusResumed = "status:resumed";
// The data was replaced by a restore or a reset: load the list and the script
// again. Sent in the same transaction as the replacement.
inline constexpr std::string_view kMessageReload = "reload";

// The error report: each field's value is followed by its tag and a line break.
inline constexpr std::string_view kReportLineBreak = "\r\n";
inline constexpr std::string_view kReportTagProc = ":proc";
inline constexpr std::string_view kReportTagNumber = ":numb";
inline constexpr std::string_view kReportTagLine = ":line";
inline constexpr std::string_view kReportTagColumn = ":colu";
inline constexpr std::string_view kReportTagSource = ":sour";
inline constexpr std::string_view kReportTagDescription = ":desc";

} // namespace cronsage
