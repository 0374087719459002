#include "service/clsOperation.h"

#include "shared/MessageVocabulary.h"

namespace cronsage {

clsOperation::clsOperation(const OperationHost& host) : host_(host) {}

bool clsOperation::SetIncrementInterval(std::int64_t interval) {
    if (interval < INT16_MIN || interval > INT16_MAX) return false;
    schedule_.incrementInterval = static_cast<std::int16_t>(interval);
    return true;
}

std::string clsOperation::Statement(const std::string& language) const {
    if (language == "JScript") return Procedure + "(" + Parameters + ");";
    if (language == "VBScript") return Procedure + " " + Parameters;
    return {};
}

void clsOperation::SetArguments(ArgumentList arguments) {
    Parameters = std::move(arguments.text);
    arguments_ = std::move(arguments.arguments);
    argumentProblem_ = std::move(arguments.problem);
    argumentLanguage_ = std::move(arguments.language);
}

std::string clsOperation::RefusalFor(const std::string& language) const {
    if (std::string why = ProcedureNameProblem(Procedure, language); !why.empty()) return why;
    if (!argumentProblem_.empty()) return argumentProblem_;
    // Literals of one language are no literals of the other: a text escaped
    // for VBScript can end a JScript string early.
    if (!argumentLanguage_.empty() && argumentLanguage_ != language)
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
    const DbValue language = host_.language ? host_.language() : DbValue();
    const std::string statement =
        language.kind() == DbValue::Kind::Text ? Statement(language.text()) : std::string();
    if (statement.empty()) {
        if (host_.log) host_.log(label + " not run: the script language setting is not usable");
        return;
    }
    if (std::string why = RefusalFor(language.text()); !why.empty()) {
        if (host_.log) host_.log(label + " not run: " + why);
        if (host_.refuse) host_.refuse(label, why);
        return;
    }
    if (host_.log) host_.log("run " + label + ": " + Procedure);
    if (host_.run)
        host_.run(OperationID, {statement, Procedure, arguments_, !argumentLanguage_.empty()});
}

void clsOperation::ScheduledEvent() {
    if (host_.post)
        host_.post(std::string(kVerbStartOperation) + std::string(kVerbSeparator) +
                   std::to_string(OperationID));
}

} // namespace cronsage
