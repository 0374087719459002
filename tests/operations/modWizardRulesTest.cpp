// The operation wizard's rules: time display and stepping, the interval box,
// numeric values, the load and save forms of parameter values, and the
// preview of the next moments against the service's schedule timer.
#include "operations/modWizardRules.h"

#include "service/modParameterList.h"
#include "shared/CalendarEvent.h"
#include "shared/ScheduleTimer.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RowName.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace cronsage {
namespace {

// ---- FormatTime12 ----

struct Time12Case {
    // Used as the test's name through RowNameOfName, as in the other tables of this kind below.
    const char* name;
    int hour;
    int minute;
    const char* expected;
};

class FormatTime12Test : public ::testing::TestWithParam<Time12Case> {};

// The hour and minute are given as numbers and seconds are left at 0, since the text has no place
// for them.
TEST_P(FormatTime12Test, ShowsTwelveHourClock) {
    const Time12Case& c = GetParam();
    EXPECT_EQ(FormatTime12(QTime(c.hour, c.minute)).toStdString(), c.expected);
}

// The edges are the two hours shown as 12: hour 0 is 12 AM and hour 12 is 12 PM, so a plain "hour
// modulo 12" would show 0 for both. From 13 on, 12 is subtracted, giving 1:15 PM for 13:15.
// Minutes are padded to two digits, hours are not.
INSTANTIATE_TEST_SUITE_P(Times, FormatTime12Test,
                         ::testing::Values(Time12Case{"Midnight", 0, 0, "12:00 AM"},
                                           Time12Case{"AfterMidnight", 0, 5, "12:05 AM"},
                                           Time12Case{"MorningNoLeadingZero", 9, 5, "9:05 AM"},
                                           Time12Case{"BeforeNoon", 11, 59, "11:59 AM"},
                                           Time12Case{"Noon", 12, 0, "12:00 PM"},
                                           Time12Case{"QuarterPastOne", 13, 15, "1:15 PM"},
                                           Time12Case{"LastMinute", 23, 59, "11:59 PM"}),
                         RowNameOfName());

// ---- Spinner step ----

struct SpinCase {
    const char* name;
    QTime base;
    // Steps in minutes; negative goes down, and 0 leaves the hour and minute as they are.
    int delta;
    QTime expected;
};

class SpinTimeTest : public ::testing::TestWithParam<SpinCase> {};

TEST_P(SpinTimeTest, StepsAndWrapsAtMidnight) {
    const SpinCase& c = GetParam();
    EXPECT_EQ(SpinTime(c.base, c.delta), c.expected);
}

// The day is treated as a ring of 1,440 minutes. 23:59 is minute 1,439, and one more gives 0;
// minute 0 less one gives 1,439. Seconds are dropped before the step, so 9:05:30 plus one minute
// is 9:06:00 and not 9:06:30.
INSTANTIATE_TEST_SUITE_P(
    Steps, SpinTimeTest,
    ::testing::Values(SpinCase{"UpPastMidnight", QTime(23, 59), 1, QTime(0, 0)},
                      SpinCase{"DownPastMidnight", QTime(0, 0), -1, QTime(23, 59)},
                      SpinCase{"UpToNoon", QTime(11, 59), 1, QTime(12, 0)},
                      SpinCase{"RestingValueKeepsTime", QTime(9, 5), 0, QTime(9, 5)},
                      SpinCase{"SecondsOfBaseDropped", QTime(9, 5, 30), 1, QTime(9, 6)}),
    RowNameOfName());

// ---- Interval box ----

struct IntervalCase {
    const char* name;
    const char* text;
    // The interval to use, then a flag that is true only when the number was too large. Text that
    // is no number does not set it.
    IntervalReading expected;
};

class ReadIncrementIntervalTest : public ::testing::TestWithParam<IntervalCase> {};

// Takes the raw text of the box; a usable interval comes back whatever was typed.
TEST_P(ReadIncrementIntervalTest, ReadsTheBox) {
    const IntervalCase& c = GetParam();
    EXPECT_EQ(ReadIncrementInterval(c.text), c.expected);
}

// The smallest result is 2, which also replaces text that is no number, "1,000" included. Halves
// round to the even neighbour: 3.5 and 4.5 both give 4. The limit is tested after rounding, so
// 32767.4 becomes 32767 and passes, while 32767.5 becomes 32768, is above the largest value and
// gives 2 with the flag set.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadIncrementIntervalTest,
    ::testing::Values(IntervalCase{"Plain", "5", {5, false}},
                      IntervalCase{"OneBecomesTwo", "1", {2, false}},
                      IntervalCase{"ZeroBecomesTwo", "0", {2, false}},
                      IntervalCase{"NegativeBecomesTwo", "-3", {2, false}},
                      IntervalCase{"WordBecomesTwo", "often", {2, false}},
                      IntervalCase{"EmptyBecomesTwo", "", {2, false}},
                      IntervalCase{"ThousandsSeparatorIsNoNumber", "1,000", {2, false}},
                      IntervalCase{"HalfRoundsToEvenDown", "2.5", {2, false}},
                      IntervalCase{"HalfRoundsToEvenUp", "3.5", {4, false}},
                      IntervalCase{"FourAndAHalfIsFour", "4.5", {4, false}},
                      IntervalCase{"BlanksAround", " 7 ", {7, false}},
                      IntervalCase{"Exponent", "1e3", {1000, false}},
                      IntervalCase{"Largest", "32767", {32767, false}},
                      IntervalCase{"RoundsDownToLargest", "32767.4", {32767, false}},
                      IntervalCase{"RoundsAboveLargest", "32767.5", {2, true}},
                      IntervalCase{"FarAboveLargest", "40000", {2, true}}),
    RowNameOfName());

