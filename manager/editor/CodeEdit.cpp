/*
 * Implements a plain-text script editor whose interface speaks in CR LF positions while the
 * underlying Qt document separates its lines by one character. Setters and selection calls convert
 * on the way in and out, and line ends are normalised before text enters the document. Text edits,
 * made by key, setter or undo, end in one content handler that compares the raw text with a kept
 * copy before it reports a change. Caret moves, focus, colours, language and line count feed one
 * routine that rebuilds the drawn bands for caret line, brackets and marked line. Bracket matching
 * reads the line states kept in the document, and a table keyed by undo step count restores the
 * caret after comment commands.
 */
#include "manager/editor/CodeEdit.h"

#include "manager/editor/ScriptHighlighter.h"
#include "manager/editor/modSyntax.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace cronsage {

namespace {

// QTextCursor::selectedText puts this character, not LF, between lines.
constexpr QChar kBlockSeparator = QChar::ParagraphSeparator;
const QColor kMarkSign(0xD0, 0x30, 0x30);

// The desktop's palette (not the editor's own, which these colours set).
QPalette DesktopPalette() {
    // Reading the editor's palette here would feed the result of ApplyColors back into its own
    // input.
    return QApplication::palette();
}

bool DarkBase() {
    return DesktopPalette().color(QPalette::Base).lightnessF() < 0.5;
}

// over laid on the desktop's background at the given share.
QColor OnBase(const QColor& over, double share) {
    // Share 0 gives the background and 1 gives over. On white, a channel of 0x40 (0.251) at share
    // 0.18 becomes 1 + (0.251 - 1) * 0.18 = 0.865, a light tint.
    const QColor base = DesktopPalette().color(QPalette::Base);
    auto mix = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(static_cast<float>(mix(base.redF(), over.redF())),
                            static_cast<float>(mix(base.greenF(), over.greenF())),
                            static_cast<float>(mix(base.blueF(), over.blueF())));
}

QColor MarkBand() {
    return OnBase(QColor(0xFF, 0x40, 0x40), 0.18);
}
QColor GutterBack() {
    return OnBase(DesktopPalette().color(QPalette::Text), 0.06);
}
QColor GutterText() {
    return DesktopPalette().color(QPalette::PlaceholderText);
}
QColor CaretLine() {
    return OnBase(QColor(0xFF, 0xD8, 0x40), 0.14);
}
QColor BracketMatch() {
    return OnBase(DesktopPalette().color(QPalette::Highlight), 0.35);
}
QColor BracketAlone() {
    return OnBase(QColor(0xFF, 0x40, 0x40), 0.35);
}

// A syntax colour made for a light background, readable on a dark one: the
// same hue, its lightness turned over.
QColor ForBase(const QColor& color) {
    // On a light desktop the colours appear exactly as they were set.
    if (!DarkBase()) return color;
    float hue = 0, saturation = 0, lightness = 0;
    color.getHslF(&hue, &saturation, &lightness);
    // Pure red has lightness 0.5 and gets 1 - 0.3 = 0.7. Black would get 1.0 and is held at 0.92;
    // white would get 0.4 and is raised to 0.6. Greys have hue -1, which fromHslF accepts back.
    return QColor::fromHslF(hue, saturation, std::clamp(1.0f - 0.6f * lightness, 0.6f, 0.92f));
}
const QString kIndent = QStringLiteral("\t");
// The most leading spaces that one outdent removes; the constructor sets the tab stop to the same
// number of spaces.
constexpr int kIndentColumns = 4;
// How far a bracket's match is looked for, in lines either way.
constexpr int kBracketReach = 2000;

// The colours of one language's syntax classes until the manager sets its own.
const std::array<const char*, 7> kDefaultColors{"FF0000", "008000", "202020", "808080",
                                                "800000", "000080", "000000"};

// LF for every CR LF, lone CR and LF: the document's block separator.
QString ToLf(const QString& text) {
    // CR LF has to go first: replacing lone CRs before it would turn each CR LF into two line
    // breaks. "a\r\nb\rc" becomes "a\nb\nc".
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QString BlocksToCrLf(QString text) {
    return text.replace(kBlockSeparator, QStringLiteral("\r\n"));
}

// No leading '#' is accepted, as ApplyColors adds it. Both letter cases pass; SetSyntaxColor
// stores upper case.
bool IsHexColor(const QString& text) {
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return c.isDigit() ||
                      (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
           });
}

// The document position of offset (UTF-16 units) into block, clamped to the
// block; an offset inside a line break or a surrogate pair is the one before it.
int WholeCharacter(const QTextBlock& block, int offset) {
    const QString text = block.text();
    offset = std::clamp(offset, 0, static_cast<int>(text.size()));
    // Both halves are checked, so a lone surrogate is treated as a character of its own.
    if (offset > 0 && offset < text.size() && text[offset - 1].isHighSurrogate() &&
        text[offset].isLowSurrogate())
        --offset;
    return block.position() + offset;
}

// Buttons other than these three are still reported by the callers, with code 0.
int ButtonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// The bits add up: Shift with Alt gives 1 + 4 = 5.
int ShiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return code;
}

} // namespace

