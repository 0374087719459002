/*
 * Parses the command line into install and uninstall commands, carries them out on a
 * clsServiceController, and supplies the help, version and error texts. ParseCommandLine splits
 * the text into commands and each command into a verb and an argument. The argument of install
 * goes through ToInteger16, which rounds decimal input to 16 bits and passes the &H and &O forms
 * to RadixInteger. Failures travel back as a ServiceError with number and text, and a default-made
 * one means success.
 */
#include "service/modCommandLine.h"

#include "base/modText.h"
#include "service/clsServiceController.h"
#include "shared/Application.h"
#include "shared/modCommon.h"
#include "shared/modServiceControl.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace cronsage {

namespace {

struct ErrorEntry {
    int number;
    const char* text;
};

constexpr ErrorEntry kErrors[] = {
    {errOverflow, "Overflow"},
    {errTypeMismatch, "Type mismatch"},
    {errStartFailed, "The service could not start"},
};

ServiceError Error(int number) {
    return {number, ServiceErrorText(number)};
}

// The &H and &O forms: up to 16 bits they wrap to the signed value, as the
// language reads a hexadecimal literal.
ServiceError RadixInteger(std::string_view digits, int radix, std::int16_t& value) {
    if (digits.empty()) return Error(errTypeMismatch);
    unsigned long long n = 0;
    for (char c : digits) {
        // 99 is above both radixes, so a character that is no digit fails the same test as a digit
        // too large for the radix, such as 8 in an octal number.
        int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : radix == 16 && std::isxdigit(static_cast<unsigned char>(c))
                    ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                    : 99;
        if (d >= radix) return Error(errTypeMismatch);
        n = n * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        // Checked at each digit: n stays below 2^32 before the next multiplication, so a long
        // input cannot wrap the 64-bit value.
        if (n > 0xFFFFFFFFull) return Error(errOverflow);
    }
    if (n > 0xFFFF) return Error(errOverflow);
    // &H7FFF gives 32767, while &HFFFF is 65535 and wraps to -1; &H10000 was turned away above.
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(n));
    return {};
}

} // namespace

std::string ServiceErrorText(int number) {
    for (const auto& e : kErrors)
        if (e.number == number) return e.text;
    return "Error " + std::to_string(number);
}

ServiceError ToInteger16(const std::string& input, std::int16_t& value) {
    const std::string text(Trimmed(input, " \t"));
    if (text.empty()) return Error(errTypeMismatch);

    if (text.size() > 2 && text[0] == '&') {
        const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])));
        if (kind == 'h') return RadixInteger(std::string_view(text).substr(2), 16, value);
        if (kind == 'o') return RadixInteger(std::string_view(text).substr(2), 8, value);
        return Error(errTypeMismatch);
    }
    // sign? digits [. digits] [e sign? digits], at least one digit before the exponent
    size_t i = 0;
    auto digitsAt = [&](size_t& at) {
        size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        return at - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // The digits on both sides of the point count together, so "5." and ".5" pass and "." does
    // not.
    size_t mantissa = digitsAt(i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digitsAt(i);
    }
    if (mantissa == 0) return Error(errTypeMismatch);
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digitsAt(i) == 0) return Error(errTypeMismatch);
    }
    if (i != text.size()) return Error(errTypeMismatch);

    // strtod by itself would also take "inf", "nan" and "0x10"; the checks above have ruled those
    // out.
    const double number = std::strtod(text.c_str(), nullptr);
    const double rounded = std::nearbyint(number); // half to even
    // The range is tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768
    // and overflows. "1e999" reads as infinity and is caught here too, ahead of a cast that would
    // be undefined for it.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) return Error(errOverflow);
    value = static_cast<std::int16_t>(rounded);
    return {};
}

CommandLineResult ParseCommandLine(std::string text, clsServiceController& controller) {
    CommandLineResult result;
    if (text.find_first_not_of(' ') == std::string::npos) return result;
    // "%20" is replaced before the lone "%"; otherwise "install%201" would turn into "install 201"
    // instead of "install 1".
    text = ReplaceAll(ReplaceAll(ReplaceAll(text, "+", " "), "%20", " "), "%", " ");

    while (!text.empty()) {
        std::string command;
        if (text.find("\r\n") != std::string::npos) {
            command = NextToken(text, "\r\n");
        } else if (text.front() == '/' || text.front() == '-') {
            // The character that opens the text is also the one that separates commands: "/install
            // -1" splits at "/" and keeps "-1" as the argument.
            const std::string delimiter(1, text.front());
            text.erase(0, 1);
            command = NextToken(text, delimiter);
        } else {
            command = Lower(text);
            text.clear();
        }
        std::string verb = Lower(NextToken(command, " "));
        std::erase(verb, ' ');
        // NextToken has cut the verb off, so command now holds the rest: "install 1" leaves "1".
        const std::string& argument = command;

        result.handled = true;
        if (verb == "install") {
            std::int16_t flag = 0;
            // A missing or bad number ends the parsing before this command installs anything, and
            // commands after it are not read.
            if (auto error = ToInteger16(argument, flag)) {
                result.error = error;
                return result;
            }
            // Install reads the flag to choose between enable and disable, so it is set first.
            // Values other than 0 enable, -1 included.
            controller.SetInstallFlag(flag != 0);
            controller.Install();
        } else if (verb == "uninstall") {
            controller.Uninstall();
        } else {
            result.handled = false;
        }
    }
    return result;
}

InformationRequest FindInformationOption(int argc, const char* const* argv) {
    // These are the verbs ParseCommandLine acts on; a verb added there belongs here too.
    static constexpr std::string_view kCommandWords[] = {"install", "uninstall"};
    return FindInformationOption(argc, argv, kCommandWords);
}

// appFolder has to end in a slash, and dataFolderLine, when not empty, in its own line break, as
// the pieces are joined without a separator.
std::string ServiceHelpText(std::string_view appFolder, std::string_view dataFolderLine) {
    const std::string program(kServiceProgram);
    return "Usage: " + program + " [COMMAND]\n" +
           R"(Runs the Cronsage scheduling service, or installs or removes its systemd unit.

Without a command the program runs as the service: it loads the operations of
the database in its data folder and runs each one when its schedule is due.
The data folder is the program's own when it holds cronsage.mdb (a portable
folder), else the user's ~/.local/share/cronsage (XDG_DATA_HOME), or for root
/var/lib/cronsage; the first start makes the database there. One service runs
per data folder; while it runs, another start ends at once. An installed
Cronsage also has the user unit cronsage: systemctl --user enable --now cronsage

Commands (also written with "/" or "-" in front):
  install N       write the systemd unit CronsageService for this program and
                  reload systemd; N other than 0 enables it, so it starts at
                  boot (a user's unit: at login)
  uninstall       stop, disable and remove the unit (stop the service first)

Options:
  -h, --help      show this help and end
      --version   show the version and end

Signals to the running service: SIGTERM or SIGINT stop it, SIGUSR1 pauses it,
SIGUSR2 continues it. It logs to standard error, which systemd keeps in the
journal; started by the manager or by Utility without systemd, the log is
cronsage-service.log in its data folder.

Exit status: 1 when the service could not start or N is not a number, 2 for an
unrecognized option, 0 otherwise; install and uninstall report on standard
error what they did.

)" + std::string(dataFolderLine) +
           "Help pages: " + std::string(appFolder) + "Help/index.htm\n";
}

std::string ServiceVersionText() {
    return VersionText(kServiceProgram);
}

std::string UnrecognizedOptionText(std::string_view option) {
    return UnrecognizedOptionText(kServiceProgram, option);
}

} // namespace cronsage
