#pragma once

// The two choices under the wizard's schedule: what becomes of a run the
// service misses (skip it, or run it once as soon as possible), and how often
// a failed run is tried again, how many minutes apart. Its controls, by
// object name: "cboMissed", "spnRetries", "spnRetryDelay".

#include <QWidget>

class QComboBox;
class QLabel;
class QSpinBox;

namespace cronsage {

class usrWizRunChoices : public QWidget {
    Q_OBJECT

public:
    explicit usrWizRunChoices(QWidget* parent = nullptr);

    int MissedRuns() const; // kMissedSkip or kMissedRunOnce
    void SetMissedRuns(int choice);
    int RetryCount() const;
    void SetRetryCount(int count);
    int RetryDelayMinutes() const;
    void SetRetryDelayMinutes(int minutes);

private:
    void FollowRetries();

    QComboBox* cboMissed_ = nullptr;    // "Skip it", "Run it once as soon as possible"
    QSpinBox* spnRetries_ = nullptr;    // tries after the first, 0: none
    QSpinBox* spnRetryDelay_ = nullptr; // minutes between tries
};

} // namespace cronsage