// The line numbers left of the text, with the sign of the marked line.
class CodeEdit::Gutter : public QWidget {
public:
    // The editor is the parent and so deletes the gutter, which is why a plain back pointer is
    // enough.
    explicit Gutter(CodeEdit* editor) : QWidget(editor), editor_(editor) {}
    QSize sizeHint() const override { return QSize(editor_->GutterWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* event) override { editor_->PaintGutter(event); }
    void mousePressEvent(QMouseEvent* event) override {
        // The event's position counts from the gutter's corner; mapping it gives clicks here the
        // same origin as clicks in the text.
        const QPoint at = mapTo(editor_, event->position().toPoint());
        // Ends the press here instead of letting it propagate to the editor, the gutter's parent.
        event->accept();
        Q_EMIT editor_->MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()),
                                  at.x(), at.y());
    }

private:
    CodeEdit* editor_;
};

// The blank columns a line starts with.
int IndentLength(const QString& text) {
    // Counts characters, not screen columns, so a tab counts 1: "\t  x" gives 3. For a line of
    // blanks only the result is the whole length, which CommentLines uses to recognise it.
    int length = 0;
    while (length < text.size() &&
           (text[length] == QLatin1Char(' ') || text[length] == QLatin1Char('\t')))
        ++length;
    return length;
}

bool IsOpening(QChar c) {
    return c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{');
}

// A null QChar means that c is no bracket; BracketPair uses that as its test.
QChar Partner(QChar c) {
    switch (c.unicode()) {
    case '(':
        return QLatin1Char(')');
    case '[':
        return QLatin1Char(']');
    case '{':
        return QLatin1Char('}');
    case ')':
        return QLatin1Char('(');
    case ']':
        return QLatin1Char('[');
    case '}':
        return QLatin1Char('{');
    default:
        return QChar();
    }
}

// The gutter and highlighter exist before any signal is connected, because the connected slots and
// ApplyColors use both. The colour table must likewise be filled before ApplyColors reads it.
CodeEdit::CodeEdit(QWidget* parent)
    : QPlainTextEdit(parent), gutter_(new Gutter(this)),
      highlighter_(new ScriptHighlighter(document())) {
    for (std::size_t i = 0; i < colors_.size(); ++i)
        colors_[i] = QString::fromLatin1(kDefaultColors[i]);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Comes after setFont, since the width of a space is taken from the font in force.
    setTabStopDistance(4 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    // The baseline for OnContentsChanged, taken before that slot is connected.
    shadow_ = document()->toRawText();

    // A new line count can widen the gutter, and can also bring the marked line into or out of the
    // text.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] {
        UpdateGutterWidth();
        UpdateMark();
    });
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEdit::UpdateGutter);
    connect(document(), &QTextDocument::contentsChanged, this, &CodeEdit::OnContentsChanged);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEdit::UpdateMark);
    // A new step where undone ones were: their carets are no longer theirs.
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] {
        // Keys are undo step counts. Entries at the current count or above belong to steps that
        // can no longer be reached; lower ones stay valid. CommentLines stores its entry after its
        // edit has ended, so this does not erase it.
        stepCarets_.erase(stepCarets_.lower_bound(document()->availableUndoSteps()),
                          stepCarets_.end());
    });
    UpdateGutterWidth();
    ApplyColors();
}

