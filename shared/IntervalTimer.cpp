#include "shared/IntervalTimer.h"

#include <QCoreApplication>
#include <QTimer>

namespace cronsage {

IntervalTimer::IntervalTimer() : timer_(std::make_unique<QTimer>()) {
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        // A copy, so a handler that releases this timer does not pull the
        // running function from under itself.
        const auto handler = OnTicking;
        if (handler) handler();
    });
}

IntervalTimer::~IntervalTimer() {
    timer_->stop();
    timer_->disconnect();
    // The owner may release us from inside our own tick; the QTimer then
    // goes once its signal has returned.
    if (QCoreApplication::instance() != nullptr) timer_.release()->deleteLater();
}

void IntervalTimer::SetInterval(int milliseconds) {
    interval_ = milliseconds;
    apply();
}

void IntervalTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    apply();
}

void IntervalTimer::apply() {
    if (enabled_ && interval_ > 0) {
        timer_->start(interval_);
    } else {
        timer_->stop();
    }
}

} // namespace cronsage
