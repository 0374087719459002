#pragma once

// The script editor of the main window: a plain-text editor with a line-number
// gutter whose positions and texts are those of the stored script, with CR LF
// line ends and positions counted in UTF-16 units, as the script engine counts.

#include <QPlainTextEdit>
#include <QString>
#include <array>

class QPaintEvent;
class QResizeEvent;
class QMouseEvent;
class QContextMenuEvent;

namespace cronsage {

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
    void Undo();
    void Redo();

    // Moves the caret to a 1-based line and column (UTF-16 units), clamped to
    // the text as above, empties the selection and scrolls the caret into view.
    void GoToPosition(int line, int column);

    // The gutter's width in pixels for the current line count.
    int GutterWidth() const;

Q_SIGNALS:
    // The text changed, by the user or by a setter.
    void Change();
    // A mouse button went down over the editor: button 1 left, 2 right, 4 middle;
    // shift bits 1 Shift, 2 Ctrl, 4 Alt; x and y in pixels from the top left.
    void MouseDown(int button, int shift, int x, int y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Gutter;
    friend class Gutter;

    void PaintGutter(QPaintEvent* event);
    void UpdateGutterWidth();
    void UpdateGutter(const QRect& rect, int dy);
    void UpdateMark();
    void ApplyColors();
    void OnContentsChanged();
    // Conversions between CR LF positions and positions in the document, whose
    // blocks are separated by one character.
    int ToDocument(int position) const;
    int FromDocument(int position) const;
    int CrLfLength() const;
    void Select(int start, int length);

    Gutter* gutter_;
    QString language_;
    std::array<QString, 7> colors_;
    QString shadow_; // the document's raw text, to tell edits from restyling
    int markedLine_ = 0;
    bool modified_ = false;
    bool settingText_ = false;
};

} // namespace cronsage
