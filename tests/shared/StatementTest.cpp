/*
 * Takes Statement through its life on a keyed SQLite database: prepare, bind, step, read columns,
 * reset, and finalize or move. Each test object inherits a new ScratchDatabase and uses its db
 * handle, so no rows carry over between tests. Failures come back as DbStatus values, which the
 * tests check by code and message before showing that the handle still works. Statements are
 * locals of the test body and so are gone before the handle they were prepared on.
 */
#include "shared/Statement.h"

#include "shared/Database.h"
#include "tests/shared/ScratchDatabase.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

namespace cronsage {
namespace {

// Inheriting from ScratchDatabase lets the test bodies use db and number() as their own members.
class StatementTest : public ::testing::Test, protected ScratchDatabase {};

// One value of each kind the store uses, bound by position and by name and
// read back with the type the store kept.
struct BindCase {
    const char* name;
    DbValue value;
    // The name that SQLite's typeof() gives for the bound value.
    const char* storedType;
    DbValue readBack;
};

void PrintTo(const BindCase& c, std::ostream* out) {
    *out << c.name;
}

class StatementBindTest : public ::testing::TestWithParam<BindCase>, protected ScratchDatabase {};

TEST_P(StatementBindTest, ValueComesBackWithItsStoreType) {
    const BindCase& c = GetParam();
    for (const bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by name" : "by position");
        Statement select;
        ASSERT_TRUE(
            select.prepare(db, byName ? "SELECT :v, typeof(:v)" : "SELECT ?1, typeof(?1)").ok());
        // The parameter stands in two places of the SQL, but a repeated name or number is one
        // parameter, so a single bind fills both.
        ASSERT_EQ(select.parameterCount(), 1);
        const DbStatus bound = byName ? select.bind(":v", c.value) : select.bind(1, c.value);
        ASSERT_TRUE(bound.ok()) << bound.message();
        ASSERT_TRUE(select.step().ok());
        ASSERT_TRUE(select.hasRow());
        EXPECT_EQ(select.column(0), c.readBack);
        EXPECT_EQ(select.column(1), DbValue(c.storedType));
    }
}

// SQLite has no Boolean storage, so true and false come back as the integers 1 and 0. The text
// with a NUL is built with its length, 3, because a plain literal would end at the NUL. The quoted
// text would damage table T if it were pasted into the SQL instead of bound.
INSTANTIATE_TEST_SUITE_P(
    Values, StatementBindTest,
    ::testing::Values(
        BindCase{"Null", DbValue(), "null", DbValue()}, BindCase{"Zero", 0, "integer", 0},
        BindCase{"LargestInteger", std::numeric_limits<std::int64_t>::max(), "integer",
                 std::numeric_limits<std::int64_t>::max()},
        BindCase{"SmallestInteger", std::numeric_limits<std::int64_t>::min(), "integer",
                 std::numeric_limits<std::int64_t>::min()},
        BindCase{"Double", -2.5e-7, "real", -2.5e-7},
        BindCase{"Text", "it's \"quoted\"; DROP TABLE T;--", "text",
                 "it's \"quoted\"; DROP TABLE T;--"},
        BindCase{"EmptyText", "", "text", ""},
        BindCase{"TextWithNul", std::string("a\0b", 3), "text", std::string("a\0b", 3)},
        BindCase{"Utf8Text", "caf\xC3\xA9 \xE2\x82\xAC", "text", "caf\xC3\xA9 \xE2\x82\xAC"},
        BindCase{"True", true, "integer", 1}, BindCase{"False", false, "integer", 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(StatementTest, BindsByEachNameFormAndRefusesUnknownPlaces) {
    Statement select;
    // Places count from 1 in the order of appearance, so :a, @b and $c are 1 to 3 and ?4 names its
    // own place.
    ASSERT_TRUE(select.prepare(db, "SELECT :a, @b, $c, ?4").ok());
    ASSERT_TRUE(select.bind(":a", 1).ok());
    ASSERT_TRUE(select.bind("@b", "two").ok());
    ASSERT_TRUE(select.bind("$c", 3.5).ok());
    ASSERT_TRUE(select.bindText(4, "four").ok());
    // A name must carry its prefix, so "a" is as unknown as ":missing"; the numbers 0 and 5 lie on
    // either side of the valid 1 to 4. The four refusals come after the good binds and must leave
    // them as they were.
    for (const DbStatus& refused :
         {select.bind(":missing", 1), select.bind("a", 1), select.bind(0, 1), select.bind(5, 1)}) {
        EXPECT_FALSE(refused.ok());
        // The low byte of an SQLite result code is the primary code; the higher bits may hold an
        // extended one.
        EXPECT_EQ(refused.code() & 0xff, 25); // out of range
    }
    ASSERT_TRUE(select.step().ok());
    EXPECT_EQ(select.column(0), DbValue(1));
    EXPECT_EQ(select.column(1), DbValue("two"));
    EXPECT_EQ(select.column(2), DbValue(3.5));
    EXPECT_EQ(select.column(3), DbValue("four"));
}

// A statement the store refuses, at prepare or at its first step: the
// failure is a value with the store's code and message, and the handle
// works on as before.
struct FailureCase {
    const char* name;
    const char* sql;
    // Errors in the SQL itself show up at prepare. Broken constraints need the statement to run,
    // so they appear at the first step.
    bool failsAtPrepare;
    int primaryCode;
    const char* message; // part of it
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class StatementFailureTest : public ::testing::TestWithParam<FailureCase>,
                             protected ScratchDatabase {};

TEST_P(StatementFailureTest, IsReportedAsAValue) {
    const FailureCase& c = GetParam();
    ASSERT_TRUE(db.exec("CREATE TABLE C (N INTEGER PRIMARY KEY CHECK (N > 0));"
                        "INSERT INTO C (N) VALUES (1);")
                    .ok());
    Statement statement;
    // Starts with a marker text, so that the check below can tell a cleared rest from one that
    // prepare left alone.
    std::string_view rest = "untouched";
    DbStatus status = statement.prepare(db, c.sql, &rest);
    EXPECT_EQ(status.ok(), !c.failsAtPrepare);
    if (c.failsAtPrepare) {
        EXPECT_FALSE(statement.isPrepared());
        EXPECT_TRUE(rest.empty());
    } else {
        status = statement.step();
        EXPECT_FALSE(statement.hasRow());
    }
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.code() & 0xff, c.primaryCode);
    EXPECT_NE(status.message().find(c.message), std::string::npos) << status.message();
    // The row from the set-up is still the only one, so the joined text is just "1".
    EXPECT_EQ(number(db, "SELECT group_concat(N) FROM C"), 1);
    EXPECT_TRUE(db.exec("INSERT INTO C (N) VALUES (2)").ok());
}

// The type mismatch depends on N being an INTEGER PRIMARY KEY, which accepts nothing but integers;
// an ordinary INTEGER column would store the text 'x'.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementFailureTest,
    ::testing::Values(
        FailureCase{"SyntaxError", "SELEC 1", true, 1, "syntax error"},
        FailureCase{"NoSuchTable", "SELECT * FROM Missing", true, 1, "no such table: Missing"},
        FailureCase{"NoSuchColumn", "SELECT Nothing FROM C", true, 1, "no such column: Nothing"},
        FailureCase{"CheckConstraint", "INSERT INTO C (N) VALUES (-1)", false, 19,
                    "CHECK constraint failed"},
        FailureCase{"UniqueKey", "INSERT INTO C (N) VALUES (1)", false, 19,
                    "UNIQUE constraint failed"},
        FailureCase{"TypeMismatch", "INSERT INTO C (N) VALUES ('x')", false, 20,
                    "datatype mismatch"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(StatementTest, StepWalksTheRowsAndResetRunsItAgain) {
    ASSERT_TRUE(db.exec("INSERT INTO T (A) VALUES (1), (2), (3)").ok());
    Statement select;
    ASSERT_TRUE(select.prepare(db, "SELECT A FROM T WHERE A >= ? ORDER BY A").ok());
    // With 2 bound, the row holding 1 is left out and both passes see 2 and 3.
    ASSERT_TRUE(select.bind(1, 2).ok());
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<DbValue> seen;
        // Running out of rows is a success without a row, so the loop needs both conditions: one
        // stops it at a failure, the other at the end.
        for (DbStatus status = select.step(); status.ok() && select.hasRow();
             status = select.step())
            seen.push_back(select.column(0));
        EXPECT_EQ(seen, (std::vector<DbValue>{2, 3}));
        EXPECT_FALSE(select.hasRow());
        EXPECT_TRUE(select.column(0).isNull()); // no current row
        select.reset();                         // the binding stays
    }
    select.clearBindings(); // Null matches nothing
    ASSERT_TRUE(select.step().ok());
    EXPECT_FALSE(select.hasRow());
}

TEST_F(StatementTest, ColumnsNameTheirFieldsAndDeclaredTypes) {
    ASSERT_TRUE(db.exec("INSERT INTO T (A, B, Flag) VALUES (7, 'x', 1)").ok());
    Statement select;
    ASSERT_TRUE(select.prepare(db, "SELECT A, B AS Renamed, Flag, 1 + 1 FROM T").ok());
    ASSERT_TRUE(select.step().ok());
    ASSERT_EQ(select.columnCount(), 4);
    EXPECT_EQ(select.columnName(1), "Renamed");
    // An expression without an alias is named after its own text in the SQL.
    EXPECT_EQ(select.columnName(3), "1 + 1");
    EXPECT_EQ(select.columnDeclaredType(0), "INTEGER");
    // The declared type is what lets a caller recognise a Boolean column, since the value itself
    // reads as a plain 1.
    EXPECT_EQ(select.columnDeclaredType(2), "BOOLEAN");
    EXPECT_EQ(select.columnDeclaredType(3), ""); // an expression has none
    EXPECT_EQ(select.column(2), DbValue(1));     // Booleans read as the store keeps them
    EXPECT_TRUE(select.column(4).isNull());      // past the last column
    EXPECT_EQ(select.columnName(4), "");
}

TEST_F(StatementTest, PrepareTakesTheFirstStatementAndGivesTheRest) {
    Statement statement;
    std::string_view rest;
    ASSERT_TRUE(statement.prepare(db, "SELECT 1; SELECT 2", &rest).ok());
    EXPECT_TRUE(statement.isPrepared());
    // The rest begins right after the semicolon, blank included, so a caller can run a script by
    // preparing the rest again and again.
    EXPECT_EQ(rest, " SELECT 2");
    // The same object is prepared again and lets go of its first statement. A script may end in a
    // comment, so a caller has to check isPrepared before stepping.
    ASSERT_TRUE(statement.prepare(db, "  -- only a comment\n", &rest).ok());
    EXPECT_FALSE(statement.isPrepared()); // nothing to run, and no failure
    EXPECT_TRUE(rest.empty());
}

TEST_F(StatementTest, UnpreparedStatementFailsAsAValue) {
    // With no statement behind it, the object answers calls that return a status with a failure
    // and calls that read with an empty value.
    Statement nothing;
    const DbStatus stepped = nothing.step();
    EXPECT_FALSE(stepped.ok());
    EXPECT_EQ(stepped.code(), 21); // misuse
    EXPECT_FALSE(nothing.bind(1, 1).ok());
    EXPECT_FALSE(nothing.exec().ok());
    EXPECT_EQ(nothing.columnCount(), 0);
    EXPECT_EQ(nothing.columnName(0), "");
    EXPECT_TRUE(nothing.column(0).isNull());
    // These two return nothing to check; the test is that they can be called at all.
    nothing.reset();
    nothing.clearBindings();
}

TEST_F(StatementTest, MovesCarryThePreparedStatementAndItsRow) {
    ASSERT_TRUE(db.exec("INSERT INTO T (A) VALUES (1), (2)").ok());
    Statement first;
    ASSERT_TRUE(first.prepare(db, "SELECT A FROM T ORDER BY A").ok());
    // Puts the statement on its first row, so the move has a current row to carry along.
    ASSERT_TRUE(first.step().ok());
    Statement moved(std::move(first));
    // Reading the moved-from object is intended: it must be left empty, not sharing the statement
    // with its new owner.
    EXPECT_FALSE(first.isPrepared());
    EXPECT_FALSE(first.hasRow());
    ASSERT_TRUE(moved.hasRow());
    EXPECT_EQ(moved.column(0), DbValue(1));

    Statement replaced;
    ASSERT_TRUE(replaced.prepare(db, "SELECT B FROM T").ok());
    replaced = std::move(moved); // finalizes the statement it held
    // The step goes on from row 1 to row 2, which shows that the position in the result moved too
    // and the query did not start over.
    ASSERT_TRUE(replaced.step().ok());
    EXPECT_EQ(replaced.column(0), DbValue(2));
    replaced.finalize();
    // Had any of them leaked, the handle would refuse to close.
    EXPECT_TRUE(db.close().ok());
}

} // namespace
} // namespace cronsage
