// cronsagectl: manages Cronsage from the command line; see "cronsagectl --help".
#include "ctl/modCtl.h"

#include <QTimeZone>
#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    using namespace cronsage;
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    CtlContext context{std::cout, std::cerr, SystemClock::Instance(), QTimeZone::systemTimeZone()};
    const int status = RunCtl(arguments, context);
    std::cout.flush();
    return std::cout.fail() && status == kCtlSuccess ? kCtlFailure : status;
}
