/*
 * Keeps the script text of each language in its own column of the settings row. Loading and
 * storing both find the column through ScriptColumn. A language it does not know loads as an empty
 * text, but is refused with a message on storing.
 */
#include "manager/modScriptStore.h"

#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modCommon.h"

#include <QString>

namespace cronsage {

std::optional<std::string> ScriptColumn(std::string_view language) {
    const QString name =
        QString::fromUtf8(language.data(), static_cast<qsizetype>(language.size()));
    if (name.compare(QStringLiteral("VBScript"), Qt::CaseInsensitive) == 0) return "VBScriptText";
    if (name.compare(QStringLiteral("JScript"), Qt::CaseInsensitive) == 0) return "JScriptText";
    return std::nullopt;
}

std::string StoredScriptText(std::string_view editorText) {
    return StripEnds(StripEnds(editorText, "\r\n"), "\r");
}

std::string LoadScriptText(clsDBSettings& settings, std::string_view language) {
    const auto column = ScriptColumn(language);
    if (!column) return {};
    return settings.GetSetting(*column).toText();
}

std::string StoreScriptText(clsDBConnection& db, clsDBSettings& settings, std::string_view language,
                            std::string_view editorText) {
    const auto column = ScriptColumn(language);
    if (!column)
        return "there is no script column for the language \"" + std::string(language) + "\"";
    settings.SetSetting(*column, StoredScriptText(editorText));
    // The outcome is read from the connection, so no other statement may run on db between the
    // write and these two checks.
    if (db.lastErrorNumber() != 0) return db.lastErrorDescription();
    // A write that raised no error can still have matched no row.
    if (db.changes() == 0) return "the settings row is missing";
    return {};
}

} // namespace cronsage
