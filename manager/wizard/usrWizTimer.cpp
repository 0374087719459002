/*
 * Builds the schedule page, keeps its groups in step with the chosen kind of schedule, and
 * previews the coming runs. The boxes themselves hold the schedule: Fields() gathers them into a
 * ScheduleFields, NextMoments works out the moments, and RefreshPreview writes these or a reason
 * into lblNextRuns_. Edits reach the preview through Qt signals, and a one-second timer repeats it
 * as time passes. The simple calendar controls feed the expression box through WriteCalendar, but
 * nothing flows back from the expression to them. What stops them from writing one is kept in
 * choiceProblem_, which takes the place of the calendar preview until it is cleared.
 */
#include "manager/wizard/usrWizTimer.h"

#include "manager/modModal.h"
#include "manager/modMomentText.h"
#include "manager/wizard/frmDate.h"
#include "manager/wizard/usrWizRunChoices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace cronsage {

namespace {

// The schedule rules speak std::string and the widgets QString; the text is taken as UTF-8.
QString ToQ(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The clock is held by reference and read on each tick, so it must outlive the page. All controls
// are created and given their starting values first, then the signals are connected, and last the
// dependent state is worked out.
usrWizTimer::usrWizTimer(const Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
    setObjectName(QStringLiteral("usrWizTimer"));
    setMinimumSize(320, 240); // 4800 by 3600 twips
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    chkEnabled_ = new QCheckBox(QStringLiteral("Enabled"), this);
    chkEnabled_->setObjectName(QStringLiteral("chkEnabled"));
    chkEnabled_->setChecked(true);
    top->addWidget(chkEnabled_);
    top->addStretch();
    page->addLayout(top);

    auto* types = new QGridLayout;
    optSetSchedule_ = new QRadioButton(QStringLiteral("Set Schedule"), this);
    optSetSchedule_->setObjectName(QStringLiteral("optSetSchedule"));
    optIncrementSchedule_ = new QRadioButton(QStringLiteral("Increment Schedule"), this);
    optIncrementSchedule_->setObjectName(QStringLiteral("optIncrementSchedule"));
    optManualSchedule_ = new QRadioButton(QStringLiteral("Manual Schedule"), this);
    optManualSchedule_->setObjectName(QStringLiteral("optManualSchedule"));
    optCalendarSchedule_ = new QRadioButton(QStringLiteral("Calendar Schedule"), this);
    optCalendarSchedule_->setObjectName(QStringLiteral("optCalendarSchedule"));
    // These four buttons share the page as parent; the group makes them exclusive among themselves
    // whatever other radio buttons the page may get. It draws nothing and does no layout.
    auto* typeGroup = new QButtonGroup(this);
    for (QRadioButton* option :
         {optSetSchedule_, optIncrementSchedule_, optManualSchedule_, optCalendarSchedule_})
        typeGroup->addButton(option);
    types->addWidget(optSetSchedule_, 0, 0);
    types->addWidget(optIncrementSchedule_, 0, 1);
    types->addWidget(optManualSchedule_, 1, 0);
    types->addWidget(optCalendarSchedule_, 1, 1);
    types->setColumnStretch(2, 1);
    optSetSchedule_->setChecked(true);
    page->addLayout(types);

    fraIncrementType_ = new QGroupBox(this);

    fraIncrementType_->setObjectName(QStringLiteral("fraIncrementType"));
    auto* units = new QHBoxLayout(fraIncrementType_);
    lblIncrementType_ = new QLabel(QStringLiteral("Increment Type:"), fraIncrementType_);
    // The unit buttons are exclusive because they share fraIncrementType_ as parent; the two
    // interval buttons are a separate set in the same way, under fraInterval_. Moving one to
    // another parent would break that.
    optDays_ = new QRadioButton(QStringLiteral("Day"), fraIncrementType_);
    optDays_->setObjectName(QStringLiteral("optDays"));
    optHours_ = new QRadioButton(QStringLiteral("Hour"), fraIncrementType_);
    optHours_->setObjectName(QStringLiteral("optHours"));
    optMinutes_ = new QRadioButton(QStringLiteral("Minute"), fraIncrementType_);
    optMinutes_->setObjectName(QStringLiteral("optMinutes"));
    units->addWidget(lblIncrementType_);
    for (QRadioButton* option : {optDays_, optHours_, optMinutes_})
        units->addWidget(option);
    units->addStretch();
    optDays_->setChecked(true);
    page->addWidget(fraIncrementType_);

    fraInterval_ = new QGroupBox(QStringLiteral("Day Increment"), this);

    fraInterval_->setObjectName(QStringLiteral("fraInterval"));
    auto* interval = new QGridLayout(fraInterval_);
    optEveryUnit_ = new QRadioButton(QStringLiteral("Perform operation every day."), fraInterval_);
    optEveryUnit_->setObjectName(QStringLiteral("optEveryUnit"));
    optEveryInterval_ = new QRadioButton(QStringLiteral("Perform operation every"), fraInterval_);
    optEveryInterval_->setObjectName(QStringLiteral("optEveryInterval"));
    // The 2 is only a suggestion at first: optEveryUnit_ starts checked, and IncrementInterval
    // then answers 1 without reading this box.
    txtInterval_ = new QLineEdit(QStringLiteral("2"), fraInterval_);
    txtInterval_->setObjectName(QStringLiteral("txtInterval"));
    txtInterval_->setMaximumWidth(60);
    lblIntervalUnit_ = new QLabel(QStringLiteral("days"), fraInterval_);
    lblIntervalUnit_->setObjectName(QStringLiteral("lblIntervalUnit"));
    optEveryUnit_->setChecked(true);
    interval->addWidget(optEveryUnit_, 0, 0, 1, 4);
    interval->addWidget(optEveryInterval_, 1, 0);
    interval->addWidget(txtInterval_, 1, 1);
    interval->addWidget(lblIntervalUnit_, 1, 2);
    interval->setColumnStretch(3, 1);
    page->addWidget(fraInterval_);

    fraCalendar_ = new QGroupBox(QStringLiteral("Calendar"), this);

    fraCalendar_->setObjectName(QStringLiteral("fraCalendar"));
    auto* calendar = new QGridLayout(fraCalendar_);
    auto* days = new QHBoxLayout;
    days->setSpacing(4);
    static constexpr std::array<const char*, 7> kDays{"Mon", "Tue", "Wed", "Thu",
                                                      "Fri", "Sat", "Sun"};
    // The index is the weekday, 0 for Monday to 6 for Sunday, and Choice() copies the boxes by the
    // same index. Indices 0 to 4 start checked, which is Monday to Friday.
    for (std::size_t d = 0; d < kDays.size(); ++d) {
        chkWeekday_[d] = new QCheckBox(QString::fromLatin1(kDays[d]), fraCalendar_);
        chkWeekday_[d]->setObjectName(QStringLiteral("chk") + QLatin1String(kDays[d]));
        chkWeekday_[d]->setChecked(d < 5);
        days->addWidget(chkWeekday_[d]);
    }
    days->addStretch();
    cboMonthDay_ = new QComboBox(fraCalendar_);
    cboMonthDay_->setObjectName(QStringLiteral("cboMonthDay"));
    cboMonthDay_->addItem(QStringLiteral("Any day"), 0);
    // Each item carries its monthDay value, so Choice() never depends on an item's position: 0 for
    // any day, 1 to 31 for that day, and named constants for the rest.
    for (int day = 1; day <= 31; ++day)
        cboMonthDay_->addItem(QStringLiteral("Day %1").arg(day), day);
    cboMonthDay_->addItem(QStringLiteral("Last day"), CalendarChoice::kLastDay);
    static constexpr std::array<const char*, 5> kWeeks{"First", "Second", "Third", "Fourth",
                                                       "Last"};
    // The five week choices take consecutive values from kWeek1: "First" is kWeek1 + 0 and "Last"
    // is kWeek1 + 4, so the order of kWeeks matters.
    for (std::size_t week = 0; week < kWeeks.size(); ++week)
        cboMonthDay_->addItem(
            QStringLiteral("%1 of the checked weekdays").arg(QLatin1String(kWeeks[week])),
            CalendarChoice::kWeek1 + static_cast<int>(week));
    cboMonthDay_->setToolTip(
        QStringLiteral("\"First of the checked weekdays\" with Monday checked is the first "
                       "Monday of the month."));
    txtTimes_ = new QLineEdit(QStringLiteral("9:00"), fraCalendar_);
    txtTimes_->setObjectName(QStringLiteral("txtTimes"));
    txtTimes_->setPlaceholderText(QStringLiteral("9:00, 17:30"));
    txtTimes_->setToolTip(QStringLiteral("Times of day separated by commas, such as 8:00, 12:00, "
                                         "18:00 or 9:00 AM"));
    txtCalendar_ = new QLineEdit(fraCalendar_);
    txtCalendar_->setObjectName(QStringLiteral("txtCalendar"));
    txtCalendar_->setPlaceholderText(QStringLiteral("Mon..Fri 09:00"));
    txtCalendar_->setToolTip(
        QStringLiteral("A calendar event as systemd timers write it: Mon..Fri 09:00, *-*~01 23:00, "
                       "Fri *-*~07/1 17:00, *:0/15, quarterly, 09:00 Europe/Berlin"));
    // The seven boxes take the group's whole width, so their names are never cut.
    calendar->addWidget(new QLabel(QStringLiteral("Weekdays:"), fraCalendar_), 0, 0, 1, 2);
    calendar->addLayout(days, 1, 0, 1, 2);
    calendar->addWidget(new QLabel(QStringLiteral("Day of the month:"), fraCalendar_), 2, 0);
    calendar->addWidget(cboMonthDay_, 2, 1, Qt::AlignLeft);
    calendar->addWidget(new QLabel(QStringLiteral("Times of day:"), fraCalendar_), 3, 0);
    calendar->addWidget(txtTimes_, 3, 1);
    calendar->addWidget(new QLabel(QStringLiteral("Expression:"), fraCalendar_), 4, 0);
    calendar->addWidget(txtCalendar_, 4, 1);
    calendar->setColumnStretch(1, 1);
    page->addWidget(fraCalendar_);

    fraStart_ = new QGroupBox(QStringLiteral("Starting Date and Time"), this);

    fraStart_->setObjectName(QStringLiteral("fraStart"));
    auto* start = new QGridLayout(fraStart_);
    lblStartDate_ = new QLabel(QStringLiteral("Starting Date:"), fraStart_);
    txtStartDate_ = new QLineEdit(fraStart_);
    txtStartDate_->setObjectName(QStringLiteral("txtStartDate"));
    txtStartDate_->setPlaceholderText(QStringLiteral("M/D/YYYY"));
    txtStartDate_->setToolTip(
        QStringLiteral("Month/day/year, for example 1/5/2015 for 5 January 2015"));
    cmdDate_ = new QPushButton(QStringLiteral("&Date"), fraStart_);
    cmdDate_->setObjectName(QStringLiteral("cmdDate"));
    lblStartTime_ = new QLabel(QStringLiteral("Perform operation at:"), fraStart_);
    txtStartTime_ = new QLineEdit(fraStart_);
    txtStartTime_->setObjectName(QStringLiteral("txtStartTime"));
    txtStartTime_->setPlaceholderText(QStringLiteral("h:mm AM"));
    cmdSpinUp_ = new QToolButton(fraStart_);
    cmdSpinUp_->setObjectName(QStringLiteral("cmdSpinUp"));
    cmdSpinUp_->setArrowType(Qt::UpArrow);
    cmdSpinUp_->setAccessibleName(QStringLiteral("One minute later"));
    cmdSpinDown_ = new QToolButton(fraStart_);
    cmdSpinDown_->setObjectName(QStringLiteral("cmdSpinDown"));
    cmdSpinDown_->setArrowType(Qt::DownArrow);
    cmdSpinDown_->setAccessibleName(QStringLiteral("One minute earlier"));
    // With auto-repeat, an arrow held down keeps sending clicked, and each one moves the time by
    // another minute.
    for (QToolButton* arrow : {cmdSpinUp_, cmdSpinDown_}) {
        arrow->setAutoRepeat(true);
        arrow->setFixedSize(18, 12);
    }
    auto* spinner = new QVBoxLayout;
    spinner->setSpacing(0);
    spinner->addWidget(cmdSpinUp_);
    spinner->addWidget(cmdSpinDown_);
    lblCurrentTime_ = new QLabel(fraStart_);
    lblCurrentTime_->setObjectName(QStringLiteral("lblCurrentTime"));
    lblCurrentTime_->setAlignment(Qt::AlignCenter);
    lblNextRuns_ = new QLabel(fraStart_);
    lblNextRuns_->setObjectName(QStringLiteral("lblNextRuns"));
    lblNextRuns_->setWordWrap(true);
    lblNextRuns_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNextRuns_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the heading and three moments, so the page never jumps.
    lblNextRuns_->setMinimumHeight(lblNextRuns_->fontMetrics().lineSpacing() * 4);
    start->addWidget(lblStartDate_, 0, 0);
    start->addWidget(txtStartDate_, 0, 1);
    start->addWidget(cmdDate_, 0, 2, 1, 2);
    start->addWidget(lblStartTime_, 1, 0);
    start->addWidget(txtStartTime_, 1, 1);
    start->addLayout(spinner, 1, 2);
    start->addWidget(lblCurrentTime_, 2, 0, 1, 4);
    start->addWidget(lblNextRuns_, 3, 0, 1, 4);
    start->setColumnStretch(1, 1);
    page->addWidget(fraStart_);
    runChoices_ = new usrWizRunChoices(this);
    page->addWidget(runChoices_);
    page->addStretch();

    // Start-up: a start that has not passed by the time Finish is clicked;
    // the interval box at 2.
    const QDateTime first = NewScheduleStart(clock_.Now().toLocalTime());
    // The date, spinBase_ and the time text come from the same moment, so the first click of an
    // arrow moves on from the time shown. No signal is connected yet, so filling the boxes sets
    // off no preview.
    txtStartDate_->setText(ToQ(MonthFirstDate(first.date())));
    spinBase_ = first.time();
    txtStartTime_->setText(FormatTime12(spinBase_));

    // Connected only now that every control exists: adding the first item to cboMonthDay_ already
    // changes its index, and WriteCalendar would then read txtTimes_ before it was made. The
    // handlers here hang on clicked, which setChecked does not send, so SetScheduleType and
    // SetIncrementType call them themselves.
    connect(optSetSchedule_, &QRadioButton::clicked, this, &usrWizTimer::SetScheduleMode);
    connect(optIncrementSchedule_, &QRadioButton::clicked, this, &usrWizTimer::SetScheduleMode);
    connect(optManualSchedule_, &QRadioButton::clicked, this, &usrWizTimer::SetScheduleMode);
    connect(optCalendarSchedule_, &QRadioButton::clicked, this, &usrWizTimer::SetScheduleMode);
    for (QCheckBox* day : chkWeekday_)
        connect(day, &QCheckBox::toggled, this, &usrWizTimer::WriteCalendar);
    connect(cboMonthDay_, &QComboBox::currentIndexChanged, this, &usrWizTimer::WriteCalendar);
    // The times box uses textEdited, which only the user's typing sends. The expression box below
    // uses textChanged as well, because text written by WriteCalendar or SetCalendar must also
    // reach the preview.
    connect(txtTimes_, &QLineEdit::textEdited, this, &usrWizTimer::WriteCalendar);
    connect(txtCalendar_, &QLineEdit::textChanged, this, &usrWizTimer::RefreshPreview);
    // Typing the expression by hand leaves the controls' complaint behind.
    connect(txtCalendar_, &QLineEdit::textEdited, this, [this] { choiceProblem_.clear(); });
    // The number stays in the disabled box, so going back to "every ..." finds it again.
    connect(optEveryUnit_, &QRadioButton::clicked, this,
            [this] { txtInterval_->setEnabled(false); });
    connect(optEveryInterval_, &QRadioButton::clicked, this,
            [this] { txtInterval_->setEnabled(true); });
    // The box always shows what is stored once it is left.
    connect(txtInterval_, &QLineEdit::editingFinished, this, &usrWizTimer::ShowStoredInterval);
    for (QRadioButton* unit : {optDays_, optHours_, optMinutes_})
        connect(unit, &QRadioButton::clicked, this, &usrWizTimer::SetIncrementUnit);
    connect(cmdSpinUp_, &QToolButton::clicked, this, [this] { SpinMinutes(1); });
    connect(cmdSpinDown_, &QToolButton::clicked, this, [this] { SpinMinutes(-1); });
    connect(cmdDate_, &QPushButton::clicked, this, &usrWizTimer::PickDate);
    // The preview follows every change of the schedule.
    for (QLineEdit* box : {txtStartTime_, txtStartDate_, txtInterval_})
        connect(box, &QLineEdit::textChanged, this, &usrWizTimer::RefreshPreview);
    // These use toggled, so a button checked by a setter refreshes the preview too. One switch
    // sends it twice, for the button going off and the one coming on; each refresh reads the
    // controls afresh, so the repeat changes nothing.
    for (QRadioButton* option :
         {optEveryUnit_, optEveryInterval_, optManualSchedule_, optIncrementSchedule_, optDays_,
          optSetSchedule_, optHours_, optMinutes_, optCalendarSchedule_})
        connect(option, &QRadioButton::toggled, this, &usrWizTimer::RefreshPreview);
    connect(chkEnabled_, &QCheckBox::toggled, this, &usrWizTimer::RefreshPreview);

    // Fills the expression from the starting weekdays, day and times, so that it is there when the
    // user first turns to a calendar schedule. SetScheduleMode then hides the calendar group, as
    // the page starts on Set Schedule.
    WriteCalendar();
    SetScheduleMode();
    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &usrWizTimer::Tick);
    clockTimer_->start();
    RefreshPreview();
}

// There is nothing to free by hand: the controls, the timer and the date picker are children of
// the page, and Qt deletes them with it.
usrWizTimer::~usrWizTimer() = default;

bool usrWizTimer::Enabled() const {
    return chkEnabled_->isChecked();
}

void usrWizTimer::SetEnabled(bool enabled) {
    chkEnabled_->setChecked(enabled);
}

// Manual is the answer when none of the other three buttons is checked.
int usrWizTimer::ScheduleType() const {
    if (optSetSchedule_->isChecked()) return stSet;
    if (optIncrementSchedule_->isChecked()) return stIncrement;
    if (optCalendarSchedule_->isChecked()) return stCalendar;
    return stManual;
}

// A type that matches none of the four leaves the page as it was. Otherwise checking the button
// refreshes the preview, and SetScheduleMode shows, hides and enables the controls for the new
// kind.
void usrWizTimer::SetScheduleType(int type) {
    QRadioButton* option = type == stIncrement  ? optIncrementSchedule_
                           : type == stSet      ? optSetSchedule_
                           : type == stManual   ? optManualSchedule_
                           : type == stCalendar ? optCalendarSchedule_
                                                : nullptr;
    if (option == nullptr) return;
    option->setChecked(true);
    SetScheduleMode();
}

QString usrWizTimer::ExecuteDate() const {
    return txtStartDate_->text();
}

// The text is shown as given, readable or not; the change itself refreshes the preview.
void usrWizTimer::SetExecuteDate(const QString& date) {
    txtStartDate_->setText(date);
}

QString usrWizTimer::ExecuteTime() const {
    return txtStartTime_->text();
}

// The box takes the text in any case, but the spinner's base moves only when the text reads as a
// time. Seconds are dropped, since the arrows work in whole minutes.
void usrWizTimer::SetExecuteTime(const QString& time) {
    txtStartTime_->setText(time);
    if (const auto read = ParseScheduleTime(time.toStdString()))
        spinBase_ = QTime(read->hour(), read->minute());
}

int usrWizTimer::IncrementType() const {
    if (optDays_->isChecked()) return itDays;
    if (optHours_->isChecked()) return itHours;
    return itMinutes;
}

// Like SetScheduleType, this ignores an unknown type and calls the handler itself, here to reword
// the interval group.
void usrWizTimer::SetIncrementType(int type) {
    QRadioButton* option = type == itDays      ? optDays_
                           : type == itHours   ? optHours_
                           : type == itMinutes ? optMinutes_
                                               : nullptr;
    if (option == nullptr) return;
    option->setChecked(true);
    SetIncrementUnit();
}

// The every-unit button wins over whatever stands in the box. The second member of the result is
// tooLarge, which callers check before they use the value.
IntervalReading usrWizTimer::IncrementInterval() const {
    if (optEveryUnit_->isChecked()) return {1, false};
    // A 1 typed into the box is the every-unit choice, never a silent 2.
    bool ok = false;
    // Read with the C locale, so a decimal point is a dot whatever the user's regional settings.
    // The number is rounded before the test: 0.6 and 1.4 both count as 1, while 1.6 rounds to 2
    // and goes on to ReadIncrementInterval.
    const double typed = QLocale::c().toDouble(txtInterval_->text().trimmed(), &ok);
    if (ok && std::nearbyint(typed) == 1) return {1, false};
    return ReadIncrementInterval(txtInterval_->text().toStdString());
}

// Runs when the box loses focus or Enter is pressed. It does nothing while the every-unit button
// is checked, because the cleared or disabled text is not in use then.
void usrWizTimer::ShowStoredInterval() {
    if (!optEveryInterval_->isChecked()) return;
    const IntervalReading reading = IncrementInterval();
    if (reading.tooLarge) return; // refused at Next, with the reason
    // A typed 1.4 reads as 1, so the page switches to the every-unit button and empties the box.
    if (reading.value == 1) {
        SetIncrementInterval(1);
        return;
    }
    const QString stored = QString::number(reading.value);
    if (txtInterval_->text() != stored) txtInterval_->setText(stored);
}

// A zero or negative interval is ignored and the page keeps what it shows.
void usrWizTimer::SetIncrementInterval(std::int32_t interval) {
    if (interval <= 0) return;
    if (interval == 1) {
        // The button is checked before the box is cleared: clearing refreshes the preview, which
        // then takes 1 from the button instead of reading an empty box.
        optEveryUnit_->setChecked(true);
        txtInterval_->clear();
        txtInterval_->setEnabled(false);
        return;
    }
    optEveryInterval_->setChecked(true);
    txtInterval_->setText(QString::number(interval));
    txtInterval_->setEnabled(true);
}

QString usrWizTimer::Calendar() const {
    return txtCalendar_->text();
}

// The old complaint is cleared first, because setText can refresh the preview at once and
// RefreshPreview would still show it in place of the new expression's moments.
void usrWizTimer::SetCalendar(const QString& expression) {
    choiceProblem_.clear();
    txtCalendar_->setText(expression);
}

// The times are passed on as typed; CalendarExpression reads them and reports what it cannot use.
CalendarChoice usrWizTimer::Choice() const {
    CalendarChoice choice;
    for (std::size_t d = 0; d < chkWeekday_.size(); ++d)
        choice.weekdays[d] = chkWeekday_[d]->isChecked();
    choice.monthDay = cboMonthDay_->currentData().toInt();
    choice.times = txtTimes_->text().toStdString();
    return choice;
}

// A change to a weekday, the day of the month or the times replaces the whole expression,
// including one typed by hand or set by SetCalendar. If the controls yield none, the old
// expression stays in its box and only the complaint is shown.
void usrWizTimer::WriteCalendar() {
    const CalendarWriting written = CalendarExpression(Choice());
    choiceProblem_ = ToQ(written.error);
    if (written.error.empty()) txtCalendar_->setText(ToQ(written.expression));
    // Needed even after setText: the same text sends no textChanged, and on an error the box is
    // not touched at all, yet the complaint may have come or gone.
    RefreshPreview();
}

// Visibility depends only on whether the schedule is a calendar; within the other kinds, controls
// that do not apply stay in sight but disabled. It reads the checked button, so it must run after
// the button has changed.
void usrWizTimer::SetScheduleMode() {
    const int type = ScheduleType();
    // A calendar schedule has no start: its controls take the place of the
    // increment's, and the start's box keeps only the next runs.
    const bool onCalendar = type == stCalendar;
    fraCalendar_->setVisible(onCalendar);
    fraIncrementType_->setVisible(!onCalendar);
    fraInterval_->setVisible(!onCalendar);
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblStartDate_, txtStartDate_, cmdDate_, lblStartTime_,
                                         txtStartTime_, cmdSpinUp_, cmdSpinDown_})
        control->setVisible(!onCalendar);
    fraStart_->setTitle(onCalendar ? QStringLiteral("Next Runs")
                                   : QStringLiteral("Starting Date and Time"));
    const bool increment = type == stIncrement;
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblIncrementType_, optDays_, optHours_, optMinutes_,
                                         optEveryUnit_, optEveryInterval_, txtInterval_})
        control->setEnabled(increment);
    txtInterval_->setEnabled(optEveryInterval_->isChecked());
    // A manual schedule has no start: its date and time are kept, not used.
    const bool timed = type != stManual && !onCalendar;
    // Under a set or increment schedule the start can be edited; under a manual one it is greyed
    // out with its text intact, and Fields() still carries it.
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblStartDate_, txtStartDate_, cmdDate_, lblStartTime_,
                                         txtStartTime_, cmdSpinUp_, cmdSpinDown_})
        control->setEnabled(timed);
    // Each mode shows other groups above the run choices: the window grows to
    // keep them all whole.
    // (Once the layouts have taken the shown and hidden groups in.)
    QTimer::singleShot(0, this, [this] {
        if (QWidget* top = window(); top != this && top->isVisible())
            top->resize(top->size().expandedTo(top->sizeHint()));
    });
}

