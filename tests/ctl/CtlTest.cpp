/*
 * Runs whole command lines through RunCtl inside the test process and compares the output, the
 * error output and the exit status. Most of the work is in a table of calendar calls: each row
 * goes to one parameterized test, which builds a context from string streams, a fake clock and a
 * time zone, so that the results do not depend on the real time or machine. A separate test covers
 * the help and version texts.
 */
#include "ctl/modCtl.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <vector>

namespace cronsage {
namespace {

// A command line, what it prints and how it ends. The machine is in Berlin
// and it is 2027-01-01 10:00 there.
struct CtlCase {
    const char* what;
    // The views point into string literals, which live as long as the program. A view of a
    // temporary string would dangle by the time the test reads the row.
    std::vector<std::string_view> arguments;
    const char* out; // exactly
    const char* err; // a part of the error output; "" when there is none
    int status;
};

// It has to stay in the namespace of CtlCase, where GoogleTest looks it up when it prints a row.
void PrintTo(const CtlCase& row, std::ostream* os) {
    *os << row.what;
}

// Each readable expression prints its normalized form and then its next moments, one unless
// --iterations says more. For example *-*~01 is the last day of a month: from 29 January it gives
// 31 January, 28 February and 31 March, the last at +02:00 because summer time has begun in
// Berlin. A moment in the past gives only the normalized form and status 0. An unreadable
// expression gives status 1 without stopping the others; a wrong command line gives 2.
const CtlCase kCases[] = {
    {"one moment from now",
     {"calendar", "Mon..Fri 09:00"},
     "Normalized form: Mon..Fri *-*-* 09:00:00\n2027-01-04T09:00:00+01:00\n",
     "",
     0},
    {"iterations and base time",
     {"calendar", "--iterations=3", "--base-time=2027-01-29T12:00:00Z", "*-*~01 23:00"},
     "Normalized form: *-*~01 23:00:00\n2027-01-31T23:00:00+01:00\n2027-02-28T23:00:00+01:00\n"
     "2027-03-31T23:00:00+02:00\n",
     "",
     0},
    {"options as separate words and after the expression",
     {"calendar", "quarterly", "--iterations", "2", "--base-time", "2027-05-01T00:00:00+02:00"},
     "Normalized form: *-01,04,07,10-01 00:00:00\n2027-07-01T00:00:00+02:00\n"
     "2027-10-01T00:00:00+02:00\n",
     "",
     0},
    {"the expression's own zone",
     {"calendar", "--base-time=2027-01-01T00:00:00Z", "09:00 America/New_York"},
     "Normalized form: *-*-* 09:00:00 America/New_York\n2027-01-01T09:00:00-05:00\n",
     "",
     0},
    {"UTC shows its offset",
     {"calendar", "hourly UTC"},
     "Normalized form: *-*-* *:00:00 UTC\n2027-01-01T10:00:00+00:00\n",
     "",
     0},
    {"several expressions",
     {"calendar", "daily", "weekly"},
     "Normalized form: *-*-* 00:00:00\n2027-01-02T00:00:00+01:00\n"
     "Normalized form: Mon *-*-* 00:00:00\n2027-01-04T00:00:00+01:00\n",
     "",
     0},
    {"never again prints no moment",
     {"calendar", "2026-06-15 14:00"},
     "Normalized form: 2026-06-15 14:00:00\n",
     "",
     0},
    {"an expression after --",
     {"calendar", "--", "*:0/30"},
     "Normalized form: *-*-* *:00/30:00\n2027-01-01T10:30:00+01:00\n",
     "",
     0},
    {"unreadable expression",
     {"calendar", "Funday 9:00"},
     "",
     "cronsagectl calendar: \"Funday 9:00\": 'Funday' is not a weekday (column 1)",
     1},
    {"the others still print",
     {"calendar", "25:00", "daily"},
     "Normalized form: *-*-* 00:00:00\n2027-01-02T00:00:00+01:00\n",
     "hour 25 is out of range (00..23)",
     1},
    {"no expression", {"calendar"}, "", "missing expression", 2},
    {"iterations zero",
     {"calendar", "--iterations=0", "daily"},
     "",
     "'0' is not a number of iterations",
     2},
    {"iterations missing",
     {"calendar", "daily", "--iterations"},
     "",
     "option '--iterations' requires an argument",
     2},
    {"base time without offset",
     {"calendar", "--base-time=2027-01-01T00:00:00", "daily"},
     "",
     "is not an ISO 8601 time with an offset",
     2},
    {"unknown option of the verb",
     {"calendar", "--frobnicate", "daily"},
     "",
     "unrecognized option '--frobnicate'",
     2},
    {"unknown command", {"frobnicate"}, "", "unknown command 'frobnicate'", 2},
    {"no command", {}, "", "missing command", 2},
    {"unknown program option", {"--frobnicate"}, "", "unrecognized option '--frobnicate'", 2},
};

class CtlCommandLine : public ::testing::TestWithParam<CtlCase> {};

TEST_P(CtlCommandLine, PrintsAndEnds) {
    const CtlCase& c = GetParam();
    // The clock supplies the moment and the context the zone to show it in. The Berlin rules, not
    // the fixed +01:00 of this value, produce +02:00 for dates in summer.
    FakeClock clock(
        QDateTime::fromString(QStringLiteral("2027-01-01T10:00:00+01:00"), Qt::ISODate));
    // Fresh streams for each row allow an exact comparison of the output.
    std::ostringstream out;
    std::ostringstream err;
    CtlContext context{out, err, clock, QTimeZone("Europe/Berlin")};
    EXPECT_EQ(RunCtl(c.arguments, context), c.status) << err.str();
    EXPECT_EQ(out.str(), c.out);
    // The empty case needs its own check, because find("") succeeds on any text and would let an
    // unexpected message pass.
    if (*c.err == '\0') {
        EXPECT_EQ(err.str(), "");
    } else {
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, CtlCommandLine, ::testing::ValuesIn(kCases), RowNameOfWhat());

// The verbs are taken from CtlVerbs(), so a newly added verb is checked without a change here. Its
// name and usage must stand together in the help, separated by one space.
TEST(Ctl, HelpNamesEveryVerb) {
    FakeClock clock;
    std::ostringstream out;
    std::ostringstream err;
    CtlContext context{out, err, clock, QTimeZone::utc()};
    const std::vector<std::string_view> help{"--help"};
    ASSERT_EQ(RunCtl(help, context), 0);
    for (const CtlVerb& verb : CtlVerbs())
        EXPECT_NE(out.str().find(std::string(verb.name) + " " + std::string(verb.usage)),
                  std::string::npos);
    // RunCtl adds to the stream. Without this the next check would look at the start of the
    // general help instead of the verb's own.
    out.str("");
    const std::vector<std::string_view> verbHelp{"calendar", "--help"};
    ASSERT_EQ(RunCtl(verbHelp, context), 0);
    EXPECT_TRUE(out.str().starts_with("Usage: cronsagectl calendar ")) << out.str();
    out.str("");
    const std::vector<std::string_view> version{"--version"};
    ASSERT_EQ(RunCtl(version, context), 0);
    EXPECT_TRUE(out.str().starts_with("cronsagectl (Cronsage) ")) << out.str();
}

} // namespace
} // namespace cronsage
