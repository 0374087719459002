#include "manager/frmMain.h"

#include "manager/editor/CodeEdit.h"
#include "manager/help/frmAbout.h"
#include "manager/history/clsRunColumns.h"
#include "manager/history/frmHistory.h"
#include "manager/modEngine.h"
#include "manager/modIcons.h"
#include "manager/modLayout.h"
#include "manager/modManager.h"
#include "manager/modManagerMessage.h"
#include "manager/wizard/frmWizard.h"
#include "operations/modOperationStore.h"
#include "operations/modScript.h"
#include "operations/modScriptStore.h"
#include "shared/MessageVocabulary.h"
#include "shared/MessageWake.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modCommon.h"
#include "shared/modConfig.h"
#include "shared/modErrorBox.h"
#include "shared/modMessageBox.h"
#include "shared/modRunHistory.h"
#include "shared/modServiceControl.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <iostream>

namespace cronsage {

namespace {

constexpr int kTickMs = 250;
constexpr int kEnabledColumn = 1;
constexpr int kEnabledRole = Qt::UserRole + 1; // the stored Enabled, as a bool
constexpr int kDesignColumns = 5;    // the rest are the run columns
constexpr int kSplitterHeight = 100; // twips
const QString kTitle = QStringLiteral("Cronsage");
const QString kModifiedTitle = QStringLiteral("Cronsage*");
constexpr const char* kUnknownProcedure = "N/A or Unknown";
constexpr std::int32_t kParseErrorNumber = kAnnotationErrorNumber;
// A literal's view, so its text ends in a null.
constexpr const char* kParseErrorDescription = kAnnotationErrorDescription.data();
// The smallest window a stored layout can restore to.
constexpr QSize kMinimumWindow(320, 240);

// A row of the list, sorted by any column: texts as the user's language
// orders them, Enabled by its state. Next Run and Last Run are written
// year first, so their texts sort by time.
class OperationItem final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == kEnabledColumn)
            return data(column, kEnabledRole).toBool() < other.data(column, kEnabledRole).toBool();
        return QString::localeAwareCompare(text(column), other.text(column)) < 0;
    }
};

// One line on standard error, which the desktop session keeps.
void LogLine(const std::string& text) {
    std::string line = text;
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (line.size() > 300) line = line.substr(0, 300) + "...";
    std::cerr << "Cronsage: " << line << std::endl;
}

// The editor's name of the stored language: the language's own spelling
// whatever case it was stored in; empty for a name no program knows.
QString LanguageWord(const Settings& stored) {
    if (!stored.language) {
        if (!stored.storedLanguage.empty())
            LogLine("the stored script language \"" + stored.storedLanguage + "\" is unknown");
        return {};
    }
    const std::string_view name = ScriptLanguageName(*stored.language);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QRect Pixels(const TwipsRect& twips) {
    return QRect(TwipsToPixels(twips.left), TwipsToPixels(twips.top),
                 std::max(0, TwipsToPixels(twips.width)), std::max(0, TwipsToPixels(twips.height)));
}

// The colours of each language's syntax classes 1 to 7.
struct SyntaxColors {
    const char* language;
    std::array<const char*, 7> colors;
};
constexpr SyntaxColors kSyntaxColors[] = {
    // Annotations in purple: red would read as a fault.
    {"VBScript", {"7B2FBE", "008000", "202020", "808080", "800000", "000080", "000000"}},
    {"JScript", {"7B2FBE", "008000", "800000", "808080", "000080", "000000", "000000"}},
};

// A rectangle moved and shrunk onto the screen it mostly lies on (else the
// primary one), never smaller than the minimum window.
QRect OnScreen(QRect rect) {
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return rect;
    const QRect avail = screen->availableGeometry();
    QSize size = rect.size().expandedTo(kMinimumWindow).boundedTo(avail.size());
    const int left = std::clamp(rect.left(), avail.left(), avail.right() - size.width() + 1);
    const int top = std::clamp(rect.top(), avail.top(), avail.bottom() - size.height() + 1);
    return QRect(QPoint(left, top), size);
}

} // namespace

frmMain::frmMain(ManagerContext context, QWidget* parent)
    : QMainWindow(parent), context_(std::move(context)) {
    BuildControls(*this);
    ConfigureManagerEngine(ScriptControl1);
    runner_ = new clsServiceControlRunner(context_.seams.controlService, this);
    connect(runner_, &clsServiceControlRunner::Finished, this, &frmMain::ServiceControlFinished);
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
    SetMainWindow(this);
}

