#include "shared/DbStatus.h"

#include <utility>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace cronsage {

DbStatus::DbStatus(std::int32_t code, std::string message)
    : code_(code), message_(std::move(message)) {
    if (code_ != 0 && message_.empty()) message_ = "error " + std::to_string(code_);
}

DbStatus DbStatus::fromStore(sqlite3* handle, int code) {
    if (handle != nullptr && sqlite3_errcode(handle) == (code & 0xff))
        return {sqlite3_extended_errcode(handle), sqlite3_errmsg(handle)};
    return {code, sqlite3_errstr(code)};
}

bool DbStatus::isBusy() const noexcept {
    const int primary = code_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

} // namespace cronsage
