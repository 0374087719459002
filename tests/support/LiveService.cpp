#include "tests/support/LiveService.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>

namespace cronsage {

void PlaceProgram(const std::string& built, const std::string& folder, const std::string& name) {
    std::error_code ec;
    std::filesystem::create_hard_link(built, folder + name, ec);
    if (ec) std::filesystem::copy_file(built, folder + name);
}

ServiceControlOptions DirectServiceControl(std::chrono::milliseconds startWait) {
    ServiceControlOptions direct;
    direct.allowSystemd = false;
    direct.startWait = startWait;
    return direct;
}

void StopServiceIfRunning(const std::string& appFolder) {
    if (ServiceProcessId(appFolder) <= 0) return;
    const auto stopped = ControlService(ServiceCommand::Stop, appFolder, DirectServiceControl());
    EXPECT_TRUE(stopped.ok) << stopped.description;
}

} // namespace cronsage
