#pragma once

// Colours the script editor's document by the rules of modSyntax: each syntax
// class takes one of the editor's seven colours, and each line remembers the
// state it ends in so that a block comment colours the lines it spans.

#include "manager/editor/modSyntax.h"

#include <QColor>
#include <QSyntaxHighlighter>
#include <array>

class QTextDocument;

namespace cronsage {

class ScriptHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    explicit ScriptHighlighter(QTextDocument* document);

    SyntaxLanguage Language() const { return language_; }
    void SetLanguage(SyntaxLanguage language);
    // The seven colours, index 0 for colour 1.
    void SetColors(const std::array<QColor, 7>& colors);

protected:
    void highlightBlock(const QString& text) override;

private:
    SyntaxLanguage language_ = SyntaxLanguage::None;
    std::array<QColor, 7> colors_;
};

} // namespace cronsage
