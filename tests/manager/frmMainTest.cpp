// The main window on the offscreen platform, each test on a fresh app folder:
// what every command does to the database and to the service's queue, what
// the window shows, and every box it asks through the scripted face.
#include "manager/frmMain.h"

#include "manager/editor/CodeEdit.h"
#include "manager/find/frmFind.h"
#include "operations/modScriptStore.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modErrorBox.h"
#include "shared/modMessageBox.h"
#include "shared/modRunHistory.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace cronsage {
namespace {

const std::string kVB = "'Cronsage:Function:Say_Hello(Text:String)\r\n"
                        "Sub Say_Hello(text)\r\n"
                        "End Sub";
const std::string kJS = "//Cronsage:Function:Say_Hello(Text:String)\r\n"
                        "function Say_Hello(text) {}";

// What the Operation menu showed while it was open as a pop-up.
struct MenuState {
    bool removeEnabled;
    bool disableEnabled;
    bool runEnabled;
    QString disableCaption;
    bool exitVisible;
    bool dashVisible;
};

// The window is built by Open and not by SetUp, so a test can first add operations or change
// settings and then see what loading makes of them. The service, its control and the pop-up menu
// are replaced by seams, so no test needs a real service.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EXPECT_TRUE(db.dbQuery(
            "UPDATE Settings SET Language = 'VBScript', ShowScript = 1, VBScriptText = ?, "
            "JScriptText = ? WHERE ID = 1;",
            {kVB, kJS}));
    }

    // The seams call back into the fixture: the service state is read anew from serviceRunning at
    // each call, so a test can end the service by clearing the flag. The pop-up seam copies the
    // menu's state while the menu would be open, because the window puts Exit and its separator
    // back afterwards.
    frmMain& Open() {
        ManagerSeams seams;
        seams.serviceRunning = [this] { return serviceRunning.load(); };
        seams.controlService = [this](ServiceCommand command) { return Control(command); };
        seams.popupMenu = [this](QMenu&, const QPoint&) {
            frmMain& w = *window;
            popups.push_back({w.mnuRemove->isEnabled(), w.mnuDisable->isEnabled(),
                              w.mnuRunSelected->isEnabled(), w.mnuDisable->text(),
                              w.mnuExit->isVisible(), w.mnuDash2->isVisible()});
        };
        window = std::make_unique<frmMain>(ManagerContext{folder.path(), db, settings, seams});
        window->Load();
        window->Timer1.SetEnabled(false); // the test ticks
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }

    // Succeeds at once with no text. It is virtual so that a derived fixture can hold the answer
    // back; the seam calls it through this and so reaches the override.
    virtual ServiceControlResult Control(ServiceCommand) { return {true, ""}; }

    // Stores an operation that runs Say_Hello on an hourly schedule, with its parameters numbered
    // from 1, and returns its ID. Call it before Open, or the list has to be refreshed to show it.
    std::int64_t AddOperation(const std::string& name, bool enabled = true, int parameters = 1) {
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "(?, 'Say_Hello', 1, 1, 15, '3/9/2025', '9:05 AM', ?);",
                       {name, enabled}));
        // Read before the parameters go in, since those inserts change the last row ID.
        const auto id = db.lastInsertRowId();
        for (int i = 1; i <= parameters; ++i)
            EXPECT_TRUE(db.dbQuery(
                "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                "VALUES (?, ?, 3, 'x');",
                {id, i}));
        return id;
    }

    // Returns the first field of each row as text, in the order of the query. A flag column read
    // this way comes out as "True" or "False", not as 1 or 0.
    std::vector<std::string> Column(const std::string& sql, std::initializer_list<DbValue> p = {}) {
        Recordset rs;
        db.rsQuery(rs, sql, p);
        std::vector<std::string> values;
        for (; !rs.eof(); rs.moveNext())
            values.push_back(rs.field(0)->toText());
        return values;
    }
    // The messages sent to the service, oldest first. A plain SELECT leaves them in place, so
    // later checks see the earlier messages again.
    std::vector<std::string> Queue() {
        return Column("SELECT MessageText FROM MessageQueue WHERE MessageTo = ? ORDER BY ID;",
                      {kServiceReceiver});
    }
    // The names in the order shown, not in the order stored, so sort tests can compare them
    // directly.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < window->lstObjects->topLevelItemCount(); ++i)
            names.push_back(window->lstObjects->topLevelItem(i)->text(0).toStdString());
        return names;
    }
    std::string Setting(const char* column) { return settings.GetSetting(column).toText(); }
    static std::string Id(std::int64_t id) { return std::to_string(id); }
    // Replaces the script as an unsaved edit. The assertion matters because the prompts and the
    // title's star depend on the modified flag. A failed ASSERT leaves just this helper, and the
    // calling test goes on.
    void Type(const std::string& text) {
        window->CodeEdit1->SetText(QString::fromStdString(text));
        ASSERT_TRUE(window->CodeEdit1->Modified());
    }

    // The window is the last member and so the first to be destroyed, before the database,
    // settings and folder it works with. A new member that the window uses belongs above it.
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};
    ScopedScriptedMessageBox boxes;
    // Atomic, so that the seam can read it from another thread without a data race.
    std::atomic<bool> serviceRunning{true};
    std::vector<MenuState> popups;
    std::unique_ptr<frmMain> window;
};

