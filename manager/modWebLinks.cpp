/*
 * Opens web pages and files through a replaceable opener and reports how that went. AddressUrl
 * makes the URL for both OpenWebsite, which shows a box on failure unless quiet is set, and
 * ShellOpen, which answers with a code. The two address functions at the end only choose what to
 * open.
 */
#include "manager/modWebLinks.h"

#include "shared/modCommon.h"
#include "shared/modConfig.h"
#include "shared/modDataFolder.h"
#include "shared/modMessageBox.h"

#include <QDesktopServices>
#include <QStandardPaths>

namespace cronsage {

UrlOpener DesktopOpener() {
    return [](const QUrl& url) {
        if (QDesktopServices::openUrl(url)) return OpenOutcome::Opened;
        // openUrl gives no reason for a failure, so a missing xdg-open is taken to mean that
        // nothing can handle the address.
        return QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()
                   ? OpenOutcome::NoHandler
                   : OpenOutcome::Failed;
    };
}

QUrl AddressUrl(std::string_view address) {
    const QString text = QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()));
    // A path from the root, such as the local page DocumentationAddress can return, becomes a file
    // URL.
    if (text.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(text);
    QUrl url(text, QUrl::TolerantMode);
    // A bare word would otherwise read as a relative path.
    if (!url.isValid() || url.scheme().isEmpty()) return {};
    return url;
}

bool OpenWebsite(const UrlOpener& opener, std::string_view address, bool quiet) {
    const QUrl url = AddressUrl(address);
    // An unusable address or an empty opener counts as Failed, and the opener is not called.
    const OpenOutcome outcome = url.isValid() && opener ? opener(url) : OpenOutcome::Failed;
    if (outcome == OpenOutcome::Opened) return true;
    if (!quiet)
        MsgBox(outcome == OpenOutcome::NoHandler ? kNoBrowserText : kOpenFailedText,
               kOpenWebsiteTitle, vbOKOnly, vbExclamation);
    return false;
}

int ShellOpen(const UrlOpener& opener, std::string_view file, std::string_view parameters,
              int /*showCommand*/, bool /*splitFolder*/) {
    // The opener takes a URL alone, so a call with parameters fails before the file is looked for.
    if (!parameters.empty() || !opener) return kShellFailed;
    if (!PathExists(file, true)) return kShellFileNotFound;
    const QUrl url = AddressUrl(file);
    if (!url.isValid()) return kShellFileNotFound;
    switch (opener(url)) {
    case OpenOutcome::Opened:
        return kShellOpened;
    case OpenOutcome::NoHandler:
        return kShellNoAssociation;
    case OpenOutcome::Failed:
        break;
    }
    return kShellFailed;
}

std::string WebHelpAddress(std::string_view webSite) {
    if (webSite.empty()) return {};
    return std::string(webSite) + "/ipub/help/cronsage";
}

std::string DocumentationAddress(std::string_view appFolder, std::string_view webSite) {
    // The help pages are the programs', which an installation keeps apart
    // from the data folder.
    const std::string local = ProgramFolderFor(appFolder) + "Help/index.htm";
    // The installed page goes before the web site; with neither, the result is empty.
    if (PathExists(local, true)) return local;
    return WebHelpAddress(webSite);
}

} // namespace cronsage
