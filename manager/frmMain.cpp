/*
 * Runs the main window: a list of operations, a script editor and a console, with the menus and
 * toolbar that act on them. The constructor builds and connects the controls, then Load reads
 * settings, window place, list and script, and starts the watch on the message queue. Stored
 * positions and the layout arithmetic are in twips, while Qt works in pixels, so values are
 * converted where the two meet. Resizes, state changes and splitter drags all go through Layout,
 * which shares splitterTop_ and splitterShare_ with the drag code. Closing goes through
 * QueryUnload or CommitData, which store script and window and then set unloaded_, after which the
 * window neither asks nor stores again.
 */
#include "manager/frmMain.h"

#include "manager/editor/CodeEdit.h"
#include "manager/help/frmAbout.h"
#include "manager/history/clsRunColumns.h"
#include "manager/history/frmHistory.h"
#include "manager/modEngine.h"
#include "manager/modLayout.h"
#include "manager/modManager.h"
#include "manager/wizard/frmWizard.h"
#include "operations/modScript.h"
#include "operations/modScriptStore.h"
#include "shared/MessageVocabulary.h"
#include "shared/MessageWake.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modConfig.h"
#include "shared/modMessageBox.h"
#include "shared/modServiceControl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QTreeWidget>
#include <algorithm>
#include <iostream>

