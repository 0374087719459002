#pragma once

// The one form in which the manager's windows show a moment: the locale's
// short date and time (24 or 12 hours as the locale has it), in the given
// zone. Stored texts (the history's descriptions, the schedules) keep their
// own form; only what the windows write from a moment uses this one.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace cronsage {

// locale: the user's (QLocale's default) unless given.
QString MomentText(const QDateTime& moment, const QTimeZone& zone,
                   const QLocale& locale = QLocale());

} // namespace cronsage
