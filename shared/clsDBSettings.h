#pragma once

// The settings row (Settings, ID 1), read at once into a typed object and
// written a column (or the window's columns) at a time, and the message queue
// through which the programs instruct each other (vocabulary in
// MessageVocabulary.h). Runs on the program's one connection; failures never
// raise: reads give empty values and say why, writes return their result.

#include "shared/DbStatus.h"
#include "shared/DbValue.h"
#include "shared/Recordset.h"
#include "shared/ScriptLanguage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cronsage {

class clsDBConnection;

// The main window's place and sizes as the settings row stores them, in
// twips (15 to a pixel at 96 dpi).
struct WindowSettings {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
    int state = 0;                // 2: maximized; anything else: normal
    int sizer = 0;                // the splitter's distance from the top
    std::array<int, 5> columns{}; // the operation list's first five columns

    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// The settings row but its two scripts, as one typed object. A Null reads as
// the type's empty value (0, false, "").
struct Settings {
    // Nothing when Null or a name no program knows (storedLanguage says which).
    std::optional<ScriptLanguage> language;
    std::string storedLanguage;
    bool showScript = false;
    WindowSettings window;
};

// What ReadSettings found: the values, or empty values and why not.
struct SettingsRead {
    DbStatus status;
    Settings settings;
};

// A column of the settings row with the type of its value, written by Set.
template <typename T> struct SettingValue { std::string_view column; };
inline constexpr SettingValue<ScriptLanguage> kLanguageSetting{"Language"};
inline constexpr SettingValue<bool> kShowScriptSetting{"ShowScript"};

class clsDBSettings {
public:
    explicit clsDBSettings(clsDBConnection& connection);
    ~clsDBSettings();

    clsDBSettings(const clsDBSettings&) = delete;
    clsDBSettings& operator=(const clsDBSettings&) = delete;

    // Every setting but the two scripts, in one read (the scripts can be
    // long; they are read by GetSetting when their language needs them).
    // Empty values and a failure when the row cannot be read or is missing.
    [[nodiscard]] SettingsRead ReadSettings();

    // The value of the one column (any case) of the settings row; Null when
    // the row cannot be read, has no such column or there is no row.
    DbValue GetSetting(std::string_view column);

    // Writes the value into the column (any case) of the settings row. The
    // value is bound, never pasted: a text is stored exactly as given (no
    // caller doubles apostrophes), a Boolean as True/False (1/0). A name that
    // is not a settings column writes nothing and fails (dbErrNoSuchSetting).
    // Without a settings row the write changes nothing (changes() says so).
    DbStatus SetSetting(std::string_view column, const DbValue& value);
    template <typename T> DbStatus Set(SettingValue<T> setting, const T& value) {
        return SetSetting(setting.column, DbValue(value));
    }
    DbStatus Set(SettingValue<ScriptLanguage> setting, ScriptLanguage value) {
        return SetSetting(setting.column, DbValue(ScriptLanguageName(value)));
    }
    // Writes the window's columns in one statement.
    DbStatus WriteWindow(const WindowSettings& window);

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
