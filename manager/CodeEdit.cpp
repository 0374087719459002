#include "manager/CodeEdit.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace cronsage {

namespace {

constexpr QChar kBlockSeparator = QChar::ParagraphSeparator;
const QColor kMarkBand(0xFF, 0xE0, 0xE0);
const QColor kMarkSign(0xD0, 0x30, 0x30);
const QColor kGutterBack(0xF0, 0xF0, 0xF0);
const QColor kGutterText(0x80, 0x80, 0x80);

// The colours of one language's syntax classes until the manager sets its own.
const std::array<const char*, 7> kDefaultColors{"FF0000", "008000", "202020", "808080",
                                                "800000", "000080", "000000"};

// LF for every CR LF, lone CR and LF: the document's block separator.
QString ToLf(const QString& text) {
    // CR LF goes first; replacing lone CR before it would turn one break into two.
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// selectedText marks line breaks with U+2029, not LF, hence the separator searched for here.
QString BlocksToCrLf(QString text) {
    return text.replace(kBlockSeparator, QStringLiteral("\r\n"));
}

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
    if (offset > 0 && offset < text.size() && text[offset - 1].isHighSurrogate() &&
        text[offset].isLowSurrogate())
        --offset;
    return block.position() + offset;
}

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
    explicit Gutter(CodeEdit* editor) : QWidget(editor), editor_(editor) {}
    QSize sizeHint() const override { return QSize(editor_->GutterWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* event) override { editor_->PaintGutter(event); }
    void mousePressEvent(QMouseEvent* event) override {
        // Gutter coordinates are mapped to the editor's, so MouseDown has one coordinate system
        // wherever the press lands.
        const QPoint at = mapTo(editor_, event->position().toPoint());
        event->accept();
        Q_EMIT editor_->MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()),
                                  at.x(), at.y());
    }

private:
    CodeEdit* editor_;
};

CodeEdit::CodeEdit(QWidget* parent) : QPlainTextEdit(parent), gutter_(new Gutter(this)) {
    for (std::size_t i = 0; i < colors_.size(); ++i)
        colors_[i] = QString::fromLatin1(kDefaultColors[i]);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(4 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    // The starting text is the baseline OnContentsChanged compares with, so it is taken before
    // that signal is connected.
    shadow_ = document()->toRawText();

    // More or fewer lines can change the digits the gutter needs, and can bring the marked line
    // number in or out of range.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] {
        UpdateGutterWidth();
        UpdateMark();
    });
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEdit::UpdateGutter);
    connect(document(), &QTextDocument::contentsChanged, this, &CodeEdit::OnContentsChanged);
    UpdateGutterWidth();
    ApplyColors();
}

CodeEdit::~CodeEdit() = default;

QString CodeEdit::Text() const {
    QString text;
    text.reserve(CrLfLength());
    // Blocks are joined by hand because toPlainText turns no-break spaces into ordinary ones.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin()) text += QStringLiteral("\r\n");
        text += block.text();
    }
    return text;
}

void CodeEdit::SetText(const QString& text) {
    // Replacing empties the document first; only the outcome is a change.
    settingText_ = true;
    // setPlainText also clears the undo history, so the former text cannot be brought back with
    // Undo.
    setPlainText(ToLf(text));
    settingText_ = false;
    // The flag must be down by now, or this call would return at once. It emits Change at most
    // once and sets modified_, so a caller that wants an unmodified state calls SetModified(false)
    // afterwards.
    OnContentsChanged();
}

QString CodeEdit::ScriptLanguage() const {
    return language_;
}

void CodeEdit::SetScriptLanguage(const QString& language) {
    language_ = language;
}

int CodeEdit::SelStart() const {
    return FromDocument(textCursor().selectionStart());
}

void CodeEdit::SetSelStart(int start) {
    // Setting the start collapses the selection, so callers set SelStart first and SelLength
    // second.
    Select(start, 0);
}

int CodeEdit::SelLength() const {
    const QTextCursor cursor = textCursor();
    return FromDocument(cursor.selectionEnd()) - FromDocument(cursor.selectionStart());
}

