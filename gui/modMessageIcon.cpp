/*
 * Maps message box icon codes to Qt icons, with a narrower mapping for notices.
 */
#include "gui/modMessageIcon.h"

#include "shared/modMessageBox.h"

namespace cronsage {

QMessageBox::Icon MessageIcon(int code) {
    switch (code) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Codes are filtered before MessageIcon is called, because it would give a notice the question
// icon for vbQuestion and no icon for unknown codes.
QMessageBox::Icon NoticeIcon(int code) {
    return code == vbCritical || code == vbExclamation ? MessageIcon(code)
                                                       : QMessageBox::Information;
}

} // namespace cronsage