TEST_F(MainWindowTest, LoadShowsEveryOperationAndTheStoredLayout) {
    EXPECT_TRUE(settings.SetSetting("ShowScript", false));
    EXPECT_TRUE(settings.SetSetting("Language", "JScript"));
    // Column widths are stored here, yet the header checks below expect sections that stretch or
    // fit their contents.
    EXPECT_TRUE(settings.SetSetting("wColumn1", 3000));
    EXPECT_TRUE(settings.SetSetting("wColumn5", 4515));
    const auto later = AddOperation("b later");
    // Inserted after "b later" but expected first, so the list is shown by name and not by ID.
    // Schedule type 0 gives "Manual Schedule" with no schedule text, and the two underscores of
    // Popup__Window are shown as " - ".
    EXPECT_TRUE(db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, Enabled) "
                           "VALUES ('A first', 'Popup__Window', 0, 0);"));
    frmMain& w = Open();

    EXPECT_EQ(Names(), (std::vector<std::string>{"A first", "b later"}));
    const QTreeWidgetItem* manual = w.lstObjects->topLevelItem(0);
    EXPECT_EQ(manual->checkState(1), Qt::Unchecked) << "Enabled is a check mark";
    EXPECT_EQ(manual->text(1), "");
    EXPECT_FALSE(manual->flags() & Qt::ItemIsUserCheckable) << "changed by Enable/Disable only";
    EXPECT_EQ(manual->foreground(0).color(),
              w.lstObjects->palette().color(QPalette::Disabled, QPalette::Text))
        << "a disabled operation is greyed";
    EXPECT_EQ(manual->text(2), "Popup - Window");
    EXPECT_EQ(manual->text(3), "Manual Schedule");
    EXPECT_EQ(manual->text(4), "");
    const QTreeWidgetItem* every = w.lstObjects->topLevelItem(1);
    EXPECT_EQ(every->text(4), "Execute every 15 hours starting at 3/9/2025 9:05 AM");
    EXPECT_EQ(every->data(0, Qt::UserRole).toInt(), later);
    // Rows count from 1 in SelectedIndex and SelectIndex, and 0 means no selection. The tree's own
    // topLevelItem counts from 0.
    EXPECT_EQ(w.SelectedIndex(), 0);
    // Name and Schedule share the width the others leave.
    const QHeaderView& header = *w.lstObjects->header();
    EXPECT_EQ(header.sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_EQ(header.sectionResizeMode(4), QHeaderView::Stretch);
    EXPECT_EQ(header.sectionResizeMode(2), QHeaderView::ResizeToContents);
    EXPECT_EQ(header.length(), w.lstObjects->viewport()->width());
    EXPECT_EQ(every->toolTip(4), every->text(4)) << "a cut cell's whole text";

    EXPECT_TRUE(w.CodeEdit1->isHidden());
    EXPECT_TRUE(w.txtDebug->isHidden());
    EXPECT_TRUE(w.hSizer->isHidden());
    EXPECT_FALSE(w.ButtonAt(11)->isVisible());
    EXPECT_FALSE(w.ButtonAt(12)->isVisible());
    EXPECT_FALSE(w.mnuEdit->menuAction()->isVisible());
    EXPECT_FALSE(w.mnuViewScript->isChecked());
    const QRect list = w.lstObjects->geometry();
    // The list keeps a margin of 4 pixels, which is 60 twips at 15 twips to the pixel. The same
    // factor links pixels and stored sizes in the layout tests below.
    EXPECT_EQ(list.topLeft(), QPoint(4, 4));
    EXPECT_EQ(w.centralWidget()->height() - (list.bottom() + 1), 4) << "60 twips bottom margin";

    EXPECT_TRUE(w.mnuJavaScript->isChecked());
    EXPECT_FALSE(w.mnuVBScript->isChecked());
    EXPECT_EQ(w.CodeEdit1->ScriptLanguage(), "JScript");
    EXPECT_EQ(w.CodeEdit1->Text().toStdString(), kJS);
    EXPECT_FALSE(w.CodeEdit1->Modified());
    EXPECT_EQ(w.CodeEdit1->SyntaxColor(3), "800000");
    EXPECT_TRUE(w.ServiceButtonState().stop);
    EXPECT_FALSE(w.Button("servicestart")->isVisible());
    EXPECT_TRUE(w.Button("servicepause")->isVisible()) << "a running service can be paused";
    EXPECT_FALSE(w.Button("stop")->isVisible()) << "nothing acts on stopoperations";
    EXPECT_TRUE(w.mnuWizard->isEnabled());
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(MainWindowTest, ToolbarButtonsCarryTheirTooltipsAndMenusTheirKeys) {
    frmMain& w = Open();
    const std::vector<std::pair<QString, QString>> tips{
        {"servicestop", "Stop Service"},       {"servicestart", "Start Service"},
        {"servicepause", "Pause Service"},     {"add", "New Operation (Ctrl+N)"},
        {"edit", "Edit Operation (Ctrl+E)"},   {"delete", "Delete Operation (Del)"},
        {"runselected", "Run Operation (F5)"}, {"stop", "Stop All Operations"},
        {"save", "Update Script (Ctrl+S)"}};
    for (const auto& [key, tip] : tips) {
        ASSERT_NE(w.Button(key), nullptr) << key.toStdString();
        EXPECT_EQ(w.Button(key)->toolTip(), tip);
    }
    EXPECT_EQ(w.ButtonAt(12), w.Button("save"));
    // Positions count the separators too: nine buttons and three separators put "save" at 12.
    for (int separator : {4, 8, 11})
        EXPECT_TRUE(w.ButtonAt(separator)->isSeparator()) << separator;
    const std::vector<std::tuple<QAction*, QString, QKeySequence>> items{
        {w.mnuWizard, "&New Operation...", QKeySequence("Ctrl+N")},
        {w.mnuConfig, "&Edit Operation...", QKeySequence("Ctrl+E")},
        {w.mnuRemove, "&Delete Operation", QKeySequence(Qt::Key_Delete)},
        {w.mnuDisable, "Disa&ble", QKeySequence("Ctrl+B")},
        {w.mnuRunSelected, "&Run Operation", QKeySequence(Qt::Key_F5)},
        {w.mnuExit, "E&xit", QKeySequence("Ctrl+Q")},
        {w.mnuViewScript, "View &Script", QKeySequence("Ctrl+V")},
        {w.mnuUpdate, "&Update Script", QKeySequence("Ctrl+S")},
        {w.mnuUndo, "&Undo", QKeySequence("Ctrl+Z")},
        {w.mnuFind, "&Find or Replace...", QKeySequence("Ctrl+F")}};
    for (const auto& [item, caption, keys] : items) {
        EXPECT_EQ(item->text(), caption);
        EXPECT_EQ(item->shortcut(), keys) << caption.toStdString();
    }
    EXPECT_TRUE(w.mnuEdit->isEnabled());
}

// Each toolbar button is named as its menu command (without the access key
// and the dots), with the command's shortcut; the pause button follows the
// service: Pause Service while it runs, Continue Service while it is paused.
TEST_F(MainWindowTest, EachToolbarTooltipIsItsMenuCommand) {
    frmMain& w = Open();
    int matched = 0;
    for (const QString& key : ToolbarButtonKeys()) {
        // Separators have an empty key and the hidden stop button has no menu command, so both are
        // skipped and the count at the end makes sure that nothing else is.
        QAction* command = w.MenuCommand(key);
        if (key.isEmpty() || !command) continue;
        ++matched;
        // Builds the expected tooltip from the menu text: "&New Operation..." with Ctrl+N becomes
        // "New Operation (Ctrl+N)". A command without a shortcut gets no brackets.
        QString name = command->text();
        name.remove(QLatin1Char('&'));
        if (name.endsWith(QStringLiteral("..."))) name.chop(3);
        const QString keys = command->shortcut().toString(QKeySequence::NativeText);
        EXPECT_EQ(w.Button(key)->toolTip(),
                  keys.isEmpty() ? name : name + QStringLiteral(" (") + keys + QStringLiteral(")"))
            << key.toStdString();
    }
    EXPECT_EQ(matched, 8) << "every button but the hidden stop has its command";
    w.HandleMessage("status:paused");
    // iconText is the menu text without the access key and the dots, which Qt derives by itself
    // when none is set.
    EXPECT_EQ(w.Button("servicepause")->toolTip(), w.mnuServiceContinue->iconText());
    w.HandleMessage("status:resumed");
    EXPECT_EQ(w.Button("servicepause")->toolTip(), w.mnuServicePause->iconText());
}

// Commands on the selection are off without one; Shift+F10 opens the list's
// pop-up; the Edit menu shows the editor's keys.
TEST_F(MainWindowTest, SelectionCommandsFollowTheSelectionAndKeysAreShown) {
    AddOperation("one");
    frmMain& w = Open();
    // Index 0 clears the selection. The commands must go off here and come back with row 1, so
    // both directions are checked.
    w.SelectIndex(0);
    for (const char* key : {"edit", "delete", "runselected"})
        EXPECT_FALSE(w.Button(key)->isEnabled()) << key;
    EXPECT_FALSE(w.mnuRemove->isEnabled());
    w.SelectIndex(1);
    for (const char* key : {"edit", "delete", "runselected"})
        EXPECT_TRUE(w.Button(key)->isEnabled()) << key;

    // The list needs the keyboard focus in an active window, and on the offscreen platform no
    // window system sees to that.
    QApplication::setActiveWindow(&w);
    w.lstObjects->setFocus();
    QTest::keyClick(w.lstObjects, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(popups.size(), 1u) << "Shift+F10 opens the pop-up";
    EXPECT_TRUE(popups[0].removeEnabled);

    EXPECT_EQ(w.mnuCopy->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(w.mnuPaste->shortcut(), QKeySequence(QKeySequence::Paste));
    EXPECT_EQ(w.mnuSelectAll->shortcut(), QKeySequence(QKeySequence::SelectAll));
    EXPECT_FALSE(w.mnuRedo->shortcut().isEmpty());
}

TEST_F(MainWindowTest, CtrlFOpensOneFindWindowOverTheScriptEditor) {
    frmMain& w = Open();
    w.activateWindow();
    QCoreApplication::processEvents();
    QTest::keyClick(w.CodeEdit1, Qt::Key_F, Qt::ControlModifier);
    QList<frmFind*> windows = w.findChildren<frmFind*>();
    ASSERT_EQ(windows.size(), 1);
    frmFind& find = *windows[0];
    EXPECT_TRUE(find.windowFlags().testFlag(Qt::Tool));
    find.Text1->setText(QStringLiteral("say_hello"));
    find.Command1_Click(0);
    // The search finds "Say_Hello" although it was typed in small letters. In the annotation it
    // follows 19 characters, the apostrophe and "Cronsage:Function:", and is 9 long.
    EXPECT_EQ(w.CodeEdit1->SelStart(), 19);
    EXPECT_EQ(w.CodeEdit1->SelLength(), 9);

    w.mnuFind->trigger();
    EXPECT_EQ(w.findChildren<frmFind*>().size(), 1) << "opening again only activates it";
    find.Command1_Click(1);
    // The closed find window is deleted later, through a posted event. The event is delivered here
    // by hand, because the test does not return to an event loop that would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.findChildren<frmFind*>().isEmpty());

    w.ViewScriptCommand();
    w.mnuFind->trigger();
    EXPECT_TRUE(w.findChildren<frmFind*>().isEmpty()) << "no find without the script view";
}

TEST_F(MainWindowTest, RemoveDeletesTheOperationAndSelectsTheRowThatTookItsPlace) {
    const auto a = AddOperation("a", true, 2);
    const auto b = AddOperation("b", true, 3);
    const auto c = AddOperation("c", true, 1);
    frmMain& w = Open();
    // Row 2 is "b". Once it is gone, "c" moves up to row 2 and takes the selection. The different
    // parameter counts of a, b and c show that the rows of the right operation were deleted.
    w.SelectIndex(2);
    boxes->answers = {vbYes, vbYes};
    w.RemoveOperation();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(w.SelectedTag(), c);
    EXPECT_TRUE(Column("SELECT ID FROM OperationParams WHERE ParentID = ?;", {b}).empty());
    EXPECT_EQ(Column("SELECT ID FROM OperationParams WHERE ParentID = ?;", {a}).size(), 2u);
    // Read before the second delete, so the queue holds the one message for b.
    EXPECT_EQ(Queue(), (std::vector<std::string>{"removeoperation:" + Id(b)}));

    w.mnuRemove->trigger(); // the last row: the new last row takes the selection
    EXPECT_EQ(Names(), (std::vector<std::string>{"a"}));
    // "c" was the last row, so no row takes its place and the selection falls back to row 1, "a".
    EXPECT_EQ(w.SelectedIndex(), 1);
    EXPECT_EQ(boxes->boxes.size(), 2u) << "each delete was asked";
}

TEST_F(MainWindowTest, DeleteAsksFirstWithNoAsTheDefaultAndNamesTheRuns) {
    const auto id = AddOperation("Disk report", true, 2);
    // The runs start a minute apart and last a second. RecordRun answers with an error text, and
    // an empty one means that the run was stored.
    for (int i = 0; i < 37; ++i) {
        RunRecord run;
        run.operationId = id;
        run.started = QDateTime(QDate(2025, 3, 9), QTime(9, 0), QTimeZone::utc()).addSecs(i * 60);
        run.ended = run.started.addSecs(1);
        run.procedure = "Say_Hello \"x\"";
        ASSERT_EQ(RecordRun(db, run), "");
    }
    frmMain& w = Open();
    w.SelectIndex(1);
    // The menu item and the toolbar button must ask the same question. With no answer scripted,
    // the box gives its default, No, so the operation and its runs are still there for the second
    // round.
    for (QAction* command : {w.mnuRemove, w.Button("delete")}) {
        boxes->boxes.clear();
        command->trigger(); // the default answer: No
        ASSERT_EQ(boxes->boxes.size(), 1u);
        const MessageBoxRequest& box = boxes->boxes[0];
        EXPECT_NE(box.text.find("Delete 'Disk report' and its 37 recorded runs?"),
                  std::string::npos)
            << box.text;
        EXPECT_EQ(box.buttons, vbYesNo);
        EXPECT_EQ(box.icon, vbQuestion);
        EXPECT_EQ(DefaultAnswer(box), vbNo);
        EXPECT_EQ(Names(), (std::vector<std::string>{"Disk report"}));
        EXPECT_EQ(ReadRunHistory(db, id).size(), 37u);
        EXPECT_TRUE(Queue().empty());
    }
    boxes->answers.push_back(vbYes);
    w.mnuRemove->trigger();
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(ReadRunHistory(db, id).empty());
}

TEST_F(MainWindowTest, FailedRemoveChangesNothingAndSaysWhy) {
    const auto id = AddOperation("guarded", true, 2);
    // The trigger makes SQLite refuse the delete itself, after the question was answered with Yes.
    EXPECT_TRUE(db.dbQuery("CREATE TRIGGER Refuse BEFORE DELETE ON Operations "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    frmMain& w = Open();
    w.SelectIndex(1);
    boxes->answers.push_back(vbYes);
    w.Toolbar1_ButtonClick("delete");
    ASSERT_EQ(boxes->boxes.size(), 2u);
    EXPECT_EQ(boxes->boxes[1].title, "Delete Operation");
    EXPECT_NE(boxes->boxes[1].text.find("could not be deleted: refused"), std::string::npos);
    EXPECT_EQ(boxes->boxes[1].icon, vbExclamation);
    // ABORT backs out just the refused statement, so finding both parameter rows shows that the
    // remove did not leave the operation without them.
    EXPECT_EQ(Column("SELECT ID FROM OperationParams WHERE ParentID = ?;", {id}).size(), 2u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"guarded"}));
    EXPECT_TRUE(Queue().empty());
}

struct HintCase {
    const char* name;
    // A pointer to a member function, so the table can name the window's command and the test can
    // call it on the open window.
    void (frmMain::*command)();
    const char* text;
    const char* title;
};

class CommandHintTest : public MainWindowTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(CommandHintTest, WithoutASelectionShowsItsHintAndChangesNoOperation) {
    AddOperation("one", true, 2);
    frmMain& w = Open();
    (w.*GetParam().command)();
    // Row selection is left at none, as Open leaves it. The last box is the one compared, because
    // the hint is what the command ends with.
    ASSERT_FALSE(boxes->boxes.empty());
    EXPECT_EQ(boxes->boxes.back().text, GetParam().text);
    EXPECT_EQ(boxes->boxes.back().title, GetParam().title);
    EXPECT_EQ(boxes->boxes.back().icon, vbInformation);
    EXPECT_EQ(Column("SELECT Enabled FROM Operations;"), (std::vector<std::string>{"True"}));
    EXPECT_EQ(Column("SELECT ID FROM OperationParams;").size(), 2u);
    // Run stores and sends the script even without a selection, so "updatescript" is allowed here.
    // A message that names an operation is not.
    for (const std::string& message : Queue())
        EXPECT_EQ(message, "updatescript") << "no operation is addressed";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandHintTest,
    ::testing::Values(HintCase{"Remove", &frmMain::RemoveOperation,
                               "Please select an operation to delete.", "Delete Operation"},
                      HintCase{"EnableOrDisable", &frmMain::ChangeEnabled,
                               "Please select an operation to change its status.",
                               "Enable/Disable Operation"},
                      HintCase{"Run", &frmMain::RunSelected, "Please select an operation to run.",
                               "Run Operation"}),
    [](const auto& row) { return std::string(row.param.name); });

// The list's rows carry 64-bit IDs: a command on an operation whose ID is past
// 32 bits reaches that operation, never the one its low half names.
struct WideIdCommandCase {
    const char* name;
    void (frmMain::*command)();
    const char* message;
    std::vector<std::string> stored; // ID Name Enabled Parameters, by ID
};

class WideIdCommandTest : public MainWindowTest,
                          public ::testing::WithParamInterface<WideIdCommandCase> {};

TEST_P(WideIdCommandTest, ActsOnTheSelectedOperationOnly) {
    // The IDs are 2 and 4294967298, which is 2^32 + 2. Cut to 32 bits the second becomes 2, so an
    // ID narrowed on the way would hit "narrow". The parameter counts, 1 and 2, tell the two apart
    // as well.
    for (const auto& [id, name, parameters] :
         {std::tuple{std::int64_t{2}, "narrow", 1}, {(std::int64_t{1} << 32) + 2, "wide", 2}}) {
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (ID, Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "(?, ?, 'Say_Hello', 1, 1, 15, '3/9/2025', '9:05 AM', 1);",
                       {id, name}));
        for (int i = 1; i <= parameters; ++i)
            EXPECT_TRUE(db.dbQuery(
                "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                "VALUES (?, ?, 3, 'x');",
                {id, i}));
    }
    frmMain& w = Open();
    // The list is in name order, so "wide" comes after "narrow" and is row 2.
    w.SelectIndex(2);
    ASSERT_EQ(w.SelectedTag(), (std::int64_t{1} << 32) + 2);
    boxes->answers.push_back(vbYes); // the delete's question
    (w.*GetParam().command)();
    // Joins a row into one text, such as "4294967298 wide 0 2". Inside the joined text Enabled is
    // 1 or 0, unlike the "True" or "False" of the column read alone.
    EXPECT_EQ(Column("SELECT ID || ' ' || Name || ' ' || Enabled || ' ' || "
                     "(SELECT COUNT(*) FROM OperationParams p WHERE p.ParentID = o.ID) "
                     "FROM Operations o ORDER BY ID;"),
              GetParam().stored);
    const auto queue = Queue();
    ASSERT_FALSE(queue.empty());
    // The last message is compared, because Run sends "updatescript" ahead of its start request.
    EXPECT_EQ(queue.back(), GetParam().message);
    for (const MessageBoxRequest& box : boxes->boxes)
        EXPECT_EQ(box.buttons, vbYesNo) << "only a question, no hint: " << box.text;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WideIdCommandTest,
    ::testing::Values(WideIdCommandCase{"Remove",
                                        &frmMain::RemoveOperation,
                                        "removeoperation:4294967298",
                                        {"2 narrow 1 1"}},
                      WideIdCommandCase{"Disable",
                                        &frmMain::ChangeEnabled,
                                        "updateoperation:4294967298",
                                        {"2 narrow 1 1", "4294967298 wide 0 2"}},
                      WideIdCommandCase{"Run",
                                        &frmMain::RunSelected,
                                        "startoperation:4294967298",
                                        {"2 narrow 1 1", "4294967298 wide 1 2"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, RunWithoutASelectionStillStoresAndSendsTheScript) {
    frmMain& w = Open();
    // The added line breaks at the end must not reach the database, while the comment line before
    // them must.
    Type(kVB + "\r\n' more\r\n\r\n");
    w.RunSelected();
    EXPECT_EQ(Setting("VBScriptText"), kVB + "\r\n' more");
    EXPECT_FALSE(w.CodeEdit1->Modified());
    EXPECT_EQ(Queue(), (std::vector<std::string>{"updatescript"}));
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].title, "Run Operation");
}

TEST_F(MainWindowTest, RunAndStopReachTheServiceOnlyWhileItRuns) {
    const auto id = AddOperation("one");
    frmMain& w = Open();
    w.SelectIndex(1);
    // Both commands go out while no service runs, and the queue must stay empty. Later on the
    // queue holds the requests of the second round alone, so the first ones were not kept back for
    // the next start either.
    serviceRunning = false;
    w.Toolbar1_ButtonClick("runselected");
    w.StopOperation();
    EXPECT_TRUE(Queue().empty()) << "dropped while no service runs";
    serviceRunning = true;
    w.mnuRunSelected->trigger();
    w.Toolbar1_ButtonClick("stop");
    // The script goes out before the start request, so the service has the current text when it
    // starts the operation.
    EXPECT_EQ(Queue(), (std::vector<std::string>{"updatescript", "startoperation:" + Id(id),
                                                 "stopoperations"}));
}

// One run at a time: Run says so, instead of queueing a request the service
// would only record as skipped.
TEST_F(MainWindowTest, RunSaysWhenTheOperationIsWaitingOrRunning) {
    const auto id = AddOperation("one");
    frmMain& w = Open();
    w.SelectIndex(1);
    const std::string request = "startoperation:" + Id(id);
    // Counts the start requests alone, because a run can also put "updatescript" in the queue.
    const auto requests = [&] {
        const auto queue = Queue();
        return std::count(queue.begin(), queue.end(), request);
    };
    w.RunSelected();
    EXPECT_EQ(requests(), 1);
    EXPECT_TRUE(boxes->boxes.empty());

    // Nothing takes messages from the queue in this test, so the first request is still waiting
    // and the second run must be turned down.
    w.RunSelected();
    EXPECT_EQ(requests(), 1) << "not queued a second time";
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].title, "Run Operation");
    EXPECT_NE(boxes->boxes[0].text.find("already waiting"), std::string::npos)
        << boxes->boxes[0].text;

    // The queue is emptied so that the waiting request cannot be the reason. The row in
    // RunInProgress alone must now stop the run, with a different text.
    EXPECT_TRUE(db.dbQuery("DELETE FROM MessageQueue;"));
    EXPECT_TRUE(db.dbQuery("INSERT INTO RunInProgress (OperationID, StartedUtc) VALUES (?, "
                           "'2030-01-01T00:00:00.000Z');",
                           {id}));
    w.RunSelected();
    EXPECT_EQ(requests(), 0);
    ASSERT_EQ(boxes->boxes.size(), 2u);
    EXPECT_NE(boxes->boxes[1].text.find("still running"), std::string::npos)
        << boxes->boxes[1].text;
}

// Any column sorts the list; Enabled by its state, texts as the language
// orders them; the selection stays on its operation.
TEST_F(MainWindowTest, TheListSortsByAnyColumn) {
    AddOperation("beta", true);
    AddOperation("Alpha", false);
    AddOperation("gamma", true);
    frmMain& w = Open();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    // Row 3 is "gamma". After the sort it stands first, and the selection must have moved along
    // with it.
    w.SelectIndex(3);
    w.lstObjects->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(Names(), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
    EXPECT_EQ(w.lstObjects->selectedItems().front()->text(0), "gamma");
    // Ascending on the check mark puts an unchecked row before the checked ones.
    w.lstObjects->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(Names().front(), "Alpha") << "the disabled one first";
    w.RefreshOperationList();
    EXPECT_EQ(Names().front(), "Alpha") << "a refresh keeps the order";
}

TEST_F(MainWindowTest, EnableOrDisableFollowsTheStoredStateNotAnEarlierCaption) {
    const auto id = AddOperation("one", true);
    frmMain& w = Open();
    w.SelectIndex(1);
    w.RefreshOperationMenu(false);
    EXPECT_EQ(w.mnuDisable->text(), "Disa&ble");
    // Changed behind the window after the menu was last opened.
    EXPECT_TRUE(db.dbQuery("UPDATE Operations SET Enabled = 0 WHERE ID = ?;", {id}));
    // The caption still says Disable although the stored operation is disabled by now. The command
    // has to go by the stored state and enable it; going by the caption would leave it disabled.
    w.mnuDisable->trigger();
    EXPECT_EQ(Column("SELECT Enabled FROM Operations;"), (std::vector<std::string>{"True"}));
    EXPECT_EQ(w.lstObjects->topLevelItem(0)->checkState(1), Qt::Checked);
    EXPECT_EQ(w.SelectedIndex(), 1);
    // A second change turns the operation off again, and both changes must have told the service.
    w.ChangeEnabled();
    EXPECT_EQ(Column("SELECT Enabled FROM Operations;"), (std::vector<std::string>{"False"}));
    EXPECT_EQ(w.mnuDisable->text(), "Ena&ble") << "the caption follows the selection";
    EXPECT_EQ(Queue(),
              (std::vector<std::string>{"updateoperation:" + Id(id), "updateoperation:" + Id(id)}));
}

struct KeyCase {
    const char* name;
    bool inEditor;
    QKeyCombination key;
    int operationsLeft;
    bool scriptShown;
};

class KeyRoutingTest : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

// The menu's keys act on the list; inside the editor the editor's own keys
// win, so Del deletes a character and never an operation.
TEST_P(KeyRoutingTest, MenuKeysActOutsideTheEditorOnly) {
    AddOperation("one");
    frmMain& w = Open();
    w.SelectIndex(1);
    QApplication::setActiveWindow(&w);
    // The cast gives both branches of the conditional one common pointer type, which the editor
    // and the list do not have by themselves.
    QWidget* target = GetParam().inEditor ? static_cast<QWidget*>(w.CodeEdit1) : w.lstObjects;
    target->setFocus();
    // Used up only when Del reaches the list. In the editor no box appears and the answer stays
    // unused.
    boxes->answers.push_back(vbYes); // the delete's question, when asked
    QTest::keyClick(target, GetParam().key.key(), GetParam().key.keyboardModifiers());
    EXPECT_EQ(Names().size(), static_cast<std::size_t>(GetParam().operationsLeft));
    EXPECT_EQ(!w.CodeEdit1->isHidden(), GetParam().scriptShown);
}

// Ctrl+V belongs to two commands: in the list it is View Script and hides the script, in the
// editor it pastes and the script stays. Del likewise leaves no operation from the list and one
// from the editor.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRoutingTest,
    ::testing::Values(KeyCase{"DelInTheListRemoves", false, Qt::Key_Delete, 0, true},
                      KeyCase{"DelInTheEditorEdits", true, Qt::Key_Delete, 1, true},
                      KeyCase{"CtrlVInTheListHidesTheScript", false, Qt::CTRL | Qt::Key_V, 1,
                              false},
                      KeyCase{"CtrlVInTheEditorPastes", true, Qt::CTRL | Qt::Key_V, 1, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, PopUpMenuHidesExitAndShowsTheSelectionsState) {
    AddOperation("off", false);
    frmMain& w = Open();
    // The first click comes without a selection and the second with one, so the two recorded
    // states show the items off and then on. Button 2 is the right one and 1 the left.
    w.lstObjects_MouseDown(2, QPoint(10, 10));
    w.SelectIndex(1);
    w.lstObjects_MouseDown(2, QPoint(10, 10));
    w.lstObjects_MouseDown(1, QPoint(10, 10));
    ASSERT_EQ(popups.size(), 2u) << "only the right button opens it";
    EXPECT_FALSE(popups[0].removeEnabled);
    EXPECT_FALSE(popups[0].disableEnabled);
    EXPECT_FALSE(popups[0].runEnabled);
    EXPECT_FALSE(popups[0].exitVisible);
    EXPECT_FALSE(popups[0].dashVisible);
    EXPECT_TRUE(popups[1].removeEnabled);
    EXPECT_EQ(popups[1].disableCaption, "Ena&ble");
    // Exit and its separator are hidden for the pop-up only, as the same menu also serves the menu
    // bar and must have them back.
    EXPECT_TRUE(w.mnuExit->isVisible());
    EXPECT_TRUE(w.mnuDash2->isVisible());
}

TEST_F(MainWindowTest, OneTickTakesEveryWaitingMessageInOrder) {
    Open();
    // The fields are procedure, number, line, column, source and description. The quotes and the
    // apostrophe in the procedure check that the text form carries them through the queue
    // unharmed.
    const ErrorReport report{"Say_Hello \"it's\"", 13, 2, 5, "VBScript runtime error",
                             "Type mismatch"};
    EXPECT_TRUE(settings.Message(kManagerReceiver, "status:paused"));
    EXPECT_TRUE(settings.Message(kManagerReceiver, report.Text()));
    EXPECT_TRUE(settings.Message(kManagerReceiver, "error:not a report"));
    // Capitals in the prefix must not matter. As this message comes after "status:paused", the
    // window must end up showing a running service, which also proves the order.
    EXPECT_TRUE(settings.Message(kManagerReceiver, "STATUS:resumed"));
    window->Timer1_OnTicking();

    ASSERT_EQ(boxes->boxes.size(), 1u) << "the malformed report is only logged";
    EXPECT_EQ(boxes->boxes[0].text, ErrorBoxText(report));
    EXPECT_EQ(boxes->boxes[0].title, "Cronsage");
    EXPECT_EQ(boxes->boxes[0].icon, vbCritical);
    EXPECT_EQ(window->ServiceButtonState(), (ServiceButtons{false, true, false}));
    EXPECT_TRUE(settings.MessageQueue(kManagerReceiver, -1).empty());
    EXPECT_EQ(window->CodeEdit1->MarkedLine(), 2);
}

struct ErrorCase {
    const char* name;
    ErrorReport error;
    bool scriptShown;
    bool boxShown;
    int markedLine;
};

class ShowScriptErrorTest : public MainWindowTest,
                            public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ShowScriptErrorTest, ShowsTheBoxAndMarksTheFaultyLine) {
    frmMain& w = Open();
    w.CodeEdit1->SetText(QString::fromUtf8("' Grüße\r\nSub Ä()\r\n  x = 1\r\nEnd Sub"));
    // The script is shown after Open, so one call hides it. The box must still appear, but no line
    // is marked.
    if (!GetParam().scriptShown) w.ViewScriptCommand();
    w.ShowScriptError(GetParam().error);
    ASSERT_EQ(boxes->boxes.size(), GetParam().boxShown ? 1u : 0u);
    if (GetParam().boxShown) {
        EXPECT_EQ(boxes->boxes[0].text, ErrorBoxText(GetParam().error));
    }
    EXPECT_EQ(w.CodeEdit1->MarkedLine(), GetParam().markedLine);
    if (GetParam().markedLine > 0) {
        // Line 3, column 3: after "' Grüße\r\n" (9 units) and "Sub Ä()\r\n" (9) and two blanks.
        EXPECT_EQ(w.CodeEdit1->SelStart(), 20);
        // Any edit can shift the lines, so the mark must not outlive it.
        w.CodeEdit1->SetSelText("y");
        EXPECT_EQ(w.CodeEdit1->MarkedLine(), 0) << "the mark goes with the next change";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ShowScriptErrorTest,
    ::testing::Values(
        ErrorCase{"LineAndColumn", {"Go", 13, 3, 3, "VBScript runtime error", "x"}, true, true, 3},
        ErrorCase{"LineZeroMovesNothing", {"Go", 13, 0, 0, "", "x"}, true, true, 0},
        ErrorCase{"NumberZeroShowsNothing", {"Go", 0, 3, 3, "", "x"}, true, false, 0},
        ErrorCase{"NegativeNumberIsShown", {"Go", -2146828235, 3, 3, "", "x"}, true, true, 3},
        ErrorCase{"HiddenScriptViewIsNotMarked", {"Go", 13, 3, 3, "", "x"}, false, true, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, PausedServiceThatEndsGetsItsStartButtonBack) {
    frmMain& w = Open();
    w.HandleMessage("status:paused");
    // The three flags are start, stop and paused, in this order; one of them is set at a time in
    // these checks.
    EXPECT_EQ(w.ServiceButtonState(), (ServiceButtons{false, false, true}));
    EXPECT_TRUE(w.Button("servicepause")->isVisible());
    // The service still runs, so a tick must not turn the paused state back into the running one.
    w.Timer1_OnTicking();
    EXPECT_EQ(w.ServiceButtonState(), (ServiceButtons{false, false, true}));
    // Once the service has ended, the paused state would be stale and would leave no way to start
    // it again, so the tick has to drop it.
    serviceRunning = false;
    w.Timer1_OnTicking();
    EXPECT_EQ(w.ServiceButtonState(), (ServiceButtons{true, false, false}));
    EXPECT_TRUE(w.Button("servicestart")->isVisible());
    EXPECT_FALSE(w.Button("servicepause")->isVisible());
}

TEST_F(MainWindowTest, TickShowsUnsavedChangesInTheTitleAndReadsNoQueueWhileHidden) {
    frmMain& w = Open();
    Type(kVB + "\r\n' x");
    w.Timer1_OnTicking();
    EXPECT_EQ(w.windowTitle(), "Cronsage*");
    w.CodeEdit1->SetModified(false);
    // The modified flag was cleared and the window hidden, so this tick has both halves to show:
    // the star goes from the title, and the message stays in the queue.
    w.hide();
    EXPECT_TRUE(settings.Message(kManagerReceiver, "status:paused"));
    w.Timer1_OnTicking();
    EXPECT_EQ(w.windowTitle(), "Cronsage");
    EXPECT_FALSE(w.ServiceButtonState().paused);
    EXPECT_EQ(settings.MessageQueue(kManagerReceiver, -1).size(), 1u) << "left for a later tick";
}

// Service control whose outcome the test releases.
class ServiceControlTest : public MainWindowTest {
protected:
    ServiceControlResult Control(ServiceCommand command) override {
        {
            // The lock covers the list alone. Held while waiting below, it would block the test
            // when it looks at commands, and neither side could go on.
            std::lock_guard lock(mutex);
            commands.push_back(command);
        }
        // A promise gives out its future once, so a second command in the same test needs a new
        // promise first.
        return outcome.get_future().get();
    }
    std::mutex mutex;
    std::vector<ServiceCommand> commands;
    std::promise<ServiceControlResult> outcome;
};

TEST_F(ServiceControlTest, StartRunsOffTheGuiThreadAndReportsAFailure) {
    serviceRunning = false;
    frmMain& w = Open();
    w.Toolbar1_ButtonClick("servicestart");
    // Waits with the event loop running until the control routine has begun. From then on it is
    // known to be blocked on the outcome, so the busy state cannot end by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::lock_guard lock(mutex);
        return !commands.empty();
    }));
    // The control routine waits; the window goes on.
    EXPECT_TRUE(w.ServiceControlBusy());
    EXPECT_FALSE(w.Button("servicestart")->isEnabled());
    // A second click while the first request is under way must be ignored. The list of commands at
    // the end holds a single Start.
    w.Toolbar1_ButtonClick("servicestart");
    w.Timer1_OnTicking();
    EXPECT_TRUE(w.ServiceButtonState().start);

    // Releases the blocked routine with a failure. Its result reaches the window through the event
    // loop, which the next wait keeps running.
    outcome.set_value({false, "The service ended at start with exit status 1."});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.ServiceControlBusy(); }));
    EXPECT_TRUE(w.Button("servicestart")->isEnabled());
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "The service ended at start with exit status 1.");
    std::lock_guard lock(mutex);
    EXPECT_EQ(commands, (std::vector<ServiceCommand>{ServiceCommand::Start}));
}

