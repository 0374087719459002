// The in-process service tests run the real worker: this test program is no
// service, so the built CronsageSvc serves as its engine worker.
#include "service/modEngineWorker.h"

namespace {

[[maybe_unused]] const bool kWorkerSet = [] {
    cronsage::SetEngineWorkerProgram(CRONSAGE_SERVICE_BINARY);
    return true;
}();

} // namespace
