/*
 * Gives the verbs their way to the stored data: the folder is settled first, then the database in
 * it is opened and given its newer columns and tables, and operations and script annotations are
 * read through that connection. The settled folder is kept in the context, and ServiceRuns and
 * TellService depend on it: before it is set, they take the service as not running. A folder,
 * database or operation that cannot be had comes back as an empty, null or zero result with the
 * reason written or attached.
 */
#include "ctl/modCtlStore.h"

#include "base/modText.h"
#include "operations/modScript.h"
#include "operations/modScriptStore.h"
#include "shared/MessageVocabulary.h"
#include "shared/ScriptLanguage.h"
#include "shared/clsDBSettings.h"
#include "shared/clsInstanceLock.h"
#include "shared/modConfig.h"
#include "shared/modDataFolder.h"
#include "shared/modOperationRow.h"
#include "shared/modRunHistory.h"
#include "shared/modServiceControl.h"

#include <charconv>
#include <filesystem>

namespace cronsage {

std::string CtlDataFolder(CtlContext& context, std::string_view verb) {
    // An empty folder means that none was given. The one found is stored in the context, so a
    // second call takes the branch below and prepares nothing again.
    if (context.dataFolder.empty()) {
        const DataFolderPlace& place = ThisDataFolder();
        const DataFolderReady ready = PrepareDataFolder(place);
        if (!ready.error.empty()) {
            CtlError(context, verb, ready.error);
            return {};
        }
        if (!ready.made.empty()) context.err << kCtlProgram << ": " << ready.made << '\n';
        context.dataFolder = place.dataFolder;
        return context.dataFolder;
    }
    // A given folder is only checked here, so a mistyped path ends in an error and not in a new
    // database.
    if (!std::filesystem::is_regular_file(DatabasePath(context.dataFolder))) {
        CtlError(context, verb,
                 "no database in " + context.dataFolder + " (" + std::string(kDatabaseFileName) +
                     " is missing)");
        return {};
    }
    return context.dataFolder;
}

std::unique_ptr<clsDBConnection> OpenCtlDatabase(CtlContext& context, std::string_view verb) {
    const std::string folder = CtlDataFolder(context, verb);
    if (folder.empty()) return nullptr;
    auto db = std::make_unique<clsDBConnection>(folder);
    if (!db->isOpen()) {
        const std::string why = db->lastErrorDescription();
        CtlError(context, verb,
                 "the database " + DatabasePath(folder) + " cannot be opened" +
                     (why.empty() ? std::string() : ": " + why));
        return nullptr;
    }
    // A database made before these gains them now, as in the other programs.
    (void)EnsureOperationColumns(db->database());
    (void)EnsureRunHistory(db->database());
    return db;
}

// An empty list can mean no match or a failed query; FindOperation tells them apart by
// lastErrorNumber.
std::vector<std::int64_t> OperationsNamed(clsDBConnection& db, std::string_view name) {
    std::vector<std::int64_t> ids;
    Recordset rs;
    if (!db.rsQuery(rs, "SELECT ID FROM Operations WHERE Name = ? ORDER BY ID;",
                    {std::string(name)}))
        return ids;
    for (; !rs.eof(); rs.moveNext())
        ids.push_back(rs.field(0).value_or(DbValue()).toInt64());
    return ids;
}

FoundOperation FindOperation(clsDBConnection& db, std::string_view nameOrId) {
    FoundOperation found;
    std::int64_t id = 0;
    const auto [end, error] =
        std::from_chars(nameOrId.data(), nameOrId.data() + nameOrId.size(), id);
    Recordset rs;
    // The whole text must form a positive number: "12" is tried as ID 12, while "12a", "-3" and a
    // number too large for 64 bits go to the name search. An ID without a row falls through as
    // well, so an operation named "2024" can still be found by that name.
    if (error == std::errc() && end == nameOrId.data() + nameOrId.size() && id > 0 &&
        db.rsQuery(rs, "SELECT ID, Name FROM Operations WHERE ID = ?;", {id}) && !rs.eof()) {
        found.id = id;
        found.name = rs.field(1).value_or(DbValue()).toText();
        return found;
    }
    // A missing row and a failed read both arrive here; only the failed read ends the search.
    if (db.lastErrorNumber() != 0) {
        found.error = "the operations cannot be read: " + db.lastErrorDescription();
        return found;
    }
    const std::vector<std::int64_t> ids = OperationsNamed(db, nameOrId);
    if (db.lastErrorNumber() != 0) {
        found.error = "the operations cannot be read: " + db.lastErrorDescription();
    } else if (ids.empty()) {
        found.error = "no operation is named or numbered \"" + std::string(nameOrId) + "\"";
    } else if (ids.size() > 1) {
        // When IDs 3 and 8 share the name, the message ends in "name one by its ID: 3 8" and id
        // stays 0.
        found.error = std::to_string(ids.size()) + " operations are named \"" +
                      std::string(nameOrId) + "\"; name one by its ID:";
        for (const std::int64_t each : ids)
            found.error += " " + std::to_string(each);
    } else {
        found.id = ids.front();
        // The recordset may still hold the ID lookup, so it is closed before its next query.
        rs.close();
        if (db.rsQuery(rs, "SELECT Name FROM Operations WHERE ID = ?;", {found.id}) && !rs.eof())
            found.name = rs.field(0).value_or(DbValue()).toText();
    }
    return found;
}

std::optional<FoundOperation> FindOperationOrSay(CtlContext& context, std::string_view verb,
                                                 clsDBConnection& db, std::string_view nameOrId) {
    FoundOperation found = FindOperation(db, nameOrId);
    if (found.id == 0) {
        CtlError(context, verb, found.error);
        return std::nullopt;
    }
    return found;
}

std::string LoadAnnotations(clsDBConnection& db, clsAnnotationCatalogue& annotations) {
    clsDBSettings settings(db);
    // A Null or unknown name reads as the schema's default.
    const std::string language(
        ScriptLanguageName(ParseScriptLanguage(settings.GetSetting("Language").toText())
                               .value_or(ScriptLanguage::VBScript)));
    // Cleared first, so that no declaration from an earlier load mixes with the script parsed
    // next.
    annotations.Clear();
    ParseScript(language, LoadScriptText(settings, language), annotations);
    return language;
}

bool ServiceRuns(const CtlContext& context) {
    return !context.dataFolder.empty() && IsServiceRunning(context.dataFolder);
}

void TellService(CtlContext& context, clsDBConnection& db, std::string_view message) {
    if (!ServiceRuns(context)) return;
    // The change itself is stored; the service finds it at its next start.
    static_cast<void>(clsDBSettings(db).Message(kServiceReceiver, message));
}

bool CtlConfirm(CtlContext& context, std::string_view question) {
    // Without a terminal the question is not even written, and the answer is no.
    if (!context.interactive || context.in == nullptr) return false;
    context.err << question << " [y/N] " << std::flush;
    std::string answer;
    // End of input counts as no, as does a blank line; "  yes" counts as yes because the answer is
    // trimmed.
    if (!std::getline(*context.in, answer)) return false;
    const std::string_view word = Trimmed(answer);
    return !word.empty() && (word.front() == 'y' || word.front() == 'Y');
}

} // namespace cronsage