namespace cronsage {

namespace {

constexpr int kTickMs = 250;
constexpr int kDesignColumns = 5;    // the rest are the run columns
constexpr int kSplitterHeight = 100; // twips
// The smallest window a stored layout can restore to.
constexpr QSize kMinimumWindow(320, 240);

// Converts a layout rectangle for setGeometry. A negative width or height, possible when the
// window is too small for its parts, becomes 0, while left and top may stay negative.
QRect Pixels(const TwipsRect& twips) {
    return QRect(TwipsToPixels(twips.left), TwipsToPixels(twips.top),
                 std::max(0, TwipsToPixels(twips.width)), std::max(0, TwipsToPixels(twips.height)));
}

// A rectangle moved and shrunk onto the screen it mostly lies on (else the
// primary one), never smaller than the minimum window.
QRect OnScreen(QRect rect) {
    // The screen is chosen by the rectangle's centre, so a window stored on a monitor that is now
    // gone falls back to the primary one.
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Without any screen there is nothing to fit to, and the rectangle stays as stored.
    if (!screen) return rect;
    const QRect avail = screen->availableGeometry();
    // The screen's limit is applied last and wins over the minimum size. It also keeps the upper
    // bounds of the two clamps below from falling under their lower bounds, which std::clamp
    // requires.
    QSize size = rect.size().expandedTo(kMinimumWindow).boundedTo(avail.size());
    // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919 a window 800
    // wide can start at 1120 at most, and a stored left of 1500 becomes 1120.
    const int left = std::clamp(rect.left(), avail.left(), avail.right() - size.width() + 1);
    const int top = std::clamp(rect.top(), avail.top(), avail.bottom() - size.height() + 1);
    return QRect(QPoint(left, top), size);
}

} // namespace

const QString frmMain::kTitle = QStringLiteral("Cronsage");

// One line on standard error, which the desktop session keeps.
void frmMain::LogLine(const std::string& text) {
    std::string line = text;
    // Each carriage return and line feed becomes a space, so one message stays one line in the
    // log; a pair of them leaves two spaces.
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    // The limit counts bytes before the dots: 300 stay whole, while 301 become the first 300 plus
    // "...".
    if (line.size() > 300) line = line.substr(0, 300) + "...";
    std::cerr << "Cronsage: " << line << std::endl;
}

// The editor's name of the stored language: the language's own spelling
// whatever case it was stored in; empty for a name no program knows.
QString frmMain::LanguageWord(const Settings& stored) {
    if (!stored.language) {
        // A setting that was never stored is no error and is not logged; a stored name that did
        // not parse is.
        if (!stored.storedLanguage.empty())
            LogLine("the stored script language \"" + stored.storedLanguage + "\" is unknown");
        return {};
    }
    const std::string_view name = ScriptLanguageName(*stored.language);
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The order matters: BuildControls creates the widgets that the rest of the constructor uses.
// Nothing is read from the stored settings here; that waits for Load.
frmMain::frmMain(ManagerContext context, QWidget* parent)
    : QMainWindow(parent), context_(std::move(context)) {
    BuildControls(*this);
    ConfigureManagerEngine(ScriptControl1);
    // The runner has this window as its Qt parent and is deleted with it, so no destructor code is
    // needed. Its result comes back through the Finished signal.
    runner_ = new clsServiceControlRunner(context_.seams.controlService, this);
    connect(runner_, &clsServiceControlRunner::Finished, this, &frmMain::ServiceControlFinished);
    // The children are placed by hand in Layout, not by a Qt layout, so the window must see the
    // resizes of its central widget; eventFilter picks them up.
    centralWidget()->installEventFilter(this);
    ConnectCommands();

    // Nothing acts on "stopoperations", so its button stays hidden.
    Button("stop")->setVisible(false);
    for (QAction* entry : {mnuWizard, Button("add"), Button("edit")})
        entry->setEnabled(kWizardAvailable);
    mnuConfig->setEnabled(kWizardAvailable);
    ConnectEditCommands();
    webSite_ = WebSiteAddress(context_.appFolder);
    mnuHalvorn->setVisible(!webSite_.empty());
    runColumns_ = new clsRunColumns(*lstObjects, context_.db, context_.seams.clock,
                                    context_.seams.userSettingsFile, this);
    ApplyServiceButtons(buttons_);
}

// The handlers given to the timer and the queue watch capture this window, so they must stop
// before its members go. After a normal close QueryUnload has already called StopLooking, which
// therefore has to bear a second call.
frmMain::~frmMain() {
    StopLooking();
}

void frmMain::ConnectCommands() {
    for (const QString& key : ToolbarButtonKeys()) {
        if (key.isEmpty()) continue;
        // The key is captured by copy, since the handler outlives the loop and its list of keys.
        connect(Button(key), &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    connect(mnuOperation, &QMenu::aboutToShow, this, [this] {
        // While popupShowing_ is set the entries keep the state they have; refreshing with false
        // here would replace it under the open pop-up. The selection handler below has the same
        // guard.
        if (!popupShowing_) RefreshOperationMenu(false);
    });
    connect(mnuWizard, &QAction::triggered, this, &frmMain::NewOperation);
    connect(mnuConfig, &QAction::triggered, this, &frmMain::EditOperation);
    connect(mnuRemove, &QAction::triggered, this, &frmMain::RemoveOperation);
    connect(mnuDisable, &QAction::triggered, this, &frmMain::ChangeEnabled);
    connect(mnuRunSelected, &QAction::triggered, this, &frmMain::RunSelected);
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuServiceStart, &QAction::triggered, this,
            [this] { ControlService(ServiceCommand::Start); });
    connect(mnuServiceStop, &QAction::triggered, this,
            [this] { ControlService(ServiceCommand::Stop); });
    connect(mnuServicePause, &QAction::triggered, this,
            [this] { ControlService(ServiceCommand::Pause); });
    connect(mnuServiceContinue, &QAction::triggered, this,
            [this] { ControlService(ServiceCommand::Continue); });
    connect(mnuScript, &QMenu::aboutToShow, this, &frmMain::RefreshScriptMenu);
    connect(mnuViewScript, &QAction::triggered, this, &frmMain::ViewScriptCommand);
    connect(mnuUpdate, &QAction::triggered, this, &frmMain::UpdateCommand);
    connect(mnuVBScript, &QAction::triggered, this,
            [this] { SwitchLanguage(QStringLiteral("VBScript")); });
    connect(mnuJavaScript, &QAction::triggered, this,
            [this] { SwitchLanguage(QStringLiteral("JScript")); });
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmMain::RefreshEditMenu);
    connect(mnuDocumentation, &QAction::triggered, this, &frmMain::ShowDocumentation);
    connect(mnuHalvorn, &QAction::triggered, this, &frmMain::ShowWebSite);
    connect(mnuAbout, &QAction::triggered, this, &frmMain::ShowAbout);

    // An item view reports this position relative to its viewport, not to the whole widget with
    // its header, so the viewport must do the mapping to screen coordinates.
    connect(lstObjects, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        lstObjects_MouseDown(kRightButton, lstObjects->viewport()->mapToGlobal(at));
    });
    connect(lstObjects, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int column) {
                if (column == clsRunColumns::kLastResultColumn)
                    ShowHistory();
                else
                    lstObjects_DblClick();
            });
    connect(mnuHistory, &QAction::triggered, this, &frmMain::ShowHistory);
    // Shift+F10 and the Menu key open the list's pop-up at the selected row.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        // With Qt::WidgetShortcut the keys work only while the list itself has the focus, so they
        // stay free for the editor.
        auto* popup = new QShortcut(keys, lstObjects, nullptr, nullptr, Qt::WidgetShortcut);
        connect(popup, &QShortcut::activated, this, [this] {
            // With no current row there is nothing to point at, and the pop-up opens 8 pixels
            // inside the top left corner of the list.
            QTreeWidgetItem* item = lstObjects->currentItem();
            const QRect row = item ? lstObjects->visualItemRect(item) : QRect();
            lstObjects_MouseDown(kRightButton,
                                 lstObjects->viewport()->mapToGlobal(
                                     item ? row.bottomLeft() + QPoint(8, 0) : QPoint(8, 8)));
        });
    }
    connect(cmdScriptFault, &QPushButton::clicked, this, &frmMain::GoToStoredScriptFault);
    // The menu's commands and their shortcuts follow the selection, so a
    // shortcut never acts on a state shown for an earlier one.
    connect(lstObjects, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!popupShowing_) RefreshOperationMenu(false);
    });
    connect(hSizer, &SizerBar::Moved, this, &frmMain::hSizer_MouseMove);
    connect(CodeEdit1, &CodeEdit::Change, this, [this] {
        // The marked line was counted in the text before this change, and an edit can shift it, so
        // the mark is reset at each change.
        CodeEdit1->SetMarkedLine(0);
        UpdateTitle();
    });
}

