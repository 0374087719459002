// The service's log stays one line per event and readable whatever the
// values hold, and a load of many unusable rows writes a summary.
#include "service/clsLogSummary.h"
#include "service/modServiceLog.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

struct LogCase {
    const char* what;
    std::string value;
    std::string logged; // LogValue
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row is named by its
// what text instead of a dump of the struct's bytes. It has to stay in the namespace of LogCase.
void PrintTo(const LogCase& row, std::ostream* os) {
    *os << row.what;
}

class LogValueTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogValueTest, EscapesWhatCouldBreakTheLine) {
    const LogCase& c = GetParam();
    EXPECT_EQ(LogValue(c.value), c.logged);
    // The value passes through both steps here: LogValue quotes and escapes it, then LoggedText
    // handles the whole line. The second step must leave the first one's output as it is, or a
    // backslash or \x escape would be changed twice.
    const std::string line = LoggedText("value " + LogValue(c.value));
    EXPECT_EQ(line, "value " + c.logged) << "a logged value passes the line unchanged";
}

// The explicit length 6 keeps the zero byte inside the string; without it the literal would end at
// that byte. The cut row needs kLogValueMax to be 300, since 1000 - 300 leaves the 700 bytes it
// names.
INSTANTIATE_TEST_SUITE_P(
    Values, LogValueTest,
    ::testing::Values(LogCase{"plain", "Backup 1", "\"Backup 1\""},
                      LogCase{"line breaks and tab", "a\r\nb\tc", "\"a\\r\\nb\\tc\""},
                      LogCase{"terminal escape and zero", std::string("\x1B[2J\0x", 6),
                              "\"\\x1B[2J\\x00x\""},
                      LogCase{"backslash doubled", "C:\\x41", "\"C:\\\\x41\""},
                      LogCase{"valid UTF-8 kept", "caf\xC3\xA9 \xF0\x9F\x98\x80",
                              "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
                      LogCase{"overlong and stray bytes", "\xC0\xA2|\x80|\xED\xA0\x80",
                              "\"\\xC0\\xA2|\\x80|\\xED\\xA0\\x80\""},
                      LogCase{"long value cut", std::string(1000, 'v'),
                              "\"" + std::string(kLogValueMax, 'v') + "\"... (700 more bytes)"}),
    RowNameOfWhat());

TEST(ServiceLog, LineFoldsBreaksEscapesControlsAndIsCut) {
    // Each CR LF pair becomes one space, so the two pairs in the middle give two spaces, and the
    // pair at the end leaves nothing behind.
    EXPECT_EQ(LoggedText("An error\r\n\r\nProcedure: x\r\n"), "An error  Procedure: x");
    EXPECT_EQ(LoggedText("bell\x07 and \xFF"), "bell\\x07 and \\xFF");
    const std::string cut = LoggedText(std::string(kLogLineMax + 500, 'x'));
    EXPECT_EQ(cut, std::string(kLogLineMax, 'x') + " ... (500 more bytes)");
    // A character is never split by the cut.
    const std::string wide = LoggedText(std::string(kLogLineMax - 1, 'x') + "\xE2\x82\xAC tail");
    // The three-byte character starts at the last byte within the limit. It is kept whole, so the
    // text before the cut mark runs two bytes past kLogLineMax.
    EXPECT_EQ(wide.substr(kLogLineMax - 1, 3), "\xE2\x82\xAC");
}

TEST(clsLogSummary, ThousandsOfRowsGiveAFewLinesAndACount) {
    clsLogSummary summary;
    for (int id = 1; id <= 8000; ++id)
        summary.Add("operation " + std::to_string(id) + " \"x\": Schedule not armed: bad date");
    const auto lines = summary.Take();
    // Five rows are shown and one line counts the rest: 8000 - 5 = 7995. That line names the next
    // ten ids, 6 to 15, although Add is given nothing but text.
    ASSERT_EQ(lines.size(), clsLogSummary::kLinesShown + 1);
    EXPECT_EQ(lines.front(), "operation 1 \"x\": Schedule not armed: bad date");
    EXPECT_EQ(lines.back(), "7995 more operations could not be loaded or armed; the first of "
                            "them: 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, ...");
    EXPECT_TRUE(summary.Take().empty()) << "taking empties it";
}

TEST(clsLogSummary, AFewRowsAreWrittenAsTheyAre) {
    clsLogSummary summary;
    summary.Add("operation 4 not loaded: no procedure");
    summary.Add("something else");
    // Below the limit no counting line is added, and a row without an operation id is passed on
    // unchanged.
    EXPECT_EQ(summary.Take(),
              (std::vector<std::string>{"operation 4 not loaded: no procedure", "something else"}));
}

} // namespace
} // namespace cronsage
