// Starts the manager on a prepared app folder, as the program does, walks its
// main window through the states a person should look at, and writes a PNG of
// the screen around the window for each: both languages, the script view shown
// and hidden, the menus, the list's pop-up menu, a script error box, the
// highlighted editor of each language with a marked line, the editor's pop-up
// and the console showing a value.
//
// Usage: manager_screens APP_FOLDER OUT_FOLDER (under an X server, e.g. Xvfb)
#include "gui/QtMessageBoxFace.h"
#include "manager/editor/CodeEdit.h"
#include "manager/find/frmFind.h"
#include "manager/frmMain.h"
#include "manager/modMain.h"
#include "manager/modModal.h"
#include "manager/wizard/frmDate.h"
#include "manager/wizard/frmEditParam.h"
#include "manager/wizard/frmWizard.h"
#include "manager/wizard/usrWizOperation.h"
#include "manager/wizard/usrWizTimer.h"
#include "shared/clsDBConnection.h"
#include "shared/modConfig.h"
#include "shared/modDatabaseFactory.h"
#include "shared/modMessageBox.h"
#include "shared/modRunHistory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

namespace cronsage {
namespace {

// The screens show the rows written here, all of them: a failed write ends the walk.
void Must(const DbStatus& status) {
    if (status) return;
    std::cerr << "manager_screens: a write failed: " << status.message() << "\n";
    std::exit(1);
}

// The wizard's controls by object name, as its tests reach them.
template <class T> T& Control(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        std::cerr << "manager_screens: no control named " << name << "\n";
        std::abort();
    }
    return *found;
}

usrWizOperation& OperationPage(const frmWizard& wizard) {
    return Control<usrWizOperation>(wizard, "usrWizOperation");
}

usrWizTimer& SchedulePage(const frmWizard& wizard) {
    return Control<usrWizTimer>(wizard, "usrWizTimer");
}

void ClickNext(const frmWizard& wizard) {
    Control<QPushButton>(wizard, "cmdNext").click();
}

constexpr int kSettleMs = 400;

// A few operations of every schedule kind, and a window of a size that
// reads well in the README.
bool Prepare(const std::string& appFolder) {
    if (!QFileInfo::exists(QString::fromStdString(DatabasePath(appFolder)))) {
        const auto made = CreateDatabase(appFolder);
        if (!made.ok()) {
            std::cerr << "manager_screens: " << made.error << "\n";
            return false;
        }
    }
    clsDBConnection db(appFolder);
    if (!db.isOpen()) return false;
    Must(db.dbQuery("DELETE FROM Operations;"));
    Must(db.dbQuery("DELETE FROM OperationParams;"));
    struct Op {
        const char* name;
        const char* proc;
        int schedule, increment, interval;
        const char* date;
        const char* time;
        bool enabled;
    };
    const Op ops[] = {
        {"Backup reminder", "Popup_Window", 1, 2, 1, "3/9/2025", "9:00 AM", true},
        {"Coffee break", "Popup_Window_with_Sound", 1, 1, 2, "3/9/2025", "10:30 AM", true},
        {"Disk report", "Run_Program", 1, 0, 15, "3/9/2025", "8:00 AM", false},
        {"Project site", "Open_Website", 2, 0, 0, "12/24/2025", "6:00 PM", true},
        {"Sound check", "Play_Sound", 0, 0, 0, "", "", true},
    };
    for (const Op& op : ops)
        Must(db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                        "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?);",
                        {op.name, op.proc, op.schedule, op.increment, op.interval, op.date, op.time,
                         op.enabled}));
    Must(db.dbQuery(
        "INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
        "IncrementInterval, Enabled, Calendar) VALUES ('Month end', 'Run_Program', 3, 0, 0, "
        "1, '*-*~01 23:00'), ('Stand-up', 'Popup_Window', 3, 0, 0, 1, 'Mon..Fri 09:00');"));
    Must(db.dbQuery(
        "UPDATE Settings SET Language = 'VBScript', ShowScript = 1, wLeft = 0, wTop = 0, "
        "wWidth = 15300, wHeight = 9000, wState = 0, hSizer = 2700, wColumn1 = 2250, "
        "wColumn2 = 900, wColumn3 = 2250, wColumn4 = 2100, wColumn5 = 2250 WHERE ID = 1;"));
    // A few days of runs, one of them failed, for the run columns and the history.
    Must(db.dbQuery("DELETE FROM RunHistory;"));
    Recordset ids;
    db.rsQuery(ids, "SELECT ID, Name FROM Operations ORDER BY ID;");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (; !ids.eof(); ids.moveNext()) {
        const auto id = static_cast<std::int32_t>(ids.field("ID")->toInt64());
        const bool coffee = ids.field("Name")->toText() == "Coffee break";
        for (int run = 12; run >= 1; --run) {
            const QDateTime start = now.addSecs(-7200LL * run - 600LL * id);
            const bool failed = coffee && run % 5 == 1;
            RecordRun(db, {id, start, start.addMSecs(180 + 37 * run), failed ? 53 : 0,
                           failed ? "File not found" : "", "Probe"});
        }
        // The newest run of the backup reminder was missed: the list marks it.
        if (ids.field("Name")->toText() == "Backup reminder")
            RecordRun(db, {id, now.addSecs(-300), now.addSecs(-300), 0,
                           "Missed: the service was not running at 9:00", "Probe"});
    }
    return true;
}

