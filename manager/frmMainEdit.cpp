// The main window's Edit menu, the editor's pop-up and the immediate console.
#include "manager/editor/CodeEdit.h"
#include "manager/find/frmFind.h"
#include "manager/frmMain.h"
#include "manager/modConsole.h"
#include "shared/modErrorBox.h"
#include "shared/modMessageBox.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

namespace cronsage {

void frmMain::ConnectEditCommands() {
    connect(mnuUndo, &QAction::triggered, this, [this] { CodeEdit1->Undo(); });
    connect(mnuRedo, &QAction::triggered, this, [this] { CodeEdit1->Redo(); });
    connect(mnuCut, &QAction::triggered, this, &frmMain::EditCut);
    connect(mnuCopy, &QAction::triggered, this, &frmMain::EditCopy);
    connect(mnuPaste, &QAction::triggered, this, &frmMain::EditPaste);
    connect(mnuDelete, &QAction::triggered, this, &frmMain::EditDelete);
    connect(mnuSelectAll, &QAction::triggered, this, &frmMain::EditSelectAll);
    connect(mnuComment, &QAction::triggered, this, [this] { CodeEdit1->CommentLines(true); });
    connect(mnuUncomment, &QAction::triggered, this, [this] { CodeEdit1->CommentLines(false); });
    connect(mnuFind, &QAction::triggered, this, &frmMain::ShowFind);
    connect(CodeEdit1, &CodeEdit::MouseDown, this, [this](int button, int, int x, int y) {
        CodeEdit1_MouseDown(button, CodeEdit1->mapToGlobal(QPoint(x, y)));
    });
    RefreshEditMenu();

    txtDebug->installEventFilter(this);
    connect(txtDebug, &QLineEdit::textChanged, this, &frmMain::txtDebug_Change);
    SetDebugPreview();
}

// ---- The Edit menu ----

void frmMain::RefreshEditMenu() {
    mnuUndo->setEnabled(CodeEdit1->CanUndo());
    mnuRedo->setEnabled(CodeEdit1->CanRedo());
    const bool selection = CodeEdit1->SelLength() > 0;
    mnuCut->setEnabled(selection);
    mnuCopy->setEnabled(selection);
    mnuDelete->setEnabled(selection);
    const QClipboard* clipboard = QGuiApplication::clipboard();
    mnuPaste->setEnabled(clipboard && !clipboard->text().isEmpty());
    mnuSelectAll->setEnabled(!CodeEdit1->document()->isEmpty());
    const bool afterStart = CodeEdit1->SelStart() > 0;
    mnuComment->setEnabled(afterStart);
    mnuUncomment->setEnabled(afterStart);
    mnuFind->setEnabled(EditorShown());
}

void frmMain::EditCopy() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    // Other programs of the desktop expect LF line ends.
    QString text = CodeEdit1->SelText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    clipboard->clear();
    clipboard->setText(text);
}

void frmMain::EditCut() {
    EditCopy();
    CodeEdit1->SetSelText(QString());
}

void frmMain::EditPaste() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    // The caret ends after the inserted text.
    CodeEdit1->SetSelText(clipboard->text());
    CodeEdit1->ensureCursorVisible();
}

void frmMain::EditDelete() {
    // Without a selection one character goes: a line break or a surrogate
    // pair whole, never half of one.
    QTextCursor cursor = CodeEdit1->textCursor();
    cursor.deleteChar();
    CodeEdit1->setTextCursor(cursor);
}

void frmMain::EditSelectAll() {
    CodeEdit1->SetSelStart(0);
    CodeEdit1->SetSelLength(static_cast<int>(CodeEdit1->Text().size()));
}

void frmMain::CodeEdit1_MouseDown(int button, const QPoint& globalAt) {
    if (button != kRightButton) return;
    RefreshEditMenu();
    context_.seams.popupMenu(*mnuEdit, globalAt);
}

void frmMain::ShowFind() {
    // The window searches the editor for as long as it exists.
    if (EditorShown())
        cronsage::ShowFind(this,
                           [editor = QPointer<CodeEdit>(CodeEdit1)] { return editor.data(); });
}

// ---- The immediate console ----

void frmMain::SetDebugPreview() {
    debugGuard_ = true;
    const ConsolePreview step = DebugPreview(txtDebug->text());
    if (step != ConsolePreview::Keep) {
        const bool hint = step == ConsolePreview::ShowHint;
        QPalette colours = txtDebug->palette();
        colours.setColor(QPalette::Text,
                         palette().color(hint ? QPalette::PlaceholderText : QPalette::Text));
        txtDebug->setPalette(colours);
        txtDebug->setText(hint ? kConsoleHint : QString());
        if (hint) txtDebug->setCursorPosition(0);
    }
    debugGuard_ = false;
}

void frmMain::txtDebug_Change() {
    if (!debugGuard_) SetDebugPreview();
}

void frmMain::txtDebug_Click() {
    if (txtDebug->text() == kConsoleHint) txtDebug->setCursorPosition(0);
}

bool frmMain::txtDebug_KeyPress(const QString& typed, int key) {
    // Any key that edits makes the hint give way first; moving keys leave it.
    const bool edits = !typed.isEmpty() || key == Qt::Key_Delete;
    if (!edits) return false;
    if (txtDebug->text() == kConsoleHint) {
        // Nothing to delete on the hint; it stays.
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) return true;
        SetDebugPreview();
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        RunConsoleLine();
        return true;
    }
    if (typed.size() == 1) {
        const int start =
            txtDebug->hasSelectedText() ? txtDebug->selectionStart() : txtDebug->cursorPosition();
        const int length = static_cast<int>(txtDebug->selectedText().size());
        if (const auto line = TypeConsoleMark(txtDebug->text(), start, length, typed.front())) {
            txtDebug->setText(line->text);
            txtDebug->setCursorPosition(line->caret);
            return true;
        }
    }
    return false;
}

bool frmMain::txtDebug_Event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        return txtDebug_KeyPress(key->text(), key->key());
    }
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
        txtDebug_Click();
        return false;
    default:
        return false;
    }
}

void frmMain::RunConsoleLine() {
    // The line runs against the script as it stands in the editor.
    if (!UpdateScriptCode()) return;
    const ConsoleCommand command = ReadConsoleLine(txtDebug->text());
    switch (command.action) {
    case ConsoleAction::Execute:
        ScriptControl1.ExecuteStatement(command.code.toStdString());
        break;
    case ConsoleAction::Evaluate: {
        Variant value;
        if (ScriptControl1.Eval(command.code.toStdString(), value)) {
            if (const auto text = ConsoleValueText(value)) {
                txtDebug->setText(*text);
                // Selected, so that typing a mark starts the next line.
                txtDebug->selectAll();
            }
        }
        break;
    }
    case ConsoleAction::Usage:
        MsgBox(kConsoleUsage.toStdString(), "Cronsage", vbOKOnly);
        break;
    }
    const ScriptErrorInfo& error = ScriptControl1.Error();
    // A fault inside a procedure of the script has its line there, which is
    // marked; one in the console's own line has none, and no column either
    // (it would be read as the script's). Both engines tell the two apart.
    const bool inScript = error.line > 0;
    // A fault of the line itself is no run of a procedure: its own heading.
    if (error.number != 0)
        ShowScriptError({txtDebug->text().toStdString(), error.number, inScript ? error.line : 0,
                         inScript ? error.column : 0, error.source, error.description},
                        inScript ? std::string_view() : kConsoleErrorHeading);
    ScriptControl1.ClearError();
    if (txtDebug->text().isEmpty()) SetDebugPreview();
}

} // namespace cronsage
