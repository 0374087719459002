#include "shared/Application.h"

#include "shared/modCommon.h"

#include <unistd.h>

// The build passes the project's version; one number for all three programs.
#ifndef CRONSAGE_VERSION_MAJOR
#error "CRONSAGE_VERSION_MAJOR, _MINOR and _PATCH come from the build"
#endif

#define CRONSAGE_STR2(x) #x
#define CRONSAGE_STR(x) CRONSAGE_STR2(x)

namespace cronsage {

std::string Application::AppTitle() const {
    const std::string name = ProgramName();
    return name.empty() ? std::string("Cronsage") : name;
}

std::string Application::AppMajor() const {
    return CRONSAGE_STR(CRONSAGE_VERSION_MAJOR);
}
std::string Application::AppMinor() const {
    return CRONSAGE_STR(CRONSAGE_VERSION_MINOR);
}
std::string Application::AppRevision() const {
    return CRONSAGE_STR(CRONSAGE_VERSION_PATCH);
}

std::string Application::AppProductName() const {
    return "Cronsage " + AppMajor() + "." + AppMinor();
}

std::string Application::AppComments() const {
    return "Runs named calls of script procedures on a schedule.";
}

std::string Application::AppCompanyName() const {
    return "The Cronsage developers";
}

std::string Application::AppFileDescription() const {
    const std::string title = AppTitle();
    if (title == "CronsageSvc") return "Cronsage scheduling service";
    if (title == "Cronsage") return "Cronsage manager";
    if (title == "Utility") return "Cronsage maintenance utility";
    return "Cronsage";
}

std::string Application::AppLegalCopyright() const {
    return "Copyright (C) The Cronsage developers";
}

std::string Application::AppLegalTrademarks() const {
    return {};
}

std::int32_t Application::AppProcessId() const {
    return static_cast<std::int32_t>(::getpid());
}

std::int32_t Application::AppThreadId() const {
    return static_cast<std::int32_t>(::gettid());
}

} // namespace cronsage
