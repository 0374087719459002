// CronsagePopup --title TEXT --icon 64|48|16 -- MESSAGE
// Shows one notice on top of other windows and ends when it is closed.

#include "gui/modDisplay.h"
#include "gui/modNotice.h"

#include <QApplication>
#include <QMessageBox>
#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
    if (const std::string why = cronsage::DisplayProblem(cronsage::ThisDisplayEnvironment());
        !why.empty()) {
        std::cerr << "CronsagePopup: " << why << '\n';
        return 1;
    }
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
