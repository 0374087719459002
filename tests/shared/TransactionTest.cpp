/*
 * Checks that Transaction ties a unit of work to a scope: begin opens it on the handle, commit or
 * rollback ends it, and leaving the scope while it is active rolls it back. The tests write rows
 * through db and then compare the state of the unit or the handle with the number of rows left in
 * T. Where locking matters, a second handle on the same file plays the other program.
 */
#include "shared/Transaction.h"

#include "shared/Database.h"
#include "tests/shared/ScratchDatabase.h"

#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace cronsage {
namespace {

class TransactionTest : public ::testing::Test, protected ScratchDatabase {
protected:
    // Writes through the handle and not through a Transaction, so the row belongs to whatever unit
    // is open on db at that moment.
    DbStatus insert(int a) {
        return db.exec("INSERT INTO T (A) VALUES (" + std::to_string(a) + ")");
    }
};

TEST_F(TransactionTest, RollsBackWhenTheScopeEndsWithoutCommit) {
    {
        Transaction unit(db);
        ASSERT_TRUE(unit.begin().ok());
        ASSERT_TRUE(insert(1).ok());
        EXPECT_TRUE(unit.isActive());
        // The handle sees its own row before the commit, so the 0 after the scope is the work of
        // the rollback.
        EXPECT_EQ(rows(), 1);
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), 0);
}

