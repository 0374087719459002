// The operation wizard on the offscreen platform, each test on a fresh app
// folder: the rows a Finish writes, what editing keeps, every refusal, the
// cancel question, the date picker and a save that fails half way.
#include "manager/wizard/frmWizard.h"

#include "manager/modModal.h"
#include "manager/modMomentText.h"
#include "manager/wizard/frmDate.h"
#include "manager/wizard/frmEditParam.h"
#include "manager/wizard/usrWizRunChoices.h"
#include "operations/modScript.h"
#include "shared/clsDBConnection.h"
#include "shared/modMessageBox.h"
#include "shared/modOperationRow.h"
#include "tests/manager/wizard/WizardControls.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RowName.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cronsage {
namespace {

const std::string kScript =
    "'Cronsage:Enum:IconTypes(Information:64, Exclamation:48, Critical:16)\r\n"
    "'Cronsage:Function:All_Kinds(Flag:Boolean, Count:Numeric, Message:String, "
    "File_Name:Browse, Icon:IconTypes)\r\n"
    "'Cronsage:Function:Bad_Enum(Colour:Colours)\r\n"
    "'Cronsage:Sub:No_Params\r\n";

// Rows of Operations and OperationParams as text, compared whole.
struct StoredOperation {
    std::vector<std::string> operation; // Name .. Enabled
    std::vector<std::vector<std::string>> params;
    friend bool operator==(const StoredOperation&, const StoredOperation&) = default;
};

void PrintTo(const StoredOperation& stored, std::ostream* os) {
    for (const auto& cell : stored.operation)
        *os << "[" << cell << "]";
    for (const auto& row : stored.params) {
        *os << "\n ";
        for (const auto& cell : row)
            *os << "[" << cell << "]";
    }
}

// Installs a modal runner for the test's lifetime.
class ScopedModalRunner {
public:
    explicit ScopedModalRunner(ModalRunner runner) : previous_(SetModalRunner(std::move(runner))) {}
    ~ScopedModalRunner() { SetModalRunner(std::move(previous_)); }
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    ModalRunner previous_;
};

class WizardTest : public ::testing::Test {
public:
    static void SetValue(frmWizard& wizard, int row, const QString& value) {
        usrWizOperation::SetRowValue(*OperationPage(wizard).Parameters()->topLevelItem(row), value);
    }

protected:
    void SetUp() override { ASSERT_EQ(ParseScript("VBScript", kScript, catalogue), 0); }

    std::unique_ptr<frmWizard> Make() {
        auto wizard = std::make_unique<frmWizard>(
            db, catalogue, [this](std::string_view text) { sent.emplace_back(text); }, clock);
        return wizard;
    }

    // A new operation named name running All_Kinds with valid values.
    std::unique_ptr<frmWizard> Filled(const QString& name = QStringLiteral("Probe")) {
        auto wizard = Make();
        OperationPage(*wizard).SetDescription(name);
        OperationPage(*wizard).SetProcedure("All_Kinds");
        SetValue(*wizard, 1, QStringLiteral("0"));
        return wizard;
    }

    static void Finish(frmWizard& wizard) {
        if (wizard.CurrentPage() == WizardPage::Operation) ClickNext(wizard);
        ClickNext(wizard);
    }

    std::vector<std::int64_t> Ids() {
        std::vector<std::int64_t> ids;
        Recordset rs;
        db.rsQuery(rs, "SELECT ID FROM Operations ORDER BY ID;");
        for (; !rs.eof(); rs.moveNext())
            ids.push_back(rs.field(0)->toInt64());
        return ids;
    }

    StoredOperation Stored(std::int64_t id) {
        StoredOperation stored;
        Recordset rs;
        db.rsQuery(rs,
                   "SELECT Name, ProcName, ScheduleType, ExecuteDate, ExecuteTime, IncrementType, "
                   "IncrementInterval, Enabled FROM Operations WHERE ID = ?;",
                   {id});
        if (!rs.eof())
            for (int i = 0; i < rs.fieldCount(); ++i)
                stored.operation.push_back(rs.field(i)->toText());
        Recordset params;
        db.rsQuery(params,
                   "SELECT ParamNum, ParamType, ParamValue FROM OperationParams WHERE ParentID = ? "
                   "ORDER BY ParamNum;",
                   {id});
        for (; !params.eof(); params.moveNext())
            stored.params.push_back(
                {params.field(0)->toText(), params.field(1)->toText(), params.field(2)->toText()});
        return stored;
    }

