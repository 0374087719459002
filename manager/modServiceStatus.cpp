/*
 * Works out the next button state from the present one; nothing is remembered here, so the caller
 * keeps the result and passes it in again.
 */
#include "manager/modServiceStatus.h"

namespace cronsage {

ServiceButtons ChangeServiceButton(ServiceButtons now, bool serviceRunning) {
    if (now.paused) {
        if (serviceRunning) return now;
        // Goes on to the lines below, so start appears in this same tick.
        now.paused = false;
    }
    now.stop = serviceRunning;
    now.start = !serviceRunning;
    return now;
}

ServiceButtons ApplyServiceStatus(ServiceButtons now, std::string_view argument) {
    if (argument == "paused") return {false, false, true};
    if (argument == "resumed") return {false, true, false};
    return now;
}

} // namespace cronsage