// ---- Loading, layout and closing ----

void frmMain::Raise() {
    // After QueryUnload has let go of the window it must not come back to the screen.
    if (unloaded_) return;
    // Only the minimized bit is cleared, so a window that was maximized before it was minimized
    // comes back maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    // A box or dialog the window shows stays in front of it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

// The order of steps matters. Waiting reload messages are dropped before anything is read, so one
// that arrives during loading is kept and leads to another reload. The language is set before the
// script text is fetched, because the text is looked up by language.
void frmMain::Load() {
    // What is loaded now is what a waiting reload would load: it has been seen.
    // (A reload that cannot be dropped is merely done once more.)
    static_cast<void>(context_.db.dbQuery("DELETE FROM MessageQueue WHERE MessageTo = ? AND "
                                          "lower(trim(MessageText)) = ?",
                                          {kManagerReceiver, kMessageReload}));
    Timer1.SetInterval(kTickMs);
    // The callbacks are set before Start, so that nothing the watch reports finds an empty
    // handler.
    Timer1.OnTicking = [this] { Timer1_OnTicking(); };
    wake_ = std::make_unique<MessageWake>(context_.db, context_.appFolder, Timer1);
    wake_->OnLook = [this] { DatabaseWritten(); };
    wake_->OnMinute = [this] { ChangeServiceButton(); };
    wake_->OnLog = [](const std::string& line) { LogLine(line); };
    wake_->WatchFile(std::string(kServiceLockFile), [this] { ChangeServiceButton(); });
    wake_->Start();
    // While loading_ is set Layout does not work out the splitter, so resizes caused by restoring
    // the window cannot fix a share from half-restored values.
    loading_ = true;
    const SettingsRead stored = context_.settings.ReadSettings();
    if (!stored.status) LogLine("the settings cannot be read: " + stored.status.message());
    ApplyScriptView(stored.settings.showScript);
    CodeEdit1->SetScriptLanguage(LanguageWord(stored.settings));
    RefreshScriptMenu();
    SetSyntaxColors();
    RestoreWindow(stored.settings.window);
    loading_ = false;
    RefreshOperationList();
    runColumns_->Start();
    RefreshOperationMenu(false);
    CodeEdit1->SetText(QString::fromStdString(
        LoadScriptText(context_.settings, CodeEdit1->ScriptLanguage().toStdString())));
    // Filling the editor is no user edit. Clearing the flag after SetText keeps QueryUnload from
    // asking to save a script nobody touched, and the title is updated after both.
    CodeEdit1->SetModified(false);
    UpdateTitle();
    CheckStoredScript();
    ChangeServiceButton();
}

// The stored rectangle is that of the whole frame, but resize() sets the inside without the frame.
// The outer size is therefore kept in pendingOuterSize_ until event() learns how large the frame
// is.
void frmMain::RestoreWindow(const WindowSettings& window) {
    const QRect stored(TwipsToPixels(window.left), TwipsToPixels(window.top),
                       TwipsToPixels(window.width), TwipsToPixels(window.height));
    const QRect outer = OnScreen(stored);
    // Where the window system places windows itself, only size and state return.
    if (QGuiApplication::platformName() != QLatin1String("wayland")) move(outer.topLeft());
    resize(outer.size());
    pendingOuterSize_ = outer.size();
    // StoreWindowSettings writes 2 for a maximized window and 0 otherwise; any value but 2 opens
    // as a normal window.
    setWindowState(window.state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
    splitterTop_ = window.sizer;
    // The stored splitter is a share of the stored height, also when the
    // window had to shrink onto this screen.
    splitterShare_.reset();
    // The height lost by fitting onto the screen, or 0 when the window kept its height or grew to
    // the minimum. Layout adds it back when it works out the first splitter share.
    restoreShrink_ = std::max(0, PixelsToTwips(stored.height() - outer.height()));
    for (int column = 0; column < kDesignColumns; ++column)
        lstObjects->setColumnWidth(
            column, std::max(0, TwipsToPixels(window.columns[static_cast<std::size_t>(column)])));
    runColumns_->RestoreWidths();
}

void frmMain::StoreWindowSettings() {
    clsDBSettings& settings = context_.settings;
    // A language name that does not parse stores nothing, and the earlier setting stays.
    if (const auto language = ParseScriptLanguage(CodeEdit1->ScriptLanguage().toStdString()))
        if (const DbStatus kept = settings.Set(kLanguageSetting, *language); !kept)
            LogLine("the language cannot be stored: " + kept.message());
    // The width and height that title bar and borders add. The size stored is the outer one, the
    // counterpart of what RestoreWindow and event() undo.
    const QSize frame = frameGeometry().size() - geometry().size();
    // A maximized or minimized window keeps the size it returns to.
    const QRect outer =
        windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)
            ? QRect(normalGeometry().topLeft() - (geometry().topLeft() - frameGeometry().topLeft()),
                    normalGeometry().size() + frame)
            : frameGeometry();
    // A failure to store is logged and does not stop the closing.
    WindowSettings window;
    window.top = PixelsToTwips(outer.top());
    window.left = PixelsToTwips(outer.left());
    window.height = PixelsToTwips(outer.height());
    window.width = PixelsToTwips(outer.width());
    // Minimized is tested first, so a window closed while minimized opens in normal state next
    // time, even if it had been maximized before.
    window.state = isMinimized() ? 0 : isMaximized() ? 2 : 0;
    window.sizer = splitterTop_;
    for (int column = 0; column < kDesignColumns; ++column)
        window.columns[static_cast<std::size_t>(column)] =
            PixelsToTwips(lstObjects->columnWidth(column));
    if (const DbStatus kept = settings.WriteWindow(window); !kept)
        LogLine("the window's place cannot be stored: " + kept.message());
    runColumns_->StoreWidths();
}

int frmMain::ScaleWidth() const {
    return PixelsToTwips(centralWidget()->width());
}

int frmMain::ScaleHeight() const {
    return PixelsToTwips(centralWidget()->height());
}

bool frmMain::EditorShown() const {
    // Asks for the explicit hidden flag. isVisible() would also be false while the window itself
    // is not shown yet, and the script would then count as switched off.
    return !CodeEdit1->isHidden();
}

void frmMain::SetSplitterTop(int twips) {
    splitterTop_ = twips;
    KeepSplitterShare();
}

void frmMain::KeepSplitterShare() {
    // At height 0 there is no share to compute, and the earlier one stays.
    if (ScaleHeight() > 0) splitterShare_ = double(splitterTop_) / ScaleHeight();
}

// Gives the splitter's top for the present height, from the share if there is one, held between
// two limits. Height 9000 with lines of 240 and console and header of 300 gives lowest 6900 and
// highest 1080, so a share of 0.8, top 7200, becomes 6900.
int frmMain::SplitterForHeight() const {
    const int height = ScaleHeight();
    int top =
        splitterShare_ ? static_cast<int>(std::lround(*splitterShare_ * height)) : splitterTop_;
    // The script keeps some lines and the list a few rows, as far as the
    // window allows; the script view is hidden only by the user's drag.
    const int lines = PixelsToTwips(CodeEdit1->fontMetrics().lineSpacing());
    const int console = PixelsToTwips(txtDebug->sizeHint().height());
    const int lowest = height - 60 - console - 180 - 6 * lines - 20 - kSplitterHeight;
    const int highest = 60 + PixelsToTwips(lstObjects->header()->sizeHint().height()) + 3 * lines;
    top = std::min(top, lowest);
    // The upper limit is applied last, so in a low window the list's rows win over the script's
    // lines: at height 2000 with the same fonts lowest is -100 and the result 1080. The inner min
    // keeps the splitter inside even lower windows.
    return std::max(top, std::min(highest, height - kSplitterHeight - 61));
}

// Collects the window's state, lets ComputeLayout decide and applies the answer. No widget is
// touched when the result is not applied.
void frmMain::Layout() {
    LayoutInput in;
    in.minimized = isMinimized();
    in.loading = loading_;
    in.scaleWidth = ScaleWidth();
    in.scaleHeight = ScaleHeight();
    in.toolbarHeight = 0; // Qt keeps the toolbar outside the central widget
    in.editorVisible = EditorShown();
    in.listVisible = !lstObjects->isHidden();
    // A new size keeps the splitter's share of the height (a drag sets it).
    if (!dragging_ && in.editorVisible && !in.minimized && !in.loading && in.scaleHeight > 0) {
        // First layout after a restore: the stored top belongs to the stored height. With top
        // 6000, a present height of 7000 and 1500 lost, the share is 6000 / 8500, about 0.706, and
        // the new top 4941 before the limits.
        if (!splitterShare_)
            splitterShare_ = double(splitterTop_) / (in.scaleHeight + restoreShrink_);
        splitterTop_ = SplitterForHeight();
    }
    in.splitterTop = splitterTop_;
    in.splitterHeight = kSplitterHeight;
    in.consoleHeight = PixelsToTwips(txtDebug->sizeHint().height());
    const LayoutResult out = ComputeLayout(in);
    if (!out.applied) return;

    // ComputeLayout may have corrected the position, so its value is taken back; otherwise the
    // next drag step would add to a position that is not on the screen.
    splitterTop_ = out.splitterTop;
    lstObjects->setVisible(out.listVisible);
    // The editor and its console are only ever hidden here; making them visible again is left to
    // other code.
    if (!out.editorVisible && in.editorVisible) {
        CodeEdit1->setVisible(false);
        txtDebug->setVisible(false);
    }
    hSizer->setVisible(out.splitterVisible);
    // Splitter, editor and console have a rectangle only when they take part in this layout; the
    // list has one each time.
    if (out.splitter) hSizer->setGeometry(Pixels(*out.splitter));
    lstObjects->setGeometry(Pixels(out.list));
    if (out.editor) CodeEdit1->setGeometry(Pixels(*out.editor));
    if (out.console) txtDebug->setGeometry(Pixels(*out.console));
}

// The first move with the left button only starts the drag and turns the bar grey; its distance is
// not used. Later moves add their distance to splitterTop_. A move without the button ends the
// drag.
void frmMain::hSizer_MouseMove(Qt::MouseButtons buttons, int yPixels) {
    if (buttons & Qt::LeftButton) {
        if (!dragging_) {
            dragging_ = true;
            hSizer->SetColor(QColor(128, 128, 128));
            return;
        }
        splitterTop_ += PixelsToTwips(yPixels);
        Layout();
        // The share is taken after Layout, so that it matches the corrected position and a later
        // resize starts from what the user sees.
        KeepSplitterShare();
        centralWidget()->repaint();
        return;
    }
    // dragging_ is still set during this last Layout. Cleared earlier, it would let
    // SplitterForHeight pull the dragged position back inside its limits.
    Layout();
    if (dragging_) KeepSplitterShare();
    dragging_ = false;
    hSizer->SetColor(palette().color(QPalette::Button));
}

// Returns true when the window may close and false when it must stay. Nothing is torn down before
// the last question, so a refusal leaves the window fully usable.
bool frmMain::QueryUnload() {
    if (unloaded_) return true;
    bool declined = false;
    if (CodeEdit1->Modified()) {
        const int answer = MsgBox("Changes to the script have not been saved, do you want to save?",
                                  kTitle.toStdString(), vbYesNoCancel, vbQuestion);
        if (answer == vbCancel) return false;
        declined = answer == vbNo;
        // Yes stores only what compiles: the fault is shown and the window
        // stays, to mend it or to close again without saving.
        if (answer == vbYes && !UpdateScriptCode()) return false;
    }
    // After No the stored script stays as it was. In all other cases, an unmodified script
    // included, the text is stored, and an empty answer means success.
    if (!declined) {
        const std::string why = StoreScriptText(context_.db, context_.settings,
                                                CodeEdit1->ScriptLanguage().toStdString(),
                                                CodeEdit1->Text().toStdString());
        // Unsaved changes are never dropped without the user's word.
        if (!why.empty() && CodeEdit1->Modified() &&
            MsgBox("The script could not be stored: " + why +
                       ".\r\n\r\nClose anyway and lose the changes?",
                   kTitle.toStdString(), vbYesNo | vbDefaultButton2, vbExclamation) != vbYes)
            return false;
    }
    Annotations.Clear();
    CodeEdit1->setVisible(false);
    StoreWindowSettings();
    // Stops the queue watch before unloaded_ is set, so no timer look works on a window that is
    // closing.
    StopLooking();
    unloaded_ = true;
    return true;
}

// Called when the desktop session ends. If questions are allowed, QueryUnload asks as at a normal
// close, and a refusal cancels the end of the session.
void frmMain::CommitData(QSessionManager& session) {
    if (unloaded_) return;
    if (session.allowsInteraction()) {
        const bool closing = QueryUnload();
        // The permission to ask is given back as soon as the questions are over, so that other
        // programs can have their turn.
        session.release();
        if (!closing) {
            session.cancel();
            return;
        }
    } else {
        // Nobody can be asked: keep the script as it is now.
        StoreScriptText(context_.db, context_.settings, CodeEdit1->ScriptLanguage().toStdString(),
                        CodeEdit1->Text().toStdString());
        Annotations.Clear();
        StoreWindowSettings();
        StopLooking();
        unloaded_ = true;
    }
    // unloaded_ is set by now, so closeEvent accepts without asking or storing a second time.
    close();
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (unloaded_ || QueryUnload())
        event->accept();
    else
        event->ignore();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        mnuEdit->menuAction()->setVisible(EditorShown());
        // Only an empty console changes: the hint shown stays shown.
        if (txtDebug->text().isEmpty()) SetDebugPreview();
    } else if (event->type() == QEvent::WindowStateChange) {
        // A change of state need not resize the central widget, so Layout is called here as well
        // as from eventFilter.
        Layout();
    }
}

