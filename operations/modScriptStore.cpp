/*
 * Moves script text between the editor, script files and the settings row, where the language
 * selects the column. StoreScriptText strips the text to its stored form and writes it, on request
 * only if no reload message for the manager is waiting. Its failures come back as text, and an
 * empty text means success.
 */
#include "operations/modScriptStore.h"

#include "shared/MessageVocabulary.h"
#include "shared/ScriptLanguage.h"
#include "shared/Transaction.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modCommon.h"

#include <QString>

namespace cronsage {

std::optional<std::string> ScriptColumn(std::string_view language) {
    const auto known = ParseScriptLanguage(language);
    if (!known) return std::nullopt;
    return std::string(ScriptTextColumn(*known));
}

std::string StoredScriptText(std::string_view editorText) {
    return StripEnds(StripEnds(editorText, "\r\n"), "\r");
}

std::string EditorLineBreaks(std::string_view fileText) {
    std::string text;
    // Only a capacity guess, with room for one added character in 32; the text still grows when
    // breaks are denser.
    text.reserve(fileText.size() + fileText.size() / 32);
    for (std::size_t i = 0; i < fileText.size(); ++i) {
        const char c = fileText[i];
        if (c == '\r' || c == '\n') {
            text += "\r\n";
            // Skips the LF of a pair so that it counts as one break. The reverse order, LF then
            // CR, gives two.
            if (c == '\r' && i + 1 < fileText.size() && fileText[i + 1] == '\n') ++i;
        } else {
            text += c;
        }
    }
    return text;
}

std::string LoadScriptText(clsDBSettings& settings, std::string_view language) {
    const auto column = ScriptColumn(language);
    if (!column) return {};
    return settings.GetSetting(*column).toText();
}

std::string StoreScriptText(clsDBConnection& db, clsDBSettings& settings, std::string_view language,
                            std::string_view editorText, StoreOver over) {
    const auto column = ScriptColumn(language);
    if (!column)
        return "there is no script column for the language \"" + std::string(language) + "\"";
    Transaction store(db.database());
    if (over == StoreOver::NotReplaced) {
        // The immediate mode takes the write lock before the count is read, so no other program
        // can queue a reload between the check and the write.
        if (DbStatus begun = store.begin(TransactionMode::Immediate); !begun)
            return begun.message();
        Recordset rs;
        if (!db.rsQuery(rs,
                        "SELECT COUNT(*) FROM MessageQueue WHERE MessageTo = ? AND "
                        "lower(trim(MessageText)) = ?",
                        {kManagerReceiver, kMessageReload}))
            return db.lastErrorDescription();
        if (rs.field(0).value_or(DbValue()).toInt64() > 0) return std::string(kScriptReplaced);
    }
    if (const DbStatus stored = settings.SetSetting(*column, StoredScriptText(editorText)); !stored)
        return stored.message();
    // An update that matches no row is no database error, so the change count has to tell. This
    // return comes before the commit.
    if (db.changes() == 0) return "the settings row is missing";
    // With StoreOver::Anything no transaction was begun here, so there is nothing to commit.
    if (store.isActive())
        if (DbStatus committed = store.commit(); !committed) return committed.message();
    return {};
}

} // namespace cronsage