// ---- Numeric rule ----

struct NumericCase {
    // Shared by the rule for a finished number and the one for text still being typed. The same
    // text may have a different answer in each.
    const char* name;
    const char* text;
    bool numeric;
};

class IsNumericValueTest : public ::testing::TestWithParam<NumericCase> {};

// This is the strict rule, for a value as a whole; the looser one for typing follows below.
TEST_P(IsNumericValueTest, AcceptsOnlyPlainNumbers) {
    const NumericCase& c = GetParam();
    EXPECT_EQ(IsNumericValue(c.text), c.numeric);
}

// A point needs a digit after it but none before, so ".5" passes and "1." does not. An exponent
// needs digits before it and may have a sign. Blanks and line breaks count only around the number,
// not inside it. Separators, a decimal comma, hexadecimal forms and digits outside ASCII are
// refused, so no accepted text depends on regional settings.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsNumericValueTest,
    ::testing::Values(
        NumericCase{"Whole", "42", true}, NumericCase{"NegativeFraction", "-1.5", true},
        NumericCase{"PlusSign", "+3", true}, NumericCase{"LeadingPoint", ".5", true},
        NumericCase{"Exponent", "2E3", true}, NumericCase{"NegativeExponent", "1e-2", true},
        NumericCase{"BlanksAndLineBreaksAround", "\t8\r\n", true}, NumericCase{"Empty", "", false},
        NumericCase{"OnlyBlanks", "  ", false}, NumericCase{"ThousandsSeparator", "1,000", false},
        NumericCase{"DecimalComma", "1,5", false}, NumericCase{"Hexadecimal", "&H10", false},
        NumericCase{"CStyleHex", "0x10", false}, NumericCase{"TrailingPoint", "1.", false},
        NumericCase{"TwoNumbers", "1 2", false}, NumericCase{"DoubleSign", "--1", false},
        NumericCase{"BareExponent", "e5", false}, NumericCase{"TwoPoints", "1.2.3", false},
        NumericCase{"NonAsciiDigit", "\xd9\xa3", false}, NumericCase{"Expression", "1+1", false}),
    RowNameOfName());

// What the number field lets through as it is typed.
class IsNumericPrefixTest : public ::testing::TestWithParam<NumericCase> {};

// Asks whether more typing could still complete the text. If it used the strict rule, a minus sign
// could never be entered, because "-" alone is no number.
TEST_P(IsNumericPrefixTest, TakesWhatCanStillBecomeANumber) {
    const NumericCase& c = GetParam();
    EXPECT_EQ(IsNumericPrefix(c.text), c.numeric);
}

