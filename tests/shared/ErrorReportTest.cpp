/*
 * Checks that an error report survives being turned into message text and read back. The exact
 * text is pinned once, and a table of reports then travels through a real message queue in a
 * temporary database, so storage is exercised along with Parse. Two more tables hold the values
 * that come back changed and the texts for which Parse gives an empty optional. The
 * value-parameterized suites share one pattern: a row struct with a printable label, and one test
 * body that reads the row through GetParam.
 */
#include "shared/ErrorReport.h"

#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "tests/support/RowName.h"
#include "tests/support/TempAppFolder.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace cronsage {
namespace {

TEST(ErrorReportTest, TextHasTheSixTaggedFields) {
    // Each value stands before its tag, as in 13:numb, and a line break closes the field. The
    // quotes inside the procedure text go out unescaped.
    const ErrorReport report{
        "Popup_Window \"hi\", \"there\", 64", 13, 3, 9, "VBScript runtime error", "Type mismatch"};
    EXPECT_EQ(report.Text(), "error:Popup_Window \"hi\", \"there\", 64:proc\r\n13:numb\r\n"
                             "3:line\r\n9:colu\r\nVBScript runtime error:sour\r\n"
                             "Type mismatch:desc\r\n");
}

struct RoundTripCase {
    const char* what;
    ErrorReport report;
};

// GoogleTest finds this overload through the row's namespace. Without it a failing row would be
// dumped as raw bytes.
void PrintTo(const RoundTripCase& row, std::ostream* os) {
    *os << row.what;
}

class ErrorReportRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ErrorReportRoundTrip, ThroughTheQueue) {
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    EXPECT_TRUE(settings.Message(kManagerReceiver, GetParam().report.Text()));
    const auto texts = settings.MessageQueue(kManagerReceiver, -1);
    // Stops the test here, because the next line indexes the first text.
    ASSERT_EQ(texts.size(), 1u);
    // Parse returns an optional, and an empty one never equals a report, so a refused text fails
    // here too.
    EXPECT_EQ(ErrorReport::Parse(texts[0]), GetParam().report);
}

constexpr auto kLowest = std::numeric_limits<std::int32_t>::min();
constexpr auto kHighest = std::numeric_limits<std::int32_t>::max();

// The rows hold characters that could upset a layer on the way: single quotes for SQL, colons and
// line breaks for the field format. The procedure ending in a line break must keep it, although
// spaces at the ends are dropped. The last row puts the 32-bit limits, -2147483648 and 2147483647,
// through the number and line fields.
INSTANTIATE_TEST_SUITE_P(
    Reports, ErrorReportRoundTrip,
    ::testing::Values(RoundTripCase{"quotes and a compile error",
                                    {"Run_Program \"it's\", \"\", 1", 1002, 1, 1,
                                     "VBScript compilation error", "Can't find 'x'"}},
                      RoundTripCase{"line breaks and colons",
                                    {"Open_Website \"a:b\"\r\n", -2146828235, 0, 0,
                                     "JScript runtime error", "line one\r\nline two: it's"}},
                      RoundTripCase{"empty texts and extreme numbers",
                                    {"", kLowest, kHighest, 0, "", ""}}),
    RowNameOfWhat());

// What the format cannot carry: spaces at a value's ends, and a value holding
// its own tag and line break.
struct LimitCase {
    const char* what;
    ErrorReport sent;
    ErrorReport received;
};

void PrintTo(const LimitCase& row, std::ostream* os) {
    *os << row.what;
}

class ErrorReportLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ErrorReportLimits, ReadBack) {
    const auto back = ErrorReport::Parse(GetParam().sent.Text());
    // Dereferencing an empty optional is undefined, so the test must stop before the comparison.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, GetParam().received);
}

// In the last row the description is written as a:desc, a line break, then b:desc. The first desc
// tag followed by a line break ends the value, so only "a" is read. The same characters in the
// procedure do no harm, since that value runs up to its own proc tag.
INSTANTIATE_TEST_SUITE_P(Values, ErrorReportLimits,
                         ::testing::Values(LimitCase{"blanks at the ends are lost",
                                                     {"  f 1  ", 1, 2, 3, " src ", " desc "},
                                                     {"f 1", 1, 2, 3, "src", "desc"}},
                                           LimitCase{"another field's tag is fine",
                                                     {"x:desc\r\ny", 1, 2, 3, "s", "d"},
                                                     {"x:desc\r\ny", 1, 2, 3, "s", "d"}},
                                           LimitCase{"its own tag ends the value",
                                                     {"s", 1, 2, 3, "s", "a:desc\r\nb"},
                                                     {"s", 1, 2, 3, "s", "a"}}),
                         RowNameOfWhat());

struct RefusedCase {
    const char* what;
    const char* text;
};

void PrintTo(const RefusedCase& row, std::ostream* os) {
    *os << row.what;
}

class ErrorReportRefused : public ::testing::TestWithParam<RefusedCase> {};

// One bad or absent field refuses the whole text; there is no half-filled report.
TEST_P(ErrorReportRefused, ParseGivesNothing) {
    EXPECT_FALSE(ErrorReport::Parse(GetParam().text).has_value());
}

// The line value 99999999999 is a well-formed number but exceeds 2147483647, so it must be refused
// rather than wrapped or clamped.
INSTANTIATE_TEST_SUITE_P(
    Texts, ErrorReportRefused,
    ::testing::Values(
        RefusedCase{"status message", "status:paused"}, RefusedCase{"empty", ""},
        RefusedCase{"verb alone", "error"},
        RefusedCase{"fields missing", "error:p:proc\r\n1:numb\r\n"},
        RefusedCase{"number not a number",
                    "error:p:proc\r\nx:numb\r\n1:line\r\n1:colu\r\ns:sour\r\nd:desc\r\n"},
        RefusedCase{
            "line beyond 32 bits",
            "error:p:proc\r\n1:numb\r\n99999999999:line\r\n1:colu\r\ns:sour\r\nd:desc\r\n"}),
    RowNameOfWhat());

// Only the verb is varied here, with blanks on both sides of it; the field tags keep their lower
// case.
TEST(ErrorReportTest, VerbIsReadWithoutRegardToCaseAndBlanks) {
    EXPECT_TRUE(ErrorReport::Parse(
        " ERROR : p:proc\r\n1:numb\r\n2:line\r\n3:colu\r\ns:sour\r\nd:desc\r\n"));
}

} // namespace
} // namespace cronsage
