/*
 * Turns text addresses into URLs, hands them to an opener and translates the outcome for the
 * caller: a message box and a bool, or a numeric shell code. AddressUrl comes before the opener in
 * each of these paths, and an unusable address never reaches it. An empty opener counts as a
 * failure, so callers need not test for one. DesktopOpener supplies the opener that reaches the
 * desktop, and the last two functions choose the address of the documentation.
 */
#include "manager/help/modWebLinks.h"

#include "shared/modCommon.h"
#include "shared/modConfig.h"
#include "shared/modDataFolder.h"
#include "shared/modMessageBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace cronsage {

// A call of the opener may hold its caller for up to about four seconds, two for xdg-open to start
// and two for it to finish.
UrlOpener DesktopOpener() {
    return [](const QUrl& url) {
        const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (xdgOpen.isEmpty())
            return QDesktopServices::openUrl(url) ? OpenOutcome::Opened : OpenOutcome::NoHandler;
        // Started detached, xdg-open's "nothing opens this" would go unseen.
        // Its child keeps running when it hands the address to a browser
        // that stays in front; the process object then lives until it ends.
        auto* process = new QProcess(QCoreApplication::instance());
        process->setProgram(xdgOpen);
        // The address goes as one argument without a shell, so characters such as & need no
        // quoting; a space in a path arrives as %20.
        process->setArguments({url.toString(QUrl::FullyEncoded)});
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        process->start();
        if (!process->waitForStarted(2000)) {
            delete process;
            return OpenOutcome::Failed;
        }
        if (!process->waitForFinished(2000)) {
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            return OpenOutcome::Opened;
        }
        const bool clean = process->exitStatus() == QProcess::NormalExit;
        const int code = process->exitCode();
        delete process;
        if (clean && code == 0) return OpenOutcome::Opened;
        // Exit code 0 gives Opened, 3 gives NoHandler and 4 gives Failed; a crash is Failed
        // whatever its code.
        return clean && code == 3 ? OpenOutcome::NoHandler : OpenOutcome::Failed;
    };
}

QUrl AddressUrl(std::string_view address) {
    const QString text = QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()));
    // fromLocalFile keeps a # or ? in a file name as part of the path, where parsing the text as a
    // URL would end the path there.
    if (text.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(text);
    QUrl url(text, QUrl::TolerantMode);
    // A bare word would otherwise read as a relative path.
    if (!url.isValid() || url.scheme().isEmpty()) return {};
    return url;
}

bool OpenWebsite(const UrlOpener& opener, std::string_view address, bool quiet) {
    const QUrl url = AddressUrl(address);
    const OpenOutcome outcome = url.isValid() && opener ? opener(url) : OpenOutcome::Failed;
    if (outcome == OpenOutcome::Opened) return true;
    if (!quiet)
        MsgBox(outcome == OpenOutcome::NoHandler ? kNoBrowserText : kOpenFailedText,
               kOpenWebsiteTitle, vbOKOnly, vbExclamation);
    return false;
}

bool OpenHelpPages(const UrlOpener& opener, std::string_view path,
                   const std::function<void(const QString&)>& copy) {
    const QUrl url = AddressUrl(path);
    const OpenOutcome outcome = url.isValid() && opener ? opener(url) : OpenOutcome::Failed;
    if (outcome == OpenOutcome::Opened) return true;
    const std::string why = outcome == OpenOutcome::NoHandler
                                ? "No program to show web pages was found on this desktop."
                                : "The program that shows web pages did not open them.";
    // The box comes first and copy is tested after it, so an empty copy merely makes Yes do
    // nothing. The result stays false after copying, since nothing was opened.
    if (MsgBox(why + "\r\n\r\nThe help pages are in:\r\n" + std::string(path) +
                   "\r\n\r\nOpen that file in a browser or viewer of your choice. Copy its path "
                   "to the clipboard?",
               "Documentation", vbYesNo, vbExclamation) == vbYes &&
        copy)
        copy(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    return false;
}

int ShellOpen(const UrlOpener& opener, std::string_view file, std::string_view parameters,
              int /*showCommand*/, bool /*splitFolder*/) {
    if (!parameters.empty() || !opener) return kShellFailed;
    if (!PathExists(file, true)) return kShellFileNotFound;
    const QUrl url = AddressUrl(file);
    // An existing file named by a relative path ends here: "docs/a.txt" has no scheme, so
    // AddressUrl returns an invalid URL.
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

// The page's name is appended directly, so ProgramFolderFor has to return the folder with its
// trailing slash.
std::string DocumentationAddress(std::string_view appFolder, std::string_view webSite) {
    // The help pages are the programs', which an installation keeps apart
    // from the data folder.
    const std::string local = ProgramFolderFor(appFolder) + "Help/index.htm";
    if (PathExists(local, true)) return local;
    return WebHelpAddress(webSite);
}

} // namespace cronsage
