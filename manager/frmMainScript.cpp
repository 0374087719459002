// The main window's script: checking, storing, switching and showing it.
#include "manager/editor/CodeEdit.h"
#include "manager/frmMain.h"
#include "manager/modManager.h"
#include "operations/modScript.h"
#include "operations/modScriptStore.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modCommon.h"
#include "shared/modErrorBox.h"
#include "shared/modMessageBox.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <array>

namespace cronsage {

namespace {

// Stands in the report where a procedure's name would go: a fault found while loading the whole
// script belongs to no known procedure.
constexpr const char* kUnknownProcedure = "N/A or Unknown";
constexpr std::int32_t kParseErrorNumber = kAnnotationErrorNumber;
// A literal's view, so its text ends in a null.
constexpr const char* kParseErrorDescription = kAnnotationErrorDescription.data();

// The colours of each language's syntax classes 1 to 7.
struct SyntaxColors {
    // Must match the editor's language word letter for letter, as SetSyntaxColors compares them
    // exactly.
    const char* language;
    // Position 0 holds class 1, and so on to class 7 at position 6, each as red, green and blue in
    // hexadecimal.
    std::array<const char*, 7> colors;
};
constexpr SyntaxColors kSyntaxColors[] = {
    // Annotations in purple: red would read as a fault.
    {"VBScript", {"7B2FBE", "008000", "202020", "808080", "800000", "000080", "000000"}},
    {"JScript", {"7B2FBE", "008000", "800000", "808080", "000080", "000000", "000000"}},
};

} // namespace

// Shows the error and then marks its line, so the editor moves once the box is closed. An empty
// heading is replaced by the one that ErrorHeading picks for the error.
void frmMain::ShowScriptError(const ErrorReport& error, std::string_view heading) {
    // Negative numbers (raised errors, component results) are errors too.
    if (error.number == 0) return;
    MsgBox(ErrorBoxText(error, heading.empty() ? ErrorHeading(error) : heading), kErrorBoxTitle,
           vbOKOnly, vbCritical);
    MarkFault(error);
}

void frmMain::MarkFault(const ErrorReport& error) {
    if (error.line > 0 && EditorShown()) {
        CodeEdit1->GoToPosition(error.line, error.column);
        CodeEdit1->SetMarkedLine(error.line);
    }
}

// Loads the editor's text into the script engine and then reads its annotations; nothing is
// returned when both succeed. Annotations is cleared and filled again on the way, so after a fault
// it no longer describes the script that loaded before.
std::optional<ErrorReport> frmMain::CheckScriptCode() {
    Annotations.Clear();
    const std::string language = CodeEdit1->ScriptLanguage().toStdString();
    const std::string code = CodeEdit1->Text().toStdString();
    ScriptControl1.ClearError();
    ScriptControl1.Reset();
    std::optional<ErrorReport> raised;
    // The engine goes first: the annotations are read only from code it has accepted. The language
    // is set before the code because the engine needs it to read the code.
    if (ScriptControl1.SetLanguage(language) && ScriptControl1.AddCode(code)) {
        if (ParseScript(language, code, Annotations) == 0) return std::nullopt;
        raised = ErrorReport{kUnknownProcedure,    kParseErrorNumber,     0, 0,
                             kTitle.toStdString(), kParseErrorDescription};
    }
    PumpMessages();
    const ScriptErrorInfo& engine = ScriptControl1.Error();
    // An error from the engine replaces an annotation fault, as it brings a line and a column
    // while the annotation report has 0 for both.
    if (engine.number != 0)
        raised = ErrorReport{kUnknownProcedure, engine.number, engine.line,
                             engine.column,     engine.source, engine.description};
    // Comes after the report is filled, since clearing earlier would lose the engine's number and
    // description.
    ScriptControl1.ClearError();
    // Loading failed but the engine gave no number. A general report is made up, because returning
    // nothing would tell the caller that the script is fine.
    if (!raised)
        raised = ErrorReport{kUnknownProcedure,
                             kParseErrorNumber,
                             0,
                             0,
                             kTitle.toStdString(),
                             "The script could not be loaded."};
    return raised;
}

// True when the script loads. Otherwise the fault has already been shown, so callers just stop.
bool frmMain::UpdateScriptCode() {
    const auto fault = CheckScriptCode();
    if (!fault) return true;
    ShowScriptError(*fault, kCompileErrorHeading);
    return false;
}

// Checks the text in the editor as the stored script, so it has to be called right after the
// stored text was put there. The bar is set in either case, which also takes down an earlier
// fault.
void frmMain::CheckStoredScript() {
    const auto fault = CheckScriptCode();
    if (fault) ShowScriptError(*fault, kCompileErrorHeading);
    ShowStoredScriptFault(fault);
}

void frmMain::ShowStoredScriptFault(const std::optional<ErrorReport>& fault) {
    // Kept for the bar's button, which may be pressed long after the check.
    storedFault_ = fault;
    barScriptFault->setVisible(fault.has_value());
    if (!fault) return;
    std::string text = "The service runs no operation: the stored " +
                       CodeEdit1->ScriptLanguage().toStdString() + " script does not load";
    if (fault->line > 0) {
        text += " (line " + std::to_string(fault->line);
        if (fault->column > 0) text += ", column " + std::to_string(fault->column);
        text += ")";
    }
    text += ": " + fault->description;
    lblScriptFault->setText(QString::fromStdString(text));
    lblScriptFault->setToolTip(lblScriptFault->text());
    cmdScriptFault->setText(fault->line > 0 ? QStringLiteral("&Go to Line %1").arg(fault->line)
                                            : QStringLiteral("&Show Script"));
}

void frmMain::GoToStoredScriptFault() {
    if (!storedFault_) return;
    // MarkFault does nothing while the editor is hidden, so the view is switched on first.
    if (!EditorShown()) ViewScriptCommand();
    MarkFault(*storedFault_);
    CodeEdit1->setFocus();
}

// Stores the editor's text and returns whether it is stored. False covers both a failure and the
// user's No, and the edits stay in the editor; clearing the modified mark is left to the caller.
bool frmMain::StoreScript(const char* title) {
    const std::string language = CodeEdit1->ScriptLanguage().toStdString();
    const std::string text = CodeEdit1->Text().toStdString();
    std::string why =
        StoreScriptText(context_.db, context_.settings, language, text, StoreOver::NotReplaced);
    if (why == kScriptReplaced) {
        // A restore or reset the manager has not shown yet: never stored
        // over without the user's word.
        if (MsgBox("The data was restored or reset by another program since the script was "
                   "loaded.\r\n\r\nStore your script over the restored one?",
                   title, vbYesNo | vbDefaultButton2, vbQuestion) != vbYes)
            return false;
        // The second try leaves out NotReplaced, so the replaced script no longer stops it.
        why = StoreScriptText(context_.db, context_.settings, language, text);
    }
    if (why.empty()) return true;
    MsgBox("The script could not be stored: " + why + ".", title, vbOKOnly, vbExclamation);
    return false;
}

// Checks, stores and announces the script, in that order. An unchanged script is not written
// again, but it is still checked and the service is still told.
void frmMain::UpdateCommand() {
    if (!UpdateScriptCode()) return;
    if (CodeEdit1->Modified()) {
        if (!StoreScript("Cronsage")) return;
        CodeEdit1->SetModified(false);
        UpdateTitle();
    }
    // What is stored now loads.
    ShowStoredScriptFault(std::nullopt);
    SendMessage(kVerbUpdateScript);
}

// Edits are settled first, under the old language; then the new language is stored and its own
// script loaded. Each early return calls RefreshScriptMenu, which sets the check marks back to the
// language still in the editor.
void frmMain::SwitchLanguage(const QString& language) {
    if (CodeEdit1->Modified()) {
        // Edits are stored only when they compile, as Update stores them: a
        // stored script that does not load leaves the service nothing to run.
        if (const auto fault = CheckScriptCode()) {
            const std::string from = CodeEdit1->ScriptLanguage().toStdString();
            const int answer = MsgBox(
                ErrorBoxText(*fault, kCompileErrorHeading) + "\r\nYour changes to the " + from +
                    " script are not stored while it does not compile.\r\n\r\nDiscard your "
                    "changes and switch to " +
                    language.toStdString() + "?\r\n(No: keep them and go to the fault to fix it.)",
                kTitle.toStdString(), vbYesNo | vbDefaultButton2, vbExclamation);
            if (answer != vbYes) {
                MarkFault(*fault);
                RefreshScriptMenu();
                return;
            }
        } else if (!StoreScript("Cronsage")) {
            RefreshScriptMenu();
            return;
        }
        // Reached with the edits either stored or given up, so nothing is left to save.
        CodeEdit1->SetModified(false);
        UpdateTitle();
    }
    const auto chosen = ParseScriptLanguage(language.toStdString());
    // An unknown language word becomes a failed status, so it takes the same way out as a failed
    // write and the editor is left unchanged.
    if (const DbStatus kept = chosen ? context_.settings.Set(kLanguageSetting, *chosen)
                                     : DbStatus(dbErrNoSuchSetting, "no such language");
        !kept) {
        MsgBox("The language could not be stored: " + kept.message() + ".", kTitle.toStdString(),
               vbOKOnly, vbExclamation);
        RefreshScriptMenu();
        return;
    }
    CodeEdit1->SetScriptLanguage(language);
    CodeEdit1->SetText(
        QString::fromStdString(LoadScriptText(context_.settings, language.toStdString())));
    // Text just loaded equals what is stored, so it must not count as an edit.
    CodeEdit1->SetModified(false);
    UpdateTitle();
    CheckStoredScript();
    // The service follows the stored language even when the script has a
    // fault: its engine and its argument lists switch together.
    SendMessage(kVerbUpdateScript);
    SendMessage(kVerbUpdateOperations);
    RefreshScriptMenu();
    SetSyntaxColors();
}

void frmMain::ViewScriptCommand() {
    // Turns the view round: shown becomes hidden and the reverse.
    const bool shown = !EditorShown();
    ApplyScriptView(shown);
    if (const DbStatus kept = context_.settings.Set(kShowScriptSetting, shown); !kept)
        LogLine("the script view cannot be stored: " + kept.message());
    // Opening starts with an even split, so a height of 600 puts the splitter at 300. It is set
    // before Layout, which places the controls.
    if (shown) {
        splitterTop_ = ScaleHeight() / 2;
        splitterShare_ = 0.5;
    }
    Layout();
    mnuEdit->menuAction()->setVisible(EditorShown());
    RefreshScriptMenu();
}

void frmMain::ApplyScriptView(bool shown) {
    CodeEdit1->setVisible(shown);
    txtDebug->setVisible(shown);
    mnuViewScript->setChecked(shown);
    mnuEdit->menuAction()->setVisible(shown);
    // Update Script's button and the separator before it belong to the script.
    for (QAction* button :
         {SeparatorBefore(QStringLiteral("save")), Button(QStringLiteral("save"))})
        if (button) button->setVisible(shown);
}

void frmMain::SetSyntaxColors() {
    const QString language = CodeEdit1->ScriptLanguage();
    for (const SyntaxColors& colors : kSyntaxColors) {
        // A language without an entry in the table matches none, and the colours set before stay.
        if (language != QLatin1String(colors.language)) continue;
        for (int index = 1; index <= 7; ++index)
            CodeEdit1->SetSyntaxColor(
                index, QString::fromLatin1(colors.colors[static_cast<std::size_t>(index - 1)]));
    }
}

// Takes the check marks from the editor's language, not from the click, so a refused switch shows
// correctly. Updating and switching are enabled only while the script is in view.
void frmMain::RefreshScriptMenu() {
    const QString language = CodeEdit1->ScriptLanguage();
    mnuJavaScript->setChecked(language == QLatin1String("JScript"));
    mnuVBScript->setChecked(language == QLatin1String("VBScript"));
    const bool shown = EditorShown();
    mnuViewScript->setChecked(shown);
    mnuUpdate->setEnabled(shown);
    mnuJavaScript->setEnabled(shown);
    mnuVBScript->setEnabled(shown);
}
} // namespace cronsage
