// The service program as the integration tests build it: the same program on
// a clock moved ahead by CRONSAGE_TEST_CLOCK_OFFSET_MS milliseconds, so a
// test sees a schedule fall due within seconds. Never installed or shipped.
#include "service/modService.h"
#include "service/modServiceLog.h"

#include <cstdlib>
#include <string>

namespace {

class OffsetClock final : public cronsage::Clock {
public:
    explicit OffsetClock(qint64 offsetMs) : offsetMs_(offsetMs) {}
    QDateTime Now() const override {
        return cronsage::SystemClock::Instance().Now().addMSecs(offsetMs_);
    }

private:
    qint64 offsetMs_;
};

qint64 OffsetFromEnvironment() {
    const char* text = std::getenv("CRONSAGE_TEST_CLOCK_OFFSET_MS");
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    const long long offset = std::strtoll(text, &end, 10);
    return *end == '\0' ? offset : 0;
}

} // namespace

int main(int argc, char** argv) {
    const qint64 offset = OffsetFromEnvironment();
    if (offset != 0) cronsage::LogInfo("clock offset for tests: " + std::to_string(offset) + " ms");
    const OffsetClock clock(offset);
    return cronsage::Main(argc, argv, clock);
}
