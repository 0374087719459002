#pragma once

// The script editor of the main window: a plain-text editor with a line-number
// gutter whose positions and texts are those of the stored script, with CR LF
// line ends and positions counted in UTF-16 units, as the script engine counts.
// It colours the script's language, keeps the indentation of the line above,
// indents and outdents selected lines, comments them out and back in, and
// shows the caret's line and the bracket matching the one at the caret.

#include <QPlainTextEdit>
#include <QString>
#include <array>
#include <map>
#include <utility>

class QPaintEvent;
class QResizeEvent;
class QMouseEvent;
class QContextMenuEvent;
class QFocusEvent;
class QKeyEvent;
class QTextBlock;

namespace cronsage {

class ScriptHighlighter;

// The mouse buttons MouseDown names, as the program's handlers number them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

class CodeEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CodeEdit(QWidget* parent = nullptr);
    ~CodeEdit() override;

    // The whole text with CR LF line ends. Setting accepts CR LF, LF or a lone
    // CR, and starts a fresh undo history.
    QString Text() const;
    void SetText(const QString& text);

    // "VBScript" or "JScript"; read back as set.
    QString ScriptLanguage() const;
    void SetScriptLanguage(const QString& language);

    // Selection in UTF-16 units on the CR LF text, 0-based; a line break counts 2.
    // Setting SelStart moves the caret and empties the selection; setting
    // SelLength selects that many units from SelStart. Both clamp to the text,
    // and a position between CR and LF or inside a surrogate pair is the one
    // before that pair.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    // The selected text with CR LF line ends; setting it replaces the selection
    // and leaves the caret after the inserted text.
    QString SelText() const;
    void SetSelText(const QString& text);

    // True when the text changed since it was last cleared.
    bool Modified() const;
    void SetModified(bool modified);

    // 1-based line drawn as marked, 0 for none.
    int MarkedLine() const;
    void SetMarkedLine(int line);

    // Read-only for the user; the caret stays visible.
    bool Locked() const;
    void SetLocked(bool locked);

    // Colour of syntax class index (1 to 7) as six hexadecimal digits "RRGGBB".
    // An index outside 1 to 7 reads as "" and is ignored when set, as is a text
    // that is not six hexadecimal digits. Colour 7 is the plain text colour.
    QString SyntaxColor(int index) const;
    void SetSyntaxColor(int index, const QString& hex);

    bool CanUndo() const;
    bool CanRedo() const;
    // Undo and Redo from the menu or the keys: a step of a command over many
    // lines (comment, Replace All) puts the caret back where it was before or
    // after that command, not where its last change was.
    void Undo();
    void Redo();
    // The caret and the selection's other end, in document positions.
    struct CaretPlace {
        int anchor = 0;
        int position = 0;
    };
    CaretPlace Caret() const;
    // The last undo step was made by a command: undone, the caret (and
    // selection) goes back to before; redone, to after.
    void KeepCaretsOfLastStep(CaretPlace before, CaretPlace after);

    // Comments (true) or uncomments (false) every line the selection touches,
    // or the caret's line, with the language's mark ("'" or "//") after the
    // line's indentation; blank lines stay as they are. One undo step.
    void CommentLines(bool comment);

    // Moves the caret to a 1-based line and column (UTF-16 units), clamped to
    // the text as above, empties the selection and scrolls the caret into view.
    void GoToPosition(int line, int column);

    // The gutter's width in pixels for the current line count.
    int GutterWidth() const;

    // CR LF positions of the bracket at or before the caret and of its match,
    // brackets inside strings and comments not counted; -1 for none. With no
    // bracket at the caret both are -1; an unmatched one has match -1.
    int BracketAtCaret() const;
    int MatchingBracket() const;

Q_SIGNALS:
    // The text changed, by the user or by a setter.
    void Change();
    // A mouse button went down over the editor: button kLeftButton,
    // kRightButton or kMiddleButton; shift bits 1 Shift, 2 Ctrl, 4 Alt; x and
    // y in pixels from the top left.
    void MouseDown(int button, int shift, int x, int y);

protected:
    // A new desktop palette (a light or dark theme) recolours the editor.
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Gutter;
    friend class Gutter;

    void PaintGutter(QPaintEvent* event);
    void UpdateGutterWidth();
    void UpdateGutter(const QRect& rect, int dy);
    // The marked line, the caret's line and the matched brackets.
    void UpdateMark();
    // The lines a selection or the caret touches: a selection that ends at a
    // line's start leaves that line out.
    std::pair<QTextBlock, QTextBlock> TouchedBlocks() const;
    void ShiftLines(bool outdent);
    void InsertLineBreak();
    // Document positions of the bracket at the caret and of its match (-1).
    std::pair<int, int> BracketPair() const;
    bool IsCodeCharacter(const QTextBlock& block, int offset) const;
    void ApplyColors();
    void OnContentsChanged();
    // Conversions between CR LF positions and positions in the document, whose
    // blocks are separated by one character.
    int ToDocument(int position) const;
    int FromDocument(int position) const;
    int CrLfLength() const;
    void Select(int start, int length);

    Gutter* gutter_;
    ScriptHighlighter* highlighter_;
    QString language_;
    std::array<QString, 7> colors_;
    bool applyingColors_ = false; // ApplyColors is setting the palette
    QString shadow_;              // the document's raw text, to tell edits from restyling
    int markedLine_ = 0;
    // The carets around command steps, by their place on the undo stack
    // (the count of steps to undo once the step is done).
    std::map<int, std::pair<CaretPlace, CaretPlace>> stepCarets_;
    void SetCaret(CaretPlace place);
    bool modified_ = false;
    bool settingText_ = false;
};

} // namespace cronsage
