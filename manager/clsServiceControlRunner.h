#pragma once

// Starts and stops the service off the GUI thread: the control routine waits
// for the service, and the window must not freeze meanwhile. One request at a
// time; its outcome comes back on the GUI thread.

#include "shared/modServiceControl.h"

#include <QObject>
#include <functional>
#include <thread>

namespace cronsage {

using ServiceControlFunction = std::function<ServiceControlResult(ServiceCommand)>;

class clsServiceControlRunner : public QObject {
    Q_OBJECT

public:
    // control runs on a worker thread; it must not touch widgets.
    explicit clsServiceControlRunner(ServiceControlFunction control, QObject* parent = nullptr);
    // Waits for a request still running.
    ~clsServiceControlRunner() override;
    clsServiceControlRunner(const clsServiceControlRunner&) = delete;
    clsServiceControlRunner& operator=(const clsServiceControlRunner&) = delete;

    // False (and nothing started) while another request runs.
    bool Run(ServiceCommand command);
    bool Busy() const { return busy_; }

Q_SIGNALS:
    void Finished(cronsage::ServiceCommand command, bool ok, const QString& description);

private:
    void Join();

    ServiceControlFunction control_;
    std::thread worker_;
    bool busy_ = false;
};

} // namespace cronsage
