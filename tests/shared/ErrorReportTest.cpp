#include "shared/ErrorReport.h"

#include "shared/MessageVocabulary.h"
#include "tests/support/TempAppFolder.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"

#include <gtest/gtest.h>
#include <limits>

namespace cronsage {
namespace {

TEST(ErrorReportTest, TextHasTheSixTaggedFields) {
    const ErrorReport report{
        "Popup_Window \"hi\", \"there\", 64", 13, 3, 9, "VBScript runtime error", "Type mismatch"};
    EXPECT_EQ(report.Text(), "error:Popup_Window \"hi\", \"there\", 64:proc\r\n13:numb\r\n"
                             "3:line\r\n9:colu\r\nVBScript runtime error:sour\r\n"
                             "Type mismatch:desc\r\n");
}

TEST(ErrorReportTest, RoundTripsThroughTheQueue) {
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    const ErrorReport reports[] = {
        {"Run_Program \"it's\", \"\", 1", 1002, 1, 1, "VBScript compilation error",
         "Can't find 'x'"},
        {"Open_Website \"a:b\"\r\n", -2146828235, 0, 0, "JScript runtime error",
         "line one\r\nline two: it's"},
        {"", lowest, highest, 0, "", ""},
    };
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    for (const auto& report : reports)
        settings.Message(kManagerReceiver, report.Text());
    const auto texts = settings.MessageQueue(kManagerReceiver, -1);
    ASSERT_EQ(texts.size(), std::size(reports));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ErrorReport::Parse(texts[i]), reports[i]);
    }
}

// What the format cannot carry: spaces at a value's ends, and a value holding
// its own tag and line break.
TEST(ErrorReportTest, FormatLimits) {
    const auto back = [](const ErrorReport& report) { return *ErrorReport::Parse(report.Text()); };
    EXPECT_EQ(back({"  f 1  ", 1, 2, 3, " src ", " desc "}),
              (ErrorReport{"f 1", 1, 2, 3, "src", "desc"}));
    EXPECT_EQ(back({"x:desc\r\ny", 1, 2, 3, "s", "d"}).proc, "x:desc\r\ny"); // other tags are fine
    EXPECT_EQ(back({"s", 1, 2, 3, "s", "a:desc\r\nb"}).description, "a");
}

TEST(ErrorReportTest, ParseRefusesOtherTexts) {
    for (const char* text : {"status:paused", "", "error", "error:p:proc\r\n1:numb\r\n",
                             "error:p:proc\r\nx:numb\r\n1:line\r\n1:colu\r\ns:sour\r\nd:desc\r\n",
                             "error:p:proc\r\n1:numb\r\n99999999999:line\r\n1:colu\r\ns:sour\r\n"
                             "d:desc\r\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ErrorReport::Parse(text).has_value());
    }
    EXPECT_TRUE(ErrorReport::Parse(
        " ERROR : p:proc\r\n1:numb\r\n2:line\r\n3:colu\r\ns:sour\r\nd:desc\r\n"));
}

} // namespace
} // namespace cronsage