// A running service can be paused and a paused one continued, from the
// Service menu and from the toolbar's pause button; the window shows the
// state the request left.
TEST_F(ServiceControlTest, PauseAndContinueFromTheMenuAndTheToolbar) {
    frmMain& w = Open();
    w.Timer1_OnTicking();
    ASSERT_TRUE(w.ServiceButtonState().stop);
    EXPECT_TRUE(w.Button("servicepause")->isVisible());
    EXPECT_TRUE(w.mnuServicePause->isEnabled());
    EXPECT_FALSE(w.mnuServiceContinue->isEnabled());
    EXPECT_FALSE(w.mnuServiceStart->isEnabled());

    // Filled before the command, so the control routine finds its answer ready and does not block.
    outcome.set_value({true, ""});
    w.mnuServicePause->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.ServiceControlBusy(); }));
    EXPECT_TRUE(w.ServiceButtonState().paused);
    EXPECT_TRUE(w.Button("servicepause")->isChecked());
    EXPECT_TRUE(w.Button("servicepause")->isEnabled());
    EXPECT_TRUE(w.mnuServiceContinue->isEnabled());
    EXPECT_FALSE(w.mnuServicePause->isEnabled());

    // The first promise is used up, so a fresh one must be in place before the second command is
    // sent.
    outcome = {};
    outcome.set_value({true, ""});
    w.Button("servicepause")->trigger(); // the paused indicator continues the service
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.ServiceControlBusy(); }));
    EXPECT_FALSE(w.ServiceButtonState().paused);
    EXPECT_TRUE(w.ServiceButtonState().stop);
    EXPECT_FALSE(w.Button("servicepause")->isChecked());
    EXPECT_TRUE(boxes->boxes.empty());
    std::lock_guard lock(mutex);
    EXPECT_EQ(commands,
              (std::vector<ServiceCommand>{ServiceCommand::Pause, ServiceCommand::Continue}));
}

