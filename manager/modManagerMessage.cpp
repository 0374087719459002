/*
 * Sorts one message text into a ManagerMessage by its verb; the kind stays Ignored unless a branch
 * below sets another.
 */
#include "manager/modManagerMessage.h"

#include "shared/MessageVocabulary.h"
#include "shared/modCommon.h"

#include <QString>

namespace cronsage {

ManagerMessage ReadManagerMessage(std::string_view text) {
    ManagerMessage message;
    // A working copy: NextToken takes the verb off its front and leaves the rest as the argument.
    std::string argument(text);
    const std::string verb =
        QString::fromStdString(NextToken(argument, kVerbSeparator)).toLower().toStdString();
    if (verb == kVerbError) {
        // Parse gets the whole text, because argument has lost its verb by now.
        if (auto report = ErrorReport::Parse(text)) {
            message.kind = ManagerMessage::Kind::Error;
            message.report = std::move(*report);
        } else {
            message.kind = ManagerMessage::Kind::MalformedError;
            message.problem = "an error report without its six fields and whole numbers";
        }
        return message;
    }
    if (verb == kMessageReload) {
        message.kind = ManagerMessage::Kind::Reload;
        return message;
    }
    // Only the verb was lowered, so "STATUS:paused" counts and "status:Paused" is ignored.
    if (verb == kVerbStatus && (argument == "paused" || argument == "resumed")) {
        message.kind = ManagerMessage::Kind::Status;
        message.argument = std::move(argument);
    }
    return message;
}

} // namespace cronsage
