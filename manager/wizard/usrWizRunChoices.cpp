/*
 * Builds the controls for missed and failed runs and turns their state into plain integers and
 * back. The missed-run choice travels as item data, while the retry delay hangs on the retry
 * count: as long as the count is 0, its box is disabled and it reads as 0. A caller that loads
 * stored values sets the count before the delay, because SetRetryDelayMinutes looks at the count
 * already shown.
 */
#include "manager/wizard/usrWizRunChoices.h"

#include "shared/modOperationRow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace cronsage {

usrWizRunChoices::usrWizRunChoices(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("usrWizRunChoices"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* missedLabel = new QLabel(
        QStringLiteral("If a run is missed (the service was stopped, or the computer was off or "
                       "asleep):"),
        this);
    missedLabel->setWordWrap(true);
    cboMissed_ = new QComboBox(this);
    cboMissed_->setObjectName(QStringLiteral("cboMissed"));
    cboMissed_->addItem(QStringLiteral("Skip it"), kMissedSkip);
    cboMissed_->addItem(QStringLiteral("Run it once as soon as possible"), kMissedRunOnce);
    cboMissed_->setToolTip(QStringLiteral("Missed runs are always listed in the history; however "
                                          "many were missed, at most one is made up."));
    missedLabel->setBuddy(cboMissed_);

    auto* retryRow = new QHBoxLayout;
    auto* before = new QLabel(QStringLiteral("If a run fails, try again up to"), this);
    spnRetries_ = new QSpinBox(this);
    spnRetries_->setObjectName(QStringLiteral("spnRetries"));
    spnRetries_->setRange(0, kMaxRetryCount);
    spnRetries_->setAccessibleName(QStringLiteral("Tries after a failed run"));
    before->setBuddy(spnRetries_);
    auto* between = new QLabel(QStringLiteral("times,"), this);
    spnRetryDelay_ = new QSpinBox(this);
    spnRetryDelay_->setObjectName(QStringLiteral("spnRetryDelay"));
    spnRetryDelay_->setRange(0, kMaxRetryDelayMinutes);
    spnRetryDelay_->setValue(kSuggestedRetryDelayMinutes);
    spnRetryDelay_->setAccessibleName(QStringLiteral("Minutes between tries"));
    auto* after = new QLabel(QStringLiteral("minutes apart"), this);
    retryRow->addWidget(before);
    retryRow->addWidget(spnRetries_);
    retryRow->addWidget(between);
    retryRow->addWidget(spnRetryDelay_);
    retryRow->addWidget(after);
    retryRow->addStretch();

    grid->addWidget(missedLabel, 0, 0);
    grid->addWidget(cboMissed_, 1, 0, Qt::AlignLeft);
    grid->addLayout(retryRow, 2, 0);

    // Connected once both boxes exist. The direct call sets the starting state, since a box that
    // begins at 0 sends no valueChanged.
    connect(spnRetries_, &QSpinBox::valueChanged, this, &usrWizRunChoices::FollowRetries);
    FollowRetries();
}

void usrWizRunChoices::FollowRetries() {
    spnRetryDelay_->setEnabled(spnRetries_->value() > 0);
}

int usrWizRunChoices::MissedRuns() const {
    return cboMissed_->currentData().toInt();
}

// The index follows the order in which the constructor adds the items, so the two change together.
// Anything but kMissedRunOnce shows as skip.
void usrWizRunChoices::SetMissedRuns(int choice) {
    cboMissed_->setCurrentIndex(choice == kMissedRunOnce ? 1 : 0);
}

int usrWizRunChoices::RetryCount() const {
    return spnRetries_->value();
}

void usrWizRunChoices::SetRetryCount(int count) {
    spnRetries_->setValue(RetryCountValue(count));
}

// With 0 retries the disabled box may still show a suggested delay, but 0 is reported.
int usrWizRunChoices::RetryDelayMinutes() const {
    return spnRetries_->value() > 0 ? spnRetryDelay_->value() : 0;
}

// With 3 retries already set, a stored delay of 0 is passed on to the box; with the count still at
// 0 it is dropped.
void usrWizRunChoices::SetRetryDelayMinutes(int minutes) {
    // A stored 0 with no retries keeps the box's suggestion for the day they are set.
    if (minutes > 0 || spnRetries_->value() > 0) spnRetryDelay_->setValue(RetryDelayValue(minutes));
}

} // namespace cronsage