// The columns after the answer tell whether the window closes, whether the edited script is stored
// and whether the layout is stored.
struct CloseCase {
    const char* name;
    int answer;
    bool closed;
    bool scriptStored;
    bool layoutStored;
};

class ClosePromptTest : public MainWindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosePromptTest, UnsavedScriptAsksYesNoOrCancel) {
    frmMain& w = Open();
    // Open stopped the timer. It runs again here so the test can see that closing stops it and
    // that Cancel leaves it on.
    w.Timer1.SetEnabled(true);
    // 1995 twips are 133 whole pixels, so the value survives rounding and can be looked for in the
    // settings afterwards.
    w.SetSplitterTop(1995);
    Type("' changed\r\n" + kVB + "\r\n\r\n");
    boxes->answers.push_back(GetParam().answer);

    EXPECT_EQ(w.close(), GetParam().closed);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text,
              "Changes to the script have not been saved, do you want to save?");
    EXPECT_EQ(boxes->boxes[0].title, "Cronsage");
    EXPECT_EQ(boxes->boxes[0].buttons, vbYesNoCancel);
    // The line breaks at the end of the edited text are dropped when it is stored, so the expected
    // text has none.
    EXPECT_EQ(Setting("VBScriptText"), GetParam().scriptStored ? "' changed\r\n" + kVB : kVB);
    EXPECT_EQ(Setting("hSizer") == "1995", GetParam().layoutStored);
    EXPECT_EQ(w.Timer1.Enabled(), !GetParam().closed);
    EXPECT_EQ(w.isVisible(), !GetParam().closed);
    if (!GetParam().closed) {
        EXPECT_TRUE(w.CodeEdit1->Modified());
        EXPECT_FALSE(w.CodeEdit1->isHidden());
    }
}