// Only wording changes here; the number in the box stays, so 2 days becomes 2 hours. The
// constructor need not call it, as its starting texts are already those for days.
void usrWizTimer::SetIncrementUnit() {
    const int type = IncrementType();
    // The group's title follows the unit as its texts do.
    if (type == itDays) {
        fraInterval_->setTitle(QStringLiteral("Day Increment"));
        optEveryUnit_->setText(QStringLiteral("Perform operation every day."));
        lblIntervalUnit_->setText(QStringLiteral("days"));
    } else if (type == itHours) {
        fraInterval_->setTitle(QStringLiteral("Hour Increment"));
        optEveryUnit_->setText(QStringLiteral("Perform operation every hour."));
        lblIntervalUnit_->setText(QStringLiteral("hours"));
    } else {
        fraInterval_->setTitle(QStringLiteral("Minute Increment"));
        optEveryUnit_->setText(QStringLiteral("Perform operation every minute."));
        lblIntervalUnit_->setText(QStringLiteral("minutes"));
    }
}

// The step starts from spinBase_ rather than from the text in the box, and the result is written
// to both. Changing the text refreshes the preview.
void usrWizTimer::SpinMinutes(int v) {
    if (v == 0) return;
    spinBase_ = SpinTime(spinBase_, v);
    txtStartTime_->setText(FormatTime12(spinBase_));
    txtStartTime_->setFocus();
}

