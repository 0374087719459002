/*
 * Puts a search and replace dialog in front of a code editor: it turns its controls into
 * FindOptions, hands these with the editor's text and selection to model_, and carries the answer
 * out on the editor. The buttons go through Command1_Click; a successful search ends in Select and
 * a replacement in ApplyEdit. The last match is not stored here, since the editor's selection
 * holds it and is read again at each press. ShowFind opens the dialog or brings the owner's open
 * one back to the front.
 */
#include "manager/find/frmFind.h"

#include "manager/editor/CodeEdit.h"
#include "shared/modCommon.h"
#include "shared/modMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <string>

namespace cronsage {

namespace {

constexpr int kTwipsPerPixel = 15;

// Whole division; at 96 dots per inch a pixel is 15 twips, so a width of 5610 becomes 374.
constexpr int Px(int twips) {
    return twips / kTwipsPerPixel;
}

// The window's smallest outer size in each layout (twips).
constexpr int kWidth = 5610;
constexpr int kFindHeight = 1830;
constexpr int kReplaceHeight = 2310;

constexpr const char* kNotFound = "No match found.";
constexpr const char* kNotFoundTitle = "Notepad";
constexpr const char* kReplacedTitle = "Replace All";

TextSelection SelectionOf(const CodeEdit& editor) {
    return {editor.SelStart(), editor.SelLength()};
}

} // namespace

frmFind::frmFind(QWidget* owner, EditorSource editor) : QDialog(owner), editor_(std::move(editor)) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find"));
    // A tool window stays above its owner without blocking it.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);

    grid_ = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("Find &What:"), this);
    Text1 = new QLineEdit(this);
    Text1->setMinimumWidth(Px(2865));
    Label1->setBuddy(Text1);
    Label3 = new QLabel(QStringLiteral("Re&place With:"), this);
    Text2 = new QLineEdit(this);
    Text2->setMinimumWidth(Px(2865));
    Label3->setBuddy(Text2);

    Frame1 = new QGroupBox(QStringLiteral("Search"), this);
    Frame1->setMinimumSize(Px(1785), Px(840));
    auto* scope = new QVBoxLayout(Frame1);
    Option1[0] = new QRadioButton(QStringLiteral("A&ll Text"), Frame1);
    Option1[2] = new QRadioButton(QStringLiteral("Selected &Text"), Frame1);
    Option1[0]->setChecked(true);
    scope->addWidget(Option1[0]);
    scope->addWidget(Option1[2]);
    scope->addStretch();

    Label2 = new QLabel(QStringLiteral("&Direction:"), this);
    Combo1 = new QComboBox(this);
    Combo1->setEditable(false);
    Combo1->setMinimumWidth(Px(1215));
    Label2->setBuddy(Combo1);
    Check1[1] = new QCheckBox(QStringLiteral("Match Ca&se"), this);
    Check1[0] = new QCheckBox(QStringLiteral("Find Whole Word &Only"), this);
    Check1[0]->setVisible(false); // no search looks at it

    // The order of the captions is the index Command1_Click switches on: 0 finds, 1 closes, 2
    // replaces, 3 replaces all.
    static const char* const captions[] = {"Find &Next", "&Cancel", "&Replace...", "Replace &All"};
    for (std::size_t i = 0; i < Command1.size(); ++i) {
        Command1[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Command1[i]->setMinimumSize(Px(1230), Px(330));
        connect(Command1[i], &QPushButton::clicked, this,
                [this, i] { Command1_Click(static_cast<int>(i)); });
    }
    Command1[0]->setDefault(true);

    auto* direction = new QGridLayout;
    direction->addWidget(Label2, 0, 0);
    direction->addWidget(Combo1, 0, 1);
    direction->addWidget(Check1[1], 1, 0, 1, 2);
    direction->addWidget(Check1[0], 2, 0, 1, 2);
    direction->setRowStretch(3, 1);

    grid_->addWidget(Label1, 0, 0);
    grid_->addWidget(Text1, 0, 1);
    grid_->addWidget(Command1[0], 0, 2);
    grid_->addWidget(Label3, 1, 0);
    grid_->addWidget(Text2, 1, 1);
    grid_->addWidget(Command1[1], 1, 2);
    auto* lower = new QHBoxLayout;
    lower->addWidget(Frame1);
    lower->addLayout(direction, 1);
    lower_ = lower; // placed by ShowReplace
    grid_->addWidget(Command1[2], 2, 2);
    grid_->addWidget(Command1[3], 3, 2, Qt::AlignTop);
    grid_->setRowStretch(3, 1);

    connect(Text1, &QLineEdit::textChanged, this, &frmFind::RefreshFindButtons);
    // Choosing the scope again starts from the selection made since.
    connect(Option1[2], &QRadioButton::toggled, this, [this](bool on) {
        if (on) model_.ClearCaptured();
    });
    connect(this, &QDialog::finished, this, [this] {
        // deleteLater destroys the window only later, and until then it is still among the owner's
        // children; closed_ tells ShowFind to pass it over.
        closed_ = true;
        deleteLater();
    });

    // The scope's choice follows the editor's selection while the window is
    // open, not only when the window is activated.
    if (CodeEdit* current = Editor())
        connect(current, &QPlainTextEdit::selectionChanged, this, &frmFind::RefreshFindButtons);

    // The entries must stand in the order of FindDirection's values 0, 1 and 2, since Options()
    // casts the index back.
    Combo1->addItems({QStringLiteral("All"), QStringLiteral("Down"), QStringLiteral("Up")});
    Combo1->setCurrentIndex(static_cast<int>(FindDirection::Down));
    ShowReplace(false);
    model_.Reset();
    // This enables the selected-text choice if the editor has a selection, so it must run before
    // the next line asks for that. The capture itself waits for the first search.
    RefreshFindButtons();
    if (Option1[2]->isEnabled()) Option1[2]->setChecked(true);
    model_.ClearCaptured();
}