// Yes stores both script and layout, No the layout alone, and Cancel neither.
INSTANTIATE_TEST_SUITE_P(Answers, ClosePromptTest,
                         ::testing::Values(CloseCase{"Yes", vbYes, true, true, true},
                                           CloseCase{"No", vbNo, true, false, true},
                                           CloseCase{"Cancel", vbCancel, false, false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// Yes to saving edits that do not compile stores nothing and keeps the window
// open at the fault; No then closes and keeps the stored script.
TEST_F(MainWindowTest, CloseWithYesNeverStoresAScriptThatDoesNotCompile) {
    frmMain& w = Open();
    // A stray End Function after the complete Sub keeps the script from compiling.
    Type(kVB + "\r\nEnd Function\r\n");
    boxes->answers.push_back(vbYes);
    // The first answer is for the question, the second for the box that reports the fault.
    boxes->answers.push_back(vbOK);

    EXPECT_FALSE(w.close());
    ASSERT_EQ(boxes->boxes.size(), 2u);
    EXPECT_NE(boxes->boxes[1].text.find("does not compile"), std::string::npos)
        << boxes->boxes[1].text;
    EXPECT_EQ(Setting("VBScriptText"), kVB);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.CodeEdit1->Modified());

    // The edits are still unsaved, so closing asks again, and No drops them.
    boxes->answers.push_back(vbNo);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(Setting("VBScriptText"), kVB);
}

TEST_F(MainWindowTest, CloseWithoutChangesAsksNothingAndStoresTheLayout) {
    frmMain& w = Open();
    // 3000 twips are 200 pixels. The layout is done at once so that the window closes with this
    // position in force.
    w.SetSplitterTop(3000);
    w.Layout();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(Setting("hSizer"), "3000");
    EXPECT_EQ(Setting("wState"), "0");
    EXPECT_EQ(Setting("Language"), "VBScript");
    // A pixel is 15 twips, so a stored width that is no multiple of 15 would not be a whole number
    // of pixels.
    EXPECT_EQ(settings.GetSetting("wWidth").toInt64() % 15, 0) << "whole pixels in twips";
}

struct StoreCase {
    const char* name;
    std::string text;
};

class ScriptStoreRoundTripTest : public MainWindowTest,
                                 public ::testing::WithParamInterface<StoreCase> {};

TEST_P(ScriptStoreRoundTripTest, UpdateStoresWhatTheNextStartShows) {
    frmMain& w = Open();
    Type(GetParam().text);
    w.mnuUpdate->trigger();
    // The expected text comes from the program's own rule for stored scripts, so the test checks
    // that the database and the next window agree with that rule.
    const std::string stored = StoredScriptText(GetParam().text);
    EXPECT_EQ(Setting("VBScriptText"), stored);
    EXPECT_FALSE(w.CodeEdit1->Modified());
    EXPECT_EQ(Queue(), (std::vector<std::string>{"updatescript"}));
    EXPECT_TRUE(boxes->boxes.empty());

    // Destroying the first window leaves the database as the one source of the text, so the second
    // window cannot pass by way of anything kept in memory.
    window.reset();
    frmMain& again = Open();
    EXPECT_EQ(again.CodeEdit1->Text().toStdString(), stored);
    EXPECT_FALSE(again.CodeEdit1->Modified());
}

// The texts must all load, since a script with a fault is refused before it is stored. They differ
// in what could be damaged on the way: quotes, line breaks at either end and characters outside
// ASCII.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScriptStoreRoundTripTest,
    ::testing::Values(StoreCase{"QuotesAndApostrophes", "' it's ''quoted''\r\nx = \"a'b\"\"c\""},
                      StoreCase{"TrailingLineBreaks", kVB + "\r\n\r\n\r\n"},
                      StoreCase{"LeadingEmptyLine", "\r\n" + kVB},
                      StoreCase{"NonAscii", "' Grüße – 日本 €\r\ns = \"Größe\"\r\n" + kVB}),
    [](const auto& row) { return std::string(row.param.name); });

struct FaultCase {
    const char* name;
    std::string text;
    std::int32_t number;
    std::string source;
    // 0 stands for a fault without a line: the box then has no "Line: " piece and the editor no
    // mark.
    int line;
};

class UpdateFaultTest : public MainWindowTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(UpdateFaultTest, FaultyScriptIsShownAndNeitherStoredNorSent) {
    frmMain& w = Open();
    Type(GetParam().text);
    w.Toolbar1_ButtonClick("save");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    const std::string& text = boxes->boxes[0].text;
    EXPECT_NE(text.find("Procedure: N/A or Unknown\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Number: " + std::to_string(GetParam().number) + "\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Source: " + GetParam().source + "\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Line: ") != std::string::npos, GetParam().line > 0) << text;
    EXPECT_EQ(w.CodeEdit1->MarkedLine(), GetParam().line);
    EXPECT_EQ(Setting("VBScriptText"), kVB);
    EXPECT_TRUE(w.CodeEdit1->Modified());
    EXPECT_TRUE(Queue().empty());
}

// The duplicate annotation is found by Cronsage's own check and has no line, while the syntax
// error is the script engine's: "If Then" is the third line of its text.
INSTANTIATE_TEST_SUITE_P(
    Faults, UpdateFaultTest,
    ::testing::Values(
        FaultCase{"DuplicateAnnotation",
                  kVB + "\r\n'Cronsage:Function:Say_Hello(Text:String)\r\nSub Other()\r\nEnd Sub",
                  93, "Cronsage", 0},
        FaultCase{"SyntaxError", "Sub A()\r\n  x = 1\r\n  If Then\r\nEnd Sub", 1023,
                  "VBScript compilation error", 3}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, LanguageSwitchStoresTheOldScriptAndTellsTheService) {
    frmMain& w = Open();
    // The edit compiles, so the switch may store it without asking. The line break at its end is
    // dropped on the way.
    Type(kVB + "\r\n' unsaved\r\n");
    w.mnuJavaScript->trigger();
    EXPECT_EQ(Setting("VBScriptText"), kVB + "\r\n' unsaved");
    EXPECT_EQ(Setting("Language"), "JScript");
    EXPECT_EQ(w.CodeEdit1->ScriptLanguage(), "JScript");
    EXPECT_EQ(w.CodeEdit1->Text().toStdString(), kJS);
    EXPECT_FALSE(w.CodeEdit1->Modified());
    EXPECT_TRUE(w.mnuJavaScript->isChecked());
    EXPECT_FALSE(w.mnuVBScript->isChecked());
    EXPECT_EQ(w.CodeEdit1->SyntaxColor(5), "000080");
    // The script goes first and the operations after it, so the service has the new language's
    // procedures before it looks at the operations again.
    EXPECT_EQ(Queue(), (std::vector<std::string>{"updatescript", "updateoperations"}));
    EXPECT_TRUE(boxes->boxes.empty());

    // The same language again reloads the stored text.
    Type(kJS + "\r\n\r\n");
    // The extra line breaks typed before are gone after the reload, and so is the modified flag.
    w.SwitchLanguage("JScript");
    EXPECT_EQ(w.CodeEdit1->Text().toStdString(), kJS);
    EXPECT_FALSE(w.CodeEdit1->Modified());
}

TEST_F(MainWindowTest, LanguageSwitchToAFaultyScriptStillMovesTheService) {
    // The fault is in the stored script of the language switched to, not in the editor. There are
    // no edits to lose, so the switch goes through and the box just reports the fault.
    EXPECT_TRUE(db.dbQuery("UPDATE Settings SET JScriptText = 'function (' WHERE ID = 1;"));
    frmMain& w = Open();
    w.SwitchLanguage("JScript");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].icon, vbCritical);
    EXPECT_EQ(Setting("Language"), "JScript");
    EXPECT_EQ(Queue(), (std::vector<std::string>{"updatescript", "updateoperations"}));
}