CodeEdit::~CodeEdit() = default;

QString CodeEdit::Text() const {
    QString text;
    text.reserve(CrLfLength());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // The break goes before each line but the first, so nothing is added at the end. A text
        // that ends in a line break has an empty last line and keeps its break.
        if (block != document()->begin()) text += QStringLiteral("\r\n");
        text += block.text();
    }
    return text;
}

void CodeEdit::SetText(const QString& text) {
    // Replacing empties the document first; only the outcome is a change.
    stepCarets_.clear();
    // While this is set, OnContentsChanged ignores the signals setPlainText raises. The caret
    // places went first because setPlainText also discards the undo steps they are keyed by.
    settingText_ = true;
    setPlainText(ToLf(text));
    settingText_ = false;
    // Raises Change once if the text differs from before, and not at all if it is equal. A
    // difference also sets modified_, so a caller that loads a script as unmodified must clear the
    // flag afterwards.
    OnContentsChanged();
}

QString CodeEdit::ScriptLanguage() const {
    return language_;
}

// The name is kept as given and mapped only where it is used. The bands are rebuilt because the
// language decides which brackets count as code.
void CodeEdit::SetScriptLanguage(const QString& language) {
    language_ = language;
    highlighter_->SetLanguage(SyntaxLanguageOf(language));
    UpdateMark();
}

int CodeEdit::SelStart() const {
    return FromDocument(textCursor().selectionStart());
}

void CodeEdit::SetSelStart(int start) {
    Select(start, 0);
}

// Subtracting converted ends counts each line break inside the selection as 2: one that covers
// "b", a break and "c" spans 3 document positions and gives 4.
int CodeEdit::SelLength() const {
    const QTextCursor cursor = textCursor();
    return FromDocument(cursor.selectionEnd()) - FromDocument(cursor.selectionStart());
}

// Measured from the lower end of the present selection, whichever way it was drawn; afterwards the
// caret is at the far end.
void CodeEdit::SetSelLength(int length) {
    Select(SelStart(), length);
}

QString CodeEdit::SelText() const {
    return BlocksToCrLf(textCursor().selectedText());
}

void CodeEdit::SetSelText(const QString& text) {
    QTextCursor cursor = textCursor();
    // insertText removes the selected text itself and makes a new block at each LF. Being a cursor
    // edit, it also works while the editor is locked, since read-only restrains only the user's
    // input.
    cursor.insertText(ToLf(text));
    setTextCursor(cursor);
}

bool CodeEdit::Modified() const {
    return modified_;
}

void CodeEdit::SetModified(bool modified) {
    // Changes the flag alone. Once cleared, the next change of text sets it again, even an undo
    // that returns to the text as it was when cleared.
    modified_ = modified;
}

int CodeEdit::MarkedLine() const {
    return markedLine_;
}

void CodeEdit::SetMarkedLine(int line) {
    // A negative line becomes 0. A line past the end is kept and appears once the text has grown
    // that far. The gutter draws its own sign from this value, hence the separate repaint.
    markedLine_ = std::max(line, 0);
    UpdateMark();
    gutter_->update();
}

bool CodeEdit::Locked() const {
    return isReadOnly();
}

