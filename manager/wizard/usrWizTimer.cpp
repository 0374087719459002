#include "manager/wizard/usrWizTimer.h"

#include "manager/modModal.h"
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

QString ToQ(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

usrWizTimer::usrWizTimer(const Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
    setObjectName(QStringLiteral("usrWizTimer"));
    setMinimumSize(320, 240); // 4800 by 3600 twips
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    Check1 = new QCheckBox(QStringLiteral("Enabled"), this);
    Check1->setChecked(true);
    top->addWidget(Check1);
    top->addStretch();
    page->addLayout(top);

    auto* types = new QGridLayout;
    Option6 = new QRadioButton(QStringLiteral("Set Schedule"), this);
    Option4 = new QRadioButton(QStringLiteral("Increment Schedule"), this);
    Option3 = new QRadioButton(QStringLiteral("Manual Schedule"), this);
    Option9 = new QRadioButton(QStringLiteral("Calendar Schedule"), this);
    auto* typeGroup = new QButtonGroup(this);
    for (QRadioButton* option : {Option6, Option4, Option3, Option9})
        typeGroup->addButton(option);
    types->addWidget(Option6, 0, 0);
    types->addWidget(Option4, 0, 1);
    types->addWidget(Option3, 1, 0);
    types->addWidget(Option9, 1, 1);
    types->setColumnStretch(2, 1);
    Option6->setChecked(true);
    page->addLayout(types);

    Frame3 = new QGroupBox(this);
    auto* units = new QHBoxLayout(Frame3);
    Label2 = new QLabel(QStringLiteral("Increment Type:"), Frame3);
    Option5 = new QRadioButton(QStringLiteral("Day"), Frame3);
    Option7 = new QRadioButton(QStringLiteral("Hour"), Frame3);
    Option8 = new QRadioButton(QStringLiteral("Minute"), Frame3);
    units->addWidget(Label2);
    for (QRadioButton* option : {Option5, Option7, Option8})
        units->addWidget(option);
    units->addStretch();
    Option5->setChecked(true);
    page->addWidget(Frame3);

    Frame2 = new QGroupBox(QStringLiteral("Day Increment"), this);
    auto* interval = new QGridLayout(Frame2);
    Option1 = new QRadioButton(QStringLiteral("Perform operation every day."), Frame2);
    Option2 = new QRadioButton(QStringLiteral("Perform operation every"), Frame2);
    txtDays = new QLineEdit(QStringLiteral("2"), Frame2);
    txtDays->setMaximumWidth(60);
    Label3 = new QLabel(QStringLiteral("days"), Frame2);
    Option1->setChecked(true);
    interval->addWidget(Option1, 0, 0, 1, 4);
    interval->addWidget(Option2, 1, 0);
    interval->addWidget(txtDays, 1, 1);
    interval->addWidget(Label3, 1, 2);
    interval->setColumnStretch(3, 1);
    page->addWidget(Frame2);

    Frame4 = new QGroupBox(QStringLiteral("Calendar"), this);
    auto* calendar = new QGridLayout(Frame4);
    auto* days = new QHBoxLayout;
    days->setSpacing(4);
    static constexpr std::array<const char*, 7> kDays{"Mon", "Tue", "Wed", "Thu",
                                                      "Fri", "Sat", "Sun"};
    for (std::size_t d = 0; d < kDays.size(); ++d) {
        chkWeekday[d] = new QCheckBox(QString::fromLatin1(kDays[d]), Frame4);
        chkWeekday[d]->setChecked(d < 5);
        days->addWidget(chkWeekday[d]);
    }
    days->addStretch();
    cboMonthDay = new QComboBox(Frame4);
    cboMonthDay->addItem(QStringLiteral("Any day"), 0);
    for (int day = 1; day <= 31; ++day)
        cboMonthDay->addItem(QStringLiteral("Day %1").arg(day), day);
    cboMonthDay->addItem(QStringLiteral("Last day"), CalendarChoice::kLastDay);
    static constexpr std::array<const char*, 5> kWeeks{"First", "Second", "Third", "Fourth",
                                                       "Last"};
    for (std::size_t week = 0; week < kWeeks.size(); ++week)
        cboMonthDay->addItem(
            QStringLiteral("%1 of the checked weekdays").arg(QLatin1String(kWeeks[week])),
            CalendarChoice::kWeek1 + static_cast<int>(week));
    cboMonthDay->setToolTip(
        QStringLiteral("\"First of the checked weekdays\" with Monday checked is the first "
                       "Monday of the month."));
    txtTimes = new QLineEdit(QStringLiteral("9:00"), Frame4);
    txtTimes->setPlaceholderText(QStringLiteral("9:00, 17:30"));
    txtTimes->setToolTip(QStringLiteral("Times of day separated by commas, such as 8:00, 12:00, "
                                        "18:00 or 9:00 AM"));
    txtCalendar = new QLineEdit(Frame4);
    txtCalendar->setPlaceholderText(QStringLiteral("Mon..Fri 09:00"));
    txtCalendar->setToolTip(
        QStringLiteral("A calendar event as systemd timers write it: Mon..Fri 09:00, *-*~01 23:00, "
                       "Fri *-*~07/1 17:00, *:0/15, quarterly, 09:00 Europe/Berlin"));
    // The seven boxes take the group's whole width, so their names are never cut.
    calendar->addWidget(new QLabel(QStringLiteral("Weekdays:"), Frame4), 0, 0, 1, 2);
    calendar->addLayout(days, 1, 0, 1, 2);
    calendar->addWidget(new QLabel(QStringLiteral("Day of the month:"), Frame4), 2, 0);
    calendar->addWidget(cboMonthDay, 2, 1, Qt::AlignLeft);
    calendar->addWidget(new QLabel(QStringLiteral("Times of day:"), Frame4), 3, 0);
    calendar->addWidget(txtTimes, 3, 1);
    calendar->addWidget(new QLabel(QStringLiteral("Expression:"), Frame4), 4, 0);
    calendar->addWidget(txtCalendar, 4, 1);
    calendar->setColumnStretch(1, 1);
    page->addWidget(Frame4);

    Frame1 = new QGroupBox(QStringLiteral("Starting Date and Time"), this);
    auto* start = new QGridLayout(Frame1);
    Label7 = new QLabel(QStringLiteral("Starting Date:"), Frame1);
    Text2 = new QLineEdit(Frame1);
    Text2->setPlaceholderText(QStringLiteral("M/D/YYYY"));
    Text2->setToolTip(QStringLiteral("Month/day/year, for example 1/5/2015 for 5 January 2015"));
    Command1 = new QPushButton(QStringLiteral("&Date"), Frame1);
    Label4 = new QLabel(QStringLiteral("Perform operation at:"), Frame1);
    Text1 = new QLineEdit(Frame1);
    Text1->setPlaceholderText(QStringLiteral("h:mm AM"));
    SpinUp = new QToolButton(Frame1);
    SpinUp->setArrowType(Qt::UpArrow);
    SpinUp->setAccessibleName(QStringLiteral("One minute later"));
    SpinDown = new QToolButton(Frame1);
    SpinDown->setArrowType(Qt::DownArrow);
    SpinDown->setAccessibleName(QStringLiteral("One minute earlier"));
    for (QToolButton* arrow : {SpinUp, SpinDown}) {
        arrow->setAutoRepeat(true);
        arrow->setFixedSize(18, 12);
    }
    auto* spinner = new QVBoxLayout;
    spinner->setSpacing(0);
    spinner->addWidget(SpinUp);
    spinner->addWidget(SpinDown);
    Label1 = new QLabel(Frame1);
    Label1->setAlignment(Qt::AlignCenter);
    lblNextRuns = new QLabel(Frame1);
    lblNextRuns->setWordWrap(true);
    lblNextRuns->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNextRuns->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the heading and three moments, so the page never jumps.
    lblNextRuns->setMinimumHeight(lblNextRuns->fontMetrics().lineSpacing() * 4);
    start->addWidget(Label7, 0, 0);
    start->addWidget(Text2, 0, 1);
    start->addWidget(Command1, 0, 2, 1, 2);
    start->addWidget(Label4, 1, 0);
    start->addWidget(Text1, 1, 1);
    start->addLayout(spinner, 1, 2);
    start->addWidget(Label1, 2, 0, 1, 4);
    start->addWidget(lblNextRuns, 3, 0, 1, 4);
    start->setColumnStretch(1, 1);
    page->addWidget(Frame1);
    RunChoices = new usrWizRunChoices(this);
    page->addWidget(RunChoices);
    page->addStretch();

    // Start-up: a start that has not passed by the time Finish is clicked;
    // the interval box at 2.
    const QDateTime first = NewScheduleStart(clock_.Now().toLocalTime());
    Text2->setText(ToQ(MonthFirstDate(first.date())));
    spinBase_ = first.time();
    Text1->setText(FormatTime12(spinBase_));

    connect(Option6, &QRadioButton::clicked, this, &usrWizTimer::SetScheduleMode);
    connect(Option4, &QRadioButton::clicked, this, &usrWizTimer::SetScheduleMode);
    connect(Option3, &QRadioButton::clicked, this, &usrWizTimer::SetScheduleMode);
    connect(Option9, &QRadioButton::clicked, this, &usrWizTimer::SetScheduleMode);
    for (QCheckBox* day : chkWeekday)
        connect(day, &QCheckBox::toggled, this, &usrWizTimer::WriteCalendar);
    connect(cboMonthDay, &QComboBox::currentIndexChanged, this, &usrWizTimer::WriteCalendar);
    connect(txtTimes, &QLineEdit::textEdited, this, &usrWizTimer::WriteCalendar);
    connect(txtCalendar, &QLineEdit::textChanged, this, &usrWizTimer::RefreshPreview);
    // Typing the expression by hand leaves the controls' complaint behind.
    connect(txtCalendar, &QLineEdit::textEdited, this, [this] { choiceProblem_.clear(); });
    connect(Option1, &QRadioButton::clicked, this, [this] { txtDays->setEnabled(false); });
    connect(Option2, &QRadioButton::clicked, this, [this] { txtDays->setEnabled(true); });
    // The box always shows what is stored once it is left.
    connect(txtDays, &QLineEdit::editingFinished, this, &usrWizTimer::ShowStoredInterval);
    for (QRadioButton* unit : {Option5, Option7, Option8})
        connect(unit, &QRadioButton::clicked, this, &usrWizTimer::SetIncrementUnit);
    connect(SpinUp, &QToolButton::clicked, this, [this] { VScroll1_Change(1); });
    connect(SpinDown, &QToolButton::clicked, this, [this] { VScroll1_Change(-1); });
    connect(Command1, &QPushButton::clicked, this, &usrWizTimer::Command1_Click);
    // The preview follows every change of the schedule.
    for (QLineEdit* box : {Text1, Text2, txtDays})
        connect(box, &QLineEdit::textChanged, this, &usrWizTimer::RefreshPreview);
    for (QRadioButton* option :
         {Option1, Option2, Option3, Option4, Option5, Option6, Option7, Option8, Option9})
        connect(option, &QRadioButton::toggled, this, &usrWizTimer::RefreshPreview);
    connect(Check1, &QCheckBox::toggled, this, &usrWizTimer::RefreshPreview);

    WriteCalendar();
    SetScheduleMode();
    timer1_ = new QTimer(this);
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, &usrWizTimer::Timer1_Timer);
    timer1_->start();
    RefreshPreview();
}