// A language switch with edits that do not compile stores nothing: one box
// names the fault and asks; No (the default) keeps the edits and marks the
// faulty line, Yes drops them and switches.
struct SwitchFaultCase {
    const char* name;
    const char* from;
    const char* to;
    std::string edited;
    int answer;
    int markedLine; // when the edits are kept
};

class SwitchFaultTest : public MainWindowTest,
                        public ::testing::WithParamInterface<SwitchFaultCase> {};

TEST_P(SwitchFaultTest, EditsThatDoNotCompileAreNeverStored) {
    const SwitchFaultCase& c = GetParam();
    EXPECT_TRUE(settings.SetSetting("Language", c.from));
    frmMain& w = Open();
    Type(c.edited);
    boxes->answers.push_back(c.answer);
    w.SwitchLanguage(QString::fromUtf8(c.to));

    // Needs at least one box before the first is read. The exact count is checked further down, so
    // a second box fails the test without hiding the other results.
    ASSERT_GE(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].buttons, vbYesNo);
    EXPECT_NE(boxes->boxes[0].text.find("does not compile"), std::string::npos)
        << boxes->boxes[0].text;
    EXPECT_EQ(boxes->boxes[0].text.find("trying to run"), std::string::npos)
        << "a compile fault is no failed run";
    EXPECT_EQ(boxes->boxes.size(), 1u) << "one box for one click";
    EXPECT_EQ(Setting("VBScriptText"), kVB) << "the faulty edits are never stored";
    EXPECT_EQ(Setting("JScriptText"), kJS);
    // Yes gives up the edits and the new language's stored script is loaded. With No nothing has
    // changed: language, text and modified flag stay, and the service hears nothing.
    if (c.answer == vbYes) {
        EXPECT_EQ(Setting("Language"), c.to);
        EXPECT_EQ(w.CodeEdit1->ScriptLanguage().toStdString(), c.to);
        EXPECT_FALSE(w.CodeEdit1->Modified());
    } else {
        EXPECT_EQ(Setting("Language"), c.from);
        EXPECT_EQ(w.CodeEdit1->ScriptLanguage().toStdString(), c.from);
        EXPECT_EQ(w.CodeEdit1->Text().toStdString(), c.edited);
        EXPECT_TRUE(w.CodeEdit1->Modified());
        EXPECT_EQ(w.CodeEdit1->MarkedLine(), c.markedLine);
        EXPECT_TRUE(Queue().empty());
    }
}

