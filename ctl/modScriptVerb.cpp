/*
 * Prints the stored script, or checks a file and, for set, stores it. The language comes from the
 * option, else from the stored setting, else it is VBScript. Check and set share one path: the
 * file is read, brought into its stored form and loaded into a script engine, and set goes on to
 * store it and tell the service only if that found no problem. The database is opened for all
 * three actions, since the stored language may be needed even for a check.
 */
#include "ctl/modScriptVerb.h"

#include "base/modText.h"
#include "ctl/modCtlArguments.h"
#include "ctl/modCtlStore.h"
#include "operations/modScript.h"
#include "operations/modScriptStore.h"
#include "script/clsScriptControl.h"
#include "shared/MessageVocabulary.h"
#include "shared/ScriptLanguage.h"
#include "shared/clsDBSettings.h"
#include "shared/modCommon.h"

#include <chrono>

namespace cronsage {

namespace {

constexpr std::string_view kVerb = "script";
constexpr CtlOptionSpec kScriptOptions[] = {{"--language", 1}};
// As long as the manager lets top-level code run when it checks a script.
constexpr std::chrono::milliseconds kCheckTimeLimit{10000};

// Gives back the language's own name instead of the caller's spelling, so the engine and the store
// get one form of it; an unknown word gives nothing.
std::optional<std::string> LanguageWord(std::string_view text) {
    const auto known = ParseScriptLanguage(text);
    if (!known) return std::nullopt;
    return std::string(ScriptLanguageName(*known));
}

// The file's problem as compilers write it; empty when it loads and its
// annotations read.
std::string CheckScript(std::string_view file, const std::string& language, std::string_view code) {
    // The engine lives for this call alone, so what the checked code defines is gone afterwards.
    // Its limits are set before AddCode because loading already runs the top-level code.
    clsScriptControl control;
    control.SetAllowUI(false);
    control.SetUseSafeSubset(false);
    control.SetTimeLimit(kCheckTimeLimit);
    // If the language is refused, AddCode is not tried, and both failures are reported from the
    // same error record below.
    if (control.SetLanguage(language) && control.AddCode(code)) {
        clsAnnotationCatalogue annotations;
        const std::int32_t line = ParseScript(language, code, annotations);
        if (line == 0) return {};
        return std::string(file) + ":" + std::to_string(line) + ":1: error " +
               std::to_string(kAnnotationErrorNumber) + ": " +
               std::string(kAnnotationErrorDescription);
    }
    // Here the engine gives both line and column; the source is added in brackets only when there
    // is one.
    const ScriptErrorInfo& error = control.Error();
    return std::string(file) + ":" + std::to_string(error.line) + ":" +
           std::to_string(error.column) + ": error " + std::to_string(error.number) + ": " +
           error.description + (error.source.empty() ? "" : " (" + error.source + ")");
}

} // namespace

int RunScriptVerb(std::span<const std::string_view> arguments, CtlContext& context) {
    CtlArguments read;
    if (auto problem = ReadCtlArguments(arguments, kScriptOptions, read))
        return CtlUsageError(context, kVerb, *problem);
    if (read.operands.empty()) return CtlUsageError(context, kVerb, "missing show, check or set");
    const std::string_view action = read.operands.front();
    const bool takesFile = action == "check" || action == "set";
    if (action != "show" && !takesFile)
        return CtlUsageError(context, kVerb, "unknown action '" + std::string(action) + "'");
    // The action word is itself an operand, so "check FILE" counts 2 and "show" counts 1.
    if (read.operands.size() != (takesFile ? 2u : 1u))
        return CtlUsageError(context, kVerb,
                             takesFile ? "'" + std::string(action) + "' takes one FILE"
                                       : std::string("'show' takes no FILE"));
    std::optional<std::string> language;
    // Settled before the database is opened, so a mistyped language is a usage error whatever
    // state the data folder is in.
    if (const auto given = read.Value("--language")) {
        language = LanguageWord(*given);
        if (!language)
            return CtlUsageError(context, kVerb,
                                 "'" + std::string(*given) + "' is not vbscript or jscript");
    }
    auto db = OpenCtlDatabase(context, kVerb);
    if (!db) return kCtlFailure;
    clsDBSettings settings(*db);
    if (!language) {
        // A setting that is absent or names no known language ends up as VBScript, so language
        // holds a value from here on.
        language = LanguageWord(settings.GetSetting("Language").toText());
        if (!language) language = "VBScript";
    }
    if (action == "show") {
        context.out << LoadScriptText(settings, *language) << '\n';
        return kCtlSuccess;
    }
    const std::string file(read.operands[1]);
    const ReadResult fileText = ReadWholeFile(file);
    if (!fileText.ok())
        return CtlError(context, kVerb, "cannot read " + file + ": " + fileText.error.description);
    // Stored as the manager's editor would store the file opened in it.
    const std::string code = StoredScriptText(EditorLineBreaks(fileText.text));
    // The converted text is checked, not the raw file, so what set stores is exactly what the
    // engine has loaded.
    if (const std::string problem = CheckScript(file, *language, code); !problem.empty()) {
        context.err << problem << '\n';
        return kCtlFailure;
    }
    // Up to here check and set do the same; nothing has been stored yet.
    if (action == "check") return kCtlSuccess;
    if (const std::string why = StoreScriptText(*db, settings, *language, code); !why.empty())
        return CtlError(context, kVerb, "The script could not be stored: " + why + ".");
    // Comes after the store has succeeded, so a service that reacts at once finds the new script.
    TellService(context, *db, kVerbUpdateScript);
    return kCtlSuccess;
}

} // namespace cronsage