void CodeEdit::SetLocked(bool locked) {
    // Must precede the flags below, because setReadOnly sets the interaction flags itself. Neither
    // flag allows editing, so Locked stays true.
    setReadOnly(locked);
    // A locked editor still shows and moves its caret, so a fault can be shown.
    if (locked) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QString CodeEdit::SyntaxColor(int index) const {
    if (index < 1 || index > static_cast<int>(colors_.size())) return QString();
    return colors_[static_cast<std::size_t>(index - 1)];
}

void CodeEdit::SetSyntaxColor(int index, const QString& hex) {
    // Rejected input leaves the earlier colour in place and triggers no restyling.
    if (index < 1 || index > static_cast<int>(colors_.size()) || !IsHexColor(hex)) return;
    colors_[static_cast<std::size_t>(index - 1)] = hex.toUpper();
    ApplyColors();
}

bool CodeEdit::CanUndo() const {
    return document()->isUndoAvailable();
}

bool CodeEdit::CanRedo() const {
    return document()->isRedoAvailable();
}

void CodeEdit::Undo() {
    // Read before undo() lowers it: an edit that brought the count to 5 has its carets under key
    // 5. Steps without an entry keep the caret that Qt gives them.
    const int step = document()->availableUndoSteps();
    undo();
    if (const auto carets = stepCarets_.find(step); carets != stepCarets_.end())
        SetCaret(carets->second.first);
}

void CodeEdit::Redo() {
    redo();
    // Read after redo(), when the count is back at the value the step was stored under. The second
    // place is the caret after the edit, the first the one before it.
    const int step = document()->availableUndoSteps();
    if (const auto carets = stepCarets_.find(step); carets != stepCarets_.end())
        SetCaret(carets->second.second);
}

// Keeping the anchor as well lets SetCaret restore a selection with its direction.
CodeEdit::CaretPlace CodeEdit::Caret() const {
    const QTextCursor cursor = textCursor();
    return {cursor.anchor(), cursor.position()};
}

// To be called directly after the edit, while the count still names that step.
void CodeEdit::KeepCaretsOfLastStep(CaretPlace before, CaretPlace after) {
    stepCarets_[document()->availableUndoSteps()] = {before, after};
}

void CodeEdit::SetCaret(CaretPlace place) {
    // characterCount includes the separator that closes the last block, so the last valid caret
    // position is one less.
    const int end = std::max(0, document()->characterCount() - 1);
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(place.anchor, 0, end));
    cursor.setPosition(std::clamp(place.position, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CodeEdit::GoToPosition(int line, int column) {
    const QTextBlock block = document()->findBlockByNumber(std::clamp(line, 1, blockCount()) - 1);
    QTextCursor cursor(document());
    cursor.setPosition(WholeCharacter(block, column - 1));
    // A line out of sight comes to the middle, with the lines around it.
    const QRect target = cursorRect(cursor);
    // The rectangle is in viewport coordinates and was taken before the caret moved, so it tells
    // whether the target was visible beforehand.
    const bool outOfSight = target.top() < 0 || target.bottom() > viewport()->height();
    setTextCursor(cursor);
    if (outOfSight) centerCursor();
    ensureCursorVisible();
}

int CodeEdit::GutterWidth() const {
    int digits = 1;
    // Each division by 10 adds a digit: 1234 lines take three rounds and give 4. The minimum of 2
    // below keeps the width steady from 1 to 99 lines.
    for (int lines = std::max(1, blockCount()); lines >= 10; lines /= 10)
        ++digits;
    digits = std::max(digits, 2);
    const QFontMetrics metrics = fontMetrics();
    // One line height leaves room for the sign, and the last 6 is the right margin PaintGutter
    // keeps. With height 16 and digits 8 wide, 100 lines give 16 + 4 + 24 + 6 = 50.
    return metrics.height() + 4 + digits * metrics.horizontalAdvance(QLatin1Char('9')) + 6;
}

void CodeEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The gutter is in no layout, so it has to be placed by hand over the margin that
    // UpdateGutterWidth reserves.
    gutter_->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void CodeEdit::mousePressEvent(QMouseEvent* event) {
    // The base class goes first, so that a MouseDown handler finds the caret and selection as the
    // press left them.
    QPlainTextEdit::mousePressEvent(event);
    // The press is reported relative to the viewport, which starts right of the gutter.
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    Q_EMIT MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), at.x(), at.y());
}

void CodeEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The manager shows its own menu on MouseDown with the right button; the
    // menu key raises the same at the caret.
    event->accept();
    // mousePressEvent has already reported this click; going on would raise MouseDown twice.
    if (event->reason() == QContextMenuEvent::Mouse) return;
    const QPoint at = viewport()->mapTo(this, cursorRect().bottomLeft());
    Q_EMIT MouseDown(2, ShiftCode(event->modifiers()), at.x(), at.y());
}

