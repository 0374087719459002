// cronsagectl: manages Cronsage from the command line; see "cronsagectl --help".
#include "ctl/modCtl.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <iostream>
#include <string_view>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    using namespace cronsage;
    // The script engine of "script check" and the database expect one.
    QCoreApplication app(argc, argv);
    std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    CtlContext context{std::cout, std::cerr, SystemClock::Instance(), QTimeZone::systemTimeZone()};
    context.in = &std::cin;
    context.interactive = ::isatty(STDIN_FILENO) != 0;
    const int status = RunCtl(arguments, context);
    std::cout.flush();
    return std::cout.fail() && status == kCtlSuccess ? kCtlFailure : status;
}