// "1.", "2E", "2e-" and even the empty text pass, since one more digit can make each of them a
// number. "1e." and "1.2." fail because nothing added at the end can repair them. That is also why
// "1 2" fails while a blank before the number passes.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsNumericPrefixTest,
    ::testing::Values(
        NumericCase{"Empty", "", true}, NumericCase{"Sign", "-", true},
        NumericCase{"Point", ".", true}, NumericCase{"SignAndPoint", "+.", true},
        NumericCase{"TrailingPoint", "1.", true}, NumericCase{"BareE", "2E", true},
        NumericCase{"ExponentSign", "2e-", true}, NumericCase{"Number", "-1.5e3", true},
        NumericCase{"BlankBefore", " 4", true}, NumericCase{"Letter", "1a", false},
        NumericCase{"ThousandsSeparator", "1,", false}, NumericCase{"TwoPoints", "1.2.", false},
        NumericCase{"DoubleSign", "--", false}, NumericCase{"PointAfterE", "1e.", false},
        NumericCase{"SecondE", "1e2e", false}, NumericCase{"BlankBetween", "1 2", false},
        NumericCase{"Hexadecimal", "&H", false}, NumericCase{"LineBreakBetween", "1\n2", false}),
    RowNameOfName());

// ---- Boolean load rule, the same as the service's ----

struct BooleanCase {
    const char* name;
    // The text as the stored parameter has it, which need not be the word the program itself
    // writes.
    const char* stored;
    const char* shown;
};

class BooleanShownValueTest : public ::testing::TestWithParam<BooleanCase> {};

// Checks the shown text first and then compares it with the service's own reading of the same
// stored text, so the two rules cannot drift apart unnoticed.
TEST_P(BooleanShownValueTest, ShowsWhatTheServiceRuns) {
    const BooleanCase& c = GetParam();
    EXPECT_EQ(BooleanShownValue(c.stored), c.shown);
    // What is shown as yes is exactly what the service passes as true.
    EXPECT_EQ(BooleanShownValue(c.stored) == kYesEnabled,
              BooleanArgument(c.stored).value_or(false));
}

// Case and surrounding blanks do not matter, as "  YES " shows. Of the numbers, 1 and -1 mean yes;
// 2 does not, so this is not a "not zero" rule. The empty text and unknown words are shown as no.
INSTANTIATE_TEST_SUITE_P(Stored, BooleanShownValueTest,
                         ::testing::Values(BooleanCase{"TrueWord", "True", "Yes (Enabled)"},
                                           BooleanCase{"LowerTrue", "true", "Yes (Enabled)"},
                                           BooleanCase{"MinusOne", "-1", "Yes (Enabled)"},
                                           BooleanCase{"One", "1", "Yes (Enabled)"},
                                           BooleanCase{"YesWithBlanks", "  YES ", "Yes (Enabled)"},
                                           BooleanCase{"On", "On", "Yes (Enabled)"},
                                           BooleanCase{"FalseWord", "False", "No (Disabled)"},
                                           BooleanCase{"Zero", "0", "No (Disabled)"},
                                           BooleanCase{"Off", "off", "No (Disabled)"},
                                           BooleanCase{"Empty", "", "No (Disabled)"},
                                           BooleanCase{"OtherWord", "maybe", "No (Disabled)"},
                                           BooleanCase{"Two", "2", "No (Disabled)"}),
                         RowNameOfName());

// ---- Enumerations: load and save forms ----