void CodeEdit::PaintGutter(QPaintEvent* event) {
    QPainter painter(gutter_);
    painter.fillRect(event->rect(), GutterBack());
    painter.setFont(font());
    const QFontMetrics metrics = fontMetrics();
    // Two thirds of the line height: at 18 the sign is 12 high and starts (18 - 12) / 2 = 3 below
    // the line's top.
    const int signSize = metrics.height() * 2 / 3;
    const int textRight = gutter_->width() - 6;

    QTextBlock block = firstVisibleBlock();
    // contentOffset turns document coordinates into viewport ones, whose vertical scale the gutter
    // shares. From here the tops of later lines follow by adding up heights.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        // Lines above the area to repaint are skipped, but their height still counts towards the
        // next top.
        if (block.isVisible() && top + height >= event->rect().top()) {
            const int number = block.blockNumber() + 1;
            if (number == markedLine_) {
                // A right-pointing sign before the number, as on a fault.
                const int x = 3;
                const int y = top + (metrics.height() - signSize) / 2;
                QPainterPath sign;
                sign.moveTo(x, y);
                sign.lineTo(x + signSize * 0.6, y);
                // The tip, at half height. With signSize 12 the body runs from x 3 to 10.2 and the
                // tip lies at 15.
                sign.lineTo(x + signSize, y + signSize / 2.0);
                sign.lineTo(x + signSize * 0.6, y + signSize);
                sign.lineTo(x, y + signSize);
                sign.closeSubpath();
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.fillPath(sign, kMarkSign);
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(Qt::black);
            } else {
                painter.setPen(GutterText());
            }
            painter.drawText(0, top, textRight, metrics.height(), Qt::AlignRight,
                             QString::number(number));
        }
        block = block.next();
        top += height;
    }
}

void CodeEdit::UpdateGutterWidth() {
    // The left margin keeps the text clear of the gutter, which lies in that strip.
    setViewportMargins(GutterWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    gutter_->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void CodeEdit::UpdateGutter(const QRect& rect, int dy) {
    // On a vertical scroll the painted numbers are shifted and only the uncovered strip is painted
    // anew; otherwise just the rows named by rect are.
    if (dy != 0)
        gutter_->scroll(0, dy);
    else
        gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    if (rect.contains(viewport()->rect())) UpdateGutterWidth();
}

void CodeEdit::UpdateMark() {
    // Built anew on each call, since setExtraSelections replaces the earlier list. Later entries
    // are drawn over earlier ones, so the order of the blocks below matters.
    QList<QTextEdit::ExtraSelection> selections;
    // The caret's line shows while the editor has the keyboard.
    if (hasFocus()) {
        QTextEdit::ExtraSelection caretLine;
        caretLine.format.setBackground(CaretLine());
        caretLine.format.setProperty(QTextFormat::FullWidthSelection, true);
        caretLine.cursor = textCursor();
        // Works on a copy, so the user's selection is untouched.
        caretLine.cursor.clearSelection();
        selections.append(caretLine);
    }
    const auto [bracket, match] = BracketPair();
    // Either place may be -1: both without a bracket at the caret, only match when the partner was
    // not found. In the latter case the bracket gets the colour for a lone one.
    for (const int at : {bracket, match}) {
        if (at < 0) continue;
        QTextEdit::ExtraSelection sign;
        sign.format.setBackground(match < 0 ? BracketAlone() : BracketMatch());
        sign.cursor = QTextCursor(document());
        sign.cursor.setPosition(at);
        sign.cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        selections.append(sign);
    }
    // The fault's mark goes over the caret's line.
    if (markedLine_ >= 1 && markedLine_ <= blockCount()) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(MarkBand());
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        mark.cursor = QTextCursor(document()->findBlockByNumber(markedLine_ - 1));
        selections.append(mark);
    }
    setExtraSelections(selections);
}

// applyingColors_ is set while ApplyColors installs its palette, so notifications caused by that
// do not start it again.
bool CodeEdit::event(QEvent* event) {
    const bool handled = QPlainTextEdit::event(event);
    // Also when only the roles the editor sets itself changed.
    if (event->type() == QEvent::ApplicationPaletteChange && !applyingColors_) ApplyColors();
    return handled;
}

void CodeEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // The application's palette reaches the editor as a change of its own
    // (its explicit colours stay as they were); ApplyColors sets them anew.
    // Setting the same palette again changes nothing, so this ends there.
    if (event->type() == QEvent::PaletteChange && !applyingColors_) ApplyColors();
}

