/*
 * Creates the main window's widgets, toolbar and menus in one pass, then answers lookups from a
 * toolbar key to its button, the separator before it, or the menu command it stands for. Buttons
 * come from the key order in ToolbarButtonKeys joined with a local table of texts and icons, and
 * land in buttons_, which the position and key lookups read. The menus are built after the
 * toolbar, so the tooltips get a second pass at the end, once the commands exist. BuildControls
 * has to run once before any lookup: earlier they find nothing, and a second run would append to
 * buttons_ again. Widgets and actions belong to their Qt parents, so the stored pointers own
 * nothing.
 */
#include "manager/frmMainControls.h"

#include "manager/editor/CodeEdit.h"
#include "manager/modIcons.h"

#include <QAction>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <utility>

namespace cronsage {

namespace {

// One toolbar button's looks. The image name is separate from the key because they can differ:
// "runselected" shows the "runall" icon.
struct ButtonText {
    const char* key;
    const char* tooltip;
    const char* image;
};

// Row order has no effect, since positions come from ToolbarButtonKeys. Keys must be unique here,
// and each non-empty toolbar key needs a row: without one no button is made and the later 1-based
// positions shift down.
constexpr ButtonText kButtons[] = {
    {"servicestop", "Stop the Cronsage Service", "servicestop"},
    {"servicestart", "Starts the Cronsage Service", "servicestart"},
    {"servicepause", "Pause the Cronsage Service", "servicepause"},
    {"add", "Add Operation", "add"},
    {"edit", "Edit Operation", "edit"},
    {"delete", "Delete Operation", "delete"},
    {"runselected", "Run Only Selected Operations", "runall"},
    {"stop", "Stop All Operations", "stop"},
    {"save", "Update Code", "save"},
};

// The menu owns the returned action. A shortcut set here keeps Qt's default window context, so it
// works wherever the focus is in the active window, and two enabled actions sharing one key would
// be ambiguous and trigger neither.
QAction* Item(QMenu* menu, const char* name, const char* caption,
              const QKeySequence& shortcut = QKeySequence()) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(name));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    return action;
}

QAction* Separator(QMenu* menu, const char* name) {
    QAction* action = menu->addSeparator();
    action->setObjectName(QString::fromUtf8(name));
    return action;
}

} // namespace

// Mouse tracking makes Qt deliver moves with no button held too, so a receiver of Moved must look
// at the buttons to tell a drag from mere hovering.
SizerBar::SizerBar(QWidget* parent) : QWidget(parent), color_(palette().color(QPalette::Button)) {
    setMouseTracking(true);
    setCursor(Qt::SizeVerCursor);
}

void SizerBar::SetColor(const QColor& color) {
    // An unchanged colour schedules no repaint.
    if (color_ == color) return;
    color_ = color;
    update();
}

void SizerBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
}

// While a button is held Qt keeps sending moves to this bar, so y can be negative or larger than
// the bar's height.
void SizerBar::mouseMoveEvent(QMouseEvent* event) {
    Q_EMIT Moved(event->buttons(), qRound(event->position().y()));
}

// On release Qt's buttons() no longer contains the button just let go, so ending a left drag
// reports no buttons; that is how the receiver learns the drag is over.
void SizerBar::mouseReleaseEvent(QMouseEvent* event) {
    Q_EMIT Moved(event->buttons(), qRound(event->position().y()));
}

// Separators are skipped because their object name is empty: without that test an empty key would
// return the first separator.
QAction* frmMainControls::Button(const QString& key) const {
    for (QAction* button : buttons_)
        if (!button->isSeparator() && button->objectName() == key) return button;
    return nullptr;
}

QAction* frmMainControls::ButtonAt(int index) const {
    // The range is checked on the signed index, before the cast: 0 would otherwise wrap to a huge
    // position. With the present keys, 4 is the first separator and 5 is "add".
    if (index < 1 || index > static_cast<int>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(index - 1)];
}

// Starts at the second entry because the first has nothing before it. For "runselected" the entry
// before is a separator and is returned; for "edit" it is the "add" button, so the result is
// nullptr.
QAction* frmMainControls::SeparatorBefore(const QString& key) const {
    for (std::size_t i = 1; i < buttons_.size(); ++i)
        if (!buttons_[i]->isSeparator() && buttons_[i]->objectName() == key)
            return buttons_[i - 1]->isSeparator() ? buttons_[i - 1] : nullptr;
    return nullptr;
}

