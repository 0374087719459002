#pragma once

// The immediate console's rules as pure steps on its one line: when the hint
// shows and when it gives way, what typing a mark does, what a line asks for,
// and the text a result shows as.

#include <QString>
#include <QStringView>
#include <optional>

namespace cronsage {

class Variant;

inline const QString kConsoleHint = QStringLiteral("Type ! or ? and a statement to debug.");
inline const QString kConsoleUsage =
    QStringLiteral("Type ! and a line of code to execute a statement, or type ? and a line of "
                   "code to evaluate an expression.");

// What SetDebugPreview does to the line: an empty line shows the hint, the
// hint gives way to an empty line, any other text stays.
enum class ConsolePreview { Keep, ShowHint, ClearHint };
ConsolePreview DebugPreview(QStringView text);

// The line after typing "!" or "?" where the typed mark becomes the line's
// first character (at the caret at 0 or over a selection from 0): the mark, a
// space and what followed the caret or selection, without a mark it began
// with. Elsewhere, and for any other key, nothing: the key is typed as it is,
// so JScript's "!", "!=" and "?:" can be written.
struct ConsoleTyping {
    QString text;
    int caret = 0;
};
std::optional<ConsoleTyping> TypeConsoleMark(QStringView text, int selStart, int selLength,
                                             QChar key);

// What Enter on a line asks for: "!" executes, "?" evaluates what follows the
// mark; any other line (the hint too) gets the usage box.
enum class ConsoleAction { Execute, Evaluate, Usage };
struct ConsoleCommand {
    ConsoleAction action = ConsoleAction::Usage;
    QString code;
};
ConsoleCommand ReadConsoleLine(QStringView text);

// The text a result shows as, by the script's own conversion (an object by its
// default value); nothing for a value with no text form (an array, Null, an
// object without a default value).
std::optional<QString> ConsoleValueText(const Variant& value);

} // namespace cronsage