    std::int64_t Insert(const std::vector<DbValue>& operation,
                        const std::vector<std::vector<DbValue>>& params) {
        EXPECT_TRUE(db.dbQuery(
            "INSERT INTO Operations (Name, ProcName, ScheduleType, ExecuteDate, ExecuteTime, "
            "IncrementType, IncrementInterval, Enabled) VALUES (?, ?, ?, ?, ?, ?, ?, ?);",
            std::span<const DbValue>(operation)));
        const auto id = db.lastInsertRowId();
        for (const auto& row : params) {
            std::vector<DbValue> values{id};
            values.insert(values.end(), row.begin(), row.end());
            EXPECT_TRUE(db.dbQuery(
                "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                "VALUES (?, ?, ?, ?);",
                std::span<const DbValue>(values)));
        }
        return id;
    }

    clsAnnotationCatalogue catalogue;
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(12, 0))};
    ScopedScriptedMessageBox boxes;
    std::vector<std::string> sent;
};

// ---- A new operation of each parameter kind ----

struct ParamCase {
    const char* name;
    int row;
    QString shown;
    std::vector<std::string> stored; // ParamNum, ParamType, ParamValue
};

class WizardParamTest : public WizardTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(WizardParamTest, StoresTheRowExactly) {
    const ParamCase& c = GetParam();
    auto wizard = Filled();
    SetValue(*wizard, c.row, c.shown);
    Finish(*wizard);
    ASSERT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text;
    ASSERT_EQ(Ids().size(), 1u);
    const StoredOperation stored = Stored(Ids().front());
    ASSERT_EQ(stored.params.size(), 5u);
    EXPECT_EQ(stored.params[static_cast<std::size_t>(c.row)], c.stored);
    EXPECT_EQ(sent, std::vector<std::string>{"updateoperation:" + std::to_string(Ids().front())});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WizardParamTest,
    ::testing::Values(
        ParamCase{"BooleanYes", 0, "Yes (Enabled)", {"1", "1", "True"}},
        ParamCase{"BooleanEmpty", 0, "", {"1", "1", "False"}},
        ParamCase{"Number", 1, " -2.5E3 ", {"2", "2", "-2.5E3"}},
        ParamCase{"TextWithQuotesLineBreakNonAscii",
                  2,
                  QString::fromUtf8("He said \"it's\"\r\nd\xc3\xa9j\xc3\xa0 vu \xe2\x82\xac"),
                  {"3", "3", "He said \"it's\"\r\nd\xc3\xa9j\xc3\xa0 vu \xe2\x82\xac"}},
        ParamCase{"FileName", 3, "/tmp/a b/it's.txt", {"4", "3", "/tmp/a b/it's.txt"}},
        ParamCase{"EnumerationMember", 4, "Critical", {"5", "4", "16"}},
        ParamCase{"EnumerationEmptyTakesFirst", 4, "", {"5", "4", "64"}}),
    RowNameOfName());

// ---- The schedule as stored ----

struct ScheduleCase {
    const char* name;
    std::function<void(usrWizTimer&)> set;
    std::vector<std::string> operation; // Name .. Enabled
};

class WizardScheduleTest : public WizardTest, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(WizardScheduleTest, StoresTheSchedule) {
    const ScheduleCase& c = GetParam();
    auto wizard = Filled(QStringLiteral("O'Neil's run"));
    c.set(SchedulePage(*wizard));
    Finish(*wizard);
    ASSERT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text;
    EXPECT_EQ(Stored(Ids().front()).operation, c.operation);
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, WizardScheduleTest,
    ::testing::Values(
        ScheduleCase{"Untouched",
                     [](usrWizTimer&) {},
                     {"O'Neil's run", "All_Kinds", "2", "3/10/2025", "1:00 PM", "2", "1", "True"}},
        ScheduleCase{"EveryFiveHours",
                     [](usrWizTimer& page) {
                         Control<QRadioButton>(page, "optIncrementSchedule").click();
                         Control<QRadioButton>(page, "optHours").click();
                         Control<QRadioButton>(page, "optEveryInterval").click();
                         Control<QLineEdit>(page, "txtInterval").setText("5");
                     },
                     {"O'Neil's run", "All_Kinds", "1", "3/10/2025", "1:00 PM", "1", "5", "True"}},
        ScheduleCase{"IntervalOfOneIsEveryUnit",
                     [](usrWizTimer& page) {
                         Control<QRadioButton>(page, "optIncrementSchedule").click();
                         Control<QRadioButton>(page, "optEveryInterval").click();
                         Control<QLineEdit>(page, "txtInterval").setText("1");
                     },
                     {"O'Neil's run", "All_Kinds", "1", "3/10/2025", "1:00 PM", "2", "1", "True"}},
        ScheduleCase{"DisabledManual",
                     [](usrWizTimer& page) {
                         Control<QCheckBox>(page, "chkEnabled").setChecked(false);
                         Control<QRadioButton>(page, "optManualSchedule").click();
                         Control<QLineEdit>(page, "txtStartDate").clear();
                     },
                     {"O'Neil's run", "All_Kinds", "0", "", "1:00 PM", "2", "1", "False"}},
        ScheduleCase{"IsoDateStoredMonthFirst",
                     [](usrWizTimer& page) {
                         Control<QLineEdit>(page, "txtStartDate").setText("2025-12-01");
                     },
                     {"O'Neil's run", "All_Kinds", "2", "12/1/2025", "1:00 PM", "2", "1", "True"}},
        ScheduleCase{
            "SpinnerAcrossMidnight",
            [](usrWizTimer& page) {
                page.SetExecuteDate("3/11/2025");
                page.SetExecuteTime("11:59 PM");
                Control<QToolButton>(page, "cmdSpinUp").click();
            },
            {"O'Neil's run", "All_Kinds", "2", "3/11/2025", "12:00 AM", "2", "1", "True"}}),
    RowNameOfName());