usrWizTimer::~usrWizTimer() = default;

bool usrWizTimer::Enabled() const {
    return Check1->isChecked();
}

void usrWizTimer::SetEnabled(bool enabled) {
    Check1->setChecked(enabled);
}

int usrWizTimer::ScheduleType() const {
    if (Option6->isChecked()) return stSet;
    if (Option4->isChecked()) return stIncrement;
    if (Option9->isChecked()) return stCalendar;
    return stManual;
}

void usrWizTimer::SetScheduleType(int type) {
    QRadioButton* option = type == stIncrement  ? Option4
                           : type == stSet      ? Option6
                           : type == stManual   ? Option3
                           : type == stCalendar ? Option9
                                                : nullptr;
    if (option == nullptr) return;
    option->setChecked(true);
    SetScheduleMode();
}

QString usrWizTimer::ExecuteDate() const {
    return Text2->text();
}

void usrWizTimer::SetExecuteDate(const QString& date) {
    Text2->setText(date);
}

QString usrWizTimer::ExecuteTime() const {
    return Text1->text();
}

void usrWizTimer::SetExecuteTime(const QString& time) {
    Text1->setText(time);
    if (const auto read = ParseScheduleTime(time.toStdString()))
        spinBase_ = QTime(read->hour(), read->minute());
}

