#pragma once

// The shared script as the settings row keeps it: one text per language, in
// the column named by the language followed by "Text".

#include <optional>
#include <string>
#include <string_view>

namespace cronsage {

class clsDBConnection;
class clsDBSettings;

// "VBScriptText" or "JScriptText" for "VBScript" or "JScript" (any case);
// none for any other language.
std::optional<std::string> ScriptColumn(std::string_view language);

// The stored form of an editor text: line breaks removed from both ends, CR LF
// pairs first, then lone CRs. Apostrophes stay as they are (the store binds).
std::string StoredScriptText(std::string_view editorText);

// A script file's text as the manager's editor holds it: every line break
// (LF, CR LF or a lone CR) written as CR LF, the form the annotations are
// read in.
std::string EditorLineBreaks(std::string_view fileText);

// The stored script of the language; empty when there is none.
std::string LoadScriptText(clsDBSettings& settings, std::string_view language);

// Whether a store may go over data that a restore or reset replaced since the
// manager last loaded it (a reload message for the manager still waits).
enum class StoreOver { Anything, NotReplaced };

// Why StoreScriptText with StoreOver::NotReplaced stored nothing.
inline constexpr std::string_view kScriptReplaced =
    "the data was restored or reset by another program since the script was loaded";

// Stores the editor text in the stored form. Returns why it was not stored
// (an unknown language, a failed write, kScriptReplaced), or an empty text.
// The check for a replacement and the write are one transaction, so a store
// that waited for a restore's lock sees the restore.
std::string StoreScriptText(clsDBConnection& db, clsDBSettings& settings, std::string_view language,
                            std::string_view editorText, StoreOver over = StoreOver::Anything);

} // namespace cronsage
