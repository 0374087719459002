#pragma once

// The outcome of one call of the store layer (Database, Statement,
// Transaction): success, or the store's extended result code with its
// message. The layer never throws; every call that can fail returns one of
// these, and whoever ignores it gets a warning.

#include <cstdint>
#include <string>

struct sqlite3;

namespace cronsage {

class [[nodiscard]] DbStatus {
public:
    DbStatus() = default; // success
    // A failure always carries a message; without one it names its code.
    DbStatus(std::int32_t code, std::string message);

    // The failure of a call on handle that returned code. The handle's own
    // message is more telling ("no such table: X") than the code's, so it is
    // used while it still describes this failure.
    static DbStatus fromStore(sqlite3* handle, int code);

    bool ok() const noexcept { return code_ == 0; }
    explicit operator bool() const noexcept { return ok(); }

    // The extended result code; 0 on success.
    std::int32_t code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }

    // Another connection holds the lock this call needed.
    bool isBusy() const noexcept;

private:
    std::int32_t code_ = 0;
    std::string message_;
};

} // namespace cronsage
