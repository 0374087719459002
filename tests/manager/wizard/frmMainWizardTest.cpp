// The main window's entry points into the operation wizard: what they open,
// the message to the service, and the list refreshed after the wizard closed.
#include "manager/frmMain.h"
#include "manager/modModal.h"
#include "manager/wizard/frmWizard.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modMessageBox.h"
#include "tests/manager/wizard/WizardControls.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <QCoreApplication>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cronsage {
namespace {

const std::string kVB = "'Cronsage:Function:Say_Hello(Text:String)\r\n"
                        "Sub Say_Hello(text)\r\n"
                        "End Sub";

class MainWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        EXPECT_TRUE(db.dbQuery(
            "UPDATE Settings SET Language = 'VBScript', ShowScript = 1, VBScriptText = ? "
            "WHERE ID = 1;",
            {kVB}));
        ManagerSeams seams;
        seams.serviceRunning = [] { return true; };
        seams.controlService = [](ServiceCommand) { return ServiceControlResult{true, ""}; };
        seams.popupMenu = [](QMenu&, const QPoint&) {};
        window = std::make_unique<frmMain>(ManagerContext{folder.path(), db, settings, seams});
        window->Load();
        window->Timer1.SetEnabled(false);
        window->show();
        QCoreApplication::processEvents();
        previous = SetModalRunner([this](QDialog& dialog) {
            auto* wizard = dynamic_cast<frmWizard*>(&dialog);
            if (wizard == nullptr) return int(QDialog::Rejected);
            captions.push_back(wizard->windowTitle().toStdString());
            if (fill) fill(*wizard);
            return wizard->result();
        });
    }
    void TearDown() override {
        SetModalRunner(std::move(previous));
        window.reset();
    }

    std::vector<std::string> Queue() {
        Recordset rs;
        db.rsQuery(rs, "SELECT MessageText FROM MessageQueue WHERE MessageTo = ? ORDER BY ID;",
                   {kServiceReceiver});
        std::vector<std::string> texts;
        for (; !rs.eof(); rs.moveNext())
            texts.push_back(rs.field(0)->toText());
        return texts;
    }
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (int i = 0; i < window->lstObjects->topLevelItemCount(); ++i)
            names.push_back(window->lstObjects->topLevelItem(i)->text(0).toStdString());
        return names;
    }

    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};
    ScopedScriptedMessageBox boxes;
    std::unique_ptr<frmMain> window;
    ModalRunner previous;
    std::function<void(frmWizard&)> fill;
    std::vector<std::string> captions;
};

TEST_F(MainWizardTest, NewOperationIsSavedAnnouncedAndListed) {
    fill = [](frmWizard& wizard) {
        EXPECT_EQ(OperationPage(wizard).Description(), "New Operation");
        OperationPage(wizard).SetDescription("Greeting");
        OperationPage(wizard).SetProcedure("Say_Hello");
        ClickNext(wizard);
        ClickNext(wizard);
    };
    window->Toolbar1_ButtonClick("add");
    EXPECT_EQ(captions, std::vector<std::string>{"New Operation"});
    EXPECT_EQ(Listed(), std::vector<std::string>{"Greeting"});
    ASSERT_EQ(Queue().size(), 1u);
    EXPECT_EQ(Queue()[0].rfind("updateoperation:", 0), 0u);
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(MainWizardTest, EditWithoutSelectionAsksForOne) {
    window->EditOperation();
    EXPECT_TRUE(captions.empty());
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "Please select an operation to edit.");
    EXPECT_EQ(boxes->boxes[0].title, "Edit Operation");
    EXPECT_EQ(boxes->boxes[0].icon, vbInformation);
}

TEST_F(MainWizardTest, EditOpensTheSelectedOperationAndRefreshesTheList) {
    EXPECT_TRUE(db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                           "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                           "('Before', 'Say_Hello', 2, 2, 1, '3/9/2030', '9:05 AM', 1);"));
    window->RefreshOperationList();
    window->SelectIndex(1);
    fill = [](frmWizard& wizard) {
        EXPECT_EQ(OperationPage(wizard).Description(), "Before");
        EXPECT_EQ(SchedulePage(wizard).ExecuteDate(), "3/9/2030");
        OperationPage(wizard).SetDescription("After");
        ClickNext(wizard);
        ClickNext(wizard);
    };
    window->lstObjects_DblClick();
    EXPECT_EQ(captions, std::vector<std::string>{"Edit Operation"});
    EXPECT_EQ(Listed(), std::vector<std::string>{"After"});
    EXPECT_EQ(Queue().size(), 1u);
}

TEST_F(MainWizardTest, EditOfAWideIdLeavesTheOperationOfItsLowHalfAlone) {
    static constexpr std::int64_t kWide = (std::int64_t{1} << 32) + 2;
    for (const auto& [id, name] : {std::pair{std::int64_t{2}, "Narrow"}, {kWide, "Wide"}})
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (ID, Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "(?, ?, 'Say_Hello', 2, 2, 1, '3/9/2030', '9:05 AM', 1);",
                       {id, name}));
    window->RefreshOperationList();
    window->SelectIndex(2);
    fill = [](frmWizard& wizard) {
        EXPECT_EQ(wizard.EditID, kWide);
        EXPECT_EQ(OperationPage(wizard).Description(), "Wide");
        OperationPage(wizard).SetDescription("Edited");
        ClickNext(wizard);
        ClickNext(wizard);
    };
    window->EditOperation();
    Recordset rs;
    db.rsQuery(rs, "SELECT ID, Name FROM Operations ORDER BY ID;");
    std::vector<std::string> stored;
    for (; !rs.eof(); rs.moveNext())
        stored.push_back(rs.field(0)->toText() + " " + rs.field(1)->toText());
    EXPECT_EQ(stored, (std::vector<std::string>{"2 Narrow", "4294967298 Edited"}));
    EXPECT_EQ(Queue(), std::vector<std::string>{"updateoperation:4294967298"});
    EXPECT_TRUE(boxes->boxes.empty());
}

} // namespace
} // namespace cronsage
