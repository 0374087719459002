#pragma once

// The controls of the main window, by the names the rest of the manager uses:
// toolbar, operation list, splitter, script editor, console and the menus.
// Build places them; frmMain gives them their behaviour.

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QLineEdit;
class QMainWindow;
class QMenu;
class QToolBar;
class QTreeWidget;

namespace cronsage {

class CodeEdit;

// The splitter bar between the list and the editor: reports every pointer
// move over it (and the release that ends a drag) with the buttons held.
class SizerBar : public QWidget {
    Q_OBJECT

public:
    explicit SizerBar(QWidget* parent = nullptr);
    void SetColor(const QColor& color);
    QColor Color() const { return color_; }

Q_SIGNALS:
    // y in pixels from the bar's top.
    void Moved(Qt::MouseButtons buttons, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor color_;
};

// Toolbar keys, in button order; "" marks a separator.
inline const std::vector<QString>& ToolbarButtonKeys() {
    static const std::vector<QString> keys{"servicestop",
                                           "servicestart",
                                           "servicepause",
                                           "",
                                           "add",
                                           "edit",
                                           "delete",
                                           "",
                                           "runselected",
                                           "stop",
                                           "",
                                           "save"};
    return keys;
}

// A toolbar button's tooltip: its menu command's name (without the access
// key and the dots), and its shortcut when it has one.
QString CommandToolTip(const QAction& command);

class frmMainControls {
public:
    QToolBar* Toolbar1 = nullptr;
    QTreeWidget* lstObjects = nullptr;
    SizerBar* hSizer = nullptr;
    CodeEdit* CodeEdit1 = nullptr;
    QLineEdit* txtDebug = nullptr;

    // Shown while the stored script does not load: the service then runs no
    // operation. The text says why; the button goes to the faulty line.
    QToolBar* barScriptFault = nullptr;
    QLabel* lblScriptFault = nullptr;
    QPushButton* cmdScriptFault = nullptr;

    // The menus keep the program's own object names, which settings, tests and
    // the help know. Those that do not say what they are: mnuWizard New
    // Operation, mnuConfig Edit Operation, mnuRemove Delete Operation,
    // mnuJavaScript the JScript language, mnuHalvorn Help > Cronsage on the
    // Web; the separators mnuDash6 before Disable, mnuDash237 before Run
    // Operation, mnuDash2 before Exit, mnuDash3 after View Script, mnuDash1
    // before the languages.
    QMenu* mnuOperation = nullptr;
    QAction* mnuWizard = nullptr;
    QAction* mnuConfig = nullptr;
    QAction* mnuRemove = nullptr;
    QAction* mnuDash6 = nullptr;
    QAction* mnuDisable = nullptr;
    QAction* mnuDash237 = nullptr;
    QAction* mnuRunSelected = nullptr;
    QAction* mnuHistory = nullptr;
    QAction* mnuDash2 = nullptr;
    QAction* mnuExit = nullptr;

    // The service of this app folder: each command enabled in the states it
    // applies to (Continue only while paused).
    QMenu* mnuService = nullptr;
    QAction* mnuServiceStart = nullptr;
    QAction* mnuServiceStop = nullptr;
    QAction* mnuServicePause = nullptr;
    QAction* mnuServiceContinue = nullptr;

    QMenu* mnuScript = nullptr;
    QAction* mnuViewScript = nullptr;
    QAction* mnuDash3 = nullptr;
    QAction* mnuUpdate = nullptr;
    QAction* mnuDash1 = nullptr;
    QAction* mnuVBScript = nullptr;
    QAction* mnuJavaScript = nullptr;

    QMenu* mnuEdit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuCut = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* mnuSelectAll = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuComment = nullptr;
    QAction* mnuUncomment = nullptr;
    QAction* mnuFind = nullptr;

    QMenu* mnuHelp = nullptr;
    QAction* mnuDocumentation = nullptr;
    QAction* mnuHalvorn = nullptr;
    QAction* mnuAbout = nullptr;

    // The toolbar button of key; nullptr for an unknown key.
    QAction* Button(const QString& key) const;
    // The toolbar button at a 1-based index, separators counted.
    QAction* ButtonAt(int index) const;
    // The toolbar separator right before key's button; nullptr when none is.
    QAction* SeparatorBefore(const QString& key) const;
    // The menu command a toolbar button stands for (the pause button's while
    // the service runs); nullptr for a button without one.
    QAction* MenuCommand(const QString& key) const;

protected:
    // Creates every control in window (its central widget holds the list,
    // splitter, editor and console, placed by the layout routine).
    void BuildControls(QMainWindow& window);

private:
    std::vector<QAction*> buttons_; // in index order
};

} // namespace cronsage
