// Development tool: start, stop, pause or continue the service of an app
// folder through the same routine the manager and the utility use.
//
//   cronsage_svcctl start|stop|pause|continue APP-FOLDER
#include "modConfig.h"
#include "modServiceControl.h"

#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    using cronsage::ServiceCommand;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s start|stop|pause|continue APP-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string_view verb = argv[1];
    ServiceCommand command;
    if (verb == "start")
        command = ServiceCommand::Start;
    else if (verb == "stop")
        command = ServiceCommand::Stop;
    else if (verb == "pause")
        command = ServiceCommand::Pause;
    else if (verb == "continue")
        command = ServiceCommand::Continue;
    else {
        std::fprintf(stderr, "unknown command: %s\n", argv[1]);
        return 2;
    }
    const auto result = cronsage::ControlService(command, cronsage::WithTrailingSlash(argv[2]));
    std::fprintf(result.ok ? stdout : stderr, "%s\n", result.description.c_str());
    return result.ok ? 0 : 1;
}
