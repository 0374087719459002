/*
 * Turns verb results into text: a table is laid out in two passes, and moments become ISO 8601
 * strings that the JSON path wraps as values. IsoJson builds on IsoText and JsonString, so both
 * forms of a moment agree to the character. Nothing here keeps state between calls.
 */
#include "ctl/modCtlOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>

namespace cronsage {

namespace {

// Counts UTF-16 units, not bytes: "é" is two bytes of UTF-8 but one wide, so byte lengths would
// misalign the columns.
qsizetype Width(const std::string& cell) {
    return QString::fromStdString(cell).size();
}

} // namespace

void PrintColumns(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
    std::vector<qsizetype> widths;
    for (const auto& row : rows) {
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], Width(row[c]));
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // In a column 5 wide, the cell "ID" gets 5 - 2 + 2 = 5 blanks.
            if (c + 1 < row.size())
                line.append(static_cast<std::size_t>(widths[c] - Width(row[c]) + 2), ' ');
        }
        // Empty cells at the end of a row would otherwise leave padding behind.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    }
}

void PrintJson(std::ostream& out, const QJsonValue& value) {
    // A value that is neither array nor object prints as an empty object.
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    out << document.toJson(QJsonDocument::Indented).toStdString();
}

std::string IsoText(const QDateTime& moment, const QTimeZone& zone) {
    if (!moment.isValid()) return {};
    const QDateTime there = moment.toTimeZone(zone);
    const Qt::DateFormat format = there.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate;
    QString text = there.toString(format);
    // Qt writes UTC as "Z"; the offset form is what the zone shows.
    if (text.endsWith(QLatin1Char('Z'))) {
        text.chop(1);
        text += QStringLiteral("+00:00");
    }
    return text.toStdString();
}

QJsonValue IsoJson(const QDateTime& moment, const QTimeZone& zone) {
    if (!moment.isValid()) return QJsonValue(QJsonValue::Null);
    return JsonString(IsoText(moment, zone));
}

QJsonValue JsonString(std::string_view text) {
    return QJsonValue(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace cronsage
