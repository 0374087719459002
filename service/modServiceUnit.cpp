/*
 * Builds the text of a systemd unit from a ServiceUnit, section by section. Free text goes through
 * a local escaping function, the program path through QuoteUnitArgument, and the account decides
 * whether a User= line is written.
 */
#include "service/modServiceUnit.h"

#include "shared/modServiceControl.h"

namespace cronsage {

std::string ServiceUnitText(const ServiceUnit& unit) {
    if (unit.programPath.find_first_of("\r\n") != std::string::npos) return {};
    // Unit values are single lines in which "%" starts a specifier.
    auto value = [](std::string text) {
        std::string out;
        for (char c : text) {
            // "50%" becomes "50%%", and a "\r\n" pair becomes two blanks.
            if (c == '\r' || c == '\n')
                out += ' ';
            else if (c == '%')
                out += "%%";
            else
                out += c;
        }
        return out;
    };
    std::string account = unit.account;
    if (account.starts_with(".\\")) account.erase(0, 2);
    // ".\LocalSystem" loses its first two characters above and so counts as root, like an empty
    // account.
    const bool asRoot = account.empty() || account == "LocalSystem" || account == "root";
    // The name is written unquoted, so it must consist of these characters alone; a user unit gets
    // no such line.
    const bool userLine =
        unit.systemUnit && !asRoot &&
        account.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-") ==
            std::string::npos;

    std::string text;
    text += "[Unit]\n";
    text += "Description=" + value(unit.displayName + ": " + unit.description) + "\n";
    text += "After=local-fs.target\n\n";
    text += "[Service]\n";
    text += "Type=notify\n";
    text += "NotifyAccess=main\n";
    text += "ExecStart=" + QuoteUnitArgument(unit.programPath) + "\n";
    if (userLine) text += "User=" + account + "\n";
    text += "\n[Install]\n";
    text += std::string("WantedBy=") + (unit.systemUnit ? "multi-user.target" : "default.target") +
            "\n";
    return text;
}

} // namespace cronsage
