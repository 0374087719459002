#include "manager/clsServiceControlRunner.h"

#include <QMetaObject>

namespace cronsage {

clsServiceControlRunner::clsServiceControlRunner(ServiceControlFunction control, QObject* parent)
    : QObject(parent), control_(std::move(control)) {}

clsServiceControlRunner::~clsServiceControlRunner() {
    Join();
}

void clsServiceControlRunner::Join() {
    if (worker_.joinable()) worker_.join();
}

bool clsServiceControlRunner::Run(ServiceCommand command) {
    if (busy_) return false;
    Join(); // the previous worker has posted its outcome already
    busy_ = true;
    worker_ = std::thread([this, command, control = control_] {
        const ServiceControlResult result = control(command);
        // Queued to this object: dropped if it is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, command, result] {
                busy_ = false;
                Q_EMIT Finished(command, result.ok, QString::fromStdString(result.description));
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace cronsage