// The interval box, once left, shows what Finish stores: a 1 is the
// every-unit choice, a text that cannot be stored shows the 2 that would be.
struct IntervalBoxCase {
    const char* name;
    const char* typed;
    bool everyUnit;
    const char* shown;
    int stored;
};

class IntervalBoxTest : public WizardTest, public ::testing::WithParamInterface<IntervalBoxCase> {};

TEST_P(IntervalBoxTest, ShowsWhatIsStored) {
    const IntervalBoxCase& c = GetParam();
    auto wizard = Filled();
    usrWizTimer& page = SchedulePage(*wizard);
    Control<QRadioButton>(page, "optIncrementSchedule").click();
    Control<QRadioButton>(page, "optMinutes").click();
    Control<QRadioButton>(page, "optEveryInterval").click();
    Control<QLineEdit>(page, "txtInterval").setText(QString::fromUtf8(c.typed));
    Q_EMIT Control<QLineEdit>(page, "txtInterval").editingFinished();
    EXPECT_EQ(Control<QRadioButton>(page, "optEveryUnit").isChecked(), c.everyUnit);
    EXPECT_EQ(Control<QLineEdit>(page, "txtInterval").text().toStdString(), c.shown);
    EXPECT_EQ(page.Fields().incrementInterval, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Boxes, IntervalBoxTest,
                         ::testing::Values(IntervalBoxCase{"One", "1", true, "", 1},
                                           IntervalBoxCase{"Zero", "0", false, "2", 2},
                                           IntervalBoxCase{"Words", "often", false, "2", 2},
                                           IntervalBoxCase{"Five", " 5 ", false, "5", 5}),
                         RowNameOfName());

// The interval group's title follows the unit, as its texts do.
TEST_F(WizardTest, TheIntervalGroupIsTitledByItsUnit) {
    auto wizard = Filled();
    usrWizTimer& page = SchedulePage(*wizard);
    Control<QRadioButton>(page, "optIncrementSchedule").click();
    for (const auto& [unit, title] : {std::pair{"optHours", "Hour Increment"},
                                      {"optMinutes", "Minute Increment"},
                                      {"optDays", "Day Increment"}}) {
        Control<QRadioButton>(page, unit).click();
        EXPECT_EQ(Control<QGroupBox>(page, "fraInterval").title().toStdString(), title);
    }
}

// The calendar page: the controls write the expression, the preview follows
// it, and Finish stores it with the schedule code 3.
TEST_F(WizardTest, CalendarControlsWriteTheStoredExpression) {
    auto wizard = Filled();
    usrWizTimer& page = SchedulePage(*wizard);
    Control<QRadioButton>(page, "optCalendarSchedule").click();
    EXPECT_EQ(Control<QLineEdit>(page, "txtCalendar").text().toStdString(), "Mon..Fri 09:00")
        << "the controls' start";
    Control<QCheckBox>(page, "chkTue").setChecked(false);
    Control<QComboBox>(page, "cboMonthDay")
        .setCurrentIndex(
            Control<QComboBox>(page, "cboMonthDay").findData(CalendarChoice::kLastWeek));
    Control<QLineEdit>(page, "txtTimes").setText("17:00");
    page.WriteCalendar();
    EXPECT_EQ(Control<QLineEdit>(page, "txtCalendar").text().toStdString(),
              "Mon,Wed..Fri *-*~07/1 17:00");
    EXPECT_TRUE(Control<QLabel>(page, "lblNextRuns").text().startsWith("Next runs:"))
        << Control<QLabel>(page, "lblNextRuns").text().toStdString();
    // The preview writes its moments in the window's one form.
    const ScheduleOutlook outlook = page.Outlook(1);
    ASSERT_FALSE(outlook.moments.empty());
    EXPECT_TRUE(Control<QLabel>(page, "lblNextRuns")
                    .text()
                    .contains(MomentText(outlook.moments.front(), QTimeZone::systemTimeZone())))
        << Control<QLabel>(page, "lblNextRuns").text().toStdString();
    Control<QLineEdit>(page, "txtTimes").setText("8:15, 9:30");
    page.WriteCalendar();
    EXPECT_TRUE(Control<QLabel>(page, "lblNextRuns").text().startsWith("Times of day in one"));
    Control<QLineEdit>(page, "txtCalendar").setText("Sat *-*-01..07 10:00");
    EXPECT_TRUE(Control<QLabel>(page, "lblNextRuns").text().startsWith("Times of day in one"))
        << "the controls' complaint stays until the expression is typed";
    page.SetCalendar("Mon 25:00");
    EXPECT_EQ(Control<QLabel>(page, "lblNextRuns").text().toStdString(),
              "The expression cannot be read: hour 25 is out of range (00..23) (column 5).");
    page.SetCalendar("Sat *-*-01..07 10:00");
    Finish(*wizard);
    ASSERT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text;
    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT ScheduleType, Calendar FROM Operations;"));
    EXPECT_EQ(rs.field(0)->toInt64(), 3);
    EXPECT_EQ(rs.field(1)->toText(), "Sat *-*-01..07 10:00");
}

// The run choices under the schedule: stored with the operation, and read
// back when it is edited.
TEST_F(WizardTest, RunChoicesAreStoredAndLoaded) {
    auto wizard = Filled();
    usrWizRunChoices& choices = SchedulePage(*wizard).RunChoices();
    EXPECT_EQ(choices.MissedRuns(), kMissedSkip) << "skip by default";
    EXPECT_EQ(choices.RetryCount(), 0);
    EXPECT_EQ(choices.RetryDelayMinutes(), 0) << "no delay without retries";
    EXPECT_FALSE(Control<QSpinBox>(choices, "spnRetryDelay").isEnabled());
    Control<QComboBox>(choices, "cboMissed").setCurrentIndex(1);
    Control<QSpinBox>(choices, "spnRetries").setValue(3);
    EXPECT_TRUE(Control<QSpinBox>(choices, "spnRetryDelay").isEnabled());
    Control<QSpinBox>(choices, "spnRetryDelay").setValue(15);
    Finish(*wizard);
    ASSERT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text;
    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT ID, MissedRuns, RetryCount, RetryDelayMinutes FROM "
                               "Operations;"));
    EXPECT_EQ(rs.field(1)->toInt64(), kMissedRunOnce);
    EXPECT_EQ(rs.field(2)->toInt64(), 3);
    EXPECT_EQ(rs.field(3)->toInt64(), 15);

    auto again = Make();
    again->EditID = rs.field(0)->toInt64();
    ASSERT_EQ(again->LoadOperation(), "");
    const usrWizRunChoices& loaded = SchedulePage(*again).RunChoices();
    EXPECT_EQ(loaded.MissedRuns(), kMissedRunOnce);
    EXPECT_EQ(loaded.RetryCount(), 3);
    EXPECT_EQ(loaded.RetryDelayMinutes(), 15);
}