void usrWizTimer::PickDate() {
    // The picker is made on first use and then kept, so it remembers its last date between
    // openings. Today is its starting date in case the box holds no readable one.
    if (datePicker_ == nullptr) {
        datePicker_ = new frmDate(this);
        datePicker_->SetSelectedDate(clock_.Now().toLocalTime().date());
    }
    // The picker opens on the date in the box when it reads as one; otherwise
    // where the user left it.
    if (const auto date = ParseScheduleDate(txtStartDate_->text().toStdString(),
                                            clock_.Now().toLocalTime().date().year()))
        datePicker_->SetSelectedDate(*date);
    RunModal(*datePicker_);
    // Unless the user confirmed, the box keeps its text. A picked date is written month first, the
    // same form the constructor uses.
    if (datePicker_->IsOk())
        txtStartDate_->setText(QString::fromStdString(MonthFirstDate(datePicker_->SelectedDate())));
}

// The preview is redone along with the clock, since a moment that was next a second ago may have
// passed without any edit.
void usrWizTimer::Tick() {
    lblCurrentTime_->setText(QStringLiteral("Current Time: ") +
                             MomentText(clock_.Now(), QTimeZone::systemTimeZone()));
    RefreshPreview();
}

// The fields are filled from the boxes whatever the kind of schedule, except the expression, which
// is set, with outer spaces trimmed, for a calendar schedule alone.
ScheduleFields usrWizTimer::Fields() const {
    ScheduleFields fields;
    fields.scheduleType = ScheduleType();
    fields.incrementType = IncrementType();
    const IntervalReading interval = IncrementInterval();
    // A refused interval becomes 0 instead of being narrowed: 40000 forced into 16 bits would come
    // out as -25536.
    fields.incrementInterval =
        interval.tooLarge ? std::int16_t{0} : static_cast<std::int16_t>(interval.value);
    fields.executeDate = ExecuteDate().toStdString();
    fields.executeTime = ExecuteTime().toStdString();
    if (fields.scheduleType == stCalendar) fields.calendar = Calendar().trimmed().toStdString();
    return fields;
}

