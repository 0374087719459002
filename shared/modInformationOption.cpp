#include "shared/modInformationOption.h"

#include "base/modText.h"
#include "shared/Application.h"

#include <algorithm>

namespace cronsage {

InformationRequest FindInformationOption(int argc, const char* const* argv,
                                         std::span<const std::string_view> knownWords) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return {InformationOption::Help, {}};
        if (arg == "--version") return {InformationOption::Version, {}};
        if (arg.size() > 2 && arg.starts_with("--")) {
            const std::string_view word = arg.substr(2, arg.find('=') - 2);
            const bool known = std::any_of(
                knownWords.begin(), knownWords.end(),
                [word](std::string_view candidate) { return SameText(word, candidate); });
            if (!known) return {InformationOption::Unrecognized, std::string(arg)};
        }
    }
    return {};
}

std::string VersionText(std::string_view program) {
    const Application app;
    return std::string(program) + " (Cronsage) " + app.AppMajor() + "." + app.AppMinor() + "." +
           app.AppRevision() + "\n" + app.AppLegalCopyright() + "\n";
}

std::string UnrecognizedOptionText(std::string_view program, std::string_view option) {
    const std::string name(program);
    return name + ": unrecognized option '" + std::string(option) + "'\nTry '" + name +
           " --help' for more information.\n";
}

} // namespace cronsage