// ---- Editing keeps what was not touched ----

TEST_F(WizardTest, FinishWithoutChangesKeepsTheStoredOperation) {
    const std::int64_t id =
        Insert({"Nightly", "All_Kinds", 0, "", "", 1, 7, true},
               {{1, 1, "true"}, {2, 2, "3.5"}, {3, 3, "two\r\nlines"}, {4, 3, "/x"}, {5, 4, "99"}});
    const StoredOperation before = Stored(id);
    auto wizard = Make();
    wizard->EditID = id;
    ASSERT_EQ(wizard->LoadOperation(), "");
    Finish(*wizard);
    ASSERT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text;
    StoredOperation expected = before;
    expected.params[0][2] = "True"; // a true Boolean stays true, in the wizard's spelling
    EXPECT_EQ(Stored(id), expected);
    EXPECT_EQ(Ids(), std::vector<std::int64_t>{id});
}

// A new set schedule starts an hour ahead on the nearest full hour, so it
// is still to come when Finish is clicked.
struct StartCase {
    const char* name;
    QDateTime now;
    const char* date;
    const char* time;
};

class WizardStartTest : public WizardTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(WizardStartTest, NewScheduleStartsAnHourAhead) {
    clock.Set(GetParam().now);
    auto wizard = Filled();
    EXPECT_EQ(SchedulePage(*wizard).ExecuteDate().toStdString(), GetParam().date);
    EXPECT_EQ(SchedulePage(*wizard).ExecuteTime().toStdString(), GetParam().time);
    clock.AdvanceSecs(20 * 60); // a slow user
    Control<QRadioButton>(SchedulePage(*wizard), "optSetSchedule").click();
    Finish(*wizard);
    EXPECT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text;
    EXPECT_EQ(Ids().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, WizardStartTest,
    ::testing::Values(StartCase{"OnTheHour", QDateTime(QDate(2025, 3, 10), QTime(12, 0)),
                                "3/10/2025", "1:00 PM"},
                      StartCase{"LateInTheHour", QDateTime(QDate(2025, 3, 10), QTime(12, 40)),
                                "3/10/2025", "2:00 PM"},
                      StartCase{"AcrossMidnight", QDateTime(QDate(2025, 3, 10), QTime(23, 40)),
                                "3/11/2025", "1:00 AM"}),
    RowNameOfName());

// Finish on a set moment that has passed asks first; No (the default) saves
// nothing, Yes saves it as it is.
TEST_F(WizardTest, FinishAsksBeforeSavingAPassedMoment) {
    for (const int answer : {vbNo, vbYes}) {
        boxes->boxes.clear();
        auto wizard = Filled();
        Control<QRadioButton>(SchedulePage(*wizard), "optSetSchedule").click();
        SchedulePage(*wizard).SetExecuteDate("3/10/2025");
        SchedulePage(*wizard).SetExecuteTime("11:00 AM");
        boxes->answers.push_back(answer);
        Finish(*wizard);
        ASSERT_EQ(boxes->boxes.size(), 1u);
        EXPECT_NE(boxes->boxes[0].text.find("The set moment has passed"), std::string::npos)
            << boxes->boxes[0].text;
        EXPECT_EQ(boxes->boxes[0].buttons, vbYesNo);
        EXPECT_EQ(DefaultAnswer(boxes->boxes[0]), vbNo);
        EXPECT_EQ(wizard->Saved(), answer == vbYes);
        EXPECT_EQ(Ids().size(), answer == vbYes ? 1u : 0u);
    }
}

TEST_F(WizardTest, LoadedTimeIsTheSpinnersBase) {
    const std::int64_t id =
        Insert({"Later", "No_Params", 2, "4/1/2025", "11:59 AM", 2, 1, true}, {});
    auto wizard = Make();
    wizard->EditID = id;
    ASSERT_EQ(wizard->LoadOperation(), "");
    Control<QToolButton>(SchedulePage(*wizard), "cmdSpinUp").click();
    EXPECT_EQ(SchedulePage(*wizard).ExecuteTime(), "12:00 PM");
}

TEST_F(WizardTest, FailedLoadShowsTheBoxAndDiscardsTheWizard) {
    // Parameter 9 has no row: saving would drop it.
    const std::int64_t id =
        Insert({"Old", "All_Kinds", 2, "4/1/2025", "9:00 AM", 2, 1, true}, {{9, 3, "lost"}});
    int shown = 0;
    ScopedModalRunner runner([&](QDialog&) { return ++shown, int(QDialog::Rejected); });
    RunEditOperationWizard(db, catalogue, {}, id, nullptr, clock);
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text.rfind("There was an error loading the operation.", 0), 0u);
    EXPECT_EQ(boxes->boxes[0].title, "Edit Operation");
    EXPECT_EQ(boxes->boxes[0].icon, vbExclamation);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmWizard*>(window), nullptr);
}

