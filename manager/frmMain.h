#pragma once

// The manager's main window: the operation list above, the shared script
// below, the service's state in the toolbar, and the commands that change
// operations, run them, and load, store and switch the script. The service's
// messages are taken when the database was written (MessageWake), the service
// buttons follow the service's lock file; both are also looked at once a
// minute. The 250 ms tick runs only where the app folder cannot be watched.
//
// One class over several files: frmMain.cpp (loading, layout, closing,
// help), frmMainList.cpp (the list, its refresh and the commands on the
// selection), frmMainService.cpp (service commands, its state, the messages),
// frmMainScript.cpp (the script), frmMainEdit.cpp (Edit menu and console).

#include "manager/ManagerContext.h"
#include "manager/frmMainControls.h"
#include "manager/modServiceStatus.h"
#include "operations/clsAnnotationCatalogue.h"
#include "script/clsScriptControl.h"
#include "shared/ErrorReport.h"
#include "shared/IntervalTimer.h"
#include "shared/modErrorBox.h"

#include <QMainWindow>
#include <QRect>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QSessionManager;

namespace cronsage {

class MessageWake;
struct Settings;
struct WindowSettings;
class clsRunColumns;

// The operation wizard's entry points are offered.
inline constexpr bool kWizardAvailable = true;

class frmMain : public QMainWindow, public frmMainControls {
    Q_OBJECT

public:
    explicit frmMain(ManagerContext context, QWidget* parent = nullptr);
    ~frmMain() override;

    clsScriptControl ScriptControl1;
    IntervalTimer Timer1;
    // What the script's annotations declare; handed to the wizard.
    clsAnnotationCatalogue Annotations;

    // A second start for the same folder: the window shown and in front
    // (before the box it shows, if any), no longer minimized.
    void Raise();

    // Loading: timer, script view, language, colours, layout settings, list,
    // script text and engine, service buttons. Shows nothing but script errors.
    void Load();

    // Window and layout.
    void Layout();
    bool Loading() const { return loading_; }
    bool Dragging() const { return dragging_; }
    int SplitterTop() const { return splitterTop_; } // twips
    void SetSplitterTop(int twips);
    void hSizer_MouseMove(Qt::MouseButtons buttons, int yPixels);
    bool EditorShown() const;
    // The closing sequence up to ending the program: asks about an unsaved
    // script and stores the layout and (unless declined) the script. False
    // when the user cancelled; the window then stays as it was.
    bool QueryUnload();
    // Session end: the same prompt when the session lets us ask; without
    // that, everything is stored without asking.
    void CommitData(QSessionManager& session);

    // The operation list.
    void RefreshOperationList();
    int SelectedIndex() const; // 1-based, 0 for none
    std::optional<std::int64_t> SelectedTag() const;
    void SelectIndex(int index); // 1-based, 0 clears
    void lstObjects_MouseDown(int button, const QPoint& globalAt);
    void lstObjects_DblClick();
    // Next Run, Last Run and Last Result of every row, from the stored
    // schedules and the run history; also once a minute.
    void RefreshRunColumns();
    // The runs of the selected operation (modal).
    void ShowHistory();

    // Service control, commands and status.
    void Toolbar1_ButtonClick(const QString& key);
    // Everything the tick looks at: the service buttons, the title, the
    // queue and the runs.
    void Timer1_OnTicking();
    // Takes the waiting messages while the window is shown.
    void LookAtQueue();
    // What a write to the database wakes (MessageWake, or the tick where the
    // folder cannot be watched): the messages, and the rows of the
    // operations whose run the service recorded since the last look.
    void DatabaseWritten();
    // What wakes the looks at the queue; null before Load.
    const MessageWake* Wake() const { return wake_.get(); }
    void ChangeServiceButton();
    ServiceButtons ServiceButtonState() const { return buttons_; }
    void HandleMessage(const std::string& text);
    // A restore or reset replaced the data: the list and the script again.
    void ReloadReplacedData();
    // heading empty: the one that fits the report (ErrorHeading).
    void ShowScriptError(const ErrorReport& error, std::string_view heading = {});
    void SendMessage(std::string_view text);
    void RunSelected();
    void StopOperation();
    void ChangeEnabled();
    void RemoveOperation();
    void RefreshOperationMenu(bool popup);
    void NewOperation();
    void EditOperation();
    bool ServiceControlBusy() const;

