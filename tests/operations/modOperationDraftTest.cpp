// What Finish makes of the wizard's values, on a clock the test sets: the
// rows, the run choices with them, and the question about a passed moment.
#include "operations/modOperationDraft.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

// Feeds wizard drafts to OperationRows on a fixed clock and checks both what would be stored and
// what would be asked. Each test starts from the same valid draft, spoils or extends a few fields,
// and passes the clock and UTC zone in, so results don't depend on the machine's time. A result
// carries either a record or an error in check, with the passed-moment question beside it. That
// question is expected for an enabled set schedule whose moment lies behind the clock.
const QDateTime kNow(QDate(2030, 3, 10), QTime(12, 0), QTimeZone::utc());

// Valid as it stands and due at 1:00 PM, one hour after kNow, so a case that moves the time to
// 11:00 AM lands one hour in the past.
OperationDraft Draft() {
    OperationDraft draft;
    draft.name = "Report";
    draft.procName = "No_Params";
    draft.scheduleType = stSet;
    draft.executeDate = "3/10/2030";
    draft.executeTime = "1:00 PM";
    return draft;
}

struct FinishCase {
    const char* name;
    // A plain function pointer: the case lambdas convert to it because they capture nothing.
    void (*change)(OperationDraft&);
    const char* storedDate;
    const char* passedMoment;
};

class OperationRowsTest : public ::testing::TestWithParam<FinishCase> {};

// The record is asserted before it is dereferenced; a refused draft would otherwise read an empty
// value, and the streamed error tells why.
TEST_P(OperationRowsTest, ReadsThePagesOnTheGivenClock) {
    const FinishCase& c = GetParam();
    OperationDraft draft = Draft();
    c.change(draft);
    const FinishRows rows = OperationRows(draft, kNow, QTimeZone::utc(), {}, {});
    ASSERT_TRUE(rows.check.record) << rows.check.error;
    EXPECT_EQ(rows.check.record->executeDate, c.storedDate);
    EXPECT_EQ(rows.passedMoment, c.passedMoment);
}

constexpr const char* kPassed = "The set moment has passed: the operation will not run.";

INSTANTIATE_TEST_SUITE_P(
    Drafts, OperationRowsTest,
    ::testing::Values(FinishCase{"MomentToCome", [](OperationDraft&) {}, "3/10/2030", ""},
                      FinishCase{"MomentPassed",
                                 [](OperationDraft& d) { d.executeTime = "11:00 AM"; }, "3/10/2030",
                                 kPassed},
                      FinishCase{"PassedButDisabled",
                                 [](OperationDraft& d) {
                                     d.executeTime = "11:00 AM";
                                     d.enabled = false;
                                 },
                                 "3/10/2030", ""},
                      FinishCase{"PassedIncrementRunsOn",
                                 [](OperationDraft& d) {
                                     // An increment schedule has later runs to come, so a start
                                     // one hour back raises no question.
                                     d.executeTime = "11:00 AM";
                                     d.scheduleType = stIncrement;
                                 },
                                 "3/10/2030", ""},
                      FinishCase{"IsoDatePassed",
                                 [](OperationDraft& d) {
                                     // ISO dates and 24-hour times with stray spaces are accepted
                                     // too: this moment is 23 hours before kNow, and the date is
                                     // stored as 3/9/2030, without leading zeros.
                                     d.executeDate = "2030-03-09";
                                     d.executeTime = " 13:00 ";
                                 },
                                 "3/9/2030", kPassed}),
    [](const ::testing::TestParamInfo<FinishCase>& row) { return std::string(row.param.name); });

TEST(OperationRows, CarriesTheRunChoices) {
    OperationDraft draft = Draft();
    draft.missedRuns = kMissedRunOnce;
    draft.retryCount = 3;
    draft.retryDelayMinutes = 15;
    const FinishRows rows = OperationRows(draft, kNow, QTimeZone::utc(), {}, {});
    ASSERT_TRUE(rows.check.record) << rows.check.error;
    EXPECT_EQ(rows.check.record->missedRuns, kMissedRunOnce);
    EXPECT_EQ(rows.check.record->retryCount, 3);
    EXPECT_EQ(rows.check.record->retryDelayMinutes, 15);
}

// The draft has two troubles, no name and a passed time. The refusal comes alone, since a question
// about running makes no sense for an operation that isn't stored.
TEST(OperationRows, RefusalAsksNothing) {
    OperationDraft draft = Draft();
    draft.name.clear();
    draft.executeTime = "11:00 AM";
    const FinishRows rows = OperationRows(draft, kNow, QTimeZone::utc(), {}, {});
    EXPECT_FALSE(rows.check.record);
    EXPECT_EQ(rows.check.error, "You must enter a name for this operation.");
    EXPECT_EQ(rows.passedMoment, "");
}

} // namespace
} // namespace cronsage