// ---- Refusals: the message, the page, and nothing written ----

struct RefusalCase {
    const char* name;
    std::function<void(frmWizard&)> spoil;
    const char* message; // its beginning
    WizardPage page;
};

class WizardRefusalTest : public WizardTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WizardRefusalTest, RefusesAndWritesNothing) {
    const RefusalCase& c = GetParam();
    auto wizard = Filled();
    c.spoil(*wizard);
    Finish(*wizard);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text.substr(0, std::string(c.message).size()), c.message);
    EXPECT_EQ(boxes->boxes[0].title, "Operation");
    EXPECT_EQ(boxes->boxes[0].icon, vbInformation);
    EXPECT_EQ(wizard->CurrentPage(), c.page);
    EXPECT_FALSE(wizard->Saved());
    EXPECT_TRUE(Ids().empty());
    EXPECT_TRUE(sent.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, WizardRefusalTest,
    ::testing::Values(
        RefusalCase{"EmptyName", [](frmWizard& w) { OperationPage(w).SetDescription(""); },
                    "You must enter a name for this operation.", WizardPage::Schedule},
        RefusalCase{"NoProcedure",
                    [](frmWizard& w) {
                        Control<QComboBox>(OperationPage(w), "cboProcedure").setCurrentIndex(-1);
                    },
                    "You must specify what this operation should do.", WizardPage::Schedule},
        RefusalCase{"NoSuchDate",
                    [](frmWizard& w) {
                        Control<QLineEdit>(SchedulePage(w), "txtStartDate").setText("13/13/2025");
                    },
                    "The starting date \"13/13/2025\" cannot be read.", WizardPage::Schedule},
        RefusalCase{"UnreadableTime",
                    [](frmWizard& w) {
                        Control<QLineEdit>(SchedulePage(w), "txtStartTime").setText("noonish");
                    },
                    "The time \"noonish\" cannot be read.", WizardPage::Schedule},
        RefusalCase{"IntervalTooLarge",
                    [](frmWizard& w) {
                        Control<QRadioButton>(SchedulePage(w), "optIncrementSchedule").click();
                        Control<QRadioButton>(SchedulePage(w), "optEveryInterval").click();
                        Control<QLineEdit>(SchedulePage(w), "txtInterval").setText("40000");
                    },
                    "The interval must be a whole number from 2 to 32767.", WizardPage::Schedule},
        RefusalCase{"UnreadableCalendar",
                    [](frmWizard& w) {
                        Control<QRadioButton>(SchedulePage(w), "optCalendarSchedule").click();
                        SchedulePage(w).SetCalendar("Funday 09:00");
                    },
                    "The calendar expression \"Funday 09:00\" cannot be read: 'Funday' is not "
                    "a weekday.",
                    WizardPage::Schedule},
        RefusalCase{"EmptyCalendar",
                    [](frmWizard& w) {
                        Control<QRadioButton>(SchedulePage(w), "optCalendarSchedule").click();
                        SchedulePage(w).SetCalendar(" ");
                    },
                    "Enter a calendar expression", WizardPage::Schedule},
        RefusalCase{"NumberWithThousandsSeparator",
                    [](frmWizard& w) { WizardTest::SetValue(w, 1, "1,000"); },
                    "The value of \"Count\" must be a number", WizardPage::Operation},
        RefusalCase{"UndeclaredEnumeration",
                    [](frmWizard& w) { OperationPage(w).SetProcedure("Bad_Enum"); },
                    "Enumerator not found: Colours", WizardPage::Operation}),
    RowNameOfName());

