#pragma once

// How cronsagectl prints: columns under a header for people, JSON for
// programs (--json), moments in ISO 8601 with their offset.

#include <QDateTime>
#include <QJsonValue>
#include <QTimeZone>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

// Rows under the first (the header), each column as wide as its widest
// cell, two blanks between; the last column is not padded.
void PrintColumns(std::ostream& out, const std::vector<std::vector<std::string>>& rows);

// The value as indented JSON and a line break.
void PrintJson(std::ostream& out, const QJsonValue& value);

// "2027-01-04T09:00:00+01:00" in zone; empty for an invalid moment.
std::string IsoText(const QDateTime& moment, const QTimeZone& zone);
// The same as a JSON string, or null.
QJsonValue IsoJson(const QDateTime& moment, const QTimeZone& zone);

QJsonValue JsonString(std::string_view text);

} // namespace cronsage