void frmMainControls::BuildControls(QMainWindow& window) {
    window.setWindowTitle(QStringLiteral("Cronsage"));
    window.setWindowIcon(AppIcon());

    // Toolbar: fixed at the top, outside the central widget.
    Toolbar1 = new QToolBar(QStringLiteral("Toolbar1"), &window);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(16, 16));
    // The toggle action would let the user hide the toolbar from a menu; the window's own context
    // menu, which lists toolbars, is turned off below for the same effect.
    Toolbar1->toggleViewAction()->setVisible(false);
    window.addToolBar(Qt::TopToolBarArea, Toolbar1);
    window.setContextMenuPolicy(Qt::NoContextMenu);
    // Separators go into buttons_ as well, which keeps its positions equal to those in
    // ToolbarButtonKeys.
    for (const QString& key : ToolbarButtonKeys()) {
        if (key.isEmpty()) {
            buttons_.push_back(Toolbar1->addSeparator());
            continue;
        }
        for (const ButtonText& text : kButtons) {
            if (key != QLatin1String(text.key)) continue;
            QAction* button = Toolbar1->addAction(ToolbarIcon(QString::fromUtf8(text.image)),
                                                  QString::fromUtf8(text.tooltip));
            button->setObjectName(key);
            button->setToolTip(QString::fromUtf8(text.tooltip));
            buttons_.push_back(button);
        }
    }

    // The break must come before the fault bar is added, so that the bar gets a row of its own
    // below the buttons.
    window.addToolBarBreak(Qt::TopToolBarArea);
    barScriptFault = new QToolBar(QStringLiteral("barScriptFault"), &window);
    barScriptFault->setObjectName(QStringLiteral("barScriptFault"));
    barScriptFault->setMovable(false);
    barScriptFault->setFloatable(false);
    barScriptFault->toggleViewAction()->setVisible(false);
    auto* faultIcon = new QLabel(barScriptFault);
    const int iconSide = window.style()->pixelMetric(QStyle::PM_SmallIconSize);
    // Passing the pixel ratio keeps the icon sharp on scaled screens: a side of 16 at ratio 2
    // gives a 32-pixel image drawn at size 16.
    faultIcon->setPixmap(window.style()
                             ->standardIcon(QStyle::SP_MessageBoxCritical)
                             .pixmap(QSize(iconSide, iconSide), window.devicePixelRatio()));
    faultIcon->setContentsMargins(4, 0, 4, 0);
    barScriptFault->addWidget(faultIcon);
    lblScriptFault = new QLabel(barScriptFault);
    lblScriptFault->setObjectName(QStringLiteral("lblScriptFault"));
    // Plain text, because a label left to detect the format could take a message containing angle
    // brackets for markup.
    lblScriptFault->setTextFormat(Qt::PlainText);
    // The label takes the spare width, which pushes the button to the right end of the bar.
    lblScriptFault->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    barScriptFault->addWidget(lblScriptFault);
    cmdScriptFault = new QPushButton(barScriptFault);
    cmdScriptFault->setObjectName(QStringLiteral("cmdScriptFault"));
    barScriptFault->addWidget(cmdScriptFault);
    window.addToolBar(Qt::TopToolBarArea, barScriptFault);
    barScriptFault->setVisible(false);

    // The canvas gets no QLayout, so its children stay where they are put by explicit geometry
    // calls.
    auto* canvas = new QWidget(&window);
    canvas->setObjectName(QStringLiteral("canvas"));
    window.setCentralWidget(canvas);

    lstObjects = new QTreeWidget(canvas);
    lstObjects->setObjectName(QStringLiteral("lstObjects"));
    lstObjects->setColumnCount(8);
    lstObjects->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Enabled"),
                                 QStringLiteral("Procedure"), QStringLiteral("Type"),
                                 QStringLiteral("Schedule"), QStringLiteral("Next Run"),
                                 QStringLiteral("Last Run"), QStringLiteral("Last Result")});
    lstObjects->setRootIsDecorated(false);
    lstObjects->setUniformRowHeights(true);
    lstObjects->setItemsExpandable(false);
    lstObjects->setSelectionMode(QAbstractItemView::SingleSelection);
    lstObjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstObjects->setAllColumnsShowFocus(true);
    // With sorting on, the tree widget places rows by the sorted column as they are added or
    // changed, so a row's position is no lasting identity for an operation.
    lstObjects->setSortingEnabled(true);
    lstObjects->sortByColumn(0, Qt::AscendingOrder);
    lstObjects->setIconSize(QSize(16, 16));
    lstObjects->setContextMenuPolicy(Qt::CustomContextMenu);
    // A stretched last section would override the width the user gave to Last Result.
    lstObjects->header()->setStretchLastSection(false);
    lstObjects->header()->setSectionsMovable(false);
    // Name and Schedule share the width left by the rest: Enabled,
    // Procedure and Type fit their content, the run columns keep the width
    // the user gave them. A cut cell shows its text as a tooltip.
    for (int column : {0, 4})
        lstObjects->header()->setSectionResizeMode(column, QHeaderView::Stretch);
    for (int column : {1, 2, 3})
        lstObjects->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);

    hSizer = new SizerBar(canvas);
    hSizer->setObjectName(QStringLiteral("hSizer"));

    CodeEdit1 = new CodeEdit(canvas);
    CodeEdit1->setObjectName(QStringLiteral("CodeEdit1"));

    txtDebug = new QLineEdit(canvas);
    txtDebug->setObjectName(QStringLiteral("txtDebug"));
    QFont console = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // 9.75 points is 13 pixels at 96 dpi (9.75 * 96 / 72), hence the fractional setter.
    console.setPointSizeF(9.75);
    txtDebug->setFont(console);
    QPalette grey = txtDebug->palette();
    // Starts in the hint's colour; SetDebugPreview switches between this and the normal text
    // colour as the hint comes and goes.
    grey.setColor(QPalette::Text, grey.color(QPalette::PlaceholderText));
    txtDebug->setPalette(grey);

    QMenuBar* bar = window.menuBar();
    mnuOperation = bar->addMenu(QStringLiteral("&Operation"));
    mnuOperation->setObjectName(QStringLiteral("mnuOperation"));
    // Each command has one name, which its toolbar button's tooltip repeats.
    mnuWizard =
        Item(mnuOperation, "mnuWizard", "&New Operation...", QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuConfig =
        Item(mnuOperation, "mnuConfig", "&Edit Operation...", QKeySequence(Qt::CTRL | Qt::Key_E));
    // Delete is a window shortcut here, but a focused QLineEdit such as the console claims the key
    // first, so editing there does not reach this command.
    mnuRemove = Item(mnuOperation, "mnuRemove", "&Delete Operation", QKeySequence(Qt::Key_Delete));
    mnuDash6 = Separator(mnuOperation, "mnuDash6");
    mnuDisable = Item(mnuOperation, "mnuDisable", "Disa&ble", QKeySequence(Qt::CTRL | Qt::Key_B));
    mnuDash237 = Separator(mnuOperation, "mnuDash237");
    mnuRunSelected =
        Item(mnuOperation, "mnuRunSelected", "&Run Operation", QKeySequence(Qt::Key_F5));
    mnuHistory = Item(mnuOperation, "mnuHistory", "&History...");
    mnuDash2 = Separator(mnuOperation, "mnuDash2");
    mnuExit = Item(mnuOperation, "mnuExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Access keys are distinct within the menu bar and within each menu: Script has S, so Service
    // uses R. A new entry needs a free letter, or Qt merely cycles between the two.
    mnuService = bar->addMenu(QStringLiteral("Se&rvice"));
    mnuService->setObjectName(QStringLiteral("mnuService"));
    mnuServiceStart = Item(mnuService, "mnuServiceStart", "&Start Service");
    mnuServiceStop = Item(mnuService, "mnuServiceStop", "S&top Service");
    Separator(mnuService, "mnuDash11");
    mnuServicePause = Item(mnuService, "mnuServicePause", "&Pause Service");
    mnuServiceContinue = Item(mnuService, "mnuServiceContinue", "&Continue Service");

    mnuScript = bar->addMenu(QStringLiteral("&Script"));
    mnuScript->setObjectName(QStringLiteral("mnuScript"));
    mnuViewScript =
        Item(mnuScript, "mnuViewScript", "View &Script", QKeySequence(Qt::CTRL | Qt::Key_V));
    // Qt flips the check mark before it emits triggered, so a handler sees the new state.
    mnuViewScript->setCheckable(true);
    mnuDash3 = Separator(mnuScript, "mnuDash3");
    mnuUpdate = Item(mnuScript, "mnuUpdate", "&Update Script", QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuDash1 = Separator(mnuScript, "mnuDash1");
    // No action group ties the two languages together, so a switch has to set both check marks.
    mnuVBScript = Item(mnuScript, "mnuVBScript", "&VBScript");
    mnuVBScript->setCheckable(true);
    mnuVBScript->setChecked(true);
    mnuJavaScript = Item(mnuScript, "mnuJavaScript", "&JScript");
    mnuJavaScript->setCheckable(true);

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuUndo = Item(mnuEdit, "mnuUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo = Item(mnuEdit, "mnuRedo", "&Redo");
    Separator(mnuEdit, "mnuDash8");
    mnuCut = Item(mnuEdit, "mnuCut", "Cu&t");
    mnuCopy = Item(mnuEdit, "mnuCopy", "&Copy");
    mnuPaste = Item(mnuEdit, "mnuPaste", "&Paste");
    Separator(mnuEdit, "mnuDash9");
    mnuSelectAll = Item(mnuEdit, "mnuSelectAll", "Select &All");
    // The editor's own keys, shown in the menu: they belong to the editor
    // (Ctrl+V outside it is View Script), so the menu's copies only show them.
    for (const auto& [item, keys] : {std::pair{mnuRedo, QKeySequence(QKeySequence::Redo)},
                                     {mnuCut, QKeySequence(QKeySequence::Cut)},
                                     {mnuCopy, QKeySequence(QKeySequence::Copy)},
                                     {mnuPaste, QKeySequence(QKeySequence::Paste)},
                                     {mnuSelectAll, QKeySequence(QKeySequence::SelectAll)}}) {
        item->setShortcut(keys);
        // With the default window context Paste and View Script would both claim Ctrl+V, as Item
        // describes.
        item->setShortcutContext(Qt::WidgetShortcut);
    }
    // Shows no key: Delete is already the shortcut of mnuRemove.
    mnuDelete = Item(mnuEdit, "mnuDelete", "De&lete");
    Separator(mnuEdit, "mnuDash2187");
    mnuComment = Item(mnuEdit, "mnuComment", "C&omment");
    mnuUncomment = Item(mnuEdit, "mnuUncomment", "Uncomm&ent");
    Separator(mnuEdit, "mnuDash10");
    mnuFind = Item(mnuEdit, "mnuFind", "&Find or Replace...", QKeySequence(Qt::CTRL | Qt::Key_F));
    // Takes Edit out of the menu bar, yet the menu itself stays usable: CodeEdit1_MouseDown opens
    // it as the editor's pop-up.
    mnuEdit->menuAction()->setVisible(false);

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuDocumentation = Item(mnuHelp, "mnuDocumentation", "&Documentation...");
    mnuHalvorn = Item(mnuHelp, "mnuHalvorn", "Cronsage on the &Web...");
    mnuAbout = Item(mnuHelp, "mnuAbout", "&About...");

    // Runs last because MenuCommand reads the menu members filled in above. "save" changes from
    // "Update Code" to "Update Script (Ctrl+S)", while "stop" has no command and keeps its table
    // text. Button(key) is used unchecked, so a key listed in MenuCommand must also have a row in
    // kButtons.
    for (const QString& key : ToolbarButtonKeys())
        if (QAction* command = MenuCommand(key)) Button(key)->setToolTip(CommandToolTip(*command));
}

// The table is rebuilt on each call from the current members. Separator keys and "stop" match no
// entry.
QAction* frmMainControls::MenuCommand(const QString& key) const {
    const std::pair<const char*, QAction*> commands[] = {{"servicestop", mnuServiceStop},
                                                         {"servicestart", mnuServiceStart},
                                                         {"servicepause", mnuServicePause},
                                                         {"add", mnuWizard},
                                                         {"edit", mnuConfig},
                                                         {"delete", mnuRemove},
                                                         {"runselected", mnuRunSelected},
                                                         {"save", mnuUpdate}};
    for (const auto& [name, command] : commands)
        if (key == QLatin1String(name)) return command;
    return nullptr;
}

QString CommandToolTip(const QAction& command) {
    // The name as the menu shows it, without its access key and dots.
    QString tip = command.iconText();
    if (!command.shortcut().isEmpty())
        tip += QStringLiteral(" (") + command.shortcut().toString(QKeySequence::NativeText) +
               QStringLiteral(")");
    return tip;
}

} // namespace cronsage