TEST_F(WizardTest, FailingSaveLeavesTheDatabaseUnchanged) {
    const std::int64_t id =
        Insert({"Kept", "All_Kinds", 2, "4/1/2025", "9:00 AM", 2, 1, true},
               {{1, 1, "True"}, {2, 2, "1"}, {3, 3, "a"}, {4, 3, "/b"}, {5, 4, "48"}});
    const StoredOperation before = Stored(id);
    // The fourth parameter row cannot be written.
    ASSERT_TRUE(db.dbQuery("CREATE TEMP TRIGGER FailFourth BEFORE INSERT ON OperationParams "
                           "WHEN NEW.ParamNum = 4 BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    auto wizard = Make();
    wizard->EditID = id;
    ASSERT_EQ(wizard->LoadOperation(), "");
    OperationPage(*wizard).SetDescription("Changed");
    Finish(*wizard);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "The operation could not be saved: disk full.");
    EXPECT_EQ(Stored(id), before);
    EXPECT_FALSE(wizard->Saved());
    EXPECT_TRUE(sent.empty());
}

// ---- The cancel question ----

struct CancelCase {
    const char* name;
    bool closeBox;
    int answer;
    bool staysOpen;
};

class WizardCancelTest : public WizardTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(WizardCancelTest, AsksFirst) {
    const CancelCase& c = GetParam();
    auto wizard = Filled();
    wizard->show();
    boxes->answers.push_back(c.answer);
    if (c.closeBox)
        wizard->close();
    else
        Control<QPushButton>(*wizard, "cmdCancel").click();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "Are you sure you want to cancel?");
    EXPECT_EQ(boxes->boxes[0].title, "Cancel");
    EXPECT_EQ(boxes->boxes[0].buttons, vbYesNo);
    EXPECT_EQ(boxes->boxes[0].icon, vbQuestion);
    EXPECT_EQ(wizard->isVisible(), c.staysOpen);
    EXPECT_TRUE(Ids().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, WizardCancelTest,
                         ::testing::Values(CancelCase{"ButtonYes", false, vbYes, false},
                                           CancelCase{"ButtonNo", false, vbNo, true},
                                           CancelCase{"CloseBoxYes", true, vbYes, false},
                                           CancelCase{"CloseBoxNo", true, vbNo, true}),
                         RowNameOfName());

// ---- Navigation ----

TEST_F(WizardTest, NextAndBackSwitchPagesAndCaptions) {
    auto wizard = Filled();
    const QPushButton& next = Control<QPushButton>(*wizard, "cmdNext");
    const QPushButton& back = Control<QPushButton>(*wizard, "cmdBack");
    EXPECT_EQ(wizard->CurrentPage(), WizardPage::Operation);
    EXPECT_FALSE(back.isEnabled());
    ClickNext(*wizard);
    EXPECT_EQ(wizard->CurrentPage(), WizardPage::Schedule);
    EXPECT_EQ(next.text(), "&Finish");
    EXPECT_TRUE(back.isEnabled());
    ClickBack(*wizard);
    EXPECT_EQ(wizard->CurrentPage(), WizardPage::Operation);
    EXPECT_EQ(next.text(), "&Next >");
    EXPECT_FALSE(back.isEnabled());
}

// ---- The operation page as a person meets it ----

// However the wizard opens, the name is focused with its text selected, so
// typing replaces it.
struct OpenCase {
    const char* name;
    bool edit;
    const char* selected;
};

class WizardOpenTest : public WizardTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(WizardOpenTest, TheNameIsFocusedAndSelected) {
    const std::int64_t id = Insert({"Nightly report", "No_Params", 0, "", "", 2, 1, true}, {});
    QWidget* focused = nullptr;
    QString selected;
    QLineEdit* nameField = nullptr;
    ScopedModalRunner runner([&](QDialog& dialog) {
        auto& wizard = dynamic_cast<frmWizard&>(dialog);
        nameField = &Control<QLineEdit>(OperationPage(wizard), "txtName");
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
        focused = QApplication::focusWidget();
        selected = nameField->selectedText();
        dialog.hide();
        return int(QDialog::Rejected);
    });
    if (GetParam().edit)
        RunEditOperationWizard(db, catalogue, {}, id, nullptr, clock);
    else
        RunNewOperationWizard(db, catalogue, {}, nullptr, clock);
    ASSERT_NE(nameField, nullptr);
    EXPECT_EQ(focused, nameField);
    EXPECT_EQ(selected.toStdString(), GetParam().selected);
}

INSTANTIATE_TEST_SUITE_P(Ways, WizardOpenTest,
                         ::testing::Values(OpenCase{"New", false, "New Operation"},
                                           OpenCase{"Edit", true, "Nightly report"}),
                         RowNameOfName());

// Enter (either key) in the parameter list opens the selected parameter in
// the editor, as a double click does, rather than moving on to the schedule.
struct EnterCase {
    const char* name;
    Qt::Key key;
};

class WizardEnterTest : public WizardTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(WizardEnterTest, EditsTheSelectedParameter) {
    auto wizard = Filled();
    wizard->show();
    QApplication::setActiveWindow(wizard.get());
    QTreeWidget* list = OperationPage(*wizard).Parameters();
    list->setCurrentItem(list->topLevelItem(2));
    list->setFocus();
    std::vector<QString> opened;
    ScopedModalRunner runner([&](QDialog& dialog) {
        if (auto* editor = dynamic_cast<frmEditParam*>(&dialog))
            opened.push_back(Control<QLabel>(*editor, "lblParamName").text());
        return int(QDialog::Rejected);
    });
    QTest::keyClick(list, GetParam().key);
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("Message")});
    EXPECT_EQ(wizard->CurrentPage(), WizardPage::Operation);
    EXPECT_TRUE(boxes->boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, WizardEnterTest,
                         ::testing::Values(EnterCase{"Return", Qt::Key_Return},
                                           EnterCase{"Enter", Qt::Key_Enter}),
                         RowNameOfName());