TEST_F(TransactionTest, RollsBackWhenAnExceptionLeavesTheScope) {
    try {
        Transaction unit(db);
        ASSERT_TRUE(unit.begin().ok());
        ASSERT_TRUE(insert(1).ok());
        // Unwinding destroys unit before the handler is entered, and its destructor rolls back.
        throw std::runtime_error("half way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), 0);
}

TEST_F(TransactionTest, CommitKeepsTheWorkAndEndsTheUnit) {
    {
        Transaction unit(db);
        ASSERT_TRUE(unit.begin().ok());
        ASSERT_TRUE(insert(1).ok());
        ASSERT_TRUE(unit.commit().ok());
        EXPECT_FALSE(unit.isActive());
        EXPECT_FALSE(unit.commit().ok()); // nothing left to commit
        // A later unit on the handle is not this one's to end.
        ASSERT_TRUE(db.begin(TransactionMode::Deferred).ok());
        EXPECT_FALSE(unit.commit().ok());
        // Rolling back a finished unit succeeds and does nothing, whereas committing it fails.
        // Either way the later unit stays open.
        EXPECT_TRUE(unit.rollback().ok());
        EXPECT_TRUE(db.inTransaction());
        // Has to be ended by hand, because the finished Transaction will not do it when its scope
        // ends.
        ASSERT_TRUE(db.rollback().ok());
    }
    EXPECT_EQ(rows(), 1);
}

TEST_F(TransactionTest, RollbackEndsTheUnitBeforeTheScopeDoes) {
    Transaction unit(db);
    ASSERT_TRUE(unit.begin().ok());
    ASSERT_TRUE(insert(1).ok());
    ASSERT_TRUE(unit.rollback().ok());
    EXPECT_FALSE(unit.isActive());
    EXPECT_EQ(rows(), 0);
    ASSERT_TRUE(unit.begin().ok()); // and may begin again
    ASSERT_TRUE(insert(2).ok());
    ASSERT_TRUE(unit.commit().ok());
    // The one row is the 2; the 1 went with the rollback.
    EXPECT_EQ(rows(), 1);
}

TEST_F(TransactionTest, BeginFailsAsAValueAndLeavesTheOpenUnitAlone) {
    Transaction outer(db);
    ASSERT_TRUE(outer.begin().ok());
    ASSERT_TRUE(insert(1).ok());
    {
        Transaction inner(db);
        // SQLite does not nest transactions, so the second BEGIN is refused. The inner object must
        // stay inactive, or its destructor would roll back the work of the outer one.
        const DbStatus begun = inner.begin();
        EXPECT_FALSE(begun.ok());
        EXPECT_NE(begun.message().find("within a transaction"), std::string::npos);
        EXPECT_FALSE(inner.isActive());
        EXPECT_FALSE(outer.begin().ok()); // its own unit is open too
    }
    EXPECT_TRUE(outer.isActive()); // neither failed begin ended it
    ASSERT_TRUE(outer.commit().ok());
    EXPECT_EQ(rows(), 1);

    // A closed handle makes begin fail as a value too, and leaves nothing for the destructor to
    // undo.
    ASSERT_TRUE(db.close().ok());
    Transaction closed(db);
    EXPECT_FALSE(closed.begin().ok());
    EXPECT_FALSE(closed.isActive());
}

// Which mode lets another program write while the unit is open (and nothing
// in it has run yet).
struct ModeCase {
    const char* name;
    TransactionMode mode;
    bool otherMayWrite;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.name;
}

class TransactionModeTest : public ::testing::TestWithParam<ModeCase>, protected ScratchDatabase {};

TEST_P(TransactionModeTest, TakesTheWriteLockWhenTheModeSays) {
    const ModeCase& c = GetParam();
    Database second = other();
    Transaction unit(db);
    // Deferred takes no lock until a statement needs one, so the other handle can write. Immediate
    // and Exclusive take the write lock at once.
    ASSERT_TRUE(unit.begin(c.mode).ok());
    const DbStatus written = second.exec("INSERT INTO T (A) VALUES (1)");
    EXPECT_EQ(written.ok(), c.otherMayWrite) << written.message();
    // A refused write must be reported as busy, not as some other failure.
    EXPECT_EQ(written.isBusy(), !c.otherMayWrite);
}

INSTANTIATE_TEST_SUITE_P(Modes, TransactionModeTest,
                         ::testing::Values(ModeCase{"Deferred", TransactionMode::Deferred, true},
                                           ModeCase{"Immediate", TransactionMode::Immediate, false},
                                           ModeCase{"Exclusive", TransactionMode::Exclusive,
                                                    false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TransactionTest, RefusedCommitLeavesTheUnitToRollBack) {
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys=ON;"
                        "CREATE TABLE P (ID INTEGER PRIMARY KEY);"
                        "CREATE TABLE K (P INTEGER REFERENCES P (ID) DEFERRABLE INITIALLY "
                        "DEFERRED);")
                    .ok());
    {
        Transaction unit(db);
        ASSERT_TRUE(unit.begin().ok());
        ASSERT_TRUE(insert(1).ok());
        ASSERT_TRUE(db.exec("INSERT INTO K (P) VALUES (5)").ok()); // no such parent
        const DbStatus committed = unit.commit();
        EXPECT_FALSE(committed.ok());
        EXPECT_EQ(committed.code() & 0xff, 19); // constraint
        // A refused commit leaves the transaction open in SQLite. The unit must stay active, so
        // that the end of the scope removes both the row in T and the one in K.
        EXPECT_TRUE(unit.isActive());
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(number(db, "SELECT count(*) FROM K"), 0);
}

TEST_F(TransactionTest, MoveHandsOverTheDutyToRollBack) {
    // Built but not begun, so it holds nothing until the assignment below hands it the open unit.
    Transaction kept(db);
    {
        Transaction unit(db);
        ASSERT_TRUE(unit.begin().ok());
        ASSERT_TRUE(insert(1).ok());
        kept = std::move(unit);
        EXPECT_FALSE(unit.isActive());
    }
    EXPECT_TRUE(kept.isActive()); // the moved-from object's end rolled nothing back
    EXPECT_EQ(rows(), 1);
    Transaction last(std::move(kept));
    // The duty has moved twice, and the last holder ends the unit; the two emptied objects have
    // nothing left to roll back.
    ASSERT_TRUE(last.rollback().ok());
    EXPECT_EQ(rows(), 0);
}

} // namespace
} // namespace cronsage
