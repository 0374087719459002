// The verbs that change operations: what each stores, and what each refuses
// with the database left as it was.
#include "shared/clsDBConnection.h"
#include "shared/modRunHistory.h"
#include "tests/ctl/CtlFixture.h"
#include "tests/support/RowName.h"

#include <ostream>
#include <tuple>

namespace cronsage {
namespace {

// The start the wizard gives a new operation with the clock at 10:00: the
// next full hour 30 to 90 minutes ahead.
constexpr const char* kNow = "1/1/2027|11:00 AM";

// One add command and what it must leave behind. Status 0 means stored, 1 a value that is refused,
// 2 a command line that cannot be used. Which one a bad number gives depends on its option:
// "--retries two" ends with 1, "--every two hours" with 2.
struct AddCase {
    const char* what;
    std::vector<std::string> arguments; // after "add Job"
    int status;
    const char* err;    // a part of the error output; "" when there is none
    // In the columns of OperationRows, ScheduleType is 0 for manual, 1 for every, 2 for once and 3
    // for calendar; IncrementType is 0 for minutes, 1 for hours and 2 for days. So "--every 15
    // minutes" stores 1|0|15 after the procedure's name.
    std::string row;    // the stored operation; "" when nothing is stored
    std::string params; // its parameter rows
    // Its "MissedRuns|RetryCount|RetryDelayMinutes" when stored.
    std::string choices = "0|0|0";
};

// GoogleTest finds this by argument-dependent lookup and prints the row's text in a failure
// instead of its raw bytes, so it must stay in the namespace of AddCase.
void PrintTo(const AddCase& row, std::ostream* os) {
    *os << row.what;
}

// Number, type and value of Count, Label, Loud and Level. kWork gives only the first two; the
// Boolean left out is stored as False and the enumeration left out as 1, the value of its first
// member Low.
const std::string kWorkParams = "1:2:3,2:3:hi,3:1:False,4:4:1";
// Must stand ahead of kAddCases: these objects are set up in the order of their definitions, and
// the table's calls of Work copy this list.
const std::vector<std::string> kWork{"--procedure", "Work",    "--param",
                                     "Count=3",     "--param", "Label=hi"};

// Returns a copy, so kWork stays the same for the next row. The added options come last; a row
// that adds "Count=12,5" therefore gives Count twice and must still be refused.
std::vector<std::string> Work(std::initializer_list<std::string> more) {
    std::vector<std::string> all = kWork;
    all.insert(all.end(), more);
    return all;
}

// A schedule option changes only the columns it concerns: a calendar row still stores increment
// 2|1 and the start texts of kNow. An ISO date is rewritten month first while the time keeps its
// form, so "2027-01-05 21:05" becomes 1/5/2027|21:05. Procedure and parameter names match without
// regard to case, and the number "-2.5E1" keeps its text. "--retries 3" alone stores a delay of 5
// minutes. The upper limits are tried from both sides, with 10 and 11 retries and with 1440 and
// 1441 minutes.
const AddCase kAddCases[] = {
    {"manual keeps the wizard's start texts", Work({"--manual"}), 0, "",
     std::string("Job|True|Work|0|2|1|") + kNow + "|null", kWorkParams},
    {"once on a month-first date", Work({"--once", "1/5/2027 9:00 AM"}), 0, "",
     "Job|True|Work|2|2|1|1/5/2027|9:00 AM|null", kWorkParams},
    {"once on an ISO date is stored month first", Work({"--once", "2027-01-05 21:05"}), 0, "",
     "Job|True|Work|2|2|1|1/5/2027|21:05|null", kWorkParams},
    {"every 15 minutes from a start",
     Work({"--every", "15", "minutes", "--start", "1/2/2027 8:00"}), 0, "",
     "Job|True|Work|1|0|15|1/2/2027|8:00|null", kWorkParams},
    {"every day from the wizard's start", Work({"--every=1", "day"}), 0, "",
     std::string("Job|True|Work|1|2|1|") + kNow + "|null", kWorkParams},
    {"calendar", Work({"--calendar", "Mon..Fri 09:00"}), 0, "",
     std::string("Job|True|Work|3|2|1|") + kNow + "|Mon..Fri 09:00", kWorkParams},
    {"disabled", Work({"--manual", "--disabled"}), 0, "",
     std::string("Job|False|Work|0|2|1|") + kNow + "|null", kWorkParams},
    {"Boolean, enumeration member and shown names",
     {"--procedure=work", "--param", "count=-2.5E1", "--param", "Loud=yes", "--param", "Level=High",
      "--manual"},
     0,
     "",
     std::string("Job|True|Work|0|2|1|") + kNow + "|null",
     "1:2:-2.5E1,2:3:,3:1:True,4:4:2"},
    {"a procedure without parameters",
     {"--procedure", "Quiet", "--manual"},
     0,
     "",
     std::string("Job|True|Quiet|0|2|1|") + kNow + "|null",
     ""},
    // What becomes of missed and failed runs, within the wizard's limits.
    {"missed runs made up", Work({"--manual", "--missed", "run-once"}), 0, "",
     std::string("Job|True|Work|0|2|1|") + kNow + "|null", kWorkParams, "1|0|0"},
    {"missed runs skipped", Work({"--manual", "--missed=skip"}), 0, "",
     std::string("Job|True|Work|0|2|1|") + kNow + "|null", kWorkParams, "0|0|0"},
    {"retries take the wizard's suggested delay", Work({"--manual", "--retries", "3"}), 0, "",
     std::string("Job|True|Work|0|2|1|") + kNow + "|null", kWorkParams, "0|3|5"},
    {"the most retries and the longest delay",
     Work({"--manual", "--retries=10", "--retry-delay=1440"}), 0, "",
     std::string("Job|True|Work|0|2|1|") + kNow + "|null", kWorkParams, "0|10|1440"},
    {"retries without a delay", Work({"--manual", "--retries", "2", "--retry-delay", "0"}), 0, "",
     std::string("Job|True|Work|0|2|1|") + kNow + "|null", kWorkParams, "0|2|0"},
    {"no retries and no delay", Work({"--manual", "--retries", "0", "--retry-delay", "0"}), 0, "",
     std::string("Job|True|Work|0|2|1|") + kNow + "|null", kWorkParams, "0|0|0"},
    {"a missed choice that is none", Work({"--manual", "--missed", "later"}), 1,
     "'later' is not what to do with a missed run: skip or run-once", "", ""},
    {"too many retries", Work({"--manual", "--retries", "11"}), 1,
     "'11' is not a number of tries after a failed run from 0 to 10", "", ""},
    {"negative retries", Work({"--manual", "--retries", "-1"}), 1, "'-1' is not a number of tries",
     "", ""},
    {"retries that are no number", Work({"--manual", "--retries", "two"}), 1,
     "'two' is not a number of tries", "", ""},
    {"a delay past a day", Work({"--manual", "--retries", "1", "--retry-delay", "1441"}), 1,
     "'1441' is not a number of minutes between tries from 0 to 1440", "", ""},
    {"a delay that is no number", Work({"--manual", "--retries", "1", "--retry-delay", "5m"}), 1,
     "'5m' is not a number of minutes between tries", "", ""},
    {"a delay without retries", Work({"--manual", "--retry-delay", "5"}), 2,
     "'--retry-delay' is for operations tried again", "", ""},
    {"retries without a number", Work({"--manual", "--retries"}), 2,
     "option '--retries' requires an argument", "", ""},
    // Refused as the wizard refuses, with its words; nothing stored.
    {"a parameter that is not a number", Work({"--param", "Count=12,5", "--manual"}), 1,
     "The value of \"Count\" must be a number", "", ""},
    {"an empty number",
     {"--procedure", "Work", "--manual"},
     1,
     "The value of \"Count\" must be a number",
     "",
     ""},
    {"an enumeration member that is not declared", Work({"--param", "Level=Medium", "--manual"}), 1,
     "The enumeration Level has no value named \"Medium\"", "", ""},
    {"a Boolean that is neither", Work({"--param", "Loud=maybe", "--manual"}), 1,
     "The value of \"Loud\" must be true or false", "", ""},
    {"an undeclared parameter", Work({"--param", "Colour=red", "--manual"}), 1,
     "the procedure Work has no parameter \"Colour\"", "", ""},
    {"an undeclared procedure",
     {"--procedure", "Nothing", "--manual"},
     1,
     "declares no procedure \"Nothing\" (declared: Work, Quiet)",
     "",
     ""},
    {"a calendar expression that cannot be read", Work({"--calendar", "Funday 9:00"}), 1,
     "The calendar expression \"Funday 9:00\" cannot be read", "", ""},
    {"an interval past the timer", Work({"--every", "40000", "minutes"}), 1,
     "The interval must be a whole number from 2 to 32767.", "", ""},
    {"a date that cannot be read", Work({"--once", "13/45/2027 9:00"}), 1,
     "The starting date \"13/45/2027\" cannot be read", "", ""},
    {"a time that cannot be read", Work({"--once", "1/5/2027 25:99"}), 1,
     "The time \"25:99\" cannot be read", "", ""},
    // Usage errors.
    {"no schedule", Work({}), 2, "give one schedule", "", ""},
    {"two schedules", Work({"--manual", "--calendar", "daily"}), 2, "give one schedule", "", ""},
    {"no procedure", {"--manual"}, 2, "missing --procedure", "", ""},
    {"a parameter without a value", Work({"--param", "Count", "--manual"}), 2, "takes NAME=VALUE",
     "", ""},
    {"an interval unit that is none", Work({"--every", "2", "weeks"}), 2,
     "'weeks' is not minutes, hours or days", "", ""},
    {"an interval that is no number", Work({"--every", "two", "hours"}), 2,
     "'two' is not a whole number of hours", "", ""},
    {"once without a time", Work({"--once", "1/5/2027"}), 2, "takes \"DATE TIME\"", "", ""},
    {"a start for a manual schedule", Work({"--manual", "--start", "1/5/2027 9:00"}), 2,
     "'--start' is for schedules with --every", "", ""},
    {"an unknown option", Work({"--manual", "--colour", "red"}), 2,
     "unrecognized option '--colour'", "", ""},
};

// Joins the fixture with the parameter interface, so TEST_P and TEST_F can use the same class.
// Only TEST_P tests may call GetParam(), as the others have no row.
class CtlAddTest : public CtlFixture, public ::testing::WithParamInterface<AddCase> {};

TEST_P(CtlAddTest, StoresOrRefuses) {
    const AddCase& c = GetParam();
    std::vector<std::string> arguments{"add", "Job"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(Run(arguments), c.status) << err.str();
    // An empty err demands silence; otherwise a part of the message is enough, so the words around
    // it may change.
    if (*c.err == '\0')
        EXPECT_EQ(err.str(), "");
    else
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    // Read from the database for refusals as well: a status of 1 or 2 must not leave an operation
    // behind.
    const std::vector<std::string> rows = OperationRows();
    if (c.row.empty()) {
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(out.str(), "");
        return;
    }
    // Stops the test when nothing was stored, since front() needs a row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front(), c.row);
    EXPECT_EQ(ParamRows(1), c.params);
    EXPECT_EQ(RunChoiceRow(1), c.choices);
    EXPECT_EQ(out.str(), "Added operation 1 \"Job\".\n");
}

INSTANTIATE_TEST_SUITE_P(Add, CtlAddTest, ::testing::ValuesIn(kAddCases), RowNameOfWhat());

// The stored "Job" and the given "JOB" count as one name. The message repeats the spelling given
// and adds the ID of the stored operation.
TEST_F(CtlAddTest, NameOfAnotherOperationIsRefused) {
    AddRow("Job", "Quiet");
    EXPECT_EQ(Run({"add", "JOB", "--procedure", "Quiet", "--manual"}), 1);
    EXPECT_NE(err.str().find("an operation named \"JOB\" exists already (ID 1)"), std::string::npos)
        << err.str();
    EXPECT_EQ(OperationRows().size(), 1u);
}

// One edit of the job that the test adds first. A refusal repeats kJobRow and kJobParams, and its
// choices keep the default "1|2|10", which is what that add stores.
struct EditCase {
    const char* what;
    std::vector<std::string> arguments; // after "edit Job"
    int status;
    const char* err;
    std::string row;    // the operation after; its row before when refused
    std::string params; // its parameters after
    // Its "MissedRuns|RetryCount|RetryDelayMinutes" after.
    std::string choices = "1|2|10";
};

void PrintTo(const EditCase& row, std::ostream* os) {
    *os << row.what;
}

// Job: Work every 2 hours from 1/2/2027 8:00 AM, Count 3, Label hi, Level High;
// missed runs made up, 2 retries 10 minutes apart.
const std::string kJobRow = "Job|True|Work|1|1|2|1/2/2027|8:00 AM|null";
// Loud is not given when the job is added, hence False; High is stored by its value 2.
const std::string kJobParams = "1:2:3,2:3:hi,3:1:False,4:4:2";

// An edit changes what it names and keeps the rest, but some options reach further: another
// procedure discards the old parameters, and "--retries 0" also sets the delay to 0, turning
// 1|2|10 into 1|0|0. A new calendar leaves the increment and start columns as they were.
// "Run-Once" is refused, so the missed choice, unlike a name, depends on case.
const EditCase kEditCases[] = {
    {"nothing given changes nothing", {}, 0, "", kJobRow, kJobParams},
    {"one parameter; the others stay",
     {"--param", "Label=there"},
     0,
     "",
     "Job|True|Work|1|1|2|1/2/2027|8:00 AM|null",
     "1:2:3,2:3:there,3:1:False,4:4:2"},
    {"rename and disable",
     {"--name", "Nightly", "--disabled"},
     0,
     "",
     "Nightly|False|Work|1|1|2|1/2/2027|8:00 AM|null",
     kJobParams},
    {"a new schedule",
     {"--calendar", "daily"},
     0,
     "",
     "Job|True|Work|3|1|2|1/2/2027|8:00 AM|daily",
     kJobParams},
    {"a new start only",
     {"--start", "2027-03-01 7:30 AM"},
     0,
     "",
     "Job|True|Work|1|1|2|3/1/2027|7:30 AM|null",
     kJobParams},
    {"another procedure starts its parameters afresh",
     {"--procedure", "Quiet"},
     0,
     "",
     "Job|True|Quiet|1|1|2|1/2/2027|8:00 AM|null",
     ""},
    {"a refused value leaves the row",
     {"--param", "Count=lots"},
     1,
     "The value of \"Count\" must be a number",
     kJobRow,
     kJobParams},
    {"enabled and disabled at once",
     {"--enabled", "--disabled"},
     2,
     "exclude each other",
     kJobRow,
     kJobParams},
    {"missed runs only", {"--missed", "skip"}, 0, "", kJobRow, kJobParams, "0|2|10"},
    {"retries only", {"--retries", "4"}, 0, "", kJobRow, kJobParams, "1|4|10"},
    {"the delay only", {"--retry-delay=45"}, 0, "", kJobRow, kJobParams, "1|2|45"},
    {"no retries takes the delay too", {"--retries", "0"}, 0, "", kJobRow, kJobParams, "1|0|0"},
    {"a refused retry count leaves the row",
     {"--retries", "12"},
     1,
     "'12' is not a number of tries after a failed run from 0 to 10",
     kJobRow,
     kJobParams},
    {"a refused missed choice leaves the row",
     {"--missed", "Run-Once"},
     1,
     "'Run-Once' is not what to do with a missed run",
     kJobRow,
     kJobParams},
    {"no retries with a delay is refused",
     {"--retries", "0", "--retry-delay", "5"},
     2,
     "'--retry-delay' is for operations tried again",
     kJobRow,
     kJobParams},
};

class CtlEditTest : public CtlFixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(CtlEditTest, ChangesWhatIsGiven) {
    const EditCase& c = GetParam();
    // Adds the job through the verb itself. ASSERT stops the test if that fails, since the edit
    // would then have nothing to change.
    ASSERT_EQ(Run({"add",      "Job",      "--procedure", "Work",    "--param",
                   "Count=3",  "--param",  "Label=hi",    "--param", "Level=High",
                   "--every",  "2",        "hours",       "--start", "1/2/2027 8:00 AM",
                   "--missed", "run-once", "--retries",   "2",       "--retry-delay",
                   "10"}),
              0)
        << err.str();
    std::vector<std::string> arguments{"edit", "Job"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // Run empties out and err first, so the text checked below comes from the edit alone.
    EXPECT_EQ(Run(arguments), c.status) << err.str();
    if (*c.err == '\0')
        EXPECT_EQ(err.str(), "");
    else
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    // Compares the whole list, so an edit that added a second operation instead of changing Job
    // would fail.
    EXPECT_EQ(OperationRows(), std::vector<std::string>{c.row});
    EXPECT_EQ(ParamRows(1), c.params);
    EXPECT_EQ(RunChoiceRow(1), c.choices);
}

INSTANTIATE_TEST_SUITE_P(Edit, CtlEditTest, ::testing::ValuesIn(kEditCases), RowNameOfWhat());

// The script's Level has the values 1 and 2, so 7 belongs to no member. An edit that names only
// Label must carry the 7 through and neither refuse nor reset it.
TEST_F(CtlEditTest, AnEnumerationValueNoMemberNamesIsKept) {
    const std::int64_t id = AddRow("Odd", "Work");
    {
        // The block ends this connection before Run works on the same database. The types written
        // are those the script's Work declares: 2, 3, 1 and 4.
        clsDBConnection db(folder.path());
        for (const auto& [num, type, value] : std::vector<std::tuple<int, int, std::string>>{
                 {1, 2, "1"}, {2, 3, "x"}, {3, 1, "True"}, {4, 4, "7"}})
            EXPECT_TRUE(db.dbQuery(
                "INSERT INTO OperationParams (ParentID, ParamNum, ParamType, ParamValue) "
                "VALUES (?, ?, ?, ?);",
                {id, num, type, value}));
    }
    EXPECT_EQ(Run({"edit", "Odd", "--param", "Label=y"}), 0) << err.str();
    EXPECT_EQ(ParamRows(id), "1:2:1,2:3:y,3:1:True,4:4:7");
}

// The command line is well formed, so an operation that does not exist gives 1 and not the usage
// status 2.
TEST_F(CtlEditTest, UnknownOperationIsNamed) {
    EXPECT_EQ(Run({"edit", "Ghost", "--manual"}), 1);
    EXPECT_NE(err.str().find("no operation is named or numbered \"Ghost\""), std::string::npos);
}

// One command on the operations Alpha (1), Beta (2) and Gamma (3), of which Gamma starts disabled.
// Here err can be set although status is 0, because the question that remove asks goes to the
// error output.
struct SwitchCase {
    const char* what;
    std::vector<std::string> arguments;
    // Whether the program may ask: with false, remove without --yes is refused rather than waiting
    // for an answer.
    bool interactive;
    const char* answers;
    int status;
    const char* err;
    std::vector<std::string> names; // "Name|Enabled" of the operations left, by ID
};

void PrintTo(const SwitchCase& row, std::ostream* os) {
    *os << row.what;
}

// Operations are handled one by one: given "Ghost" and "Beta", the command ends with 1 and Beta is
// disabled all the same. Names match without regard to case, "alpha" finding Alpha, and names and
// IDs may be mixed in one command.
const SwitchCase kSwitchCases[] = {
    {"disable by name",
     {"disable", "alpha"},
     false,
     "",
     0,
     "",
     {"Alpha|False", "Beta|True", "Gamma|False"}},
    {"enable by ID", {"enable", "3"}, false, "", 0, "", {"Alpha|True", "Beta|True", "Gamma|True"}},
    {"several at once",
     {"disable", "Alpha", "2"},
     false,
     "",
     0,
     "",
     {"Alpha|False", "Beta|False", "Gamma|False"}},
    {"an unknown one fails, the others are done",
     {"disable", "Ghost", "Beta"},
     false,
     "",
     1,
     "no operation is named or numbered \"Ghost\"",
     {"Alpha|True", "Beta|False", "Gamma|False"}},
    {"remove with --yes",
     {"remove", "--yes", "Beta"},
     false,
     "",
     0,
     "",
     {"Alpha|True", "Gamma|False"}},
    {"remove asks and is answered yes",
     {"remove", "Alpha"},
     true,
     "y\n",
     0,
     "Remove operation 1",
     {"Beta|True", "Gamma|False"}},
    {"remove asks and is answered no",
     {"remove", "Alpha"},
     true,
     "n\n",
     1,
     "not removed",
     {"Alpha|True", "Beta|True", "Gamma|False"}},
    {"remove without a terminal needs --yes",
     {"remove", "Alpha"},
     false,
     "",
     1,
     "give --yes",
     {"Alpha|True", "Beta|True", "Gamma|False"}},
    {"no operation named",
     {"enable"},
     false,
     "",
     2,
     "missing NAME|ID",
     {"Alpha|True", "Beta|True", "Gamma|False"}},
};

class CtlSwitchTest : public CtlFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(CtlSwitchTest, ChangesTheNamedOperations) {
    const SwitchCase& c = GetParam();
    AddRow("Alpha", "Quiet");
    AddRow("Beta", "Quiet");
    // Starts disabled, so that enable has something to change.
    AddRow("Gamma", "Quiet", false);
    EXPECT_EQ(Run(c.arguments, c.interactive, c.answers), c.status) << err.str();
    if (*c.err == '\0')
        EXPECT_EQ(err.str(), "");
    else
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    std::vector<std::string> names;
    // Cuts each row before its second bar: in "Alpha|False|Quiet" the first is at 5 and the search
    // from 6 finds the next at 11, so the 11 characters "Alpha|False" remain.
    for (const std::string& row : OperationRows())
        names.push_back(row.substr(0, row.find('|', row.find('|') + 1)));
    EXPECT_EQ(names, c.names);
}

INSTANTIATE_TEST_SUITE_P(Switch, CtlSwitchTest, ::testing::ValuesIn(kSwitchCases), RowNameOfWhat());

TEST_F(CtlSwitchTest, RemoveTakesParametersAndHistoryAlong) {
    // Only Count is given, yet there are four parameter rows to remove, as add stores the ones
    // left out too.
    ASSERT_EQ(Run({"add", "Job", "--procedure", "Work", "--param", "Count=1", "--manual"}), 0);
    {
        clsDBConnection db(folder.path());
        RecordRun(db, {1, clock.Now(), clock.Now(), 0, {}, "Work 1"});
    }
    ASSERT_EQ(Run({"remove", "--yes", "Job"}), 0) << err.str();
    clsDBConnection db(folder.path());
    Recordset rs;
    // Counts cannot be negative, so a sum of 0 means that both tables are empty.
    ASSERT_TRUE(db.rsQuery(rs, "SELECT (SELECT COUNT(*) FROM OperationParams) + "
                               "(SELECT COUNT(*) FROM RunHistory);"));
    EXPECT_EQ(rs.field(0).value_or(DbValue()).toInt64(), 0);
}

// The add verb refuses a second name that differs only in case, so AddRow stores both. The lookup
// ignores case and finds two; taking either one could disable the wrong operation, so the command
// fails and lists the IDs 1 and 2.
TEST_F(CtlSwitchTest, ANameTwoOperationsShareAsksForTheID) {
    AddRow("Twin", "Quiet");
    AddRow("twin", "Quiet");
    EXPECT_EQ(Run({"disable", "Twin"}), 1);
    EXPECT_NE(err.str().find("2 operations are named \"Twin\"; name one by its ID: 1 2"),
              std::string::npos)
        << err.str();
    // An ID stands for one operation, so the same verb succeeds with it.
    EXPECT_EQ(Run({"disable", "2"}), 0);
}

} // namespace
} // namespace cronsage
