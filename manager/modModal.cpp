/*
 * Sends modal dialogs through one runner shared by the whole program, or through QDialog::exec
 * while none is set.
 */
#include "manager/modModal.h"

#include <QDialog>

namespace cronsage {

namespace {

ModalRunner& Runner() {
    static ModalRunner runner;
    return runner;
}

} // namespace

int RunModal(QDialog& dialog) {
    if (Runner()) return Runner()(dialog);
    return dialog.exec();
}

ModalRunner SetModalRunner(ModalRunner runner) {
    // Taken out before the new one goes in, so that the caller can put it back later.
    ModalRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

} // namespace cronsage