int usrWizTimer::IncrementType() const {
    if (Option5->isChecked()) return itDays;
    if (Option7->isChecked()) return itHours;
    return itMinutes;
}

void usrWizTimer::SetIncrementType(int type) {
    QRadioButton* option = type == itDays      ? Option5
                           : type == itHours   ? Option7
                           : type == itMinutes ? Option8
                                               : nullptr;
    if (option == nullptr) return;
    option->setChecked(true);
    SetIncrementUnit();
}

IntervalReading usrWizTimer::IncrementInterval() const {
    if (Option1->isChecked()) return {1, false};
    // A 1 typed into the box is the every-unit choice, never a silent 2.
    bool ok = false;
    const double typed = QLocale::c().toDouble(txtDays->text().trimmed(), &ok);
    if (ok && std::nearbyint(typed) == 1) return {1, false};
    return ReadIncrementInterval(txtDays->text().toStdString());
}

void usrWizTimer::ShowStoredInterval() {
    if (!Option2->isChecked()) return;
    const IntervalReading reading = IncrementInterval();
    if (reading.tooLarge) return; // refused at Next, with the reason
    if (reading.value == 1) {
        SetIncrementInterval(1);
        return;
    }
    const QString stored = QString::number(reading.value);
    if (txtDays->text() != stored) txtDays->setText(stored);
}

