/*
 * Checks the text shown for a script error: a heading, a blank line, then one labelled line for
 * each piece worth showing, all with CRLF ends. One table compares whole texts. A second one
 * varies only the error's source, because the source selects the heading, and checks that
 * ErrorBoxText starts with what ErrorHeading returns. The last test passes a heading of its own,
 * which takes the place of that choice.
 */
#include "shared/modErrorBox.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace cronsage {
namespace {

struct ErrorBoxCase {
    const char* name;
    // The rows fill the report in the order procedure, number, line, column, source, description,
    // which is not the order of the printed lines.
    ErrorReport error;
    std::string expected;
};

const std::string kHead = "An error occurred while trying to run a scripted procedure.\r\n\r\n";

class ErrorBoxTextTest : public ::testing::TestWithParam<ErrorBoxCase> {};

TEST_P(ErrorBoxTextTest, ShowsEachPieceOnItsOwnLine) {
    EXPECT_EQ(ErrorBoxText(GetParam().error), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ErrorBoxTextTest,
    ::testing::Values(
        ErrorBoxCase{"AllPieces",
                     {"Popup \"a\", 1", 13, 4, 7, "VBScript runtime error", "Type mismatch"},
                     kHead + "Procedure: Popup \"a\", 1\r\nNumber: 13\r\n"
                             "Source: VBScript runtime error\r\nLine: 4\r\nColumn: 7\r\n"
                             "Description: Type mismatch\r\n"},
        ErrorBoxCase{"NoSourceLineOrColumn",
                     {"N/A or Unknown", 93, 0, 0, "", "Invalid pattern string"},
                     kHead + "Procedure: N/A or Unknown\r\nNumber: 93\r\n"
                             "Description: Invalid pattern string\r\n"},
        ErrorBoxCase{"LineWithoutColumn",
                     {"Go", 1002, 3, 0, "JScript compilation error", "Syntax error"},
                     "The script does not compile.\r\n\r\n"
                     "Procedure: Go\r\nNumber: 1002\r\nSource: JScript compilation error\r\n"
                     "Line: 3\r\nDescription: Syntax error\r\n"},
        ErrorBoxCase{"NegativeNumbersAndPositionsShowTheNumberOnly",
                     {"Go", -2146828235, -1, -5, "Component", "it's gone"},
                     kHead + "Procedure: Go\r\nNumber: -2146828235\r\nSource: Component\r\n"
                             "Description: it's gone\r\n"},
        ErrorBoxCase{
            "NonAsciiAndEmptyProcedure",
            {"", std::numeric_limits<std::int32_t>::max(), 1, 1, "Quelle", "Größe überschritten"},
            kHead + "Procedure: \r\nNumber: 2147483647\r\nSource: Quelle\r\nLine: 1\r\n"
                    "Column: 1\r\nDescription: Größe überschritten\r\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// Each kind of fault gets the heading that fits it: a syntax error is no
// failed run, nor is a run the service refused.
struct HeadingCase {
    // The name becomes part of the test's name, where GoogleTest accepts no spaces.
    const char* name;
    const char* source;
    std::string_view heading;
};

class ErrorHeadingTest : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(ErrorHeadingTest, FitsTheKindOfFault) {
    // Everything except the source is the same in each row, so a different heading can come only
    // from the source.
    const ErrorReport error{"Go", 1002, 3, 1, GetParam().source, "Syntax error"};
    EXPECT_EQ(ErrorHeading(error), GetParam().heading);
    EXPECT_TRUE(ErrorBoxText(error).starts_with(std::string(GetParam().heading) + "\r\n\r\n"));
}

// A source that is not recognised, such as a component's name or an empty one, gets the heading
// for a failed run.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ErrorHeadingTest,
    ::testing::Values(
        HeadingCase{"VBScriptSyntax", "VBScript compilation error", kCompileErrorHeading},
        HeadingCase{"JScriptSyntax", "JScript compilation error", kCompileErrorHeading},
        HeadingCase{"VBScriptRunTime", "VBScript runtime error", kRunErrorHeading},
        HeadingCase{"JScriptRunTime", "JScript runtime error", kRunErrorHeading},
        HeadingCase{"Component", "Cronsage.Mail", kRunErrorHeading},
        HeadingCase{"NoSource", "", kRunErrorHeading},
        HeadingCase{"Refused", "Cronsage service", kRefusedErrorHeading}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ErrorBoxTextTest, AGivenHeadingIsKept) {
    // This source would select the run heading if none were passed, so the check shows that the
    // argument wins.
    const ErrorReport error{"! x", 11, 0, 0, "VBScript runtime error", "Division by zero"};
    EXPECT_TRUE(ErrorBoxText(error, kConsoleErrorHeading)
                    .starts_with(std::string(kConsoleErrorHeading) + "\r\n\r\n"));
}

} // namespace
} // namespace cronsage
