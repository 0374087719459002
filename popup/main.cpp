// CronsagePopup --title TEXT --icon 64|48|16 -- MESSAGE
// Shows one notice on top of other windows and ends when it is closed.

#include "gui/modNotice.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    // Read first: QApplication would take --title as its own option on X11.
    const cronsage::NoticeRequest notice = cronsage::ReadNoticeCommandLine(argc, argv);
    QApplication app(argc, argv);
    const auto box = cronsage::BuildNotice(notice);
    box->show();
    box->raise();
    box->activateWindow();
    box->exec();
    return 0;
}
