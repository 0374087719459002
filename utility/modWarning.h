#pragma once

// The "closeall" wait in each of the utility's faces.

#include "gui/frmWarning.h"

#include <chrono>
#include <ostream>
#include <string>

namespace cronsage {

enum class UserInterface {
    Terminal, // questions and messages on the terminal
    Dialog,   // Qt dialogs: a display and no terminal
    None,     // neither: questions answered No, messages to standard error
};

// Prints the warning and the list, reprints the list whenever it changes, and
// returns when it is empty or when a line (Enter) can be read from inputFd.
// A negative inputFd, or input that ends, leaves only the first way out.
void WaitOnTerminal(const ProcessCounter& count, int inputFd, std::ostream& out,
                    std::chrono::milliseconds pause = std::chrono::milliseconds(200));

// Whether the manager or the service of appFolder runs, asked of the folder's
// lock files: 1 or 0 for the receiver names the warning lists.
ProcessCounter FolderProgramCounter(const std::string& appFolder);

// The wait of "closeall" for the given face, on the programs of appFolder.
void CloseAllApplications(UserInterface ui, const std::string& appFolder);

} // namespace cronsage
