#pragma once

// The information options every program answers before it starts anything:
// "--help" (or "-h") and "--version", each an argument of its own, print and
// end the program; any other "--word" the program does not know is a usage
// error. The texts follow the usual conventions of command-line programs.

#include <span>
#include <string>
#include <string_view>

namespace cronsage {

enum class InformationOption { None, Help, Version, Unrecognized };

struct InformationRequest {
    InformationOption option = InformationOption::None;
    std::string argument; // the unrecognized option as given
};

// The first information option of argv[1..]. knownWords are the long
// options the program takes for itself, without their "--" and compared
// without regard to case; "--word=value" is known when word is. A lone "--"
// is no option.
InformationRequest FindInformationOption(int argc, const char* const* argv,
                                         std::span<const std::string_view> knownWords);

// "<program> (Cronsage) 2.1.0" and the copyright line.
std::string VersionText(std::string_view program);

// The complaint about an option the program does not know, pointing to --help.
std::string UnrecognizedOptionText(std::string_view program, std::string_view option);

// Exit status of a usage error, as command-line programs give it.
inline constexpr int kExitUsage = 2;

} // namespace cronsage
