#pragma once

// The wizard's schedule page: enabled or not, manual, once at a set moment,
// repeated from a start or on a calendar; the repeat unit and interval, the
// start date and time with a one-minute spinner; for a calendar schedule
// weekdays, a day of the month and times of day that write the expression,
// which can also be edited by hand; a clock, and the next moments the service
// will run the operation at, or why the expression cannot be read.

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

    QCheckBox* Check1 = nullptr;     // "Enabled"
    QRadioButton* Option6 = nullptr; // "Set Schedule"
    QRadioButton* Option4 = nullptr; // "Increment Schedule"
    QRadioButton* Option3 = nullptr; // "Manual Schedule"
    QRadioButton* Option9 = nullptr; // "Calendar Schedule"
    QGroupBox* Frame3 = nullptr;     // the unit group
    QLabel* Label2 = nullptr;        // "Increment Type:"
    QRadioButton* Option5 = nullptr; // "Day"
    QRadioButton* Option7 = nullptr; // "Hour"
    QRadioButton* Option8 = nullptr; // "Minute"
    QGroupBox* Frame2 = nullptr;     // "Day Increment"
    QRadioButton* Option1 = nullptr; // "Perform operation every day."
    QRadioButton* Option2 = nullptr; // "Perform operation every"
    QLineEdit* txtDays = nullptr;
    QLabel* Label3 = nullptr;               // "days"
    QGroupBox* Frame1 = nullptr;            // "Starting Date and Time"
    QLabel* Label7 = nullptr;               // "Starting Date:"
    QLineEdit* Text2 = nullptr;             // the date, month first
    QPushButton* Command1 = nullptr;        // "&Date"
    QLabel* Label4 = nullptr;               // "Perform operation at:"
    QLineEdit* Text1 = nullptr;             // the time
    QToolButton* SpinUp = nullptr;          // the spinner's upper arrow: +1 minute
    QToolButton* SpinDown = nullptr;        // its lower arrow: -1 minute
    QGroupBox* Frame4 = nullptr;            // "Calendar", shown for a calendar schedule
    std::array<QCheckBox*, 7> chkWeekday{}; // Monday first
    QComboBox* cboMonthDay = nullptr;       // items carry CalendarChoice::monthDay
    QLineEdit* txtTimes = nullptr;          // times of day
    QLineEdit* txtCalendar = nullptr;       // the expression
    QLabel* Label1 = nullptr;               // the clock
    QLabel* lblNextRuns = nullptr;          // the next moments, or why there are none
    usrWizRunChoices* RunChoices = nullptr; // missed runs and retries, under the schedule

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
    // The spinner moved by v (1 upper arrow, -1 lower arrow).
    void VScroll1_Change(int v);
    // The "&Date" button.
    void Command1_Click();
    // The picker, once the "&Date" button has made it.
    frmDate* DatePicker() const { return datePicker_; }
    // One tick of the clock: the clock label and the preview.
    void Timer1_Timer();
    void RefreshPreview();

    // The schedule as the service would read it from the boxes as they stand.
    ScheduleFields Fields() const;
    // The next moments of that schedule from now, or why there are none.
    ScheduleOutlook Outlook(int count) const;

    void WriteCalendar();

private:
    void SetScheduleMode();
    void SetIncrementUnit();

    const Clock& clock_;
    QTime spinBase_;
    QTimer* timer1_ = nullptr;
    frmDate* datePicker_ = nullptr;
    QString choiceProblem_; // why the simple controls write no expression
};

} // namespace cronsage
