#pragma once

// Which of the three service buttons the toolbar shows: start, stop, or the
// paused indicator. The paused indicator appears between "status:paused" and
// "status:resumed"; otherwise each tick shows stop for a running service and
// start for a stopped one.

#include <string_view>

namespace cronsage {

struct ServiceButtons {
    bool start = false;
    bool stop = false;
    bool paused = false;
    friend bool operator==(const ServiceButtons&, const ServiceButtons&) = default;
};

// The tick's rule. While paused the buttons stay, unless the service is gone:
// a service that ended while paused gets its start button back.
ServiceButtons ChangeServiceButton(ServiceButtons now, bool serviceRunning);

// A status message's argument, compared exactly: "paused" shows the indicator,
// "resumed" shows stop; both hide start. Any other argument changes nothing.
ServiceButtons ApplyServiceStatus(ServiceButtons now, std::string_view argument);

} // namespace cronsage
