#include "shared/Transaction.h"

#include <utility>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace cronsage {

Transaction::~Transaction() {
    rollbackQuietly();
}

Transaction::Transaction(Transaction&& other) noexcept
    : db_(other.db_), begun_(std::exchange(other.begun_, false)) {}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        rollbackQuietly();
        db_ = other.db_;
        begun_ = std::exchange(other.begun_, false);
    }
    return *this;
}

bool Transaction::isActive() const noexcept {
    // The store itself ends a unit on some failures (a full disk, for
    // instance); then there is nothing left to roll back.
    return begun_ && db_->inTransaction();
}

DbStatus Transaction::begin(TransactionMode mode) {
    DbStatus status = db_->begin(mode);
    if (status) begun_ = true;
    return status;
}

DbStatus Transaction::commit() {
    // Without a unit of its own it must not end one begun elsewhere.
    if (!isActive()) return {SQLITE_MISUSE, "No transaction is open."};
    DbStatus status = db_->commit();
    if (status.ok() || !db_->inTransaction()) begun_ = false;
    return status;
}

DbStatus Transaction::rollback() {
    if (!isActive()) {
        begun_ = false;
        return {};
    }
    begun_ = false;
    return db_->rollback();
}

void Transaction::rollbackQuietly() noexcept {
    try {
        static_cast<void>(rollback());
    } catch (...) {
        // Nothing to report from a destructor; closing the handle rolls back too.
    }
}

} // namespace cronsage