std::unique_ptr<KeyedCollection<clsEnumerator>> Enumerators() {
    // Builds a new set on each call, so no test can change the one another test uses. It has three
    // kinds of enumerator: one with distinct values, one with a value that occurs twice, and one
    // without members.
    auto all = std::make_unique<KeyedCollection<clsEnumerator>>();
    auto icons = std::make_unique<clsEnumerator>("IconTypes");
    icons->AddEnumValue("Information", "64");
    icons->AddEnumValue("Exclamation", "48");
    icons->AddEnumValue("Critical", "16");
    // The key repeats the enumerator's own name, because the collection is searched by key. The
    // move hands ownership to the collection, and the local pointer must not be used afterwards.
    all->Add("IconTypes", std::move(icons));
    auto focus = std::make_unique<clsEnumerator>("FocusTypes");
    focus->AddEnumValue("Hidden", "0");
    // This member and the next share the value "4", so going from the value back to a name is
    // ambiguous on purpose.
    focus->AddEnumValue("Normal_No_Focus", "4");
    focus->AddEnumValue("Minimized__Quiet", "4");
    all->Add("FocusTypes", std::move(focus));
    all->Add("Empty", std::make_unique<clsEnumerator>("Empty"));
    return all;
}

struct EnumLoadCase {
    const char* name;
    const char* enumerator; // "" for an undeclared one
    const char* stored;
    // The text to show, then the stored value to keep when no member matched it. The kept value is
    // absent when a member was found or nothing was stored.
    EnumShown expected;
};

class EnumShownValueTest : public ::testing::TestWithParam<EnumLoadCase> {};

TEST_P(EnumShownValueTest, ShowsMemberOrKeepsValue) {
    const EnumLoadCase& c = GetParam();
    // Held in a local for the whole test, since the enumerator passed on below belongs to this
    // collection.
    const auto all = Enumerators();
    // An empty name matches no key, so that row tests the lookup of an enumeration the script does
    // not declare.
    EXPECT_EQ(EnumShownValue(all->Item(std::string_view(c.enumerator)), c.stored), c.expected);
}

// For "4" both Normal_No_Focus and Minimized__Quiet match; the later one wins and is shown as
// "Minimized - Quiet", its double underscore turned into a dash. "99" belongs to no member, so it
// is shown as it is and also kept, which lets a later save write it back unchanged. An empty value
// is not treated as unknown and keeps nothing.
INSTANTIATE_TEST_SUITE_P(
    Stored, EnumShownValueTest,
    ::testing::Values(EnumLoadCase{"Member", "IconTypes", "48", {"Exclamation", std::nullopt}},
                      EnumLoadCase{"LastMatchWinsInDisplayForm",
                                   "FocusTypes",
                                   "4",
                                   {"Minimized - Quiet", std::nullopt}},
                      EnumLoadCase{"EmptyStaysEmpty", "IconTypes", "", {"", std::nullopt}},
                      EnumLoadCase{"UnknownValueKept", "IconTypes", "99", {"99", "99"}},
                      EnumLoadCase{"UndeclaredEnumerationKeepsValue", "", "64", {"64", "64"}}),
    RowNameOfName());

// The opposite direction of the table above: from the shown text to the stored type and value, or
// to an error.
struct StoreCase {
    const char* name;
    const char* typeWord;
    std::string shown;
    // The value kept when the row was loaded without a matching member; empty when there is none.
    std::optional<std::string> kept;
    // Absent when the row has to be refused; errorStart then says how the message begins.
    std::optional<StoredParam> expected;
    const char* errorStart; // "" when stored
};

class StoredParamFormTest : public ::testing::TestWithParam<StoreCase> {};

// Both halves of the result are checked, since a row must give either a parameter or an error and
// not both.
TEST_P(StoredParamFormTest, GivesCodeAndValueOrRefuses) {
    const StoreCase& c = GetParam();
    const auto all = Enumerators();
    // "Icon" is the parameter's name. It only matters for the messages, which quote it to show
    // which row is wrong.
    const StoredParamResult result = StoredParamForm(c.typeWord, c.shown, c.kept, "Icon", *all);
    EXPECT_EQ(result.param, c.expected);
    // Compares only the beginning, so the rest of a message may be reworded freely. For a row
    // without an error the expected start is empty and this line holds for any text; the next line
    // makes sure that no error came.
    EXPECT_EQ(result.error.substr(0, std::string(c.errorStart).size()), c.errorStart);
    EXPECT_EQ(result.error.empty(), c.expected.has_value());
}