CodeEdit* frmFind::Editor() const {
    return editor_();
}

FindOptions frmFind::Options() const {
    FindOptions options;
    options.what = Text1->text();
    options.with = Text2->text();
    options.matchCase = Check1[1]->isChecked();
    options.scope = Option1[2]->isChecked() ? FindScope::SelectedText : FindScope::AllText;
    const int index = Combo1->currentIndex();
    // An index of -1, no entry chosen, becomes None; FindNext then does nothing and shows no
    // message.
    options.direction =
        index >= 0 && index <= 2 ? static_cast<FindDirection>(index) : FindDirection::None;
    return options;
}

// replaceShown_ must be set before FitLayout, which picks the height by it; Command1_Click uses it
// to tell the press that opens the replace row from one that replaces. The scope and direction
// fill rows 2 and 3 with that row shown, rows 1 to 3 without, left of the buttons.
void frmFind::ShowReplace(bool replace) {
    replaceShown_ = replace;
    Label3->setVisible(replace);
    Text2->setVisible(replace);
    Command1[3]->setVisible(replace);
    Command1[2]->setText(replace ? QStringLiteral("&Replace") : QStringLiteral("&Replace..."));
    // Without the replace row the scope and direction move up beside Cancel.
    grid_->removeItem(lower_);
    if (replace)
        grid_->addLayout(lower_, 2, 0, 2, 2);
    else
        grid_->addLayout(lower_, 1, 0, 3, 2);
    FitLayout();
}

void frmFind::FitLayout() {
    // The design's measures are the least the window gets; wider fonts grow it.
    layout()->activate();
    const QSize least(Px(kWidth), Px(replaceShown_ ? kReplaceHeight : kFindHeight));
    // The size is fixed, so it must be worked out again whenever the replace row is shown or
    // hidden: at least 374 by 122 pixels without it, 374 by 154 with it.
    setFixedSize(layout()->totalSizeHint().expandedTo(least));
}

void frmFind::RefreshFindButtons() {
    CodeEdit* editor = Editor();
    Command1[0]->setEnabled(!Text1->text().isEmpty());
    // Disabling does not uncheck: once chosen, the selected-text scope stays in force when a
    // replacement leaves only a caret, and the model goes on in its captured range.
    Option1[2]->setEnabled(editor != nullptr && editor->SelLength() > 0);
    const bool writable = editor != nullptr && !editor->Locked();
    Command1[2]->setEnabled(writable);
    Command1[3]->setEnabled(writable);
}