// An operation whose procedure the script no longer declares is said on the
// operation page as soon as it opens, with or without parameter values, and
// Next keeps the user there until another procedure is chosen.
struct MissingCase {
    const char* name;
    std::vector<std::vector<DbValue>> params;
};

class WizardMissingProcedureTest : public WizardTest,
                                   public ::testing::WithParamInterface<MissingCase> {};

TEST_P(WizardMissingProcedureTest, IsSaidOnTheOperationPage) {
    const std::int64_t id = Insert(
        {"Old report", "Gone_Report", 2, "4/1/2030", "9:00 AM", 2, 1, true}, GetParam().params);
    std::string note;
    WizardPage page = WizardPage::Schedule;
    std::vector<MessageBoxRequest> shownBoxes;
    ScopedModalRunner runner([&](QDialog& dialog) {
        auto& wizard = dynamic_cast<frmWizard&>(dialog);
        wizard.show();
        auto* label = wizard.findChild<QLabel*>(QStringLiteral("lblMissingProcedure"));
        if (label != nullptr && label->isVisibleTo(&wizard)) note = label->text().toStdString();
        ClickNext(wizard);
        page = wizard.CurrentPage();
        shownBoxes = boxes->boxes;
        wizard.hide();
        return int(QDialog::Rejected);
    });
    RunEditOperationWizard(db, catalogue, {}, id, nullptr, clock);
    EXPECT_EQ(note, "The procedure \"Gone Report\" no longer exists in the script. Choose what "
                    "this operation should do.");
    EXPECT_EQ(page, WizardPage::Operation);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, note);
    EXPECT_EQ(shownBoxes[0].title, "Operation");
}