void CodeEdit::ApplyColors() {
    // The desktop's background; the syntax colours, chosen for a light one,
    // turned readable on a dark one.
    const bool wasApplying = applyingColors_;
    // setPalette below can send a PaletteChange straight back to changeEvent. The former value is
    // restored afterwards, so a nested call does not lift an outer call's guard.
    applyingColors_ = true;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, DesktopPalette().color(QPalette::Base));
    // Index 6 is colour 7, the plain text colour.
    colours.setColor(QPalette::Text, ForBase(QColor(QLatin1Char('#') + colors_[6])));
    setPalette(colours);
    std::array<QColor, 7> syntax;
    // Converted from the stored colours each time, never from an earlier result, so a desktop
    // switched to dark and back shows the original ones.
    for (std::size_t i = 0; i < colors_.size(); ++i)
        syntax[i] = ForBase(QColor(QLatin1Char('#') + colors_[i]));
    highlighter_->SetColors(syntax);
    applyingColors_ = wasApplying;
    // The bands are mixed with the desktop's background and would otherwise keep the old one.
    UpdateMark();
}

void CodeEdit::OnContentsChanged() {
    if (settingText_) return;
    // Restyling (a highlighter, a format) reports a change too; only a changed
    // text counts.
    QString now = document()->toRawText();
    if (now == shadow_) return;
    // The copy and the flag are updated before the signal, so a handler that reads Modified sees
    // true, and one that edits the text is compared with the current state.
    shadow_ = std::move(now);
    modified_ = true;
    Q_EMIT Change();
}

void CodeEdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    // The band of the caret's line depends on hasFocus, so gaining or losing the focus has to
    // rebuild it.
    UpdateMark();
}

void CodeEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    UpdateMark();
}

void CodeEdit::keyPressEvent(QKeyEvent* event) {
    // Taken from the base class so that the keys go through Undo and Redo, which also restore
    // stored carets.
    if (!isReadOnly() && (event == QKeySequence::Undo || event == QKeySequence::Redo)) {
        if (event == QKeySequence::Undo)
            Undo();
        else
            Redo();
        return;
    }
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Keypad and Shift are masked out, so the keypad's Enter and Shift+Enter also break the line
    // with indentation, while Ctrl+Enter goes to the base class.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool plain = modifiers == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        InsertLineBreak();
        return;
    }
    const QTextCursor cursor = textCursor();
    // Tab shifts lines only if the selection spans several; within one line it stays with the base
    // class. Backtab outdents even without a selection.
    const bool lines = cursor.hasSelection() && document()->findBlock(cursor.selectionStart()) !=
                                                    document()->findBlock(cursor.selectionEnd());
    if (plain && event->key() == Qt::Key_Backtab) {
        ShiftLines(true);
        return;
    }
    if (plain && event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier) &&
        lines) {
        ShiftLines(false);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEdit::InsertLineBreak() {
    // The new line starts with the blank columns of the caret's line, up to the caret.
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    // If the selection began in an earlier line than the caret's, this is negative and counts as
    // 0, so no indentation is copied. In "    x" with the caret at column 2, two spaces are.
    const int column = cursor.selectionStart() - block.position();
    const QString indent =
        block.text().left(std::min(IndentLength(block.text()), std::max(column, 0)));
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("\n") + indent);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

std::pair<QTextBlock, QTextBlock> CodeEdit::TouchedBlocks() const {
    const QTextCursor cursor = textCursor();
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    QTextBlock last = document()->findBlock(cursor.selectionEnd());
    if (cursor.hasSelection() && last != first && cursor.selectionEnd() == last.position())
        last = last.previous();
    return {first, last};
}

void CodeEdit::ShiftLines(bool outdent) {
    const auto [first, last] = TouchedBlocks();
    const bool wasSelection = textCursor().hasSelection();
    QTextCursor edit(document());
    // The edit block makes the shift of all lines a single undo step.
    edit.beginEditBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!outdent) {
            // A line holding nothing gets no indentation to carry.
            if (!text.trimmed().isEmpty() || first == last) {
                // A single touched line is indented even when blank; blank lines are passed over
                // only among several.
                edit.setPosition(block.position());
                edit.insertText(kIndent);
            }
        } else {
            // One tab or up to four spaces go: "\tx" loses 1 character, "  x" loses 2, six spaces
            // lose 4, and a space followed by a tab loses just the space.
            int remove = 0;
            if (text.startsWith(QLatin1Char('\t'))) {
                remove = 1;
            } else {
                while (remove < kIndentColumns && remove < text.size() &&
                       text[remove] == QLatin1Char(' '))
                    ++remove;
            }
            if (remove > 0) {
                edit.setPosition(block.position());
                edit.setPosition(block.position() + remove, QTextCursor::KeepAnchor);
                edit.removeSelectedText();
            }
        }
        // Tested after the work, so that the last line is handled too, also when it is the first.
        if (block == last) break;
    }
    edit.endEditBlock();
    if (wasSelection) {
        QTextCursor lines(document());
        lines.setPosition(first.position());
        // length() includes the block's separator, hence the -1 for the line's end. Selecting
        // whole lines lets a repeated Tab act on the same ones.
        lines.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        setTextCursor(lines);
    }
}