void CodeEdit::SetSelLength(int length) {
    Select(SelStart(), length);
}

QString CodeEdit::SelText() const {
    return BlocksToCrLf(textCursor().selectedText());
}

void CodeEdit::SetSelText(const QString& text) {
    QTextCursor cursor = textCursor();
    // Inserting replaces the selection. textCursor returns a copy, so the moved cursor must be set
    // back on the editor.
    cursor.insertText(ToLf(text));
    setTextCursor(cursor);
}

bool CodeEdit::Modified() const {
    return modified_;
}

void CodeEdit::SetModified(bool modified) {
    modified_ = modified;
}

int CodeEdit::MarkedLine() const {
    return markedLine_;
}

void CodeEdit::SetMarkedLine(int line) {
    // Zero or less means no mark. A number past the last line is kept, and its band appears once
    // the document grows that far.
    markedLine_ = std::max(line, 0);
    UpdateMark();
    gutter_->update();
}

bool CodeEdit::Locked() const {
    return isReadOnly();
}

void CodeEdit::SetLocked(bool locked) {
    // setReadOnly resets the interaction flags, so the keyboard selection below has to be added
    // after it.
    setReadOnly(locked);
    // A locked editor still shows and moves its caret, so a fault can be shown.
    if (locked) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QString CodeEdit::SyntaxColor(int index) const {
    if (index < 1 || index > static_cast<int>(colors_.size())) return QString();
    return colors_[static_cast<std::size_t>(index - 1)];
}

void CodeEdit::SetSyntaxColor(int index, const QString& hex) {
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
    undo();
}

void CodeEdit::Redo() {
    redo();
}

void CodeEdit::GoToPosition(int line, int column) {
    const QTextBlock block = document()->findBlockByNumber(std::clamp(line, 1, blockCount()) - 1);
    QTextCursor cursor(document());
    cursor.setPosition(WholeCharacter(block, column - 1));
    // A line out of sight comes to the middle, with the lines around it.
    const QRect target = cursorRect(cursor);
    const bool outOfSight = target.top() < 0 || target.bottom() > viewport()->height();
    setTextCursor(cursor);
    if (outOfSight) centerCursor();
    ensureCursorVisible();
}

int CodeEdit::GutterWidth() const {
    int digits = 1;
    for (int lines = std::max(1, blockCount()); lines >= 10; lines /= 10)
        ++digits;
    // Two digits at least, so the text does not shift when the tenth line is added.
    digits = std::max(digits, 2);
    const QFontMetrics metrics = fontMetrics();
    // One line height leaves room for the fault sign. With a height of 15, digits 8 wide and 250
    // lines the width is 15 + 4 + 24 + 6 = 49.
    return metrics.height() + 4 + digits * metrics.horizontalAdvance(QLatin1Char('9')) + 6;
}

void CodeEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    gutter_->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void CodeEdit::mousePressEvent(QMouseEvent* event) {
    // The base class handles the press first, so listeners to MouseDown see the caret and
    // selection it leaves.
    QPlainTextEdit::mousePressEvent(event);
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    Q_EMIT MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), at.x(), at.y());
}

void CodeEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The manager shows its own menu on MouseDown with the right button; the
    // menu key raises the same at the caret.
    event->accept();
    // The right button press has already emitted MouseDown in mousePressEvent; emitting again
    // would raise the menu twice.
    if (event->reason() == QContextMenuEvent::Mouse) return;
    const QPoint at = viewport()->mapTo(this, cursorRect().bottomLeft());
    Q_EMIT MouseDown(2, ShiftCode(event->modifiers()), at.x(), at.y());
}

