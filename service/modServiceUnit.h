#pragma once

// The systemd unit that installing the service writes.

#include <string>

namespace cronsage {

struct ServiceUnit {
    std::string displayName;
    std::string description;
    std::string account;     // ".\LocalSystem" runs as root; another name becomes User=
    std::string programPath; // absolute
    bool systemUnit = true;
};

// The unit file's text. Empty when the program path cannot be written into a
// unit (a line break in it). Its ExecStart line is the one service control
// looks for (QuoteUnitArgument), so it knows the unit starts this app folder.
std::string ServiceUnitText(const ServiceUnit& unit);

} // namespace cronsage