// Works from the same fields, clock and zone as the preview, but the caller picks the number of
// moments. It does not look at choiceProblem_, so a calendar is judged by the expression in the
// box.
ScheduleOutlook usrWizTimer::Outlook(int count) const {
    return NextMoments(Enabled(), Fields(), clock_.Now(), QTimeZone::systemTimeZone(), count);
}

// The reasons for showing no moments are tested first, and each returns early. Of the inputs, only
// the clock and the time zone come from outside the page, so it may be called at any time and as
// often as needed.
void usrWizTimer::RefreshPreview() {
    if (lblNextRuns_ == nullptr || txtCalendar_ == nullptr) return;
    // Tested before the expression is read, because after a failed WriteCalendar the box still
    // holds the previous expression, and its moments would not match the controls.
    if (ScheduleType() == stCalendar && !choiceProblem_.isEmpty()) {
        lblNextRuns_->setText(choiceProblem_);
        return;
    }
    // Fields() would pass a refused interval on as 0, so the limit is named here before
    // NextMoments is asked.
    if (ScheduleType() != stCalendar && IncrementInterval().tooLarge) {
        lblNextRuns_->setText(
            QStringLiteral("The interval can be at most %1.").arg(kMaxIncrementInterval));
        return;
    }
    const ScheduleOutlook outlook =
        NextMoments(Enabled(), Fields(), clock_.Now(), QTimeZone::systemTimeZone());
    // With no moments to list, whether the page is disabled or the schedule yields none, the
    // sentence that came back says why.
    if (outlook.moments.empty()) {
        lblNextRuns_->setText(ToQ(outlook.sentence));
        return;
    }
    // The window's one moment form, with the weekday in front: a calendar's
    // moments are read by their days.
    const QLocale locale;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QStringList lines;
    // The moment is moved into the display zone before its date is taken, so that weekday and time
    // agree: Friday 23:30 UTC is Saturday 00:30 one hour further east. The weekday's short name
    // follows the default locale.
    for (const QDateTime& moment : outlook.moments)
        lines << locale.toString(moment.toTimeZone(zone).date(), QStringLiteral("ddd")) +
                     QLatin1Char(' ') + MomentText(moment, zone);
    lblNextRuns_->setText(QStringLiteral("Next runs:\n") + lines.join(QLatin1Char('\n')));
}

} // namespace cronsage
