#pragma once

// The wizard's schedule page: enabled or not, manual, once at a set moment,
// repeated from a start or on a calendar; the repeat unit and interval, the
// start date and time with a one-minute spinner; for a calendar schedule
// weekdays, a day of the month and times of day that write the expression,
// which can also be edited by hand; a clock, and the next moments the service
// will run the operation at, or why the expression cannot be read.
//
// Its controls, by object name: "chkEnabled"; the schedule kinds
// "optSetSchedule", "optIncrementSchedule", "optManualSchedule",
// "optCalendarSchedule"; the unit "optDays", "optHours", "optMinutes"; the
// interval "optEveryUnit", "optEveryInterval", "txtInterval"; the start
// "txtStartDate", "cmdDate", "txtStartTime", "cmdSpinUp", "cmdSpinDown"; the
// calendar "chkMon" .. "chkSun", "cboMonthDay", "txtTimes", "txtCalendar";
// "lblCurrentTime", "lblNextRuns"; the run choices "usrWizRunChoices".

#include "operations/modWizardRules.h"
#include "shared/Clock.h"

#include <QTime>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTimer;

namespace cronsage {

class frmDate;
class usrWizRunChoices;

class usrWizTimer : public QWidget {
    Q_OBJECT

public:
    explicit usrWizTimer(const Clock& clock = SystemClock::Instance(), QWidget* parent = nullptr);
    ~usrWizTimer() override;

    usrWizRunChoices& RunChoices() { return *runChoices_; }
    const usrWizRunChoices& RunChoices() const { return *runChoices_; }

    bool Enabled() const;
    void SetEnabled(bool enabled);
    int ScheduleType() const; // 0 manual, 1 increment, 2 set, 3 calendar
    void SetScheduleType(int type);
    QString ExecuteDate() const;
    void SetExecuteDate(const QString& date);
    QString ExecuteTime() const;
    void SetExecuteTime(const QString& time);
    int IncrementType() const; // 0 minute, 1 hour, 2 day
    void SetIncrementType(int type);
    IntervalReading IncrementInterval() const;
    QString Calendar() const;
    // Shows a stored expression; the simple controls stay as they are.
    void SetCalendar(const QString& expression);
    // What the simple controls say.
    CalendarChoice Choice() const;
    // The simple controls changed: they write the expression, or show why
    // they cannot.
    void SetIncrementInterval(std::int32_t interval);
    // The interval box left: a 1 becomes the every-unit choice, any other
    // reading the number that will be stored.
    void ShowStoredInterval();

    QTime SpinBase() const { return spinBase_; }
    // The spinner moved by v minutes (1 upper arrow, -1 lower arrow).
    void SpinMinutes(int v);
    // The "&Date" button: the picker, then the date written month first.
    void PickDate();
    // The picker, once the "&Date" button has made it.
    frmDate* DatePicker() const { return datePicker_; }
    // One tick of the clock: the clock label and the preview.
    void Tick();
    void RefreshPreview();

    // The schedule as the service would read it from the boxes as they stand.
    ScheduleFields Fields() const;
    // The next moments of that schedule from now, or why there are none.
    ScheduleOutlook Outlook(int count) const;

    void WriteCalendar();

private:
    void SetScheduleMode();
    void SetIncrementUnit();

    QCheckBox* chkEnabled_ = nullptr;
    QRadioButton* optSetSchedule_ = nullptr;
    QRadioButton* optIncrementSchedule_ = nullptr;
    QRadioButton* optManualSchedule_ = nullptr;
    QRadioButton* optCalendarSchedule_ = nullptr;
    QGroupBox* fraIncrementType_ = nullptr;
    QLabel* lblIncrementType_ = nullptr;
    QRadioButton* optDays_ = nullptr;
    QRadioButton* optHours_ = nullptr;
    QRadioButton* optMinutes_ = nullptr;
    QGroupBox* fraInterval_ = nullptr;         // titled by the unit: "Day Increment" ...
    QRadioButton* optEveryUnit_ = nullptr;     // "Perform operation every day."
    QRadioButton* optEveryInterval_ = nullptr; // "Perform operation every"
    QLineEdit* txtInterval_ = nullptr;
    QLabel* lblIntervalUnit_ = nullptr; // "days"
    QGroupBox* fraStart_ = nullptr;     // "Starting Date and Time", "Next Runs"
    QLabel* lblStartDate_ = nullptr;
    QLineEdit* txtStartDate_ = nullptr; // the date, month first
    QPushButton* cmdDate_ = nullptr;
    QLabel* lblStartTime_ = nullptr;
    QLineEdit* txtStartTime_ = nullptr;
    QToolButton* cmdSpinUp_ = nullptr;   // +1 minute
    QToolButton* cmdSpinDown_ = nullptr; // -1 minute
    QGroupBox* fraCalendar_ = nullptr;
    std::array<QCheckBox*, 7> chkWeekday_{}; // Monday first: "chkMon" .. "chkSun"
    QComboBox* cboMonthDay_ = nullptr;       // items carry CalendarChoice::monthDay
    QLineEdit* txtTimes_ = nullptr;          // times of day
    QLineEdit* txtCalendar_ = nullptr;       // the expression
    QLabel* lblCurrentTime_ = nullptr;
    QLabel* lblNextRuns_ = nullptr; // the next moments, or why there are none
    usrWizRunChoices* runChoices_ = nullptr;

    const Clock& clock_;
    QTime spinBase_;
    QTimer* clockTimer_ = nullptr;
    frmDate* datePicker_ = nullptr;
    QString choiceProblem_; // why the simple controls write no expression
};

} // namespace cronsage