    // The script.
    bool UpdateScriptCode();
    // The editor holds the stored script: checks it, and shows the bar above
    // the list while it does not load (the service then runs nothing).
    void CheckStoredScript();
    void ShowStoredScriptFault(const std::optional<ErrorReport>& fault);
    // The bar's button: the script shown, the caret on the faulty line.
    void GoToStoredScriptFault();
    const std::optional<ErrorReport>& StoredScriptFault() const { return storedFault_; }
    void UpdateCommand();
    void SwitchLanguage(const QString& language);
    void ViewScriptCommand();
    void SetSyntaxColors();
    void RefreshScriptMenu();
    void RefreshEditMenu();
    void SetDebugPreview();

    // The Edit menu's commands and the editor's pop-up (frmMainEdit.cpp).
    void EditCopy();
    void EditCut();
    void EditPaste();
    void EditDelete();
    void EditSelectAll();
    void CodeEdit1_MouseDown(int button, const QPoint& globalAt);
    // Opens the find window; the Edit menu's Find calls it.
    void ShowFind();

    // The immediate console (frmMainEdit.cpp): a key typed into it, swallowed
    // when true; Enter runs the line.
    bool txtDebug_KeyPress(const QString& typed, int key);
    void txtDebug_Click();
    void txtDebug_Change();
    void RunConsoleLine();

    // Help: the help pages, the web site (offered only when one is set) and
    // the about box (modal).
    void ShowDocumentation();
    void ShowWebSite();
    void ShowAbout();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static const QString kTitle;
    // One line on standard error, which the desktop session keeps.
    static void LogLine(const std::string& text);
    static QString LanguageWord(const Settings& stored);

    void ConnectCommands();
    void ConnectEditCommands();
    bool txtDebug_Event(QEvent* event);
    void ApplyScriptView(bool shown);
    void RestoreWindow(const WindowSettings& window);
    void StoreWindowSettings();
    // Compiles the editor's script; its fault, if any, shown nowhere yet.
    std::optional<ErrorReport> CheckScriptCode();
    // Moves the caret to the fault's line and marks it (when the script shows).
    void MarkFault(const ErrorReport& error);
    // Stores the editor text for its language; false (after saying why) when
    // it could not be stored.
    bool StoreScript(const char* title);
    void ApplyServiceButtons(ServiceButtons buttons);
    // "Cronsage*" while the script has unsaved changes.
    void UpdateTitle();
    void StopLooking();
    void ControlService(ServiceCommand command);
    // The service buttons and the Service menu: all off while a request
    // runs, else each as the service's state allows.
    void SetServiceCommandsEnabled(bool enabled);
    void ServiceControlFinished(ServiceCommand command, bool ok, const QString& description);
    // The splitter's share of the inner height, from where it stands now.
    void KeepSplitterShare();
    // The splitter for the present height: its share, kept off the edges.
    int SplitterForHeight() const;
    int ScaleWidth() const;
    int ScaleHeight() const;

    ManagerContext context_;
    std::string webSite_; // WebSite= of cronsage.conf, read at the start
    clsRunColumns* runColumns_ = nullptr;
    clsServiceControlRunner* runner_ = nullptr;
    ServiceButtons buttons_;
    bool loading_ = false;
    bool dragging_ = false;
    bool unloaded_ = false;
    bool popupShowing_ = false; // the Operation menu is open as the list's pop-up
    bool debugGuard_ = false;   // SetDebugPreview is changing the console's text
    int splitterTop_ = 0;
    std::optional<double> splitterShare_; // of the inner height; none until first laid out
    int restoreShrink_ = 0;               // twips the restored window lost to fit the screen
    // The outer size to give the window once its frame is known (twips
    // stored are the frame's; Qt sizes the inside).
    std::optional<QSize> pendingOuterSize_;
    std::unique_ptr<MessageWake> wake_;
    std::optional<ErrorReport> storedFault_; // the stored script's, while it does not load
};

} // namespace cronsage