// The type word is matched without case or surrounding blanks. byte, integer, long and numeric are
// all numbers, and a word that is no known type is taken as an enumeration's name. Empty input
// depends on the type: False for a boolean, refused for a number, the first member ("64") for an
// enumeration. Numbers are trimmed but otherwise kept as typed, so "-1.5e2" is not worked out.
// Text keeps its line breaks and last blank. A kept value goes back even for the undeclared
// "Colours", so it does not need the declaration that "Red" lacks.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoredParamFormTest,
    ::testing::Values(StoreCase{"BooleanYes",
                                "Boolean",
                                "Yes (Enabled)",
                                {},
                                StoredParam{cronsage::ParamType::Boolean, "True"},
                                ""},
                      StoreCase{"BooleanYesAnyCase",
                                " BOOLEAN ",
                                "yEs",
                                {},
                                StoredParam{cronsage::ParamType::Boolean, "True"},
                                ""},
                      StoreCase{"BooleanNo",
                                "boolean",
                                "No (Disabled)",
                                {},
                                StoredParam{cronsage::ParamType::Boolean, "False"},
                                ""},
                      StoreCase{"BooleanEmpty",
                                "boolean",
                                "",
                                {},
                                StoredParam{cronsage::ParamType::Boolean, "False"},
                                ""},
                      StoreCase{"NumberTrimmed",
                                "Numeric",
                                " 42\r\n",
                                {},
                                StoredParam{cronsage::ParamType::Number, "42"},
                                ""},
                      StoreCase{"ByteIsNumber",
                                "byte",
                                "-1.5e2",
                                {},
                                StoredParam{cronsage::ParamType::Number, "-1.5e2"},
                                ""},
                      StoreCase{"NumberWithSeparatorRefused",
                                "long",
                                "1,000",
                                {},
                                std::nullopt,
                                "The value of \"Icon\" must be a number"},
                      StoreCase{"EmptyNumberRefused",
                                "integer",
                                "",
                                {},
                                std::nullopt,
                                "The value of \"Icon\" must be a number"},
                      StoreCase{"TextKeptWhole",
                                "String",
                                "He said \"hi\"\r\nO'Neil \xc3\xa9t\xc3\xa9 ",
                                {},
                                StoredParam{cronsage::ParamType::Text,
                                            "He said \"hi\"\r\nO'Neil \xc3\xa9t\xc3\xa9 "},
                                ""},
                      StoreCase{"BrowseIsText",
                                "Browse",
                                "/tmp/a b.txt",
                                {},
                                StoredParam{cronsage::ParamType::Text, "/tmp/a b.txt"},
                                ""},
                      StoreCase{"Member",
                                "IconTypes",
                                "Exclamation",
                                {},
                                StoredParam{cronsage::ParamType::EnumMember, "48"},
                                ""},
                      StoreCase{"MemberInDisplayForm",
                                "focustypes",
                                "Normal No Focus",
                                {},
                                StoredParam{cronsage::ParamType::EnumMember, "4"},
                                ""},
                      StoreCase{"EmptyTakesFirstMember",
                                "IconTypes",
                                "",
                                {},
                                StoredParam{cronsage::ParamType::EnumMember, "64"},
                                ""},
                      StoreCase{"KeptValueWrittenBack", "IconTypes", "99", "99",
                                StoredParam{cronsage::ParamType::EnumMember, "99"}, ""},
                      StoreCase{"KeptValueOfUndeclaredEnumeration", "Colours", "7", "7",
                                StoredParam{cronsage::ParamType::EnumMember, "7"}, ""},
                      StoreCase{"UnknownMemberRefused",
                                "IconTypes",
                                "Nope",
                                {},
                                std::nullopt,
                                "The enumeration IconTypes has no value named \"Nope\""},
                      StoreCase{"UndeclaredEnumerationRefused",
                                "Colours",
                                "Red",
                                {},
                                std::nullopt,
                                "Enumerator not found: Colours"},
                      StoreCase{"EnumerationWithoutValues",
                                "Empty",
                                "",
                                {},
                                std::nullopt,
                                "The enumeration Empty has no values."}),
    RowNameOfName());

// ---- Stored dates are month first ----

struct DateCase {
    const char* name;
    const char* text;
    // Absent when the text is no date. Otherwise month/day/year without leading zeros.
    std::optional<std::string> stored;
};

