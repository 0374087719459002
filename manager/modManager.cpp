/*
 * Searches a list box or a combo box for an entry by its text; both overloads give the one shared
 * search a way to read the text at an index.
 */
#include "manager/modManager.h"

#include <QComboBox>
#include <QListWidget>
#include <algorithm>
#include <limits>

namespace cronsage {

namespace {

template <typename Entries>
std::int16_t FindIndex(int count, const Entries& textAt, const QString& text) {
    const QString wanted = text.trimmed().toLower();
    // The index is returned in 16 bits, so the search covers indexes 0 to 32766 at most.
    const int last = std::min(count, static_cast<int>(std::numeric_limits<std::int16_t>::max()));
    for (int i = 0; i < last; ++i)
        if (textAt(i).trimmed().toLower() == wanted) return static_cast<std::int16_t>(i);
    return -1;
}

} // namespace

std::int16_t FindListIndex(const QListWidget& list, const QString& text) {
    return FindIndex(
        list.count(), [&](int i) { return list.item(i)->text(); }, text);
}

std::int16_t FindListIndex(const QComboBox& combo, const QString& text) {
    return FindIndex(
        combo.count(), [&](int i) { return combo.itemText(i); }, text);
}

} // namespace cronsage
