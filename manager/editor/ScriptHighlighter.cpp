/*
 * Formats a text block by passing its text and the previous block's end state to HighlightLine and
 * turning the returned spans into character formats. The end state is stored on the block, so a
 * change in it makes Qt carry on to the next one.
 */
#include "manager/editor/ScriptHighlighter.h"

#include <QTextCharFormat>

namespace cronsage {

ScriptHighlighter::ScriptHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void ScriptHighlighter::SetLanguage(SyntaxLanguage language) {
    if (language_ == language) return;
    language_ = language;
    rehighlight();
}

void ScriptHighlighter::SetColors(const std::array<QColor, 7>& colors) {
    if (colors_ == colors) return;
    colors_ = colors;
    rehighlight();
}

void ScriptHighlighter::highlightBlock(const QString& text) {
    const int previous = previousBlockState();
    // Qt reports -1 when no earlier block has set a state, which has to become the normal state.
    const SyntaxLine line = HighlightLine(language_, text, previous < 0 ? kSyntaxNormal : previous);
    for (const SyntaxSpan& span : line.spans) {
        QTextCharFormat format;
        const QColor& color =
            colors_[static_cast<std::size_t>(SyntaxColorIndex(language_, span.kind) - 1)];
        if (color.isValid()) format.setForeground(color);
        // Annotations make a procedure an operation; they stand out.
        if (span.kind == SyntaxClass::Annotation) format.setFontWeight(QFont::Bold);
        setFormat(span.start, span.length, format);
    }
    setCurrentBlockState(line.endState);
}

} // namespace cronsage
