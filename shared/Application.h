#pragma once

// What a program knows about itself: version and product information, and
// the identifiers of the running process. Holds no state; every property is
// read when asked.

#include <cstdint>
#include <string>

namespace cronsage {

class Application {
public:
    std::string AppTitle() const; // the running program's name ("CronsageSvc")
    std::string AppMajor() const;
    std::string AppMinor() const;
    std::string AppRevision() const;
    std::string AppProductName() const;
    std::string AppComments() const;
    std::string AppCompanyName() const;
    std::string AppFileDescription() const;
    std::string AppLegalCopyright() const;
    std::string AppLegalTrademarks() const;
    std::int32_t AppProcessId() const;
    std::int32_t AppThreadId() const;
};

} // namespace cronsage