void CodeEdit::PaintGutter(QPaintEvent* event) {
    QPainter painter(gutter_);
    painter.fillRect(event->rect(), kGutterBack);
    painter.setFont(font());
    const QFontMetrics metrics = fontMetrics();
    const int signSize = metrics.height() * 2 / 3;
    const int textRight = gutter_->width() - 6;

    QTextBlock block = firstVisibleBlock();
    // The top of the first visible block is in viewport coordinates, which match the gutter's
    // vertically; later tops follow by adding heights.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top()) {
            const int number = block.blockNumber() + 1;
            if (number == markedLine_) {
                // A right-pointing sign before the number, as on a fault.
                const int x = 3;
                const int y = top + (metrics.height() - signSize) / 2;
                QPainterPath sign;
                sign.moveTo(x, y);
                sign.lineTo(x + signSize * 0.6, y);
                sign.lineTo(x + signSize, y + signSize / 2.0);
                sign.lineTo(x + signSize * 0.6, y + signSize);
                sign.lineTo(x, y + signSize);
                sign.closeSubpath();
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.fillPath(sign, kMarkSign);
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(Qt::black);
            } else {
                painter.setPen(kGutterText);
            }
            painter.drawText(0, top, textRight, metrics.height(), Qt::AlignRight,
                             QString::number(number));
        }
        block = block.next();
        top += height;
    }
}

void CodeEdit::UpdateGutterWidth() {
    setViewportMargins(GutterWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    gutter_->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void CodeEdit::UpdateGutter(const QRect& rect, int dy) {
    if (dy != 0)
        gutter_->scroll(0, dy);
    else
        gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    // A repaint of the whole viewport may follow a font change, which alters the width.
    if (rect.contains(viewport()->rect())) UpdateGutterWidth();
}

void CodeEdit::UpdateMark() {
    QList<QTextEdit::ExtraSelection> selections;
    if (markedLine_ >= 1 && markedLine_ <= blockCount()) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(kMarkBand);
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        mark.cursor = QTextCursor(document()->findBlockByNumber(markedLine_ - 1));
        selections.append(mark);
    }
    // This replaces the earlier list, so an empty one removes the band.
    setExtraSelections(selections);
}

void CodeEdit::ApplyColors() {
    // The colours are chosen for a light background, whatever the desktop theme.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, QColor(QLatin1Char('#') + colors_[6]));
    setPalette(colours);
}

void CodeEdit::OnContentsChanged() {
    if (settingText_) return;
    // Restyling (a highlighter, a format) reports a change too; only a changed
    // text counts.
    QString now = document()->toRawText();
    if (now == shadow_) return;
    // State is updated before the signal, so a listener already sees Modified as true.
    shadow_ = std::move(now);
    modified_ = true;
    Q_EMIT Change();
}

int CodeEdit::ToDocument(int position) const {
    // Block n starts at document position p and CR LF position p + n.
    int low = 0;
    int high = blockCount() - 1;
    while (low < high) {
        // Rounding up keeps the search moving when low and high are neighbours, as low may be set
        // to middle.
        const int middle = low + (high - low + 1) / 2;
        if (document()->findBlockByNumber(middle).position() + middle <= position)
            low = middle;
        else
            high = middle - 1;
    }
    // With "ab" and "cd" as lines, the blocks start at 0 and 3, in CR LF terms 0 and 4. Position 5
    // is offset 1 in the second, document position 4; position 3, between CR and LF, is clamped to
    // the end of "ab".
    const QTextBlock block = document()->findBlockByNumber(low);
    return WholeCharacter(block, position - (block.position() + low));
}

int CodeEdit::FromDocument(int position) const {
    // Each earlier line break counts one more character: with the lines "ab" and "cd", document
    // position 4 gives 5.
    return position + document()->findBlock(position).blockNumber();
}

int CodeEdit::CrLfLength() const {
    // characterCount includes a final separator that is not text. For the lines "ab" and "cd" it
    // is 6, so the length is 5 + 1 = 6.
    return document()->characterCount() - 1 + (blockCount() - 1);
}

void CodeEdit::Select(int start, int length) {
    const int total = CrLfLength();
    const int first = std::clamp(start, 0, total);
    // The sum is made in long long because a large length added to first could overflow an int.
    const long long last =
        std::clamp<long long>(static_cast<long long>(first) + std::max(length, 0), first, total);
    QTextCursor cursor(document());
    cursor.setPosition(ToDocument(first));
    cursor.setPosition(ToDocument(static_cast<int>(last)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

} // namespace cronsage
