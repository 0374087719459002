#pragma once

// The find window: searches the main window's script editor and replaces in
// it, in one of three directions, over the whole text or inside the
// selection the user made before searching. A tool window above its owner
// that does not block it; it keeps its state until it is closed.

#include "manager/find/clsFindModel.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace cronsage {

class CodeEdit;

class frmFind : public QDialog {
    Q_OBJECT

public:
    // Where the window finds the editor at each press; nullptr when there is
    // none.
    using EditorSource = std::function<CodeEdit*()>;

    frmFind(QWidget* owner, EditorSource editor);

    QLabel* Label1 = nullptr;               // "Find &What:"
    QLineEdit* Text1 = nullptr;             // the find text
    QLabel* Label3 = nullptr;               // "Re&place With:", replace layout only
    QLineEdit* Text2 = nullptr;             // the replacement, replace layout only
    QGroupBox* Frame1 = nullptr;            // "Search"
    std::array<QRadioButton*, 3> Option1{}; // 0 "A&ll Text", 2 "Selected &Text"
    QLabel* Label2 = nullptr;               // "&Direction:"
    QComboBox* Combo1 = nullptr;            // "All", "Down", "Up"
    std::array<QCheckBox*, 2> Check1{};     // 0 "Find Whole Word &Only" (hidden), 1 "Match Ca&se"
    // 0 "Find &Next" (default), 1 "&Cancel", 2 "&Replace..."/"&Replace", 3 "Replace &All"
    std::array<QPushButton*, 4> Command1{};

    void Command1_Click(int index);

    // One search step in the given direction, selecting the match.
    bool FindText(bool forward);
    // A search by the chosen direction; a miss is reported.
    void FindNext();
    void ShowNotFound();
    // After Replace All: how many were replaced, or the miss.
    void ShowReplaced(int count);
    // The find-and-replace layout (true) or the find-only one.
    void ShowReplace(bool replace);
    bool ReplaceShown() const { return replaceShown_; }
    void RefreshFindButtons();

    // What the controls say now.
    FindOptions Options() const;
    const clsFindModel& Model() const { return model_; }
    // Closed by Cancel, Escape or the close box; the window is on its way out.
    bool Closed() const { return closed_; }

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    CodeEdit* Editor() const;
    void Select(CodeEdit& editor, TextSelection selection);
    void ApplyEdit(CodeEdit& editor, const TextEdit& edit);
    void FitLayout();

    QGridLayout* grid_ = nullptr;
    QLayout* lower_ = nullptr; // scope, direction and case, below the text rows
    EditorSource editor_;
    clsFindModel model_;
    bool replaceShown_ = false;
    bool closed_ = false;
};

// Opens owner's find window, or activates the one already open there, which
// keeps its layout, direction and captured selection.
frmFind* ShowFind(QWidget* owner, frmFind::EditorSource editor);

} // namespace cronsage
