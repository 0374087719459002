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
    cboMissed = new QComboBox(this);
    cboMissed->setObjectName(QStringLiteral("cboMissed"));
    cboMissed->addItem(QStringLiteral("Skip it"), kMissedSkip);
    cboMissed->addItem(QStringLiteral("Run it once as soon as possible"), kMissedRunOnce);
    cboMissed->setToolTip(QStringLiteral("Missed runs are always listed in the history; however "
                                         "many were missed, at most one is made up."));
    missedLabel->setBuddy(cboMissed);

    auto* retryRow = new QHBoxLayout;
    auto* before = new QLabel(QStringLiteral("If a run fails, try again up to"), this);
    spnRetries = new QSpinBox(this);
    spnRetries->setObjectName(QStringLiteral("spnRetries"));
    spnRetries->setRange(0, kMaxRetryCount);
    spnRetries->setAccessibleName(QStringLiteral("Tries after a failed run"));
    before->setBuddy(spnRetries);
    auto* between = new QLabel(QStringLiteral("times,"), this);
    spnRetryDelay = new QSpinBox(this);
    spnRetryDelay->setObjectName(QStringLiteral("spnRetryDelay"));
    spnRetryDelay->setRange(0, kMaxRetryDelayMinutes);
    spnRetryDelay->setValue(kSuggestedRetryDelayMinutes);
    spnRetryDelay->setAccessibleName(QStringLiteral("Minutes between tries"));
    auto* after = new QLabel(QStringLiteral("minutes apart"), this);
    retryRow->addWidget(before);
    retryRow->addWidget(spnRetries);
    retryRow->addWidget(between);
    retryRow->addWidget(spnRetryDelay);
    retryRow->addWidget(after);
    retryRow->addStretch();

    grid->addWidget(missedLabel, 0, 0);
    grid->addWidget(cboMissed, 1, 0, Qt::AlignLeft);
    grid->addLayout(retryRow, 2, 0);

    connect(spnRetries, &QSpinBox::valueChanged, this, &usrWizRunChoices::FollowRetries);
    FollowRetries();
}

void usrWizRunChoices::FollowRetries() {
    spnRetryDelay->setEnabled(spnRetries->value() > 0);
}

int usrWizRunChoices::MissedRuns() const {
    return cboMissed->currentData().toInt();
}

void usrWizRunChoices::SetMissedRuns(int choice) {
    cboMissed->setCurrentIndex(choice == kMissedRunOnce ? 1 : 0);
}

int usrWizRunChoices::RetryCount() const {
    return spnRetries->value();
}

void usrWizRunChoices::SetRetryCount(int count) {
    spnRetries->setValue(RetryCountValue(count));
}

int usrWizRunChoices::RetryDelayMinutes() const {
    return spnRetries->value() > 0 ? spnRetryDelay->value() : 0;
}

void usrWizRunChoices::SetRetryDelayMinutes(int minutes) {
    // A stored 0 with no retries keeps the box's suggestion for the day they are set.
    if (minutes > 0 || spnRetries->value() > 0) spnRetryDelay->setValue(RetryDelayValue(minutes));
}

} // namespace cronsage
