#pragma once

// The service's command line ("install N", "uninstall") and the number
// conversion it uses, with the errors that end the program.

#include "shared/modInformationOption.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cronsage {

class clsServiceController;

// A failure that ends the program with a report, as a value: number 0 is none.
struct ServiceError {
    int number = 0;
    std::string description;
    explicit operator bool() const { return number != 0; }
};

inline constexpr int errOverflow = 6;
inline constexpr int errTypeMismatch = 13;
inline constexpr int errStartFailed = 3000;

// The description of an error number above.
std::string ServiceErrorText(int number);

// VBScript's CInt of a text: blanks around, a sign, decimals (rounded half to
// even), an exponent, &H / &O forms. Error 13 for what is not a number, 6 out
// of the 16-bit range.
ServiceError ToInteger16(const std::string& text, std::int16_t& value);

struct CommandLineResult {
    bool handled = false; // an install or uninstall was the last command
    ServiceError error;   // a command failed: report it and end the program
};

// Carries out the install and uninstall commands of the line on the
// controller. handled false: the program runs as the service.
CommandLineResult ParseCommandLine(std::string text, clsServiceController& controller);

// The service's information options (modInformationOption): "--install" and
// "--uninstall" still read as commands, as every switch character in front
// of a command is dropped.
InformationRequest FindInformationOption(int argc, const char* const* argv);

// The texts of "--help" (naming the data folder in dataFolderLine and the
// help pages of appFolder, the programs' folder) and "--version", and the
// complaint about an unrecognized option.
std::string ServiceHelpText(std::string_view appFolder, std::string_view dataFolderLine = {});
std::string ServiceVersionText();
std::string UnrecognizedOptionText(std::string_view option);

} // namespace cronsage
