#include "service/clsOperation.h"

#include "shared/MessageVocabulary.h"

namespace cronsage {

clsOperation::clsOperation(const OperationHost& host, const Clock& clock)
    : rmTimer(clock), host_(host) {
    rmTimer.ScheduledEvent = [this] { ScheduledEvent(); };
    rmTimer.OnLog = [this](const std::string& problem) {
        if (host_.log)
            host_.log("operation " + std::to_string(OperationID) + " \"" + Name + "\": " + problem);
    };
}

bool clsOperation::SetIncrementInterval(std::int64_t interval) {
    if (interval < INT16_MIN || interval > INT16_MAX) return false;
    rmTimer.SetIncrementInterval(static_cast<std::int16_t>(interval));
    return true;
}

std::string clsOperation::Statement(const std::string& language) const {
    if (language == "JScript") return Procedure + "(" + Parameters + ");";
    if (language == "VBScript") return Procedure + " " + Parameters;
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
    if (host_.log) host_.log("run " + label + ": " + Procedure);
    if (host_.run) host_.run(OperationID, statement);
}

void clsOperation::ScheduledEvent() {
    if (host_.post)
        host_.post(std::string(kVerbStartOperation) + std::string(kVerbSeparator) +
                   std::to_string(OperationID));
}

} // namespace cronsage