void CodeEdit::CommentLines(bool comment) {
    const QString mark = CommentMark(SyntaxLanguageOf(language_));
    if (mark.isEmpty() || isReadOnly()) return;
    const auto [first, last] = TouchedBlocks();
    const QTextCursor before = textCursor();
    const bool wasSelection = before.hasSelection();
    // The caret is remembered as line and column, because document positions shift with each
    // inserted or removed mark while line numbers stay.
    const int caretBlock = before.block().blockNumber();
    int caretColumn = before.positionInBlock();
    const int steps = document()->availableUndoSteps();
    const CaretPlace caretBefore = Caret();

    QTextCursor edit(document());
    edit.beginEditBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const QString text = block.text();
        const int indent = IndentLength(text);
        const bool blank = indent == text.size();
        const bool caretHere = block.blockNumber() == caretBlock;
        if (comment && !blank) {
            edit.setPosition(block.position() + indent);
            edit.insertText(mark);
            // A caret left of the insertion point stays. With indent 2 and a two-character mark, a
            // caret at column 5 moves to 7.
            if (caretHere && caretColumn >= indent) caretColumn += static_cast<int>(mark.size());
        } else if (!comment && QStringView(text).mid(indent).startsWith(mark)) {
            // Only a mark directly after the indentation is removed, and one per line. A caret at
            // column 3, inside a two-character mark at 2, would land at 1 and is held at 2.
            edit.setPosition(block.position() + indent);
            edit.setPosition(block.position() + indent + static_cast<int>(mark.size()),
                             QTextCursor::KeepAnchor);
            edit.removeSelectedText();
            if (caretHere && caretColumn > indent)
                caretColumn = std::max(indent, caretColumn - static_cast<int>(mark.size()));
        }
        if (block == last) break;
    }
    edit.endEditBlock();

    QTextCursor after(document());
    if (wasSelection) {
        after.setPosition(first.position());
        after.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    } else {
        const QTextBlock block = document()->findBlockByNumber(caretBlock);
        after.setPosition(block.position() + std::clamp(caretColumn, 0, block.length() - 1));
    }
    setTextCursor(after);
    // If no line was changed, the count has not risen, and storing would attach these carets to an
    // earlier, unrelated step.
    if (document()->availableUndoSteps() > steps) KeepCaretsOfLastStep(caretBefore, Caret());
}

bool CodeEdit::IsCodeCharacter(const QTextBlock& block, int offset) const {
    const QTextBlock previous = block.previous();
    // userState is the state in which the previous line ended, needed for constructs that run over
    // lines. Qt reports -1 where none was set, which is taken as 0.
    const int state = previous.isValid() ? std::max(previous.userState(), 0) : kSyntaxNormal;
    const SyntaxLine line = HighlightLine(SyntaxLanguageOf(language_), block.text(), state);
    for (const SyntaxSpan& span : line.spans)
        if (offset >= span.start && offset < span.start + span.length)
            return span.kind == SyntaxClass::Operator;
    return true;
}

