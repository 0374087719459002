#pragma once

// How the manager shows its modal dialogs: one replaceable routine, so tests
// fill in and close a dialog instead of waiting for a person.

#include <functional>

class QDialog;

namespace cronsage {

// Shows the dialog modally and returns its result (QDialog::Accepted ...).
using ModalRunner = std::function<int(QDialog&)>;

int RunModal(QDialog& dialog);

// Installs a runner and returns the one it replaces; an empty runner
// restores QDialog::exec.
ModalRunner SetModalRunner(ModalRunner runner);

} // namespace cronsage
