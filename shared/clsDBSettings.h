#pragma once

// The settings row (Settings, ID 1) by column name, and the message queue
// through which the programs instruct each other (vocabulary in
// MessageVocabulary.h). Runs on the program's one connection; failures never
// raise: they show as Null settings, lost writes and empty results.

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

    // Takes up to count messages for msgTo (-1: all), oldest first, deleting
    // each as it is taken. Empty when none wait or the read fails. A message
    // whose delete fails is still handed over (and comes again later).
    std::vector<std::string> MessageQueue(std::string_view msgTo, std::int32_t count);

    // Posts msg to msgTo. The text is stored exactly as given.
    void Message(std::string_view msgTo, std::string_view msg);

    // The columns SetSetting may write, as the schema names them.
    static std::span<const std::string_view> SettingsColumns();

private:
    clsDBConnection& db_;
    Recordset rs_;
};

} // namespace cronsage
