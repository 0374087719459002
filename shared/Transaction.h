#pragma once

// A unit of work on a Database, scoped: begun by begin(), kept by commit(),
// and rolled back when the object goes without a commit, however the scope
// is left. Move-only.
//
// The Database must stay where it is while a transaction on it is active.

#include "shared/Database.h"
#include "shared/DbStatus.h"

namespace cronsage {

class Transaction {
public:
    explicit Transaction(Database& db) noexcept : db_(&db) {}
    // Rolls back a transaction begun here and not committed; never throws.
    ~Transaction();

    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Begins the unit. Fails on a closed database and while this object's
    // unit (or any other on the handle) is open.
    DbStatus begin(TransactionMode mode = TransactionMode::Deferred);
    // Ends the unit keeping its work. When the commit fails the unit stays
    // open (a busy reader, for instance) and still rolls back at the end.
    DbStatus commit();
    // Ends the unit dropping its work, before the scope ends.
    DbStatus rollback();

    // Whether this object's unit is open.
    bool isActive() const noexcept;

private:
    void rollbackQuietly() noexcept;

    Database* db_;
    bool begun_ = false;
};

} // namespace cronsage
