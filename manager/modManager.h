#pragma once

// The manager's module helpers that its windows and dialogs share.

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

class QComboBox;
class QListWidget;

namespace cronsage {

// The index of the first entry whose text equals text, both trimmed and
// compared without regard to case; -1 when none does.
std::int16_t FindListIndex(const QListWidget& list, const QString& text);
std::int16_t FindListIndex(const QComboBox& combo, const QString& text);

} // namespace cronsage
