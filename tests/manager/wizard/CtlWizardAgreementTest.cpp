// The same operation made in the wizard and with "cronsagectl add" is the
// same rows: both go through the wizard's checks and its save.
#include "ctl/modCtl.h"
#include "manager/wizard/frmWizard.h"
#include "manager/wizard/usrWizRunChoices.h"
#include "operations/modScript.h"
#include "operations/modScriptStore.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "tests/manager/wizard/WizardControls.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RowName.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// Makes one operation twice, through the wizard's controls in one folder and through RunCtl in
// another, then compares the stored rows of both databases as text. The script declares a function
// with five parameters of different kinds, so each kind's conversion is compared too. Each case
// pairs clicks on the schedule page with the command options that should mean the same. Both sides
// use the same fake clock, which keeps defaults derived from the current time equal.
const std::string kScript =
    "'Cronsage:Enum:IconTypes(Information:64, Exclamation:48, Critical:16)\r\n"
    "'Cronsage:Function:All_Kinds(Flag:Boolean, Count:Numeric, Message:String, "
    "File_Name:Browse, Icon:IconTypes)\r\n";

struct AgreementCase {
    const char* what;
    // Works on the schedule page after the operation page has been filled in and left.
    std::function<void(usrWizTimer&)> schedule;
    std::vector<std::string> options; // of "cronsagectl add", after the parameters
};

void PrintTo(const AgreementCase& row, std::ostream* os) {
    *os << row.what;
}

// The untouched page has to equal a single run at 1:00 PM, one hour after the fixture's clock of
// 12:00. Cases without a start on either side also check that both fill in the same one.
const AgreementCase kCases[] = {
    {"untouched schedule", [](usrWizTimer&) {}, {"--once", "3/10/2025 1:00 PM"}},
    {"manual",
     [](usrWizTimer& page) { Control<QRadioButton>(page, "optManualSchedule").click(); },
     {"--manual"}},
    {"every five hours",
     [](usrWizTimer& page) {
         Control<QRadioButton>(page, "optIncrementSchedule").click();
         Control<QRadioButton>(page, "optHours").click();
         Control<QRadioButton>(page, "optEveryInterval").click();
         Control<QLineEdit>(page, "txtInterval").setText("5");
     },
     {"--every", "5", "hours"}},
    {"every minute from a start",
     [](usrWizTimer& page) {
         // The interval is left alone here, so the page's own default has to equal "--every 1
         // minute".
         Control<QRadioButton>(page, "optIncrementSchedule").click();
         Control<QRadioButton>(page, "optMinutes").click();
         Control<QLineEdit>(page, "txtStartDate").setText("2025-04-01");
         Control<QLineEdit>(page, "txtStartTime").setText("9:30 PM");
     },
     {"--every", "1", "minute", "--start", "2025-04-01 9:30 PM"}},
    {"set moment",
     [](usrWizTimer& page) {
         // No schedule button is clicked: the page opens on the set schedule, the counterpart of
         // "--once".
         Control<QLineEdit>(page, "txtStartDate").setText("4/1/2025");
         Control<QLineEdit>(page, "txtStartTime").setText("21:30");
     },
     {"--once", "4/1/2025 21:30"}},
    {"calendar",
     [](usrWizTimer& page) {
         Control<QRadioButton>(page, "optCalendarSchedule").click();
         Control<QLineEdit>(page, "txtCalendar").setText("Sat 10:00");
     },
     {"--calendar", "Sat 10:00"}},
    {"disabled manual",
     [](usrWizTimer& page) {
         Control<QRadioButton>(page, "optManualSchedule").click();
         Control<QCheckBox>(page, "chkEnabled").setChecked(false);
     },
     {"--manual", "--disabled"}},
    {"missed runs made up and retries",
     [](usrWizTimer& page) {
         Control<QRadioButton>(page, "optManualSchedule").click();
         // Index 1 of the list has to be the choice that the command calls "run-once", so
         // reordering the entries breaks this case.
         Control<QComboBox>(page.RunChoices(), "cboMissed").setCurrentIndex(1);
         Control<QSpinBox>(page.RunChoices(), "spnRetries").setValue(3);
         Control<QSpinBox>(page.RunChoices(), "spnRetryDelay").setValue(20);
     },
     {"--manual", "--missed", "run-once", "--retries", "3", "--retry-delay", "20"}},
    {"retries at the suggested delay",
     [](usrWizTimer& page) {
         Control<QRadioButton>(page, "optManualSchedule").click();
         // The delay is set on neither side, so the suggested value of the page and the default of
         // the command must agree.
         Control<QSpinBox>(page.RunChoices(), "spnRetries").setValue(2);
     },
     {"--manual", "--retries", "2"}},
};

