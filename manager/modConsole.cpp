/*
 * Works out what the console line should do without touching a widget or keeping state: each
 * function takes the text or value and returns an outcome for the caller to apply. DebugPreview
 * and TypeConsoleMark shape the line during editing, ReadConsoleLine splits it into action and
 * code, and ConsoleValueText turns a result into text.
 */
#include "manager/modConsole.h"

#include "script/core/Variant.h"
#include "script/core/VariantOps.h"

#include <algorithm>

namespace cronsage {

namespace {

bool IsMark(QChar c) {
    return c == QLatin1Char('!') || c == QLatin1Char('?');
}

} // namespace

ConsolePreview DebugPreview(QStringView text) {
    if (text.isEmpty()) return ConsolePreview::ShowHint;
    if (text == kConsoleHint) return ConsolePreview::ClearHint;
    return ConsolePreview::Keep;
}

std::optional<ConsoleTyping> TypeConsoleMark(QStringView text, int selStart, int selLength,
                                             QChar key) {
    if (!IsMark(key) || selStart != 0) return std::nullopt;
    // With the caret at 0 and nothing selected, typing ? before "! x + 1" drops the old mark and
    // its space and gives "? x + 1", caret at 2. The clamp turns a negative length into 0.
    QStringView rest = text.mid(std::clamp<qsizetype>(selLength, 0, text.size()));
    // A mark typed before a marked line takes that mark's place.
    if (!rest.isEmpty() && IsMark(rest.front())) rest = rest.mid(1);
    while (!rest.isEmpty() && rest.front() == QLatin1Char(' '))
        rest = rest.mid(1);
    return ConsoleTyping{QString(key) + QLatin1Char(' ') + rest.toString(), 2};
}

ConsoleCommand ReadConsoleLine(QStringView text) {
    // Only the mark is cut off: "! x" yields the code " x", space included.
    if (text.startsWith(QLatin1Char('!'))) return {ConsoleAction::Execute, text.mid(1).toString()};
    if (text.startsWith(QLatin1Char('?'))) return {ConsoleAction::Evaluate, text.mid(1).toString()};
    return {ConsoleAction::Usage, QString()};
}

std::optional<QString> ConsoleValueText(const Variant& value) {
    Variant scalar;
    // A result that tests true means the conversion failed, here and for toString below.
    if (defaultValue(value, scalar)) return std::nullopt;
    if (scalar.isArray()) return std::nullopt;
    std::u16string text;
    if (toString(scalar, text)) return std::nullopt;
    return QString::fromStdU16String(text);
}

} // namespace cronsage
