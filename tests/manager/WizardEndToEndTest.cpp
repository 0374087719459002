// The wizard with the real service: an operation made through the wizard's
// pages is stored, the service loads it from the wizard's own message, and a
// run writes its text parameter to a probe file byte for byte, in both
// script languages.
#include "manager/wizard/frmWizard.h"
#include "operations/modScript.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modConfig.h"
#include "shared/modServiceControl.h"
#include "tests/manager/wizard/WizardControls.h"
#include "tests/support/LiveService.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Quotes of both kinds, a Windows line break, accented letters, a character
// beyond the basic plane and a backslash: everything a literal of either
// language must carry over unchanged.
const std::string kTyped = "He said \"it's\" \\ fine\r\n"
                           "d\xc3\xa9j\xc3\xa0 vu \xe2\x82\xac \xf0\x9f\x98\x80";

struct LanguageCase {
    const char* language;
    // The probe procedure, writing its argument to the file at the path given.
    std::string (*script)(const std::string& probe);
};

void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << c.language;
}

class WizardEndToEndTest : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override { PlaceProgram(CRONSAGE_SERVICE_BINARY, folder.path(), "CronsageSvc"); }
    void TearDown() override { StopServiceIfRunning(folder.path()); }
    static ServiceControlOptions Direct() { return DirectServiceControl(); }
    std::string Log() const { return ReadBytes(folder.path() + std::string(kServiceLogFile)); }

    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};
    ScopedScriptedMessageBox boxes;
};

TEST_P(WizardEndToEndTest, OperationMadeInTheWizardRunsWithItsTextExactly) {
    const LanguageCase& c = GetParam();
    const std::string probe = folder.path() + "probe.txt";
    const std::string script = c.script(probe);
    EXPECT_TRUE(db.dbQuery(
        "UPDATE Settings SET Language = ?, " +
            std::string(c.language == std::string("VBScript") ? "VBScriptText" : "JScriptText") +
            " = ? WHERE ID = 1;",
        {c.language, script}));
    ASSERT_EQ(db.lastErrorNumber(), 0) << db.lastErrorDescription();
    clsAnnotationCatalogue catalogue;
    ASSERT_EQ(ParseScript(c.language, script, catalogue), 0);

    // An emptied lock file says the service is stopped, so the start never
    // counts the services other tests run at the same time.
    std::ofstream(folder.path() + std::string(kServiceLockFile)).close();
    const auto started = ControlService(ServiceCommand::Start, folder.path(), Direct());
    ASSERT_TRUE(started.ok) << started.description << Log();

    frmWizard wizard(db, catalogue, [this](std::string_view message) {
        EXPECT_TRUE(settings.Message(kServiceReceiver, message));
    });
    OperationPage(wizard).SetDescription(QStringLiteral("Probe it's"));
    OperationPage(wizard).SetProcedure("Probe");
    ASSERT_EQ(OperationPage(wizard).Parameters()->topLevelItemCount(), 1);
    usrWizOperation::SetRowValue(*OperationPage(wizard).Parameters()->topLevelItem(0),
                                 QString::fromStdString(kTyped));
    ClickNext(wizard); // Next
    ASSERT_EQ(wizard.CurrentPage(), WizardPage::Schedule);
    Control<QCheckBox>(SchedulePage(wizard), "chkEnabled").setChecked(true);
    Control<QRadioButton>(SchedulePage(wizard), "optManualSchedule")
        .click();      // manual: it runs when asked
    ClickNext(wizard); // Finish
    ASSERT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text;
    ASSERT_TRUE(wizard.Saved());

    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT ID FROM Operations;"));
    ASSERT_EQ(rs.rowCount(), 1u);
    const std::int64_t id = rs.field(0)->toInt64();
    // The wizard told the service of the new operation; the run follows that
    // message in the queue.
    ASSERT_TRUE(settings.Message(kServiceReceiver, std::string(kVerbStartOperation) +
                                                       std::string(kVerbSeparator) +
                                                       std::to_string(id)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadBytes(probe) == kTyped; }, 20000))
        << "probe: " << ReadBytes(probe) << "\nlog:\n"
        << Log();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WizardEndToEndTest,
    ::testing::Values(LanguageCase{"VBScript",
                                   [](const std::string& probe) {
                                       return "'Cronsage:Function:Probe(Text:String)\r\n"
                                              "Sub Probe(text)\r\n"
                                              "    Set f = CreateObject(\"Scripting."
                                              "FileSystemObject\").CreateTextFile(\"" +
                                              probe +
                                              "\", True)\r\n"
                                              "    f.Write text\r\n"
                                              "    f.Close\r\n"
                                              "End Sub\r\n";
                                   }},
                      LanguageCase{"JScript",
                                   [](const std::string& probe) {
                                       return "//Cronsage:Function:Probe(Text:String)\r\n"
                                              "function Probe(text) {\r\n"
                                              "    var f = new ActiveXObject(\"Scripting."
                                              "FileSystemObject\").CreateTextFile(\"" +
                                              probe +
                                              "\", true);\r\n"
                                              "    f.Write(text);\r\n"
                                              "    f.Close();\r\n"
                                              "}\r\n";
                                   }}),
    [](const auto& row) { return std::string(row.param.language); });

} // namespace
} // namespace cronsage
