#pragma once

// Which Qt icon a box code shows, for every window that shows a box: the
// message-box face and the desktop notice of scripts.

#include <QMessageBox>

namespace cronsage {

// vbCritical, vbQuestion, vbExclamation, vbInformation; any other code shows
// no icon.
QMessageBox::Icon MessageIcon(int code);

// A notice knows critical (16) and exclamation (48); every other code,
// information's 64 among them, shows the information icon.
QMessageBox::Icon NoticeIcon(int code);

} // namespace cronsage
