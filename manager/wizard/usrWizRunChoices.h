#pragma once

// The two choices under the wizard's schedule: what becomes of a run the
// service misses (skip it, or run it once as soon as possible), and how often
// a failed run is tried again, how many minutes apart.

#include <QWidget>

class QComboBox;
class QLabel;
class QSpinBox;

namespace cronsage {

class usrWizRunChoices : public QWidget {
    Q_OBJECT

public:
    explicit usrWizRunChoices(QWidget* parent = nullptr);

    QComboBox* cboMissed = nullptr;    // "Skip it", "Run it once as soon as possible"
    QSpinBox* spnRetries = nullptr;    // tries after the first, 0: none
    QSpinBox* spnRetryDelay = nullptr; // minutes between tries

    int MissedRuns() const; // kMissedSkip or kMissedRunOnce
    void SetMissedRuns(int choice);
    int RetryCount() const;
    void SetRetryCount(int count);
    int RetryDelayMinutes() const;
    void SetRetryDelayMinutes(int minutes);

private:
    void FollowRetries();
};

} // namespace cronsage
