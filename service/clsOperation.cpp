/*
 * Turns a due schedule or a start request into one call of the operation's procedure.
 * ScheduledEvent just posts a message; StartOperation does the run, checking the enabled flag,
 * then the language, then the name and arguments, before it hands the call to the host. Host hooks
 * are tested before use, so an unset one is skipped.
 */
#include "service/clsOperation.h"

#include "shared/MessageVocabulary.h"

namespace cronsage {

// The host is kept by reference and must outlive the operation.
clsOperation::clsOperation(const OperationHost& host) : host_(host) {}

bool clsOperation::SetIncrementInterval(std::int64_t interval) {
    // Tested before the cast: 40000 would otherwise narrow to -25536.
    if (interval < INT16_MIN || interval > INT16_MAX) return false;
    schedule_.incrementInterval = static_cast<std::int16_t>(interval);
    return true;
}

std::string clsOperation::Statement(ScriptLanguage language) const {
    switch (language) {
    case ScriptLanguage::JScript:
        return Procedure + "(" + Parameters + ");";
    case ScriptLanguage::VBScript:
        return Procedure + " " + Parameters;
    }
    return {};
}

// The four parts are replaced together, because RefusalFor judges Parameters by the problem and
// the language that came with it.
void clsOperation::SetArguments(ArgumentList arguments) {
    Parameters = std::move(arguments.text);
    arguments_ = std::move(arguments.arguments);
    argumentProblem_ = std::move(arguments.problem);
    argumentLanguage_ = std::move(arguments.language);
}

std::string clsOperation::RefusalFor(ScriptLanguage language) const {
    const std::string_view name = ScriptLanguageName(language);
    if (std::string why = ProcedureNameProblem(Procedure, name); !why.empty()) return why;
    if (!argumentProblem_.empty()) return argumentProblem_;
    // Literals of one language are no literals of the other: a text escaped
    // for VBScript can end a JScript string early.
    if (!argumentLanguage_.empty() && argumentLanguage_ != name)
        return "its arguments were written for " + argumentLanguage_ +
               "; it runs again once the operations are reloaded";
    return {};
}

void clsOperation::StartOperation() {
    const std::string label = "operation " + std::to_string(OperationID) + " \"" + Name + "\"";
    if (!Enabled()) {
        if (host_.log) host_.log(label + " is disabled: not run");
        return;
    }
    const std::optional<ScriptLanguage> language = host_.language ? host_.language() : std::nullopt;
    if (!language) {
        if (host_.log) host_.log(label + " not run: the script language setting is not usable");
        return;
    }
    const std::string statement = Statement(*language);
    if (std::string why = RefusalFor(*language); !why.empty()) {
        if (host_.log) host_.log(label + " not run: " + why);
        if (host_.refuse) host_.refuse(label, why);
        return;
    }
    if (host_.log) host_.log("run " + label + ": " + Procedure);
    // The call holds a span over arguments_, so it is valid only until SetArguments runs again or
    // the operation is destroyed.
    if (host_.run)
        host_.run(OperationID, {statement, Procedure, arguments_, !argumentLanguage_.empty()});
}

void clsOperation::ScheduledEvent() {
    if (host_.post)
        host_.post(std::string(kVerbStartOperation) + std::string(kVerbSeparator) +
                   std::to_string(OperationID));
}

} // namespace cronsage
