#include "utility/modWarning.h"

#include "shared/MessageVocabulary.h"
#include "shared/clsInstanceLock.h"
#include "shared/modServiceControl.h"

#include <iostream>
#include <poll.h>
#include <unistd.h>

namespace cronsage {

void WaitOnTerminal(const ProcessCounter& count, int inputFd, std::ostream& out,
                    std::chrono::milliseconds pause) {
    std::string shown = RunningApplications(count);
    if (shown.empty()) return;
    out << kWarningCaption << ": " << kWarningText << '\n';
    auto print = [&out, inputFd](const std::string& list) {
        std::string lines = list;
        for (std::size_t at; (at = lines.find("\r\n")) != std::string::npos;)
            lines.replace(at, 2, "\n  ");
        out << "  " << lines.substr(0, lines.size() - 2);
        if (inputFd >= 0) out << "Press Enter to continue anyway.\n";
        out << std::flush;
    };
    print(shown);
    bool userCanAnswer = inputFd >= 0;
    for (;;) {
        if (userCanAnswer) {
            pollfd input{inputFd, POLLIN, 0};
            int ready = ::poll(&input, 1, static_cast<int>(pause.count()));
            if (ready > 0) {
                char buffer[256];
                ssize_t got = ::read(inputFd, buffer, sizeof buffer);
                if (got > 0) {
                    for (ssize_t i = 0; i < got; ++i)
                        if (buffer[i] == '\n') return;
                } else {
                    userCanAnswer = false; // input ended: only the programs' end is left
                }
            }
        } else {
            ::usleep(static_cast<useconds_t>(pause.count() * 1000));
        }
        std::string list = RunningApplications(count);
        if (list.empty()) return;
        if (list != shown) {
            shown = std::move(list);
            print(shown);
        }
    }
}

ProcessCounter FolderProgramCounter(const std::string& appFolder) {
    return [appFolder](std::string_view name) -> std::int32_t {
        if (name == kManagerReceiver)
            return clsInstanceLock::IsHeld(appFolder + std::string(kManagerLockFile)) ? 1 : 0;
        if (name == kServiceReceiver) return IsServiceRunning(appFolder) ? 1 : 0;
        return 0;
    };
}

void CloseAllApplications(UserInterface ui, const std::string& appFolder) {
    const ProcessCounter count = FolderProgramCounter(appFolder);
    switch (ui) {
    case UserInterface::Dialog:
        WaitWithWarningDialog(count);
        break;
    case UserInterface::Terminal:
        WaitOnTerminal(count, STDIN_FILENO, std::cout);
        break;
    case UserInterface::None:
        WaitOnTerminal(count, -1, std::cerr);
        break;
    }
}

} // namespace cronsage