frmMain::~frmMain() {
    StopLooking();
    if (GetCodeEditor() == CodeEdit1) SetMainWindow(nullptr);
}

void frmMain::ConnectCommands() {
    for (const QString& key : ToolbarButtonKeys()) {
        if (key.isEmpty()) continue;
        connect(Button(key), &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    connect(mnuOperation, &QMenu::aboutToShow, this, [this] {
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

    connect(lstObjects, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        lstObjects_MouseDown(2, lstObjects->viewport()->mapToGlobal(at));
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
        auto* popup = new QShortcut(keys, lstObjects, nullptr, nullptr, Qt::WidgetShortcut);
        connect(popup, &QShortcut::activated, this, [this] {
            QTreeWidgetItem* item = lstObjects->currentItem();
            const QRect row = item ? lstObjects->visualItemRect(item) : QRect();
            lstObjects_MouseDown(2, lstObjects->viewport()->mapToGlobal(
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
        CodeEdit1->SetMarkedLine(0);
        UpdateTitle();
    });
}

// ---- Loading, layout and closing ----

void frmMain::Load() {
    // What is loaded now is what a waiting reload would load: it has been seen.
    // (A reload that cannot be dropped is merely done once more.)
    static_cast<void>(context_.db.dbQuery("DELETE FROM MessageQueue WHERE MessageTo = ? AND "
                                          "lower(trim(MessageText)) = ?",
                                          {kManagerReceiver, kMessageReload}));
    Timer1.SetInterval(kTickMs);
    Timer1.OnTicking = [this] { Timer1_OnTicking(); };
    wake_ = std::make_unique<MessageWake>(context_.db, context_.appFolder, Timer1);
    wake_->OnLook = [this] {
        LookAtQueue();
        runColumns_->RefreshIfRunsChanged();
    };
    wake_->OnMinute = [this] { ChangeServiceButton(); };
    wake_->OnLog = [](const std::string& line) { LogLine(line); };
    wake_->WatchFile(std::string(kServiceLockFile), [this] { ChangeServiceButton(); });
    wake_->Start();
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
    CodeEdit1->SetModified(false);
    UpdateTitle();
    CheckStoredScript();
    ChangeServiceButton();
}

void frmMain::RestoreWindow(const WindowSettings& window) {
    const QRect stored(TwipsToPixels(window.left), TwipsToPixels(window.top),
                       TwipsToPixels(window.width), TwipsToPixels(window.height));
    const QRect outer = OnScreen(stored);
    // Where the window system places windows itself, only size and state return.
    if (QGuiApplication::platformName() != QLatin1String("wayland")) move(outer.topLeft());
    resize(outer.size());
    pendingOuterSize_ = outer.size();
    setWindowState(window.state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
    splitterTop_ = window.sizer;
    // The stored splitter is a share of the stored height, also when the
    // window had to shrink onto this screen.
    splitterShare_.reset();
    restoreShrink_ = std::max(0, PixelsToTwips(stored.height() - outer.height()));
    for (int column = 0; column < kDesignColumns; ++column)
        lstObjects->setColumnWidth(
            column, std::max(0, TwipsToPixels(window.columns[static_cast<std::size_t>(column)])));
    runColumns_->RestoreWidths();
}

void frmMain::StoreWindowSettings() {
    clsDBSettings& settings = context_.settings;
    if (const auto language = ParseScriptLanguage(CodeEdit1->ScriptLanguage().toStdString()))
        if (const DbStatus kept = settings.Set(kLanguageSetting, *language); !kept)
            LogLine("the language cannot be stored: " + kept.message());
    const QSize frame = frameGeometry().size() - geometry().size();
    // A maximized or minimized window keeps the size it returns to.
    const QRect outer =
        windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)
            ? QRect(normalGeometry().topLeft() - (geometry().topLeft() - frameGeometry().topLeft()),
                    normalGeometry().size() + frame)
            : frameGeometry();
    WindowSettings window;
    window.top = PixelsToTwips(outer.top());
    window.left = PixelsToTwips(outer.left());
    window.height = PixelsToTwips(outer.height());
    window.width = PixelsToTwips(outer.width());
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
    return !CodeEdit1->isHidden();
}

void frmMain::SetSplitterTop(int twips) {
    splitterTop_ = twips;
    KeepSplitterShare();
}

void frmMain::KeepSplitterShare() {
    if (ScaleHeight() > 0) splitterShare_ = double(splitterTop_) / ScaleHeight();
}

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
    return std::max(top, std::min(highest, height - kSplitterHeight - 61));
}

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
        if (!splitterShare_)
            splitterShare_ = double(splitterTop_) / (in.scaleHeight + restoreShrink_);
        splitterTop_ = SplitterForHeight();
    }
    in.splitterTop = splitterTop_;
    in.splitterHeight = kSplitterHeight;
    in.consoleHeight = PixelsToTwips(txtDebug->sizeHint().height());
    const LayoutResult out = ComputeLayout(in);
    if (!out.applied) return;

    splitterTop_ = out.splitterTop;
    lstObjects->setVisible(out.listVisible);
    if (!out.editorVisible && in.editorVisible) {
        CodeEdit1->setVisible(false);
        txtDebug->setVisible(false);
    }
    hSizer->setVisible(out.splitterVisible);
    if (out.splitter) hSizer->setGeometry(Pixels(*out.splitter));
    lstObjects->setGeometry(Pixels(out.list));
    if (out.editor) CodeEdit1->setGeometry(Pixels(*out.editor));
    if (out.console) txtDebug->setGeometry(Pixels(*out.console));
}

void frmMain::hSizer_MouseMove(Qt::MouseButtons buttons, int yPixels) {
    if (buttons & Qt::LeftButton) {
        if (!dragging_) {
            dragging_ = true;
            hSizer->SetColor(QColor(128, 128, 128));
            return;
        }
        splitterTop_ += PixelsToTwips(yPixels);
        Layout();
        KeepSplitterShare();
        centralWidget()->repaint();
        return;
    }
    Layout();
    if (dragging_) KeepSplitterShare();
    dragging_ = false;
    hSizer->SetColor(palette().color(QPalette::Button));
}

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
    ClearScriptInfo();
    CodeEdit1->setVisible(false);
    StoreWindowSettings();
    StopLooking();
    unloaded_ = true;
    return true;
}

void frmMain::CommitData(QSessionManager& session) {
    if (unloaded_) return;
    if (session.allowsInteraction()) {
        const bool closing = QueryUnload();
        session.release();
        if (!closing) {
            session.cancel();
            return;
        }
    } else {
        // Nobody can be asked: keep the script as it is now.
        StoreScriptText(context_.db, context_.settings, CodeEdit1->ScriptLanguage().toStdString(),
                        CodeEdit1->Text().toStdString());
        ClearScriptInfo();
        StoreWindowSettings();
        StopLooking();
        unloaded_ = true;
    }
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
        const QSize frame = frameGeometry().size() - geometry().size();
        if (frame.width() > 0 || frame.height() > 0) {
            const QSize outer = *pendingOuterSize_;
            pendingOuterSize_.reset();
            if (windowState() == Qt::WindowNoState) resize(outer - frame);
        }
    }
    return handled;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) Layout();
    if (watched == txtDebug && txtDebug_Event(event)) return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---- The operation list ----

void frmMain::RefreshOperationList() {
    const int remembered = SelectedIndex();
    lstObjects->clear();
    const OperationListRead read = ReadOperationList(context_.db);
    if (!read.error.empty())
        MsgBox("The operations cannot be read: " + read.error + ".", kTitle.toStdString(), vbOKOnly,
               vbExclamation);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(read.rows.size()));
    const QIcon icon = ItemIcon();
    const QBrush disabledText = lstObjects->palette().brush(QPalette::Disabled, QPalette::Text);
    // Every cell is filled before the items enter the list: a cell set
    // afterwards costs a change notice each.
    runColumns_->SetRows(read.rows);
    const auto runTexts = runColumns_->TextsOf(read.rows);
    for (size_t i = 0; i < read.rows.size(); ++i) {
        const OperationListRow& row = read.rows[i];
        const bool enabled = row.enabled == "True";
        auto* item = new OperationItem(QStringList{
            QString::fromStdString(row.name), QString(), QString::fromStdString(row.procedure),
            QString::fromStdString(row.type), QString::fromStdString(row.schedule), runTexts[i][0],
            runTexts[i][1], runTexts[i][2]});
        item->setIcon(0, icon);
        item->setData(0, Qt::UserRole, qlonglong{row.id});
        // Enabled as a check mark the list shows but does not take clicks on.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        item->setCheckState(kEnabledColumn, enabled ? Qt::Checked : Qt::Unchecked);
        item->setData(kEnabledColumn, kEnabledRole, enabled);
        item->setToolTip(kEnabledColumn,
                         enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
        // A cut cell shows its whole text on hover.
        for (int column : {0, 2, 3, 4})
            item->setToolTip(column, item->text(column));
        if (!enabled)
            for (int column = 0; column < lstObjects->columnCount(); ++column)
                item->setForeground(column, disabledText);
        runColumns_->DecorateResult(*item);
        items.append(item);
    }
    lstObjects->addTopLevelItems(items);
    SelectIndex(std::min(remembered, lstObjects->topLevelItemCount()));
}

void frmMain::RefreshRunColumns() {
    runColumns_->Refresh();
}

void frmMain::ShowHistory() {
    const auto selected = lstObjects->selectedItems();
    if (selected.isEmpty()) {
        MsgBox("Please select an operation to see its runs.", "Operation History", vbOKOnly,
               vbInformation);
        return;
    }
    frmHistory box(context_.db, selected.front()->data(0, Qt::UserRole).toLongLong(),
                   selected.front()->text(0).toStdString(), QTimeZone::systemTimeZone(), this);
    box.exec();
}

int frmMain::SelectedIndex() const {
    const auto selected = lstObjects->selectedItems();
    if (selected.isEmpty()) return 0;
    return lstObjects->indexOfTopLevelItem(selected.front()) + 1;
}

std::optional<std::int64_t> frmMain::SelectedTag() const {
    const auto selected = lstObjects->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return selected.front()->data(0, Qt::UserRole).toLongLong();
}

void frmMain::SelectIndex(int index) {
    if (index <= 0 || index > lstObjects->topLevelItemCount()) {
        lstObjects->clearSelection();
        return;
    }
    QTreeWidgetItem* item = lstObjects->topLevelItem(index - 1);
    lstObjects->setCurrentItem(item);
    item->setSelected(true);
    lstObjects->scrollToItem(item);
}

void frmMain::lstObjects_MouseDown(int button, const QPoint& globalAt) {
    if (button != 2) return;
    RefreshOperationMenu(true);
    popupShowing_ = true;
    context_.seams.popupMenu(*mnuOperation, globalAt);
    popupShowing_ = false;
    mnuDash2->setVisible(true);
    mnuExit->setVisible(true);
    RefreshOperationMenu(false);
}

void frmMain::lstObjects_DblClick() {
    if (SelectedIndex() > 0) EditOperation();
}

void frmMain::NewOperation() {
    RunNewOperationWizard(
        context_.db, [this](std::string_view text) { SendMessage(text); }, this);
    // Finished or cancelled, the list shows what is stored now.
    RefreshOperationList();
}

void frmMain::EditOperation() {
    const auto tag = SelectedTag();
    if (!tag) {
        MsgBox("Please select an operation to edit.", "Edit Operation", vbOKOnly, vbInformation);
        return;
    }
    RunEditOperationWizard(
        context_.db, [this](std::string_view text) { SendMessage(text); }, *tag, this);
    RefreshOperationList();
}

// ---- Service control, commands and status ----

void frmMain::Toolbar1_ButtonClick(const QString& key) {
    if (key == QLatin1String("servicestart"))
        ControlService(ServiceCommand::Start);
    else if (key == QLatin1String("servicestop"))
        ControlService(ServiceCommand::Stop);
    else if (key == QLatin1String("servicepause"))
        ControlService(buttons_.paused ? ServiceCommand::Continue : ServiceCommand::Pause);
    else if (key == QLatin1String("add"))
        NewOperation();
    else if (key == QLatin1String("edit"))
        EditOperation();
    else if (key == QLatin1String("delete"))
        RemoveOperation();
    else if (key == QLatin1String("runselected"))
        RunSelected();
    else if (key == QLatin1String("stop"))
        StopOperation();
    else if (key == QLatin1String("save"))
        UpdateCommand();
}

void frmMain::ControlService(ServiceCommand command) {
    if (!runner_->Run(command)) return;
    // One request at a time; the buttons come back with its outcome.
    SetServiceCommandsEnabled(false);
}

void frmMain::SetServiceCommandsEnabled(bool enabled) {
    for (const char* key : {"servicestart", "servicestop", "servicepause"})
        Button(key)->setEnabled(enabled);
    mnuServiceStart->setEnabled(enabled && buttons_.start);
    mnuServiceStop->setEnabled(enabled && (buttons_.stop || buttons_.paused));
    mnuServicePause->setEnabled(enabled && buttons_.stop);
    mnuServiceContinue->setEnabled(enabled && buttons_.paused);
}

bool frmMain::ServiceControlBusy() const {
    return runner_->Busy();
}

void frmMain::ServiceControlFinished(ServiceCommand command, bool ok, const QString& description) {
    // The service also reports its pause; the window need not wait for that.
    if (ok && command == ServiceCommand::Pause)
        buttons_ = ApplyServiceStatus(buttons_, "paused");
    else if (ok && command == ServiceCommand::Continue)
        buttons_ = ApplyServiceStatus(buttons_, "resumed");
    // A start or stop that ended is looked at again: the lock file's last
    // change may have come before the lock was let go.
    ApplyServiceButtons(cronsage::ChangeServiceButton(buttons_, context_.seams.serviceRunning()));
    SetServiceCommandsEnabled(true);
    if (!ok) MsgBox(description.toStdString(), kTitle.toStdString(), vbOKOnly, vbExclamation);
}

void frmMain::Timer1_OnTicking() {
    ChangeServiceButton();
    UpdateTitle();
    LookAtQueue();
}

void frmMain::LookAtQueue() {
    // Hidden, the messages wait for the window (Load shows no box).
    if (!isVisible()) return;
    if (!context_.settings.MessageWaiting(kManagerReceiver)) return;
    for (const std::string& text : context_.settings.MessageQueue(kManagerReceiver, -1))
        HandleMessage(text);
}

void frmMain::UpdateTitle() {
    const bool modified = CodeEdit1->Modified();
    if (modified && windowTitle() != kModifiedTitle)
        setWindowTitle(kModifiedTitle);
    else if (!modified && windowTitle() != kTitle)
        setWindowTitle(kTitle);
}

void frmMain::StopLooking() {
    if (wake_) wake_->Stop();
    Timer1.SetEnabled(false);
}

void frmMain::ChangeServiceButton() {
    ApplyServiceButtons(cronsage::ChangeServiceButton(buttons_, context_.seams.serviceRunning()));
}

void frmMain::ApplyServiceButtons(ServiceButtons buttons) {
    buttons_ = buttons;
    Button("servicestart")->setVisible(buttons.start);
    Button("servicestop")->setVisible(buttons.stop);
    // The pause button pauses a running service and continues a paused one.
    QAction* pause = Button("servicepause");
    pause->setVisible(buttons.stop || buttons.paused);
    pause->setCheckable(true);
    pause->setChecked(buttons.paused);
    pause->setToolTip(buttons.paused
                          ? QStringLiteral("Continue the Cronsage Service (it is paused)")
                          : QStringLiteral("Pause the Cronsage Service"));
    if (!runner_->Busy()) SetServiceCommandsEnabled(true);
}

void frmMain::HandleMessage(const std::string& text) {
    const ManagerMessage message = ReadManagerMessage(text);
    switch (message.kind) {
    case ManagerMessage::Kind::Error:
        // The run is in the history before the service reports it.
        RefreshRunColumns();
        if (!isActiveWindow() && context_.seams.notify && message.report.number != 0)
            context_.seams.notify("Cronsage: " + message.report.proc + " failed",
                                  ErrorBoxText(message.report));
        ShowScriptError(message.report);
        break;
    case ManagerMessage::Kind::Status:
        ApplyServiceButtons(ApplyServiceStatus(buttons_, message.argument));
        break;
    case ManagerMessage::Kind::MalformedError:
        LogLine("ignored " + message.problem + ": \"" + text + "\"");
        break;
    case ManagerMessage::Kind::Reload:
        ReloadReplacedData();
        break;
    case ManagerMessage::Kind::Ignored:
        break;
    }
}

void frmMain::ReloadReplacedData() {
    RefreshOperationList();
    RefreshRunColumns();
    // Edits not yet stored are the user's: they stay unless the user lets
    // the restored script replace them.
    if (CodeEdit1->Modified() &&
        MsgBox("The data was restored or reset by another program.\r\n\r\nLoad the restored "
               "script and lose your changes to the script?",
               kTitle.toStdString(), vbYesNo | vbDefaultButton2, vbQuestion) != vbYes)
        return;
    CodeEdit1->SetScriptLanguage(LanguageWord(context_.settings.ReadSettings().settings));
    CodeEdit1->SetText(QString::fromStdString(
        LoadScriptText(context_.settings, CodeEdit1->ScriptLanguage().toStdString())));
    CodeEdit1->SetModified(false);
    CheckStoredScript();
    RefreshScriptMenu();
    SetSyntaxColors();
}

void frmMain::ShowScriptError(const ErrorReport& error, std::string_view heading) {
    // Negative numbers (raised errors, component results) are errors too.
    if (error.number == 0) return;
    MsgBox(ErrorBoxText(error, heading), kErrorBoxTitle, vbOKOnly, vbCritical);
    MarkFault(error);
}

void frmMain::MarkFault(const ErrorReport& error) {
    if (error.line > 0 && EditorShown()) {
        CodeEdit1->GoToPosition(error.line, error.column);
        CodeEdit1->SetMarkedLine(error.line);
    }
}

void frmMain::SendMessage(std::string_view text) {
    if (!context_.seams.serviceRunning()) return;
    if (const DbStatus posted = context_.settings.Message(kServiceReceiver, text); !posted)
        LogLine("the message " + std::string(text) + " cannot be posted: " + posted.message());
}

void frmMain::RunSelected() {
    UpdateCommand();
    const auto tag = SelectedTag();
    if (!tag) {
        MsgBox("Please select an operation to run.", "Run Operation", vbOKOnly, vbInformation);
        return;
    }
    // One run at a time: a request for a busy operation would only be
    // recorded as skipped.
    if (const RunRequestState state = RunRequestStateOf(context_.db, *tag);
        state != RunRequestState::Free) {
        const std::string name = lstObjects->selectedItems().front()->text(0).toStdString();
        MsgBox("\"" + name + "\"" +
                   (state == RunRequestState::Running
                        ? " is still running. It is not started again until this run ends."
                        : " is already waiting to run. It is not queued a second time."),
               "Run Operation", vbOKOnly, vbInformation);
        return;
    }
    SendMessage(std::string(kVerbStartOperation) + ":" + std::to_string(*tag));
}

void frmMain::StopOperation() {
    SendMessage(kVerbStopOperations);
}

void frmMain::ChangeEnabled() {
    const auto tag = SelectedTag();
    if (!tag) {
        MsgBox("Please select an operation to change its status.", "Enable/Disable Operation",
               vbOKOnly, vbInformation);
        return;
    }
    // The stored state decides, not a caption set for an earlier selection.
    const auto stored = StoredEnabled(context_.db, *tag);
    if (!stored) {
        RefreshOperationList();
        return;
    }
    const std::string why = SetOperationEnabled(context_.db, *tag, !*stored);
    if (!why.empty()) {
        MsgBox("The operation could not be changed: " + why + ".", "Enable/Disable Operation",
               vbOKOnly, vbExclamation);
        return;
    }
    SendMessage(std::string(kVerbUpdateOperation) + ":" + std::to_string(*tag));
    RefreshOperationList();
}

void frmMain::RemoveOperation() {
    const auto tag = SelectedTag();
    if (!tag) {
        MsgBox("Please select an operation to delete.", "Delete Operation", vbOKOnly,
               vbInformation);
        return;
    }
    // The operation goes with its whole history and there is no undo: asked
    // first, No being the default.
    const auto selected = lstObjects->selectedItems();
    const std::string name = selected.isEmpty() ? "" : selected.front()->text(0).toStdString();
    const auto runs = ReadRunHistory(context_.db, *tag).size();
    std::string question = "Delete '" + name + "'";
    if (runs == 1)
        question += " and its recorded run";
    else if (runs > 1)
        question += " and its " + std::to_string(runs) + " recorded runs";
    question += "?\r\n\r\nThis cannot be undone.";
    if (MsgBox(question, "Delete Operation", vbYesNo | vbDefaultButton2, vbQuestion) != vbYes)
        return;
    const std::string why = DeleteOperation(context_.db, *tag);
    if (!why.empty()) {
        MsgBox("The operation could not be deleted: " + why + ".", "Delete Operation", vbOKOnly,
               vbExclamation);
        return;
    }
    SendMessage(std::string(kVerbRemoveOperation) + ":" + std::to_string(*tag));
    RefreshOperationList();
}

void frmMain::RefreshOperationMenu(bool popup) {
    const auto selected = lstObjects->selectedItems();
    const bool any = !selected.isEmpty();
    mnuConfig->setEnabled(any && kWizardAvailable);
    mnuRemove->setEnabled(any);
    mnuDisable->setEnabled(any);
    mnuRunSelected->setEnabled(any);
    mnuHistory->setEnabled(any);
    // The toolbar's commands on the selection follow it too, rather than
    // answering a click with "Please select an operation".
    for (const char* key : {"edit", "delete", "runselected"})
        Button(key)->setEnabled(any && (kWizardAvailable || std::string_view(key) != "edit"));
    if (any) {
        const QVariant enabled = selected.front()->data(kEnabledColumn, kEnabledRole);
        if (enabled.isValid())
            mnuDisable->setText(enabled.toBool() ? QStringLiteral("Disa&ble")
                                                 : QStringLiteral("Ena&ble"));
    }
    mnuDash2->setVisible(!popup);
    mnuExit->setVisible(!popup);
}

// ---- The script ----

std::optional<ErrorReport> frmMain::CheckScriptCode() {
    ClearScriptInfo();
    const std::string language = CodeEdit1->ScriptLanguage().toStdString();
    const std::string code = CodeEdit1->Text().toStdString();
    ScriptControl1.ClearError();
    ScriptControl1.Reset();
    std::optional<ErrorReport> raised;
    if (ScriptControl1.SetLanguage(language) && ScriptControl1.AddCode(code)) {
        if (ParseScript(language, code) == 0) return std::nullopt;
        raised = ErrorReport{kUnknownProcedure,    kParseErrorNumber,     0, 0,
                             kTitle.toStdString(), kParseErrorDescription};
    }
    PumpMessages();
    const ScriptErrorInfo& engine = ScriptControl1.Error();
    if (engine.number != 0)
        raised = ErrorReport{kUnknownProcedure, engine.number, engine.line,
                             engine.column,     engine.source, engine.description};
    ScriptControl1.ClearError();
    if (!raised)
        raised = ErrorReport{kUnknownProcedure,
                             kParseErrorNumber,
                             0,
                             0,
                             kTitle.toStdString(),
                             "The script could not be loaded."};
    return raised;
}

bool frmMain::UpdateScriptCode() {
    const auto fault = CheckScriptCode();
    if (!fault) return true;
    ShowScriptError(*fault, kCompileErrorHeading);
    return false;
}

void frmMain::CheckStoredScript() {
    const auto fault = CheckScriptCode();
    if (fault) ShowScriptError(*fault, kCompileErrorHeading);
    ShowStoredScriptFault(fault);
}

void frmMain::ShowStoredScriptFault(const std::optional<ErrorReport>& fault) {
    storedFault_ = fault;
    barScriptFault->setVisible(fault.has_value());
    if (!fault) return;
    std::string text = "The service runs no operation: the stored " +
                       CodeEdit1->ScriptLanguage().toStdString() + " script does not load";
    if (fault->line > 0) {
        text += " (line " + std::to_string(fault->line);
        if (fault->column > 0) text += ", column " + std::to_string(fault->column);
        text += ")";
    }
    text += ": " + fault->description;
    lblScriptFault->setText(QString::fromStdString(text));
    lblScriptFault->setToolTip(lblScriptFault->text());
    cmdScriptFault->setText(fault->line > 0 ? QStringLiteral("&Go to Line %1").arg(fault->line)
                                            : QStringLiteral("&Show Script"));
}

void frmMain::GoToStoredScriptFault() {
    if (!storedFault_) return;
    if (!EditorShown()) ViewScriptCommand();
    MarkFault(*storedFault_);
    CodeEdit1->setFocus();
}

bool frmMain::StoreScript(const char* title) {
    const std::string language = CodeEdit1->ScriptLanguage().toStdString();
    const std::string text = CodeEdit1->Text().toStdString();
    std::string why =
        StoreScriptText(context_.db, context_.settings, language, text, StoreOver::NotReplaced);
    if (why == kScriptReplaced) {
        // A restore or reset the manager has not shown yet: never stored
        // over without the user's word.
        if (MsgBox("The data was restored or reset by another program since the script was "
                   "loaded.\r\n\r\nStore your script over the restored one?",
                   title, vbYesNo | vbDefaultButton2, vbQuestion) != vbYes)
            return false;
        why = StoreScriptText(context_.db, context_.settings, language, text);
    }
    if (why.empty()) return true;
    MsgBox("The script could not be stored: " + why + ".", title, vbOKOnly, vbExclamation);
    return false;
}

void frmMain::UpdateCommand() {
    if (!UpdateScriptCode()) return;
    if (CodeEdit1->Modified()) {
        if (!StoreScript("Cronsage")) return;
        CodeEdit1->SetModified(false);
        UpdateTitle();
    }
    // What is stored now loads.
    ShowStoredScriptFault(std::nullopt);
    SendMessage(kVerbUpdateScript);
}

void frmMain::SwitchLanguage(const QString& language) {
    if (CodeEdit1->Modified()) {
        // Edits are stored only when they compile, as Update stores them: a
        // stored script that does not load leaves the service nothing to run.
        if (const auto fault = CheckScriptCode()) {
            const std::string from = CodeEdit1->ScriptLanguage().toStdString();
            const int answer = MsgBox(
                ErrorBoxText(*fault, kCompileErrorHeading) + "\r\nYour changes to the " + from +
                    " script are not stored while it does not compile.\r\n\r\nDiscard your "
                    "changes and switch to " +
                    language.toStdString() + "?\r\n(No: keep them and go to the fault to fix it.)",
                kTitle.toStdString(), vbYesNo | vbDefaultButton2, vbExclamation);
            if (answer != vbYes) {
                MarkFault(*fault);
                RefreshScriptMenu();
                return;
            }
        } else if (!StoreScript("Cronsage")) {
            RefreshScriptMenu();
            return;
        }
        CodeEdit1->SetModified(false);
        UpdateTitle();
    }
    const auto chosen = ParseScriptLanguage(language.toStdString());
    if (const DbStatus kept = chosen ? context_.settings.Set(kLanguageSetting, *chosen)
                                     : DbStatus(dbErrNoSuchSetting, "no such language");
        !kept) {
        MsgBox("The language could not be stored: " + kept.message() + ".", kTitle.toStdString(),
               vbOKOnly, vbExclamation);
        RefreshScriptMenu();
        return;
    }
    CodeEdit1->SetScriptLanguage(language);
    CodeEdit1->SetText(
        QString::fromStdString(LoadScriptText(context_.settings, language.toStdString())));
    CodeEdit1->SetModified(false);
    UpdateTitle();
    CheckStoredScript();
    // The service follows the stored language even when the script has a
    // fault: its engine and its argument lists switch together.
    SendMessage(kVerbUpdateScript);
    SendMessage(kVerbUpdateOperations);
    RefreshScriptMenu();
    SetSyntaxColors();
}

void frmMain::ViewScriptCommand() {
    const bool shown = !EditorShown();
    ApplyScriptView(shown);
    if (const DbStatus kept = context_.settings.Set(kShowScriptSetting, shown); !kept)
        LogLine("the script view cannot be stored: " + kept.message());
    if (shown) {
        splitterTop_ = ScaleHeight() / 2;
        splitterShare_ = 0.5;
    }
    Layout();
    mnuEdit->menuAction()->setVisible(EditorShown());
    RefreshScriptMenu();
}

void frmMain::ApplyScriptView(bool shown) {
    CodeEdit1->setVisible(shown);
    txtDebug->setVisible(shown);
    mnuViewScript->setChecked(shown);
    mnuEdit->menuAction()->setVisible(shown);
    ButtonAt(11)->setVisible(shown);
    ButtonAt(12)->setVisible(shown);
}

void frmMain::SetSyntaxColors() {
    const QString language = CodeEdit1->ScriptLanguage();
    for (const SyntaxColors& colors : kSyntaxColors) {
        if (language != QLatin1String(colors.language)) continue;
        for (int index = 1; index <= 7; ++index)
            CodeEdit1->SetSyntaxColor(
                index, QString::fromLatin1(colors.colors[static_cast<std::size_t>(index - 1)]));
    }
}

void frmMain::RefreshScriptMenu() {
    const QString language = CodeEdit1->ScriptLanguage();
    mnuJavaScript->setChecked(language == QLatin1String("JScript"));
    mnuVBScript->setChecked(language == QLatin1String("VBScript"));
    const bool shown = EditorShown();
    mnuViewScript->setChecked(shown);
    mnuUpdate->setEnabled(shown);
    mnuJavaScript->setEnabled(shown);
    mnuVBScript->setEnabled(shown);
}

// ---- Help ----

void frmMain::ShowDocumentation() {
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
    frmAbout box(webSite_, context_.seams.openUrl, this, context_.appFolder);
    box.exec();
}

} // namespace cronsage