class Walk {
public:
    Walk(frmMain& window, QString out) : window_(window), out_(std::move(out)) {}

    // Runs each step after the window settled; the last one ends the program.
    void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }
    void Start() { Next(); }

    // The screen around the window and whatever else is up (a menu, a box).
    void Shot(const QString& name) {
        // What the last step changed is painted before the screen is read.
        QCoreApplication::processEvents();
        QApplication::sync();
        QRect area = window_.frameGeometry();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != &window_) area |= top->frameGeometry();
        QScreen* screen = QGuiApplication::primaryScreen();
        area &= screen->geometry();
        const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        const QString path = QDir(out_).filePath(name);
        if (!shot.save(path))
            std::cerr << "manager_screens: cannot write " << path.toStdString() << "\n";
        std::cout << path.toStdString() << "\n";
    }

    // Shoots while a menu or box that runs its own loop is open, then closes it.
    void ShootWhileOpen(const QString& name) {
        QTimer::singleShot(kSettleMs, [this, name] {
            Shot(name);
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
    }

private:
    void Next() {
        if (next_ >= steps_.size()) {
            QApplication::quit();
            return;
        }
        QTimer::singleShot(kSettleMs, [this] {
            steps_[next_++]();
            Next();
        });
    }

    frmMain& window_;
    QString out_;
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
};

} // namespace
} // namespace cronsage

