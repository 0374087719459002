#pragma once

// The wizard's controls as tests reach them: by object name, as a person
// finds them by their place, never through the classes' members.

#include "manager/wizard/frmWizard.h"
#include "manager/wizard/usrWizOperation.h"
#include "manager/wizard/usrWizTimer.h"

#include <QObject>
#include <QPushButton>
#include <stdexcept>
#include <string>

namespace cronsage {

// The child of that type and object name; a missing one fails the test.
template <class T> T& Control(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        throw std::runtime_error(std::string("no control named ") + name + " in " +
                                 parent.objectName().toStdString());
    return *found;
}

inline usrWizOperation& OperationPage(const frmWizard& wizard) {
    return Control<usrWizOperation>(wizard, "usrWizOperation");
}

inline usrWizTimer& SchedulePage(const frmWizard& wizard) {
    return Control<usrWizTimer>(wizard, "usrWizTimer");
}

// "&Next >" or "&Finish".
inline void ClickNext(const frmWizard& wizard) {
    Control<QPushButton>(wizard, "cmdNext").click();
}

inline void ClickBack(const frmWizard& wizard) {
    Control<QPushButton>(wizard, "cmdBack").click();
}

} // namespace cronsage