// Every column of the operation and its parameters, the ID left out.
std::vector<std::string> StoredRows(const std::string& folder) {
    clsDBConnection db(folder);
    std::vector<std::string> rows;
    Recordset rs;
    // Selecting all columns means that a column added later is compared without a change here.
    db.rsQuery(rs, "SELECT * FROM Operations;");
    for (; !rs.eof(); rs.moveNext()) {
        std::string row;
        // The ID is skipped because it identifies the row and says nothing about what was entered.
        // A null field is written as the text of a default DbValue.
        for (int c = 0; c < rs.fieldCount(); ++c)
            if (rs.fieldNames()[static_cast<std::size_t>(c)] != "ID")
                row += rs.field(c).value_or(DbValue()).toText() + "|";
        rows.push_back(row);
    }
    Recordset params;
    // There is no filter on the parent, which works because each folder holds one operation. The
    // order by number makes the two lists comparable line by line.
    db.rsQuery(params, "SELECT ParamNum, ParamType, ParamValue FROM OperationParams ORDER BY "
                       "ParamNum;");
    for (; !params.eof(); params.moveNext())
        rows.push_back(params.field(0).value_or(DbValue()).toText() + ":" +
                       params.field(1).value_or(DbValue()).toText() + ":" +
                       params.field(2).value_or(DbValue()).toText());
    return rows;
}

class CtlWizardAgreementTest : public ::testing::TestWithParam<AgreementCase> {
protected:
    void SetUp() override {
        // The wizard is handed this parsed catalogue, while RunCtl is given just a folder. The
        // script text is therefore stored in the command's database as well.
        ASSERT_EQ(ParseScript("VBScript", kScript, catalogue), 0);
        clsDBConnection db(byCtl.path());
        clsDBSettings settings(db);
        ASSERT_EQ(StoreScriptText(db, settings, "VBScript", kScript), "");
    }

    clsAnnotationCatalogue catalogue;
    TempAppFolder byWizard;
    TempAppFolder byCtl;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(12, 0))};
    ScopedScriptedMessageBox boxes;
};

TEST_P(CtlWizardAgreementTest, SameRows) {
    const AgreementCase& c = GetParam();
    {
        // The block ends the wizard and its connection before the rows are read back.
        clsDBConnection db(byWizard.path());
        frmWizard wizard(db, catalogue, {}, clock);
        OperationPage(wizard).SetDescription(QStringLiteral("Job"));
        OperationPage(wizard).SetProcedure("All_Kinds");
        QTreeWidget* list = OperationPage(wizard).Parameters();
        // In the order in which the script declares the parameters. The blanks around 42 and the
        // mixed quotes are given to the command in the same form, so both sides have to treat them
        // alike.
        const QString values[] = {QStringLiteral("Yes (Enabled)"), QStringLiteral(" 42 "),
                                  QStringLiteral("it's \"here\""), QStringLiteral("/srv/a b"),
                                  QStringLiteral("Critical")};
        for (int row = 0; row < 5; ++row)
            usrWizOperation::SetRowValue(*list->topLevelItem(row), values[row]);
        ClickNext(wizard);
        c.schedule(SchedulePage(wizard));
        // The same button finishes the wizard on this page, so this click runs the checks and
        // saves.
        ClickNext(wizard);
        // A refused entry would show up as a message box. Its text is read only when the assertion
        // fails, so front() is not called on an empty list.
        ASSERT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text;
    }
    std::ostringstream out;
    std::ostringstream err;
    CtlContext context{out, err, clock, QTimeZone::systemTimeZone()};
    // The command gets the display names "All Kinds" and "File Name" where the script has
    // underscores, and "yes" where the wizard shows "Yes (Enabled)". The stored rows must still be
    // equal.
    std::vector<std::string> arguments{
        "--data",      byCtl.path(),         "add",     "Job",
        "--procedure", "All Kinds",          "--param", "Flag=yes",
        "--param",     "Count= 42 ",         "--param", "Message=it's \"here\"",
        "--param",     "File Name=/srv/a b", "--param", "Icon=Critical"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // The views point into the strings of arguments, so they are made after the last insert, which
    // could move those strings.
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    ASSERT_EQ(RunCtl(views, context), 0) << err.str();

    const std::vector<std::string> wizardRows = StoredRows(byWizard.path());
    // One operation and five parameters. Without this check two empty databases would count as
    // agreement.
    ASSERT_EQ(wizardRows.size(), 6u);
    EXPECT_EQ(StoredRows(byCtl.path()), wizardRows);
}

INSTANTIATE_TEST_SUITE_P(Schedules, CtlWizardAgreementTest, ::testing::ValuesIn(kCases),
                         RowNameOfWhat());

} // namespace
} // namespace cronsage
