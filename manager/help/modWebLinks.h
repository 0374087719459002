#pragma once

// The Help menu's ways out of the program: a web address or a local page in
// the desktop's browser (OpenWebsite), a file with the program the desktop
// associates with it (ShellOpen), and which address the documentation and the
// web site have. The desktop is reached through an opener that tests replace.

#include <QUrl>
#include <functional>
#include <string>
#include <string_view>

namespace cronsage {

enum class OpenOutcome {
    Opened,
    NoHandler, // nothing on this desktop opens such an address
    Failed,    // the handler was found but did not start
};

// Hands an address to the desktop; never blocks on the opened program.
using UrlOpener = std::function<OpenOutcome(const QUrl& url)>;

// The desktop's opener. Where xdg-open is found it is asked and given two
// seconds to answer, so that "no program opens this" (its status 3) or a
// failed open (any other) is seen rather than lost; one still running then is
// taken as opened. Without xdg-open, QDesktopServices; NoHandler when it fails.
UrlOpener DesktopOpener();

inline constexpr std::string_view kOpenWebsiteTitle = "Open Website";
inline constexpr std::string_view kNoBrowserText = "Could not find your default internet browser!";
inline constexpr std::string_view kOpenFailedText = "Unable to open site.";

// The address as a URL: an absolute path becomes a file URL, anything else
// must be a full address with a scheme; an empty or unusable text gives an
// invalid URL.
QUrl AddressUrl(std::string_view address);

// Opens address (a web address or the path of a local page) in the browser.
// True when the browser was started; otherwise, unless quiet, the outcome is
// shown in a box titled "Open Website". Writes no file.
bool OpenWebsite(const UrlOpener& opener, std::string_view address, bool quiet);

// Opens the local help pages at path. When they cannot be opened, one box
// says where they are and offers to copy that path; copy receives it on Yes.
bool OpenHelpPages(const UrlOpener& opener, std::string_view path,
                   const std::function<void(const QString&)>& copy);

// ShellOpen's return codes, in the shell's sense: above 32 means success.
inline constexpr int kShellOpened = 42;
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellNoAssociation = 31;
inline constexpr int kShellFailed = 5;
inline constexpr int kShellNormalWindow = 1;

// Opens file with its associated program. Desktop openers take no parameters
// and choose their own working folder, so a non-empty parameter text fails
// (kShellFailed) rather than being dropped, and splitFolder changes nothing.
int ShellOpen(const UrlOpener& opener, std::string_view file, std::string_view parameters,
              int showCommand, bool splitFolder);

// webSite + "/ipub/help/cronsage"; empty while no web site is set.
std::string WebHelpAddress(std::string_view webSite);

// "Help/index.htm" of the programs of the data folder appFolder when that
// file exists, else the web
// help address (empty when there is neither).
std::string DocumentationAddress(std::string_view appFolder, std::string_view webSite);

} // namespace cronsage