void frmFind::Command1_Click(int index) {
    CodeEdit* editor = Editor();
    if (editor == nullptr) return;
    switch (index) {
    case 0:
        FindNext();
        break;
    case 1:
        reject();
        break;
    case 2:
        if (!replaceShown_) {
            ShowReplace(true);
            break;
        }
        // An empty find text would only insert the replacement at the caret.
        if (editor->Locked() || Text1->text().isEmpty()) break;
        // The selection is replaced only if it already is a match, so the first press may just
        // find. In the whole text "foo foo", going down from a caret at 0, press one selects {0,
        // 3}; press two replaces it and selects the second "foo".
        if (const auto edit = model_.Replace(editor->Text(), SelectionOf(*editor), Options()))
            ApplyEdit(*editor, *edit);
        FindNext();
        break;
    case 3: {
        if (editor->Locked() || Text1->text().isEmpty()) break;
        int count = 0;
        // The caret and the scroll position are read before ApplyEdit, which selects the whole
        // range and so moves the caret.
        const CodeEdit::CaretPlace before = editor->Caret();
        const int scrolled = editor->verticalScrollBar()->value();
        if (const auto edit =
                model_.ReplaceAll(editor->Text(), SelectionOf(*editor), Options(), &count)) {
            ApplyEdit(*editor, *edit);
            // The caret and the view stay where they were; so does undo.
            editor->verticalScrollBar()->setValue(scrolled);
            editor->KeepCaretsOfLastStep(before, editor->Caret());
        }
        ShowReplaced(count);
        break;
    }
    default:
        break;
    }
}

// One step in the given direction whatever the list says, without turning round or showing a
// message. It uses up the same captured scope as FindNext.
bool frmFind::FindText(bool forward) {
    CodeEdit* editor = Editor();
    if (editor == nullptr) return false;
    const auto match = model_.FindText(editor->Text(), SelectionOf(*editor), forward, Options());
    if (!match) return false;
    Select(*editor, *match);
    return true;
}

void frmFind::FindNext() {
    CodeEdit* editor = Editor();
    if (editor == nullptr) return;
    const FindResult result = model_.FindNext(editor->Text(), SelectionOf(*editor), Options());
    switch (result.outcome) {
    case FindOutcome::Found:
        Select(*editor, result.selection);
        break;
    case FindOutcome::NotFound:
        ShowNotFound();
        break;
    case FindOutcome::NoDirection:
        break;
    }
}

// The selection set here is also where the next whole-text search starts and what Replace compares
// with the find text.
void frmFind::Select(CodeEdit& editor, TextSelection selection) {
    editor.SetSelStart(selection.start);
    editor.SetSelLength(selection.length);
    // The editor gets the focus inside its window; this window stays active,
    // so Enter searches on instead of typing over the match.
    editor.setFocus(Qt::OtherFocusReason);
}

// range counts in the text before the insertion and after in the text that results, so the steps
// cannot be swapped: replacing {4, 3} by four characters going forward ends at {8, 0}.
void frmFind::ApplyEdit(CodeEdit& editor, const TextEdit& edit) {
    // One insertion: one undo step, and the editor reports the change.
    editor.SetSelStart(edit.range.start);
    editor.SetSelLength(edit.range.length);
    editor.SetSelText(edit.text);
    editor.SetSelStart(edit.after.start);
    editor.SetSelLength(edit.after.length);
}

void frmFind::ShowReplaced(int count) {
    if (count == 0) {
        ShowNotFound();
        return;
    }
    PumpMessages();
    MsgBox(count == 1 ? std::string("1 occurrence replaced.")
                      : std::to_string(count) + " occurrences replaced.",
           kReplacedTitle, vbOKOnly, vbInformation);
    if (!closed_) {
        raise();
        activateWindow();
    }
}

void frmFind::ShowNotFound() {
    PumpMessages();
    MsgBox(kNotFound, kNotFoundTitle, vbOKOnly, vbInformation);
    if (!closed_) {
        raise();
        activateWindow();
    }
}

void frmFind::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The event also comes when the window loses activation, hence the test. Refreshing here picks
    // up a lock or another editor that came about while the user was elsewhere.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) RefreshFindButtons();
}

void frmFind::focusInEvent(QFocusEvent* event) {
    QDialog::focusInEvent(event);
    RefreshFindButtons();
}

// One open window per owner: a further call keeps its fields and its model and ignores the editor
// source passed in. Without an owner each call makes a new window.
frmFind* ShowFind(QWidget* owner, frmFind::EditorSource editor) {
    if (owner != nullptr) {
        for (frmFind* open : owner->findChildren<frmFind*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (open->Closed()) continue;
            open->show();
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* window = new frmFind(owner, std::move(editor));
    QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // The constructor has already fixed the size, so the window can be centred before it is
        // shown; 374 by 122 puts its corner 187 left of and 61 above the centre.
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
    PumpMessages();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace cronsage
