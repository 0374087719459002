/*
 * Parses a notice's command line into a NoticeRequest and builds the dialog for it; the raw argv
 * path converts from the local encoding and then uses the same parser.
 */
#include "gui/modNotice.h"

#include "gui/modMessageIcon.h"

#include <QMessageBox>

namespace cronsage {

NoticeRequest ParseNoticeArguments(const QStringList& args) {
    NoticeRequest notice;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--title") && i + 1 < args.size()) {
            notice.title = args[++i];
        } else if (args[i] == QLatin1String("--icon") && i + 1 < args.size()) {
            // Text that is not a number gives 0, which NoticeIcon shows as information.
            notice.icon = args[++i].toInt();
        } else if (args[i] == QLatin1String("--")) {
            notice.message = args.mid(i + 1).join(QLatin1Char(' '));
            break;
        }
    }
    return notice;
}

NoticeRequest ReadNoticeCommandLine(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return ParseNoticeArguments(arguments);
}

std::unique_ptr<QMessageBox> BuildNotice(const NoticeRequest& notice) {
    auto box = std::make_unique<QMessageBox>(NoticeIcon(notice.icon), notice.title, QString(),
                                             QMessageBox::Ok);
    // Plain format is set before the message arrives, and the constructor gets an empty text, so
    // markup in it is never interpreted.
    box->setTextFormat(Qt::PlainText);
    box->setText(notice.message);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

} // namespace cronsage
