#pragma once

// The settings row (Settings, ID 1) by column name, and the message queue
// through which the programs instruct each other (vocabulary in
// MessageVocabulary.h). Runs on the program's one connection; failures never
// raise: they show as Null settings, lost writes and empty results.

#include "shared/DbStatus.h"
#include "shared/DbValue.h"
#include "shared/Recordset.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

class clsDBConnection;

class clsDBSettings {
public:
    explicit clsDBSettings(clsDBConnection& connection);
    ~clsDBSettings();

    clsDBSettings(const clsDBSettings&) = delete;
    clsDBSettings& operator=(const clsDBSettings&) = delete;

    // The value of the column (any case) of the settings row; Null when the
    // row cannot be read, has no such column or there is no row.
    DbValue GetSetting(std::string_view column);

    // Writes the value into the column (any case) of the settings row. The
    // value is bound, never pasted: a text is stored exactly as given (no
    // caller doubles apostrophes), a Boolean as True/False (1/0). A name that
    // is not a settings column writes nothing. Failures lose the write.
    void SetSetting(std::string_view column, const DbValue& value);

    // Whether at least one message waits for msgTo; false when the count
    // cannot be read.
    bool MessageWaiting(std::string_view msgTo);

    // Takes up to count messages for msgTo (-1: all), oldest first, and
    // deletes them in the same transaction: only messages whose delete
    // committed are handed over. Empty when none wait or the take fails (the
    // messages then stay for a later call, and TakeFailure says why).
    std::vector<std::string> MessageQueue(std::string_view msgTo, std::int32_t count);
    // Why the last MessageQueue or PeekMessages handed nothing over although
    // it may have had messages; empty when it did not fail.
    const std::string& TakeFailure() const { return takeFailure_; }

    // A message as it waits in the queue: its ID orders it and names it for
    // the delete once it has been handled.
    struct QueuedMessage {
        std::int64_t id = 0;
        std::string text;
    };
    // Reads up to count messages for msgTo (-1: all), oldest first, and
    // leaves them queued: the receiver deletes each once it is handled
    // (DeleteMessagesThrough), so a receiver that dies in the middle loses
    // none. Empty when none wait or the read fails (TakeFailure says why).
    std::vector<QueuedMessage> PeekMessages(std::string_view msgTo, std::int32_t count);
    // Deletes msgTo's messages up to and including the ID: those read
    // before and handled in order. False (and TakeFailure says why) when the
    // delete failed; they then stay queued.
    bool DeleteMessagesThrough(std::string_view msgTo, std::int64_t lastId);

    // Posts msg to msgTo. The text is stored exactly as given.
    DbStatus Message(std::string_view msgTo, std::string_view msg);

    // The columns SetSetting may write, as the schema names them.
    static std::span<const std::string_view> SettingsColumns();

private:
    clsDBConnection& db_;
    Recordset rs_;
    std::string takeFailure_;
};

} // namespace cronsage