void usrWizTimer::SetIncrementInterval(std::int32_t interval) {
    if (interval <= 0) return;
    if (interval == 1) {
        Option1->setChecked(true);
        txtDays->clear();
        txtDays->setEnabled(false);
        return;
    }
    Option2->setChecked(true);
    txtDays->setText(QString::number(interval));
    txtDays->setEnabled(true);
}

QString usrWizTimer::Calendar() const {
    return txtCalendar->text();
}

void usrWizTimer::SetCalendar(const QString& expression) {
    choiceProblem_.clear();
    txtCalendar->setText(expression);
}

CalendarChoice usrWizTimer::Choice() const {
    CalendarChoice choice;
    for (std::size_t d = 0; d < chkWeekday.size(); ++d)
        choice.weekdays[d] = chkWeekday[d]->isChecked();
    choice.monthDay = cboMonthDay->currentData().toInt();
    choice.times = txtTimes->text().toStdString();
    return choice;
}

void usrWizTimer::WriteCalendar() {
    const CalendarWriting written = CalendarExpression(Choice());
    choiceProblem_ = ToQ(written.error);
    if (written.error.empty()) txtCalendar->setText(ToQ(written.expression));
    RefreshPreview();
}

void usrWizTimer::SetScheduleMode() {
    const int type = ScheduleType();
    // A calendar schedule has no start: its controls take the place of the
    // increment's, and the start's box keeps only the next runs.
    const bool onCalendar = type == stCalendar;
    Frame4->setVisible(onCalendar);
    Frame3->setVisible(!onCalendar);
    Frame2->setVisible(!onCalendar);
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label7, Text2, Command1, Label4, Text1, SpinUp, SpinDown})
        control->setVisible(!onCalendar);
    Frame1->setTitle(onCalendar ? QStringLiteral("Next Runs")
                                : QStringLiteral("Starting Date and Time"));
    const bool increment = type == stIncrement;
    for (QWidget* control : std::initializer_list<QWidget*>{Label2, Option5, Option7, Option8,
                                                            Option1, Option2, txtDays})
        control->setEnabled(increment);
    txtDays->setEnabled(Option2->isChecked());
    // A manual schedule has no start: its date and time are kept, not used.
    const bool timed = type != stManual && !onCalendar;
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label7, Text2, Command1, Label4, Text1, SpinUp, SpinDown})
        control->setEnabled(timed);
    // Each mode shows other groups above the run choices: the window grows to
    // keep them all whole.
    // (Once the layouts have taken the shown and hidden groups in.)
    QTimer::singleShot(0, this, [this] {
        if (QWidget* top = window(); top != this && top->isVisible())
            top->resize(top->size().expandedTo(top->sizeHint()));
    });
}