int main(int argc, char** argv) {
    using namespace cronsage;
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: manager_screens APP_FOLDER OUT_FOLDER [scaled|dark]\n";
        return 2;
    }
    // scaled: the main window and the wizard's schedule page only, for a run
    // under QT_SCALE_FACTOR=2; dark: the main window in a dark palette.
    const QString mode = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (mode == QLatin1String("dark")) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
        dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
        dark.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xb4));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        dark.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::ToolTipText, QColor(0xe6, 0xe6, 0xe6));
        dark.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
        QApplication::setPalette(dark);
    }
    const std::string appFolder = WithTrailingSlash(argv[1]);
    QDir().mkpath(QString::fromLocal8Bit(argv[2]));
    if (!Prepare(appFolder)) return 1;
    SetMessageBoxFace(std::make_shared<QtMessageBoxFace>());

    ManagerProgram program;
    // Column widths of the walk's own, not of whoever runs it.
    ManagerSeams seams;
    seams.userSettingsFile = appFolder + "screens-user.conf";
    if (StartManager(appFolder, std::move(seams), program) != ManagerStart::Started) return 1;
    frmMain& w = *program.window;
    w.Timer1.SetEnabled(false); // the pictures show what loading set up
    Walk walk(w, QString::fromLocal8Bit(argv[2]));
    auto rowCenter = [&w](int row) {
        QTreeWidgetItem* item = w.lstObjects->topLevelItem(row);
        return w.lstObjects->viewport()->mapToGlobal(w.lstObjects->visualItemRect(item).center());
    };
    if (!mode.isEmpty()) {
        const QString suffix =
            mode == QLatin1String("dark") ? QStringLiteral("-dark") : QStringLiteral("-2x");
        walk.Add([&, suffix] {
            w.SelectIndex(2);
            walk.Shot(QStringLiteral("main") + suffix + QStringLiteral(".png"));
        });
        if (mode == QLatin1String("dark")) {
            walk.Add([&] {
                w.ShowStoredScriptFault(ErrorReport{"", 1024, 12, 5, "VBScript compilation error",
                                                    "Expected statement"});
            });
            walk.Add([&] { walk.Shot("script-fault-bar-dark.png"); });
        }
        clsDBConnection scaledDb(appFolder);
        static std::unique_ptr<frmWizard> scaledWizard;
        walk.Add([&] {
            scaledWizard = std::make_unique<frmWizard>(scaledDb, w.Annotations, ServiceMessenger{},
                                                       SystemClock::Instance(), &w);
            OperationPage(*scaledWizard).SetDescription(QStringLiteral("Evening chime"));
            // First as an operation whose procedure the script no longer declares.
            OperationPage(*scaledWizard).SetProcedure("Disk_Report");
            scaledWizard->show();
        });
        walk.Add([&, suffix] {
            walk.Shot(QStringLiteral("wizard-operation") + suffix + QStringLiteral(".png"));
        });
        walk.Add([&, suffix] {
            frmEditParam editor(w.Annotations, scaledWizard.get());
            editor.EditParameter("Popup_Window_with_Sound", "Loop_Times", QStringLiteral("2"));
            walk.ShootWhileOpen(QStringLiteral("param-number") + suffix + QStringLiteral(".png"));
            RunModal(editor);
        });
        walk.Add([&] {
            OperationPage(*scaledWizard).SetProcedure("Popup_Window");
            ClickNext(*scaledWizard);
            SchedulePage(*scaledWizard).SetScheduleType(2);
            SchedulePage(*scaledWizard).Tick();
        });
        walk.Add([&, suffix] {
            walk.Shot(QStringLiteral("wizard-schedule") + suffix + QStringLiteral(".png"));
        });
        walk.Add([&] {
            scaledWizard->hide();
            scaledWizard.reset();
        });
        walk.Start();
        return QApplication::exec();
    }
    walk.Add([&] {
        w.SelectIndex(2);
        walk.Shot("main-vbscript.png");
    });
    walk.Add([&] { w.SwitchLanguage("JScript"); });
    walk.Add([&] { walk.Shot("main-jscript.png"); });
    walk.Add([&] { w.ViewScriptCommand(); });
    walk.Add([&] { walk.Shot("main-script-hidden.png"); });
    walk.Add([&] {
        w.ViewScriptCommand();
        w.SwitchLanguage("VBScript");
    });
    walk.Add([&] {
        walk.ShootWhileOpen("menu-operation.png");
        w.mnuOperation->exec(w.menuBar()->mapToGlobal(
            w.menuBar()->actionGeometry(w.mnuOperation->menuAction()).bottomLeft()));
    });
    walk.Add([&] {
        walk.ShootWhileOpen("menu-script.png");
        w.mnuScript->exec(w.menuBar()->mapToGlobal(
            w.menuBar()->actionGeometry(w.mnuScript->menuAction()).bottomLeft()));
    });
    walk.Add([&] {
        w.SelectIndex(3);
        walk.ShootWhileOpen("list-popup.png");
        w.lstObjects_MouseDown(2, rowCenter(2));
    });
    walk.Add([&] {
        walk.ShootWhileOpen("error-box.png");
        w.ShowScriptError({"Run_Program \"report.sh\", \"--all\", 1", 13, 51, 5,
                           "VBScript runtime error", "Type mismatch: 'Run'"});
    });
    walk.Add([&] { walk.Shot("error-marked-line.png"); });

    // The find window over the script: find only, then find and replace with
    // a match selected.
    frmFind* find = nullptr;
    walk.Add([&] {
        w.CodeEdit1->SetSelStart(0);
        find = ShowFind(&w, [&w] { return w.CodeEdit1; });
        find->Text1->setText(QStringLiteral("Popup_Window"));
    });
    walk.Add([&] {
        find->Command1_Click(0);
        walk.Shot("find.png");
    });
    walk.Add([&] {
        find->Command1_Click(2);
        find->Text2->setText(QStringLiteral("Notice_Window"));
        find->Combo1->setCurrentIndex(0);
        find->Check1[1]->setChecked(true);
    });
    walk.Add([&] { walk.Shot("find-replace.png"); });
    walk.Add([&] {
        find->Text1->setText(QStringLiteral("No_Such_Name"));
        walk.ShootWhileOpen("find-no-match.png");
        find->Command1_Click(0);
    });
    walk.Add([&] { find->Command1_Click(1); });
    // The editor of each language: colours, a marked line, the caret's
    // bracket and its match.
    auto showCode = [&w](int topLine, int markedLine, const QString& caretBefore) {
        CodeEdit& editor = *w.CodeEdit1;
        editor.setFocus();
        editor.SetMarkedLine(markedLine);
        editor.SetSelStart(static_cast<int>(editor.Text().indexOf(caretBefore)) +
                           static_cast<int>(caretBefore.size()) - 1);
        editor.verticalScrollBar()->setValue(topLine - 1);
    };
    walk.Add([&] { showCode(14, 24, QStringLiteral("CreateObject(\"DEVorad21.Window\")")); });
    walk.Add([&] { walk.Shot("editor-vbscript.png"); });
    walk.Add([&] {
        w.SwitchLanguage("JScript");
        CodeEdit& editor = *w.CodeEdit1;
        editor.SetSelStart(static_cast<int>(editor.Text().indexOf("//Cronsage:Function:Popup")));
        editor.SetSelText("/* Shows a notice window; operations name it\r\n"
                          "   with their message, title and icon. */\r\n");
        showCode(14, 27, QStringLiteral("new ActiveXObject("));
    });
    walk.Add([&] { walk.Shot("editor-jscript.png"); });
    walk.Add([&] {
        w.SwitchLanguage("VBScript");
        CodeEdit& editor = *w.CodeEdit1;
        showCode(14, 0, QStringLiteral("Public Function Popup_Window("));
        editor.SetSelStart(static_cast<int>(editor.Text().indexOf("Set popup")));
        editor.SetSelLength(9);
    });
    walk.Add([&] {
        walk.ShootWhileOpen("editor-popup.png");
        CodeEdit& editor = *w.CodeEdit1;
        const QRect caret = editor.cursorRect();
        w.CodeEdit1_MouseDown(2, editor.viewport()->mapToGlobal(caret.bottomRight()));
    });
    walk.Add([&] {
        w.txtDebug->setFocus();
        w.txtDebug->setText(QStringLiteral("? UCase(\"cronsage\") & \" \" & 6 * 7"));
        w.RunConsoleLine();
    });
    walk.Add([&] { walk.Shot("console-value.png"); });
    // The run columns, the history of the selected operation, the about box.
    walk.Add([&] {
        w.ViewScriptCommand();
        // The moments in the locale's form, whole.
        w.lstObjects->resizeColumnToContents(5);
        w.lstObjects->resizeColumnToContents(6);
        w.lstObjects->setColumnWidth(7, 140);
        w.SelectIndex(2);
        w.RefreshRunColumns();
    });
    walk.Add([&] { walk.Shot("main-run-columns.png"); });
    // A failed, a missed and a disabled operation; the delete question; the
    // bar shown while the stored script does not load.
    walk.Add([&] {
        w.SelectIndex(0);
        walk.Shot("list-failed-missed-disabled.png");
    });
    walk.Add([&] {
        w.SelectIndex(3);
        walk.ShootWhileOpen("delete-question.png");
        w.RemoveOperation();
    });
    walk.Add([&] {
        w.ShowStoredScriptFault(
            ErrorReport{"", 1024, 12, 5, "VBScript compilation error", "Expected statement"});
    });
    walk.Add([&] { walk.Shot("script-fault-bar.png"); });
    walk.Add([&] { w.ShowStoredScriptFault(std::nullopt); });
    walk.Add([&] {
        walk.ShootWhileOpen("history.png");
        w.ShowHistory();
    });
    walk.Add([&] {
        w.ViewScriptCommand();
        walk.ShootWhileOpen("about.png");
        w.ShowAbout();
    });

    // The operation wizard: both pages, the date picker, each parameter editor.
    clsDBConnection wizardDb(appFolder);
    std::unique_ptr<frmWizard> wizard;
    walk.Add([&] {
        wizard = std::make_unique<frmWizard>(wizardDb, w.Annotations, ServiceMessenger{},
                                             SystemClock::Instance(), &w);
        wizard->setWindowTitle(QStringLiteral("New Operation"));
        OperationPage(*wizard).SetDescription(QStringLiteral("Evening chime"));
        OperationPage(*wizard).SetProcedure("Popup_Window_with_Sound");
        const QStringList values{"Time to stop for today.",     "Reminder",      "Information",
                                 "/usr/share/sounds/chime.wav", "Yes (Enabled)", "2"};
        QTreeWidget* list = OperationPage(*wizard).Parameters();
        for (int i = 0; i < list->topLevelItemCount() && i < values.size(); ++i)
            usrWizOperation::SetRowValue(*list->topLevelItem(i), values[i]);
        list->setCurrentItem(list->topLevelItem(0));
        wizard->show();
    });
    walk.Add([&] { walk.Shot("wizard-operation.png"); });
    // An operation whose procedure the script no longer declares.
    std::unique_ptr<frmWizard> orphan;
    walk.Add([&] {
        orphan = std::make_unique<frmWizard>(wizardDb, w.Annotations, ServiceMessenger{},
                                             SystemClock::Instance(), &w);
        orphan->setWindowTitle(QStringLiteral("Edit Operation"));
        OperationPage(*orphan).SetDescription(QStringLiteral("Old disk report"));
        OperationPage(*orphan).SetProcedure("Disk_Report");
        orphan->show();
    });
    walk.Add([&] { walk.Shot("wizard-missing-procedure.png"); });
    walk.Add([&] {
        orphan->hide();
        orphan.reset();
    });
    walk.Add([&] {
        ClickNext(*wizard);
        usrWizTimer& page = SchedulePage(*wizard);
        page.SetScheduleType(2);
        page.SetExecuteDate(QStringLiteral("12/24/2030"));
        page.SetExecuteTime(QStringLiteral("6:00 PM"));
        page.Tick();
    });
    walk.Add([&] { walk.Shot("wizard-schedule-set.png"); });
    walk.Add([&] {
        usrWizTimer& page = SchedulePage(*wizard);
        page.SetScheduleType(1);
        page.SetIncrementType(1);
        page.SetIncrementInterval(2);
        page.SetExecuteDate(QStringLiteral("3/9/2025"));
        page.SetExecuteTime(QStringLiteral("9:30 AM"));
        page.Tick();
    });
    walk.Add([&] { walk.Shot("wizard-schedule-increment.png"); });
    walk.Add([&] {
        SchedulePage(*wizard).SetScheduleType(0);
        SchedulePage(*wizard).Tick();
    });
    walk.Add([&] { walk.Shot("wizard-schedule-manual.png"); });
    walk.Add([&] {
        usrWizTimer& page = SchedulePage(*wizard);
        page.SetScheduleType(3);
        Control<QCheckBox>(page, "chkWed").setChecked(false);
        Control<QCheckBox>(page, "chkFri").setChecked(false);
        QComboBox& monthDay = Control<QComboBox>(page, "cboMonthDay");
        monthDay.setCurrentIndex(monthDay.findData(CalendarChoice::kWeek1));
        Control<QLineEdit>(page, "txtTimes").setText(QStringLiteral("8:00, 12:00, 18:00"));
        page.WriteCalendar();
        page.Tick();
    });
    walk.Add([&] { walk.Shot("wizard-schedule-calendar.png"); });
    walk.Add([&] {
        SchedulePage(*wizard).SetCalendar(QStringLiteral("Funday 09:00 Europe/Berlin"));
        SchedulePage(*wizard).Tick();
    });
    walk.Add([&] { walk.Shot("wizard-schedule-calendar-error.png"); });
    walk.Add([&] {
        SchedulePage(*wizard).SetScheduleType(2);
        walk.ShootWhileOpen("date-picker.png");
        SchedulePage(*wizard).PickDate();
    });
    struct EditorShot {
        const char* file;
        const char* param;
        const char* value;
    };
    static const EditorShot editors[] = {
        {"param-text.png", "Message", "Time to stop for today.\r\nSee you tomorrow."},
        {"param-enumeration.png", "Icon", "Information"},
        {"param-file.png", "SoundFile", "/usr/share/sounds/chime.wav"},
        {"param-boolean.png", "Loop_Enabled", "Yes (Enabled)"},
        {"param-number.png", "Loop_Times", "2"},
    };
    for (const EditorShot& shot : editors) {
        walk.Add([&, shot] {
            frmEditParam editor(w.Annotations, wizard.get());
            editor.EditParameter("Popup_Window_with_Sound", shot.param,
                                 QString::fromUtf8(shot.value));
            walk.ShootWhileOpen(QString::fromLatin1(shot.file));
            RunModal(editor);
        });
    }
    walk.Add([&] {
        wizard->hide();
        wizard.reset();
    });
    walk.Start();
    return QApplication::exec();
}
