/*
 * Formats a moment in the given zone and locale; an invalid moment gives an empty text.
 */
#include "manager/modMomentText.h"

namespace cronsage {

QString MomentText(const QDateTime& moment, const QTimeZone& zone, const QLocale& locale) {
    if (!moment.isValid()) return QString();
    return locale.toString(moment.toTimeZone(zone), QLocale::ShortFormat);
}

} // namespace cronsage