class StoredScheduleDateTest : public ::testing::TestWithParam<DateCase> {};

// The rows that hold a date carry their own year, 2015, so the year passed as second argument must
// not show in the result.
TEST_P(StoredScheduleDateTest, StoresMonthFirst) {
    const DateCase& c = GetParam();
    EXPECT_EQ(StoredScheduleDate(c.text, 2025), c.stored);
}

// In "1/5/2015" the 1 is the month, whatever the regional settings say, and the ISO text for 5
// January gives the same result. A date of the right form that does not exist, 30 February, is
// refused and not moved into March.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredScheduleDateTest,
    ::testing::Values(DateCase{"MonthFirstStaysAsIs", "1/5/2015", "1/5/2015"},
                      DateCase{"LeadingZerosDropped", "01/05/2015", "1/5/2015"},
                      DateCase{"IsoBecomesMonthFirst", "2015-01-05", "1/5/2015"},
                      DateCase{"NotADate", "soon", std::nullopt},
                      DateCase{"NoSuchDay", "2/30/2015", std::nullopt},
                      DateCase{"Empty", "", std::nullopt}),
    RowNameOfName());

// ---- Preview of the next moments ----

const QTimeZone kZone = QTimeZone::utc();
// Noon on 10 March 2025 is the present for all rows below. UTC has no daylight saving, so the
// expected moments are plain sums of the interval.
const QDateTime kNow(QDate(2025, 3, 10), QTime(12, 0), QTimeZone::utc());

// Uses the year of kNow, so the rows give only what differs.
QDateTime At(int month, int day, int hour, int minute) {
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), kZone);
}

struct OutlookCase {
    const char* name;
    bool enabled;
    ScheduleFields fields;
    // Three moments for a repeating schedule, one for a set moment still to come, none when
    // nothing will run.
    std::vector<QDateTime> moments;
    // The beginning of the reason why nothing will run; empty when there are moments.
    const char* sentenceStart;
};

class NextMomentsTest : public ::testing::TestWithParam<OutlookCase> {};

// Sentence and moments exclude each other: the last check demands a sentence exactly when the list
// is empty, so the preview is never blank without a reason.
TEST_P(NextMomentsTest, ListsMomentsOrSaysWhy) {
    const OutlookCase& c = GetParam();
    const ScheduleOutlook outlook = NextMoments(c.enabled, c.fields, kNow, kZone);
    EXPECT_EQ(outlook.moments, c.moments);
    EXPECT_EQ(outlook.sentence.substr(0, std::string(c.sentenceStart).size()), c.sentenceStart);
    EXPECT_EQ(outlook.sentence.empty(), !c.moments.empty());
}

// The timer the service arms for the same fields waits for the same moments.
TEST_P(NextMomentsTest, AgreesWithTheServiceTimer) {
    const OutlookCase& c = GetParam();
    // The timer takes its time from this clock, so the test moves through days at once and does
    // not wait.
    FakeClock clock(kNow);
    ScheduleTimer timer(clock, kZone);
    timer.OnLog = [](const std::string&) {};
    int fired = 0;
    timer.ScheduledEvent = [&] { ++fired; };
    timer.SetScheduleType(c.fields.scheduleType);
    timer.SetIncrementType(c.fields.incrementType);
    timer.SetIncrementInterval(c.fields.incrementInterval);
    timer.SetExecuteDate(c.fields.executeDate);
    timer.SetExecuteTime(c.fields.executeTime);
    // Enabled last, so the timer is switched on with the whole schedule already in place.
    timer.SetEnabled(c.enabled);
    // Walks through the preview and the timer side by side. The list comes from the function under
    // test and not from the row, so this compares the two implementations with each other; the
    // test above compares the preview with fixed moments.
    for (const QDateTime& moment : NextMoments(c.enabled, c.fields, kNow, kZone).moments) {
        // Stops at the first difference, because the clock would otherwise be set to a moment the
        // timer does not wait for, and each later step would fail as a result.
        ASSERT_EQ(timer.NextDue(), std::optional<QDateTime>(moment));
        // The clock has to stand on the due moment before CheckDue is called; that call then lets
        // the timer move on to the moment the next pass expects.
        clock.Set(moment);
        timer.CheckDue();
    }
    // Fewer than three moments means that the schedule has run out or never started, so the timer
    // must have nothing left to wait for. A full list says nothing of the kind, since a repeating
    // schedule goes on after it.
    if (c.moments.size() < 3) {
        EXPECT_EQ(timer.NextDue(), std::nullopt);
    }
}

