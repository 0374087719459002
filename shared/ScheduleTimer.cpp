#include "shared/ScheduleTimer.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>
#include <algorithm>

namespace cronsage {

ScheduleTimer::ScheduleTimer(const Clock& clock, std::optional<QTimeZone> zone)
    : clock_(clock), zone_(std::move(zone)), timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { CheckDue(); });
}

ScheduleTimer::~ScheduleTimer() {
    timer_->stop();
    timer_->disconnect();
    // Released from inside ScheduledEvent, the QTimer is still emitting.
    if (QCoreApplication::instance() != nullptr) timer_.release()->deleteLater();
}

void ScheduleTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    rearm();
}

void ScheduleTimer::SetScheduleType(int scheduleType) {
    fields_.scheduleType = scheduleType;
    rearm();
}

void ScheduleTimer::SetIncrementType(int incrementType) {
    fields_.incrementType = incrementType;
    rearm();
}

void ScheduleTimer::SetIncrementInterval(std::int16_t interval) {
    fields_.incrementInterval = interval;
    rearm();
}

void ScheduleTimer::SetExecuteDate(const std::string& date) {
    fields_.executeDate = date;
    rearm();
}

void ScheduleTimer::SetExecuteTime(const std::string& time) {
    fields_.executeTime = time;
    rearm();
}

void ScheduleTimer::CheckDue() {
    if (!enabled_) return;
    const QDateTime now = clock_.Now();
    if (due_ && now >= *due_) {
        // Once, however late: runs that fell in a suspend or a clock jump
        // are not made up.
        lastFired_ = due_;
        arm(now);
        const auto handler = ScheduledEvent; // the handler may reconfigure or release us
        if (handler) handler();
        return;
    }
    arm(now); // the clock may have moved: look afresh
}

void ScheduleTimer::rearm() {
    lastProblem_.clear();
    if (!enabled_) {
        timer_->stop();
        due_.reset();
        checkDelay_ = -1;
        return;
    }
    arm(clock_.Now());
}

void ScheduleTimer::arm(const QDateTime& now) {
    timer_->stop();
    due_.reset();
    checkDelay_ = -1;
    // A moment already raised is never raised again, even if the clock is
    // set back over it.
    QDateTime from = now;
    if (lastFired_ && from <= *lastFired_) from = lastFired_->addMSecs(1);
    const cronsage::NextDue next = NextDueMoment(fields_, from, zone());
    if (!next.problem.empty()) {
        if (next.problem != lastProblem_) {
            lastProblem_ = next.problem;
            const std::string line = "Schedule not armed: " + next.problem;
            if (OnLog) {
                OnLog(line);
            } else {
                qWarning("%s", line.c_str());
            }
        }
        return;
    }
    if (!next.when) return;
    due_ = next.when;
    checkDelay_ = std::clamp<qint64>(now.msecsTo(*due_), 0, kMaxCheckDelayMs);
    timer_->start(static_cast<int>(checkDelay_));
}

QTimeZone ScheduleTimer::zone() const {
    return zone_ ? *zone_ : QTimeZone::systemTimeZone();
}

} // namespace cronsage