INSTANTIATE_TEST_SUITE_P(Operations, WizardMissingProcedureTest,
                         ::testing::Values(MissingCase{"WithoutParameters", {}},
                                           MissingCase{"WithParameters",
                                                       {{1, 3, "kept"}, {2, 2, "7"}}}),
                         RowNameOfName());

// Choosing another procedure takes the note away and Finish saves it.
TEST_F(WizardTest, ChoosingAnotherProcedureForAMissingOneSaves) {
    const std::int64_t id =
        Insert({"Old report", "Gone_Report", 0, "", "", 2, 1, true}, {{1, 3, "kept"}});
    auto wizard = Make();
    wizard->EditID = id;
    ASSERT_EQ(wizard->LoadOperation(), "");
    wizard->show();
    auto* label = wizard->findChild<QLabel*>(QStringLiteral("lblMissingProcedure"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisibleTo(wizard.get()));
    QComboBox* procedures = &Control<QComboBox>(OperationPage(*wizard), "cboProcedure");
    procedures->setCurrentIndex(procedures->findData(QStringLiteral("No_Params")));
    Q_EMIT procedures->activated(procedures->currentIndex());
    EXPECT_FALSE(label->isVisibleTo(wizard.get()));
    Finish(*wizard);
    ASSERT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text;
    EXPECT_EQ(Stored(id).operation[1], "No_Params");
    EXPECT_TRUE(Stored(id).params.empty());
}

// ---- The date picker ----

struct PickCase {
    const char* name;
    bool ok;
    const char* before;
    QDate opensOn;
    const char* after;
};

class DatePickerTest : public WizardTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(DatePickerTest, WritesMonthFirst) {
    const PickCase& c = GetParam();
    auto wizard = Make();
    usrWizTimer& page = SchedulePage(*wizard);
    Control<QLineEdit>(page, "txtStartDate").setText(c.before);
    QDate openedOn;
    ScopedModalRunner runner([&](QDialog& dialog) {
        auto& picker = dynamic_cast<frmDate&>(dialog);
        openedOn = picker.SelectedDate();
        picker.SetSelectedDate(QDate(2015, 1, 5));
        c.ok ? picker.accept() : picker.reject();
        return picker.result();
    });
    page.PickDate();
    EXPECT_EQ(openedOn, c.opensOn);
    EXPECT_EQ(Control<QLineEdit>(page, "txtStartDate").text().toStdString(), c.after);
    EXPECT_FALSE(page.DatePicker()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Picks, DatePickerTest,
                         ::testing::Values(PickCase{"OkWritesMonthFirst", true, "3/9/2025",
                                                    QDate(2025, 3, 9), "1/5/2015"},
                                           PickCase{"CancelLeavesTheBox", false, "3/9/2025",
                                                    QDate(2025, 3, 9), "3/9/2025"},
                                           PickCase{"UnreadableBoxOpensOnToday", true, "later",
                                                    QDate(2025, 3, 10), "1/5/2015"}),
                         RowNameOfName());

// Run under a day-first locale by its own test entry; skipped elsewhere.
TEST_F(WizardTest, DayFirstLocaleStillStoresMonthFirst) {
    if (!QLocale::system().dateFormat(QLocale::ShortFormat).startsWith(QLatin1Char('d')))
        GTEST_SKIP() << "needs a day-first system locale";
    auto wizard = Filled();
    EXPECT_EQ(SchedulePage(*wizard).ExecuteDate(), "3/10/2025");
    ScopedModalRunner runner([&](QDialog& dialog) {
        auto& picker = dynamic_cast<frmDate&>(dialog);
        EXPECT_EQ(picker.SelectedDate(), QDate(2025, 3, 10));
        picker.SetSelectedDate(QDate(2030, 1, 5));
        picker.accept();
        return picker.result();
    });
    SchedulePage(*wizard).PickDate();
    SchedulePage(*wizard).SetExecuteTime("9:00 AM");
    Finish(*wizard);
    ASSERT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text;
    EXPECT_EQ(Stored(Ids().front()).operation[3], "1/5/2030");
}

} // namespace
} // namespace cronsage