// The moments are counted from the start, not from now. Every two hours from 9:30 gives 9:30,
// 11:30 and 13:30, and the last is the first after noon. Every three days from 1 March gives the
// 4th, 7th and 10th; 8:00 on the 10th has passed, so the 13th comes first. A start still ahead is
// itself the first moment, as 13:00 shows. A set schedule ignores its increment fields. A date
// that cannot be read is quoted in the sentence.
INSTANTIATE_TEST_SUITE_P(
    Schedules, NextMomentsTest,
    ::testing::Values(
        OutlookCase{
            "SetInFuture", true, {stSet, itDays, 1, "3/11/2025", "9:05 AM"}, {At(3, 11, 9, 5)}, ""},
        OutlookCase{"SetPassed",
                    true,
                    {stSet, itDays, 1, "3/9/2025", "9:05 AM"},
                    {},
                    "The set moment has passed"},
        OutlookCase{"EveryTwoHoursFromEarlierStart",
                    true,
                    {stIncrement, itHours, 2, "3/10/2025", "9:30 AM"},
                    {At(3, 10, 13, 30), At(3, 10, 15, 30), At(3, 10, 17, 30)},
                    ""},
        OutlookCase{"EveryFifteenMinutesFromLaterStart",
                    true,
                    {stIncrement, itMinutes, 15, "3/10/2025", "13:00"},
                    {At(3, 10, 13, 0), At(3, 10, 13, 15), At(3, 10, 13, 30)},
                    ""},
        OutlookCase{"EveryThreeDays",
                    true,
                    {stIncrement, itDays, 3, "3/1/2025", "8:00 AM"},
                    {At(3, 13, 8, 0), At(3, 16, 8, 0), At(3, 19, 8, 0)},
                    ""},
        OutlookCase{"Manual", true, {stManual, itDays, 1, "", ""}, {}, "Manual schedule"},
        OutlookCase{"Disabled",
                    false,
                    {stIncrement, itHours, 1, "3/10/2025", "9:00 AM"},
                    {},
                    "The operation is disabled"},
        OutlookCase{"UnreadableDate",
                    true,
                    {stSet, itDays, 1, "someday", "9:00 AM"},
                    {},
                    "The operation will not run: start date \"someday\" cannot be read"}),
    RowNameOfName());

// The calendar page's simple controls and the expression they write.
struct ChoiceCase {
    std::string name;
    // One flag for each weekday, Monday first and Sunday last.
    std::array<bool, 7> weekdays;
    // 0 sets no limit to the day of the month, and 1 is the first day. The last day, the weeks and
    // the last week are coded with the constants of CalendarChoice.
    int monthDay;
    // The text as typed: one or more times, separated by commas, in 12-hour or 24-hour form.
    std::string times;
    std::string expression; // or the start of the error
    // Changes what the field above holds, so a row that expects an error has to set it.
    bool error = false;
};

constexpr std::array<bool, 7> kWorkdays{true, true, true, true, true, false, false};
// No day checked means no limit to weekdays, not a schedule that never runs.
constexpr std::array<bool, 7> kNone{};
constexpr std::array<bool, 7> kMonday{true, false, false, false, false, false, false};
constexpr std::array<bool, 7> kFriday{false, false, false, false, true, false, false};
constexpr std::array<bool, 7> kMonWedFri{true, false, true, false, true, false, false};

class CalendarChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// A result has either an expression or an error. Each branch also checks that the other part is
// empty, so a half-written expression cannot come along with an error.
TEST_P(CalendarChoiceTest, WritesTheExpression) {
    const ChoiceCase& c = GetParam();
    CalendarChoice choice;
    choice.weekdays = c.weekdays;
    choice.monthDay = c.monthDay;
    choice.times = c.times;
    const CalendarWriting written = CalendarExpression(choice);
    if (c.error) {
        EXPECT_EQ(written.expression, "");
        // Only the start is compared; the full message is printed on failure because a plain true
        // or false would not show it.
        EXPECT_TRUE(written.error.starts_with(c.expression)) << written.error;
    } else {
        EXPECT_EQ(written.error, "");
        EXPECT_EQ(written.expression, c.expression);
    }
}

// Times are sorted and merged when they share the minutes (08,12,18:00) or the hour (09:00,30).
// 8:15 and 9:30 share neither, and "08,09:15,30" would also run at 8:30 and 9:15, so they are
// refused. The nth weekday is a window of seven days: the third Monday is kWeek1 + 2, which starts
// at day 1 + 2 x 7 = 15 and ends at 21. All seven days checked writes no weekday at all, as with
// none checked. Empty parts between commas do not count as times.
INSTANTIATE_TEST_SUITE_P(
    Controls, CalendarChoiceTest,
    ::testing::Values(
        ChoiceCase{"WorkdaysAtNine", kWorkdays, 0, "9:00", "Mon..Fri 09:00"},
        ChoiceCase{"EveryDayTwelveHourForm", kNone, 0, "6:30 PM", "18:30"},
        ChoiceCase{"AllDaysCheckedIsEveryDay",
                   {true, true, true, true, true, true, true},
                   0,
                   "9:00",
                   "09:00"},
        ChoiceCase{"ThreeTimesSharingMinutes", kMonWedFri, 0, "18:00, 8:00,12:00",
                   "Mon,Wed,Fri 08,12,18:00"},
        ChoiceCase{"TwoTimesSharingTheHour", kNone, 0, "9:30, 9:00", "09:00,30"},
        ChoiceCase{"WithSeconds", kNone, 0, "9:00:30", "09:00:30"},
        ChoiceCase{"DayOfMonth", kNone, 1, "0:00", "*-*-01 00:00"},
        ChoiceCase{"LastDay", kNone, CalendarChoice::kLastDay, "23:00", "*-*~01 23:00"},
        ChoiceCase{"FirstMonday", kMonday, CalendarChoice::kWeek1, "10:00", "Mon *-*-01..07 10:00"},
        ChoiceCase{"ThirdMonday", kMonday, CalendarChoice::kWeek1 + 2, "10:00",
                   "Mon *-*-15..21 10:00"},
        ChoiceCase{"LastFriday", kFriday, CalendarChoice::kLastWeek, "17:00", "Fri *-*~07/1 17:00"},
        ChoiceCase{"SaturdayAndSunday",
                   {false, false, false, false, false, true, true},
                   0,
                   "10:00",
                   "Sat,Sun 10:00"},
        ChoiceCase{"NoTime", kNone, 0, " , ", "Enter a time of day", true},
        ChoiceCase{"NotATime", kNone, 0, "9:00, noon", "\"noon\" is not a time of day", true},
        ChoiceCase{"TimesSharingNothing", kNone, 0, "8:15, 9:30", "Times of day in one", true}),
    RowNameOfName());

// Checks the written text with the real parser, so the writer cannot produce a form that only
// looks right.
TEST(CalendarChoice, EveryWrittenExpressionReads) {
    // Starts at 0, no limit, and includes kLastWeek itself, so a new choice coded above it would
    // need this bound moved.
    for (int day = 0; day <= CalendarChoice::kLastWeek; ++day) {
        CalendarChoice choice;
        // The times are not set, so the default of CalendarChoice has to be a valid time of day;
        // an empty default would fail at the assertion below.
        choice.weekdays = kMonWedFri;
        choice.monthDay = day;
        const CalendarWriting written = CalendarExpression(choice);
        // Has to hold before the parse, because a refused choice has an empty expression and there
        // would be nothing to read.
        ASSERT_EQ(written.error, "") << day;
        EXPECT_TRUE(ParseCalendarEvent(written.expression).event) << written.expression;
    }
}

} // namespace
} // namespace cronsage
