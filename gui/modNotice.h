#pragma once

// The desktop notice a script shows ("DEVorad21.Window"): its command line,
// as the popup helper receives it, and its window.

#include <QString>
#include <QStringList>
#include <memory>

class QMessageBox;

namespace cronsage {

struct NoticeRequest {
    QString title;
    QString message;
    int icon = 64; // 64 information, 48 exclamation, 16 critical

    bool operator==(const NoticeRequest&) const = default;
};

// Reads "--title TEXT --icon CODE -- MESSAGE" (the program's name first, as
// in argv). Everything after "--" is the message, its words joined by one
// space; an option without its value is ignored.
NoticeRequest ParseNoticeArguments(const QStringList& arguments);
// The same from main's argv, read before QApplication is made: on X11, Qt
// takes "-title"/"--title" and its value out of the arguments as its own
// option, and the notice lost its title.
NoticeRequest ReadNoticeCommandLine(int argc, const char* const* argv);

// The notice window, not shown yet: one OK button, plain text, above other
// windows.
std::unique_ptr<QMessageBox> BuildNotice(const NoticeRequest& notice);

} // namespace cronsage