// The second case switches to the language already in use. That reloads the stored text and would
// lose the edits just the same, so it must ask too.
INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchFaultTest,
    ::testing::Values(SwitchFaultCase{"StrayEndFunctionToJScriptKept", "VBScript", "JScript",
                                      kVB + "\r\nEnd Function", vbNo, 4},
                      SwitchFaultCase{"StrayEndFunctionSameLanguageKept", "VBScript", "VBScript",
                                      kVB + "\r\nEnd Function", vbNo, 4},
                      SwitchFaultCase{"StrayEndFunctionDiscarded", "VBScript", "JScript",
                                      kVB + "\r\nEnd Function", vbYes, 0},
                      SwitchFaultCase{"BrokenJScriptToVBScriptKept", "JScript", "VBScript",
                                      kJS + "\r\nfunction (", vbNo, 3},
                      SwitchFaultCase{"BrokenJScriptDiscarded", "JScript", "VBScript",
                                      kJS + "\r\nfunction (", vbYes, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// A stored script that does not load stops every run: a bar above the list
// says so until a script that loads is stored, and its button goes to the line.
TEST_F(MainWindowTest, AStoredScriptThatDoesNotLoadShowsTheBarUntilOneThatLoadsIsStored) {
    EXPECT_TRUE(settings.SetSetting("ShowScript", false));
    EXPECT_TRUE(settings.SetSetting("VBScriptText", kVB + "\r\nEnd Function"));
    frmMain& w = Open();
    ASSERT_TRUE(w.barScriptFault->isVisible());
    EXPECT_NE(w.lblScriptFault->text().indexOf("does not load (line 4"), -1)
        << w.lblScriptFault->text().toStdString();
    EXPECT_EQ(w.cmdScriptFault->text(), "&Go to Line 4");
    // The bar sits above the list, inside the window.
    EXPECT_LT(w.barScriptFault->geometry().bottom(), w.centralWidget()->geometry().top() + 1);

    w.cmdScriptFault->click();
    EXPECT_TRUE(w.EditorShown()) << "the hidden script is shown";
    EXPECT_EQ(w.CodeEdit1->MarkedLine(), 4);

    // The replacement compiles, so storing it must clear both the bar and the remembered fault.
    Type(kVB + "\r\n");
    w.UpdateCommand();
    EXPECT_FALSE(w.barScriptFault->isVisible());
    EXPECT_FALSE(w.StoredScriptFault().has_value());
}

TEST_F(MainWindowTest, ScriptViewCommandTogglesAndStoresTheView) {
    frmMain& w = Open();
    w.mnuViewScript->trigger();
    EXPECT_TRUE(w.CodeEdit1->isHidden());
    EXPECT_TRUE(w.hSizer->isHidden());
    EXPECT_FALSE(w.Button("save")->isVisible());
    EXPECT_FALSE(w.mnuUpdate->isEnabled());
    EXPECT_EQ(Setting("ShowScript"), "False");
    // 90 twips are 6 pixels from the top, which would leave the list no useful room. Showing the
    // script again must not use such a position but start in the middle.
    w.SetSplitterTop(90);
    w.ViewScriptCommand();
    EXPECT_FALSE(w.CodeEdit1->isHidden());
    EXPECT_FALSE(w.txtDebug->isHidden());
    EXPECT_TRUE(w.mnuViewScript->isChecked());
    EXPECT_TRUE(w.Button("save")->isVisible());
    EXPECT_EQ(Setting("ShowScript"), "True");
    // Half the inner height in twips: a height of 400 pixels gives 400 * 15 / 2 = 3000.
    EXPECT_EQ(w.SplitterTop(), w.centralWidget()->height() * 15 / 2) << "in the middle";
}

// A stored splitter is a share of the height: a smaller window (a small
// screen, or twice the scale) keeps the script shown with some lines, and a
// resize moves the splitter with the height.
TEST_F(MainWindowTest, TheSplitterKeepsItsShareAndTheScriptSomeLines) {
    EXPECT_TRUE(settings.SetSetting("wWidth", 800 * 15));
    EXPECT_TRUE(settings.SetSetting("wHeight", 600 * 15));
    EXPECT_TRUE(settings.SetSetting("hSizer", 560 * 15)); // below the inside of a 600-pixel window
    frmMain& w = Open();
    w.Layout();
    ASSERT_TRUE(w.EditorShown()) << "a stored splitter never hides the script";
    const int lines = w.CodeEdit1->fontMetrics().lineSpacing();
    // The stored position would leave the script almost nothing, so loading has to move the
    // splitter up until at least five lines fit.
    EXPECT_GE(w.CodeEdit1->height(), 5 * lines);
    EXPECT_TRUE(w.lstObjects->isVisible());

    // Sets the splitter to a third of the height before the window grows, so that the share can be
    // compared after the resize.
    w.SetSplitterTop(w.centralWidget()->height() * 15 / 3);
    w.resize(w.width(), w.height() * 2);
    QCoreApplication::processEvents();
    // The tolerance of 30 twips is two pixels, for the rounding between twips and whole pixels.
    EXPECT_NEAR(w.SplitterTop(), w.centralWidget()->height() * 15 / 3, 30)
        << "a third of the height, still";
}

TEST_F(MainWindowTest, SplitterDragMovesOnTheSecondMoveAndCanHideTheScript) {
    frmMain& w = Open();
    w.SetSplitterTop(3000);
    w.Layout();
    const int listHeight = w.lstObjects->height();
    // The first move with the button down starts the drag and just colours the bar. Its 20 pixels
    // are not applied, so the position is still 3000.
    w.hSizer_MouseMove(Qt::LeftButton, 20);
    EXPECT_TRUE(w.Dragging());
    EXPECT_EQ(w.hSizer->Color(), QColor(128, 128, 128));
    EXPECT_EQ(w.SplitterTop(), 3000) << "nothing moves on the first move";
    w.hSizer_MouseMove(Qt::LeftButton, 20);
    // The second move counts: 20 pixels are 300 twips, so 3000 becomes 3300 and the list grows by
    // the same 20 pixels.
    EXPECT_EQ(w.SplitterTop(), 3300);
    EXPECT_EQ(w.lstObjects->height(), listHeight + 20);
    // A move without a button ends the drag and gives the bar its normal colour back.
    w.hSizer_MouseMove(Qt::NoButton, 0);
    EXPECT_FALSE(w.Dragging());
    EXPECT_EQ(w.hSizer->Color(), w.palette().color(QPalette::Button));

    w.hSizer_MouseMove(Qt::LeftButton, 0);
    // A move by the full inner height ends below the bottom margin from wherever the splitter
    // stands, so the script is hidden and the list takes the room down to the 4-pixel margin.
    w.hSizer_MouseMove(Qt::LeftButton, w.centralWidget()->height());
    EXPECT_TRUE(w.CodeEdit1->isHidden()) << "pulled past the bottom margin";
    EXPECT_TRUE(w.hSizer->isHidden());
    EXPECT_EQ(w.centralWidget()->height() - (w.lstObjects->geometry().bottom() + 1), 4);
}

} // namespace
} // namespace cronsage