std::pair<int, int> CodeEdit::BracketPair() const {
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) return {-1, -1};
    const QTextBlock block = cursor.block();
    const QString text = block.text();
    const int column = cursor.positionInBlock();
    // The bracket after the caret first, then the one before it.
    int offset = -1;
    // With the caret at column 1 of "f(a)" the bracket after it is taken, and the result for a
    // first line is {1, 3}.
    if (column < text.size() && Partner(text[column]) != QChar() && IsCodeCharacter(block, column))
        offset = column;
    else if (column > 0 && Partner(text[column - 1]) != QChar() &&
             IsCodeCharacter(block, column - 1))
        offset = column - 1;
    if (offset < 0) return {-1, -1};

    const QChar bracket = text[offset];
    const QChar partner = Partner(bracket);
    const bool forward = IsOpening(bracket);
    // The scan starts on the bracket itself, which brings this to 1; the partner that brings it
    // back to 0 is the match. "((a)" from its first bracket runs 1, 2, 1 and finds none.
    int depth = 0;
    QTextBlock at = block;
    int index = offset;
    for (int lines = 0; at.isValid() && lines <= kBracketReach; ++lines) {
        const QString line = at.text();
        // Each visited line is analysed once, before its characters are scanned.
        const SyntaxLine syntax = HighlightLine(
            SyntaxLanguageOf(language_), line,
            at.previous().isValid() ? std::max(at.previous().userState(), 0) : kSyntaxNormal);
        auto code = [&syntax](int i) {
            for (const SyntaxSpan& span : syntax.spans)
                if (i >= span.start && i < span.start + span.length)
                    return span.kind == SyntaxClass::Operator;
            return true;
        };
        // Lines after the first are entered at their near end. An empty line scanned backwards
        // starts at -1, so the inner loop is skipped.
        if (at != block) index = forward ? 0 : static_cast<int>(line.size()) - 1;
        for (int i = index; i >= 0 && i < line.size(); i += forward ? 1 : -1) {
            const QChar c = line[i];
            // Other kinds of bracket are passed over, so wrong nesting between kinds goes
            // unnoticed here.
            if ((c != bracket && c != partner) || !code(i)) continue;
            depth += c == bracket ? 1 : -1;
            if (depth == 0) return {block.position() + offset, at.position() + i};
        }
        at = forward ? at.next() : at.previous();
    }
    return {block.position() + offset, -1};
}

int CodeEdit::BracketAtCaret() const {
    const int at = BracketPair().first;
    return at < 0 ? -1 : FromDocument(at);
}

int CodeEdit::MatchingBracket() const {
    const int at = BracketPair().second;
    return at < 0 ? -1 : FromDocument(at);
}

int CodeEdit::ToDocument(int position) const {
    // Block n starts at document position p and CR LF position p + n.
    int low = 0;
    int high = blockCount() - 1;
    while (low < high) {
        // Rounded up, because low = middle would never advance if two candidates were left and
        // middle equalled low.
        const int middle = low + (high - low + 1) / 2;
        if (document()->findBlockByNumber(middle).position() + middle <= position)
            low = middle;
        else
            high = middle - 1;
    }
    const QTextBlock block = document()->findBlockByNumber(low);
    // In "ab\r\ncd" the second line starts at document position 3 and CR LF position 4. Position 4
    // thus gives 3, while position 3, between CR and LF, stays in the first line and gives 2.
    return WholeCharacter(block, position - (block.position() + low));
}

int CodeEdit::FromDocument(int position) const {
    return position + document()->findBlock(position).blockNumber();
}

int CodeEdit::CrLfLength() const {
    // The first -1 drops the separator closing the last block; the rest adds one unit per line
    // break. "ab" and "c" give 5 - 1 + 1 = 5.
    return document()->characterCount() - 1 + (blockCount() - 1);
}

void CodeEdit::Select(int start, int length) {
    const int total = CrLfLength();
    const int first = std::clamp(start, 0, total);
    // Summed in 64 bits, so a huge length meaning "to the end" cannot overflow int before the
    // clamp. A negative length selects nothing.
    const long long last =
        std::clamp<long long>(static_cast<long long>(first) + std::max(length, 0), first, total);
    QTextCursor cursor(document());
    cursor.setPosition(ToDocument(first));
    cursor.setPosition(ToDocument(static_cast<int>(last)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

} // namespace cronsage