bool frmMain::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // Messages that came while the window was hidden.
    if (event->type() == QEvent::Show && wake_)
        QMetaObject::invokeMethod(this, &frmMain::LookAtQueue, Qt::QueuedConnection);
    // The stored size is the frame's; once the window system tells the
    // frame's size, the inside shrinks by it, so the window keeps its size
    // from one session to the next.
    if (pendingOuterSize_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                              event->type() == QEvent::Show)) {
        // Until the window system has drawn the frame, both sizes are equal and the difference is
        // 0; the pending size then waits for a later event. An outer size of 800 by 600 with a
        // frame of 8 by 30 gives an inside of 792 by 570.
        const QSize frame = frameGeometry().size() - geometry().size();
        if (frame.width() > 0 || frame.height() > 0) {
            const QSize outer = *pendingOuterSize_;
            // Cleared before resize(), which can send a Resize event back into this method; the
            // frame would otherwise be handled twice.
            pendingOuterSize_.reset();
            if (windowState() == Qt::WindowNoState) resize(outer - frame);
        }
    }
    return handled;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) Layout();
    // Returning true ends the event here, and the console does not get it.
    if (watched == txtDebug && txtDebug_Event(event)) return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---- Help ----

void frmMain::ShowDocumentation() {
    // An address that starts with a slash is a local path and gets the clipboard as a second way
    // to reach the pages; others open as a web site.
    const std::string address = DocumentationAddress(context_.appFolder, webSite_);
    // The local pages can be read without a browser: say where they are.
    if (address.starts_with('/')) {
        OpenHelpPages(context_.seams.openUrl, address,
                      [](const QString& path) { QGuiApplication::clipboard()->setText(path); });
        return;
    }
    OpenWebsite(context_.seams.openUrl, address, false);
}

void frmMain::ShowWebSite() {
    if (!webSite_.empty()) OpenWebsite(context_.seams.openUrl, webSite_, false);
}

void frmMain::ShowAbout() {
    // The box lives on the stack, which works because exec() returns only once it is closed.
    frmAbout box(webSite_, context_.seams.openUrl, this, context_.appFolder);
    box.exec();
}

} // namespace cronsage