void usrWizTimer::SetIncrementUnit() {
    const int type = IncrementType();
    // The group's title follows the unit as its texts do.
    if (type == itDays) {
        Frame2->setTitle(QStringLiteral("Day Increment"));
        Option1->setText(QStringLiteral("Perform operation every day."));
        Label3->setText(QStringLiteral("days"));
    } else if (type == itHours) {
        Frame2->setTitle(QStringLiteral("Hour Increment"));
        Option1->setText(QStringLiteral("Perform operation every hour."));
        Label3->setText(QStringLiteral("hours"));
    } else {
        Frame2->setTitle(QStringLiteral("Minute Increment"));
        Option1->setText(QStringLiteral("Perform operation every minute."));
        Label3->setText(QStringLiteral("minutes"));
    }
}

void usrWizTimer::VScroll1_Change(int v) {
    if (v == 0) return;
    spinBase_ = SpinTime(spinBase_, v);
    Text1->setText(FormatTime12(spinBase_));
    Text1->setFocus();
}

void usrWizTimer::Command1_Click() {
    if (datePicker_ == nullptr) {
        datePicker_ = new frmDate(this);
        datePicker_->SetSelectedDate(clock_.Now().toLocalTime().date());
    }
    // The picker opens on the date in the box when it reads as one; otherwise
    // where the user left it.
    if (const auto date = ParseScheduleDate(Text2->text().toStdString(),
                                            clock_.Now().toLocalTime().date().year()))
        datePicker_->SetSelectedDate(*date);
    RunModal(*datePicker_);
    if (datePicker_->IsOk())
        Text2->setText(QString::fromStdString(MonthFirstDate(datePicker_->SelectedDate())));
}

void usrWizTimer::Timer1_Timer() {
    const QLocale locale = QLocale::system();
    Label1->setText(QStringLiteral("Current Time: ") +
                    locale.toString(clock_.Now().toLocalTime(), QLocale::ShortFormat));
    RefreshPreview();
}

ScheduleFields usrWizTimer::Fields() const {
    ScheduleFields fields;
    fields.scheduleType = ScheduleType();
    fields.incrementType = IncrementType();
    const IntervalReading interval = IncrementInterval();
    fields.incrementInterval =
        interval.tooLarge ? std::int16_t{0} : static_cast<std::int16_t>(interval.value);
    fields.executeDate = ExecuteDate().toStdString();
    fields.executeTime = ExecuteTime().toStdString();
    if (fields.scheduleType == stCalendar) fields.calendar = Calendar().trimmed().toStdString();
    return fields;
}

ScheduleOutlook usrWizTimer::Outlook(int count) const {
    return NextMoments(Enabled(), Fields(), clock_.Now(), QTimeZone::systemTimeZone(), count);
}

void usrWizTimer::RefreshPreview() {
    if (lblNextRuns == nullptr || txtCalendar == nullptr) return;
    if (ScheduleType() == stCalendar && !choiceProblem_.isEmpty()) {
        lblNextRuns->setText(choiceProblem_);
        return;
    }
    if (ScheduleType() != stCalendar && IncrementInterval().tooLarge) {
        lblNextRuns->setText(
            QStringLiteral("The interval can be at most %1.").arg(kMaxIncrementInterval));
        return;
    }
    const ScheduleOutlook outlook =
        NextMoments(Enabled(), Fields(), clock_.Now(), QTimeZone::systemTimeZone());
    if (outlook.moments.empty()) {
        lblNextRuns->setText(ToQ(outlook.sentence));
        return;
    }
    const QLocale locale = QLocale::system();
    QStringList lines;
    for (const QDateTime& moment : outlook.moments) {
        const QDateTime local = moment.toLocalTime();
        lines << locale.toString(local.date(), QStringLiteral("ddd d MMM yyyy")) +
                     QStringLiteral(", ") + FormatTime12(local.time());
    }
    lblNextRuns->setText(QStringLiteral("Next runs:\n") + lines.join(QLatin1Char('\n')));
}

} // namespace cronsage
