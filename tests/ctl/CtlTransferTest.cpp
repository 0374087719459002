// export and import: an operation file carries operations to another data
// folder unchanged, and an import stores all of a file's operations or, when
// the file or one of them is refused, none.
#include "backup/modHex.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "tests/ctl/CtlFixture.h"
#include "tests/support/RowName.h"

#include <QProcess>
#include <chrono>
#include <fstream>
#include <iostream>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>

namespace cronsage {
namespace {

// Binary mode keeps the \r\n line ends that an export is checked for. A file that cannot be opened
// reads as an empty string, with no error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An existing file is replaced. The stream is a temporary, so the file is closed when the function
// returns and a program started next sees all of it.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Work with Count 3, Label hi, Loud on and Level High: the file's parameter rows.
const std::string kParams = "<T><OperationParams>"
                            "<R><ParamNum_2>1</ParamNum_2><ParamType_2>2</ParamType_2>"
                            "<ParamValue_3>3</ParamValue_3></R>"
                            "<R><ParamNum_2>2</ParamNum_2><ParamType_2>3</ParamType_2>"
                            "<ParamValue_3>hi%20</ParamValue_3></R>"
                            "<R><ParamNum_2>3</ParamNum_2><ParamType_2>1</ParamType_2>"
                            "<ParamValue_3>True</ParamValue_3></R>"
                            "<R><ParamNum_2>4</ParamNum_2><ParamType_2>4</ParamType_2>"
                            "<ParamValue_3>2</ParamValue_3></R>"
                            "</OperationParams></T>";
// The digit after each column name is the type of its value: 1 a Boolean, 2 a number, 3 a text,
// and 0 a null, as for Calendar. The cases below break single elements of this string with With(),
// so each text they search for must stay in it.
const std::string kColumns =
    "<ProcName_3>Work</ProcName_3><ScheduleType_2>1</ScheduleType_2>"
    "<IncrementType_2>1</IncrementType_2>"
    "<IncrementInterval_2>2</IncrementInterval_2>"
    "<ExecuteDate_3>1/2/2027</ExecuteDate_3>"
    "<ExecuteTime_3>8:00 AM</ExecuteTime_3><Enabled_1>True</Enabled_1>"
    "<Calendar_0></Calendar_0><MissedRuns_2>1</MissedRuns_2>"
    "<RetryCount_2>2</RetryCount_2><RetryDelayMinutes_2>10</RetryDelayMinutes_2>";
// Columns in the order OperationRows() joins them: the values of kColumns after the name, from
// Enabled to Calendar. The null at the end comes from Calendar_0. The run choices are not part of
// this row.
const std::string kNewRow = "New|True|Work|1|1|2|1/2/2027|8:00 AM|null";
// Each parameter is number:type:value. The second shows the decoding of the file's text: hi%20
// becomes "hi " with the space kept at its end.
const std::string kNewParams = "1:2:3,2:3:hi ,3:1:True,4:4:2";
// The operation every import case finds in the folder (ID 1).
const std::string kExistingRow = "Existing|True|Quiet|0|2|1|1/1/2027|11:00 AM|null";

// One operation element; columns replaces the usual ones, params the usual rows.
std::string Op(const std::string& name, const std::string& columns = kColumns,
               const std::string& params = kParams) {
    // The name goes into the XML as it is, without escaping. The row with New%FF relies on that to
    // bring in a byte that is not UTF-8.
    return "<R><Name_3>" + name + "</Name_3>" + columns + params + "</R>";
}

// This gives a file with operations alone; a whole backup with settings is written out in its own
// test.
std::string Doc(const std::string& operations) {
    return "<?xml version=\"2.6\"?>\r\n<O2><T><Operations>" + operations +
           "</Operations></T></O2>\r\n";
}

// kColumns with one column's element replaced by another.
std::string With(const std::string& from, const std::string& to) {
    // Only the first place where the text occurs is changed: With("Work", "Nothing") alters the
    // procedure name. If the text does not occur, find() gives npos and replace() throws
    // std::out_of_range, which for the table below happens while the program starts, before any
    // test runs.
    std::string columns = kColumns;
    columns.replace(columns.find(from), from.size(), to);
    return columns;
}

// The first match decides which parameter is changed. The text <ParamType_2>2</ParamType_2> is
// found in the row of Count, and <R> is the start of the first row.
std::string ParamsWith(const std::string& from, const std::string& to) {
    std::string params = kParams;
    params.replace(params.find(from), from.size(), to);
    return params;
}

// A row describes one import into a folder that already holds the operation Existing. The state
// afterwards is given in full, so a refused import is checked for what it left behind as well as
// for its message.
struct ImportCase {
    const char* what;
    std::string file;               // the file's content
    std::vector<std::string> extra; // options before FILE
    int status;
    const char* text;              // a part of the output (status 0) or of the error output
    // The number of rows doubles as the ID of the last operation when params is given.
    std::vector<std::string> rows; // every operation after
    // Left empty, the parameters are not looked at; that is how the refused rows and the dry runs
    // use it.
    std::string params = {};       // the parameters of the last operation, when given
};

// The file texts are long, so a failing row is named by its description alone.
void PrintTo(const ImportCase& row, std::ostream* os) {
    *os << row.what;
}

// Names are compared without regard to case, both with the folder and within the file. A replaced
// operation keeps its ID and takes the file's spelling: "existing" replaces operation 1. The
// refused rows put a good operation beside a bad one where order matters. In the damaged file the
// last 100 characters are cut, which spoils Other and the closing tags but leaves New complete,
// and still New must not be stored.
const ImportCase kImportCases[] = {
    {"an operation is added with its parameters and run choices",
     Doc(Op("New")),
     {},
     0,
     "Added operation 2 \"New\".\n",
     {kExistingRow, kNewRow},
     kNewParams},
    {"the utility's hexadecimal form is read too",
     HexEncode(Doc(Op("New"))),
     {},
     0,
     "Added operation 2 \"New\".\n",
     {kExistingRow, kNewRow},
     kNewParams},
    {"a dry run says what it would add and changes nothing",
     Doc(Op("New")),
     {"--dry-run"},
     0,
     "Would add operation \"New\".\nNothing was changed (--dry-run).\n",
     {kExistingRow}},
    {"a name that exists is refused",
     Doc(Op("EXISTING")),
     {},
     1,
     "operation 1 (\"EXISTING\"): an operation named \"EXISTING\" exists already (ID 1); give "
     "--replace to replace it",
     {kExistingRow}},
    {"replace takes the place of the operation of that name",
     Doc(Op("existing") + Op("New")),
     {"--replace"},
     0,
     "Replaced operation 1 \"existing\".\nAdded operation 2 \"New\".\n",
     {"existing|True|Work|1|1|2|1/2/2027|8:00 AM|null", kNewRow},
     kNewParams},
    {"a dry run of a replace changes nothing",
     Doc(Op("Existing")),
     {"--replace", "--dry-run"},
     0,
     "Would replace operation 1 \"Existing\".\n",
     {kExistingRow}},
    {"two operations of one name",
     Doc(Op("New") + Op("NEW")),
     {"--replace"},
     1,
     "operation 2 (\"NEW\"): the file holds another operation named \"NEW\"",
     {kExistingRow}},
    {"one refused operation keeps the others out",
     Doc(Op("New") + Op("Bad", With("Work", "Nothing"))),
     {},
     1,
     "operation 2 (\"Bad\"): the active VBScript script declares no procedure \"Nothing\"",
     {kExistingRow}},
    {"a damaged end keeps every operation out",
     Doc(Op("New") + Op("Other")).substr(0, Doc(Op("New") + Op("Other")).size() - 100),
     {},
     1,
     "is not valid XML",
     {kExistingRow}},
    // The file itself.
    {"text that is not XML",
     "hello",
     {},
     1,
     "neither XML nor complete hexadecimal text",
     {kExistingRow}},
    {"entities of a document type are never expanded",
     "<?xml version=\"1.0\"?><!DOCTYPE O2 [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
     "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><O2><T><Operations><R><Name_3>&b;</Name_3>"
     "</R></Operations></T></O2>",
     {},
     1,
     "it declares a document type",
     {kExistingRow}},
    {"a foreign document",
     "<html><body>hi</body></html>",
     {},
     1,
     "not a Cronsage backup",
     {kExistingRow}},
    {"a backup of the settings alone",
     "<O1><T><Settings><R><Language_3>JScript</Language_3></R>"
     "</Settings></T></O1>",
     {},
     1,
     "the file holds no operations",
     {kExistingRow}},
    // Each element is an operation's, of its own type, and no ID.
    {"an operation's ID",
     Doc(Op("New", "<ID_2>1</ID_2>" + kColumns)),
     {},
     1,
     "operation 1 of the file carries an ID (<ID_2>): IDs belong to one database",
     {kExistingRow}},
    {"a parameter row's parent",
     Doc(Op("New", kColumns, ParamsWith("<R>", "<R><ParentID_2>1</ParentID_2>"))),
     {},
     1,
     "parameter row 1 of operation 1 of the file carries an ID (<ParentID_2>)",
     {kExistingRow}},
    {"a column operations do not have",
     Doc(Op("New", kColumns + "<Colour_3>red</Colour_3>")),
     {},
     1,
     "has a column <Colour_3> that operations do not have",
     {kExistingRow}},
    {"a column of another type",
     Doc(Op("New",
            With("<ScheduleType_2>1</ScheduleType_2>", "<ScheduleType_3>1</ScheduleType_3>"))),
     {},
     1,
     "gives ScheduleType as a text (type 3) (<ScheduleType_3>); it is a number (type 2)",
     {kExistingRow}},
    {"a number that is none",
     Doc(Op("New", With("<IncrementInterval_2>2", "<IncrementInterval_2>two"))),
     {},
     1,
     "gives IncrementInterval as \"two\", which is not a whole number",
     {kExistingRow}},
    {"a text that is not UTF-8",
     Doc(Op("New%FF")),
     {},
     1,
     "gives Name as a text that is not UTF-8",
     {kExistingRow}},
    {"no schedule",
     Doc(Op("New", With("<ScheduleType_2>1</ScheduleType_2>", ""))),
     {},
     1,
     "its schedule codes are missing",
     {kExistingRow}},
    {"a schedule that is none",
     Doc(Op("New", With("<ScheduleType_2>1", "<ScheduleType_2>9"))),
     {},
     1,
     "its ScheduleType 9 is none of",
     {kExistingRow}},
    {"retries past their limit",
     Doc(Op("New", With("<RetryCount_2>2", "<RetryCount_2>11"))),
     {},
     1,
     "gives RetryCount as 11, which is not from 0 to 10",
     {kExistingRow}},
    // The checks of add, with its words.
    {"an unknown procedure",
     Doc(Op("New", With("Work", "Nothing"))),
     {},
     1,
     "declares no procedure \"Nothing\" (declared: Work, Quiet)",
     {kExistingRow}},
    {"a parameter of the wrong type",
     Doc(Op("New", kColumns,
            ParamsWith("<ParamType_2>2</ParamType_2>", "<ParamType_2>3</ParamType_2>"))),
     {},
     1,
     "parameter 1 (\"Count\") of Work is declared Numeric, stored as ParamType 2, but the file "
     "gives ParamType 3",
     {kExistingRow}},
    {"a number parameter that is no number",
     Doc(Op("New", kColumns, ParamsWith("<ParamValue_3>3<", "<ParamValue_3>3,5<"))),
     {},
     1,
     "The value of \"Count\" must be a number",
     {kExistingRow}},
    {"a Boolean parameter that is neither",
     Doc(Op("New", kColumns, ParamsWith("True", "maybe"))),
     {},
     1,
     "The value of \"Loud\" must be true or false",
     {kExistingRow}},
    {"an enumeration value no member has",
     Doc(Op("New", kColumns, ParamsWith("<ParamValue_3>2<", "<ParamValue_3>7<"))),
     {},
     1,
     "The enumeration Level has no value named \"7\"",
     {kExistingRow}},
    {"a parameter the procedure does not declare",
     Doc(Op("New", kColumns, ParamsWith("<ParamNum_2>4<", "<ParamNum_2>5<"))),
     {},
     1,
     "parameter 5 is not declared for the procedure Work",
     {kExistingRow}},
    {"a calendar expression that cannot be read",
     Doc(Op("New",
            With("<ScheduleType_2>1</ScheduleType_2>", "<ScheduleType_2>3</ScheduleType_2>") +
                "<Calendar_3>Funday</Calendar_3>")),
     {},
     1,
     "The calendar expression \"Funday\" cannot be read",
     {kExistingRow}},
    {"no name", Doc(Op("")), {}, 1, "You must enter a name for this operation.", {kExistingRow}},
};

// The table's rows and the plain tests below share this class. The plain ones start without the
// operation Existing and cannot use GetParam().
class CtlImportTest : public CtlFixture, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(CtlImportTest, StoresAllOrNothing) {
    const ImportCase& c = GetParam();
    // It is the first operation of the folder and gets ID 1, which the messages and the "Added
    // operation 2" texts count on.
    ASSERT_EQ(Run({"add", "Existing", "--procedure", "Quiet", "--manual"}), 0) << err.str();
    const std::string file = folder.path() + "operations.xml";
    WriteFile(file, c.file);
    std::vector<std::string> arguments{"import"};
    // The options go in front of the file name here, unlike in the script tests, where they follow
    // it.
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    arguments.push_back(file);
    EXPECT_EQ(Run(arguments), c.status) << err.str();
    // On failure the normal output must be empty. Operations accepted before the bad one must not
    // be announced: for New followed by Bad no "Added" line for New may appear.
    if (c.status == 0) {
        EXPECT_EQ(err.str(), "");
        EXPECT_NE(out.str().find(c.text), std::string::npos) << out.str();
    } else {
        EXPECT_NE(err.str().find(c.text), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
    // This is checked whatever the status, so it also proves that a dry run with status 0 changed
    // nothing.
    EXPECT_EQ(OperationRows(), c.rows);
    if (!c.params.empty()) {
        // The IDs run from 1 without a gap, so the number of rows is the last operation's ID: two
        // rows mean operation 2.
        EXPECT_EQ(ParamRows(static_cast<std::int64_t>(c.rows.size())), c.params);
    }
}

INSTANTIATE_TEST_SUITE_P(Import, CtlImportTest, ::testing::ValuesIn(kImportCases), RowNameOfWhat());

// A missing argument and an unknown option are usage errors (2). A file that does not exist is a
// failure of the import itself (1), and the message names the file.
TEST_F(CtlImportTest, UsageAndMissingFile) {
    EXPECT_EQ(Run({"import"}), 2);
    EXPECT_NE(err.str().find("missing FILE"), std::string::npos) << err.str();
    EXPECT_EQ(Run({"import", "--force", "x.xml"}), 2);
    EXPECT_EQ(Run({"import", folder.path() + "none.xml"}), 1);
    EXPECT_NE(err.str().find("none.xml: The backup file does not exist."), std::string::npos)
        << err.str();
}

// Of a whole backup only the operations are taken: the settings and the
// script stay as they are.
TEST_F(CtlImportTest, AWholeBackupGivesItsOperationsOnly) {
    // The script inside this backup declares only Other, while the operation calls Work. The
    // import succeeds because procedures are checked against the folder's own active script, not
    // the one in the file.
    const std::string file = folder.path() + "whole.madb";
    WriteFile(file, HexEncode("<?xml version=\"2.6\"?>\r\n<O3><T><Settings><R>"
                              "<VBScriptText_3>Sub Other()%0D%0AEnd Sub</VBScriptText_3>"
                              "<Language_3>JScript</Language_3></R></Settings></T>"
                              "<T><Operations>" +
                              Op("New") + "</Operations></T></O3>"));
    ASSERT_EQ(Run({"import", file}), 0) << err.str();
    // Nothing was added beforehand, so the imported operation is the only row.
    EXPECT_EQ(OperationRows(), std::vector<std::string>{kNewRow});
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    // The file says JScript and has a different script, so either setting would show a change if
    // it were taken over.
    EXPECT_EQ(settings.GetSetting("Language").toText(), "VBScript");
    EXPECT_EQ(settings.GetSetting("VBScriptText").toText(), kCtlTestScript);
}

// Every kind of schedule and parameter, the run choices and a disabled
// operation, made with add here, come out of an import in a fresh folder as
// the same rows.
TEST_F(CtlImportTest, ExportThenImportInAFreshFolderGivesTheSameRows) {
    // The order fixes the IDs from 1 to 4. The first label is chosen to be hard for XML: a leading
    // space, a tab, markup characters, an entity-like text and a \r\n, which would be altered if
    // they were written without encoding. The name with é tests text outside ASCII.
    const std::vector<std::vector<std::string>> adds{
        {"add",
         "Every two hours",
         "--procedure",
         "Work",
         "--param",
         "Count=-2.5E1",
         "--param",
         "Label= <tab>\t&amp; \"quoted\"\r\nline",
         "--param",
         "Loud=on",
         "--param",
         "Level=High",
         "--every",
         "2",
         "hours",
         "--start",
         "2027-01-02 08:00",
         "--missed",
         "run-once",
         "--retries",
         "3",
         "--retry-delay",
         "15"},
        {"add", "Weekdays", "--procedure", "Quiet", "--calendar", "Mon..Fri 09:00", "--disabled"},
        {"add", "Once", "--procedure", "Work", "--param", "Count=1", "--once", "1/5/2027 9:00 PM"},
        {"add", "Manual é", "--procedure", "Quiet", "--manual"},
    };
    for (const auto& add : adds)
        ASSERT_EQ(Run(add), 0) << err.str();
    // The rows are kept now, because after the change of folder the helpers read the other
    // database.
    const std::vector<std::string> rows = OperationRows();
    std::vector<std::string> params, choices;
    for (std::int64_t id = 1; id <= 4; ++id) {
        params.push_back(ParamRows(id));
        // The run choices are read separately since OperationRows() does not include them; without
        // this a lost retry setting would go unnoticed.
        choices.push_back(RunChoiceRow(id));
    }
    const std::string file = folder.path() + "exported.xml";
    // Operations are chosen by name, by ID and by a name in different case. The final 1 names the
    // first operation a second time, and the output below shows that it is exported once.
    ASSERT_EQ(Run({"export", "Every two hours", "2", "3", "manual é", "1", file}), 0) << err.str();
    EXPECT_EQ(out.str(), "Exported operation 1 \"Every two hours\".\nExported operation 2 "
                         "\"Weekdays\".\nExported operation 3 \"Once\".\nExported operation 4 "
                         "\"Manual é\".\n");
    const std::string text = ReadFile(file);
    // The file must start with the declaration and \r\n line ends exactly, which is why it is read
    // in binary mode.
    EXPECT_TRUE(text.starts_with("<?xml version=\"2.6\"?>\r\n<O2>\r\n")) << text;
    // IDs and parent IDs belong to one database, and an import refuses a file that has them. The
    // folder's path must not travel with the file either.
    EXPECT_EQ(text.find("<ID_"), std::string::npos) << text;
    EXPECT_EQ(text.find("ParentID"), std::string::npos) << text;
    EXPECT_EQ(text.find(folder.path()), std::string::npos) << text;

    TempAppFolder fresh;
    // From here on Run and the row helpers work on the fresh folder. It is empty, so an import in
    // file order gives the same IDs from 1 to 4 and the rows can be compared by ID.
    UseFolder(fresh);
    ASSERT_EQ(Run({"import", file}), 0) << err.str();
    EXPECT_EQ(OperationRows(), rows);
    for (std::int64_t id = 1; id <= 4; ++id) {
        // The vectors start at 0 and the IDs at 1: operation 1 is compared with params[0].
        EXPECT_EQ(ParamRows(id), params[static_cast<std::size_t>(id - 1)]) << id;
        EXPECT_EQ(RunChoiceRow(id), choices[static_cast<std::size_t>(id - 1)]) << id;
    }
}

// The real program killed at random moments of an import of many operations
// and of an export over an earlier file: the folder holds all of the file's
// operations or none, and the file the old export or the whole new one.
TEST_F(CtlImportTest, KilledAtAnyMomentLeavesAllOrNothing) {
    // Many operations make the work long enough for a kill to land in the middle of it.
    constexpr int kOperations = 1000;
    std::string operations;
    for (int i = 1; i <= kOperations; ++i)
        operations += Op("Op" + std::to_string(i));
    const std::string file = folder.path() + "many.xml";
    WriteFile(file, Doc(operations));
    // A fixed seed repeats the same delays from run to run with one standard library. What the
    // program has reached after a delay still varies with the machine, so the checks accept either
    // outcome.
    std::mt19937 random(20270101);
    // Both ends are included, so a delay may be 0 ms, just after the start, or up to 700 ms.
    std::uniform_int_distribution<int> delay(0, 700);
    // These counts are only printed. They tell whether the delays suit the machine: if one of them
    // stays 0, the kills came too early or too late to test much.
    int whole = 0;
    int none = 0;
    for (int round = 0; round < 8; ++round) {
        // Each round needs an empty folder; with operations left from an earlier round, the names
        // would exist already and the count could not tell all from none.
        TempAppFolder fresh;
        UseFolder(fresh);
        QProcess import;
        import.start(QStringLiteral(CRONSAGE_CTL_BINARY),
                     {QStringLiteral("--data"), QString::fromStdString(fresh.path()),
                      QStringLiteral("import"), QString::fromStdString(file)});
        // The delay is counted from a running process, not from the request to start one.
        ASSERT_TRUE(import.waitForStarted(30000));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        import.kill();
        // kill() does not wait. The process has to be gone before the database is opened and
        // counted, or it could still be writing.
        ASSERT_TRUE(import.waitForFinished(30000));
        const std::size_t rows = OperationRows().size();
        // Any count between 0 and 1000 would mean that part of the file was stored.
        EXPECT_TRUE(rows == 0 || rows == kOperations) << rows << " in round " << round;
        // The row count serves as the ID of the last operation. With 1000 rows, operation 1000
        // must have its parameters too; with none, ID 0 has no parameters and the text is empty.
        EXPECT_EQ(ParamRows(static_cast<std::int64_t>(rows)).empty(), rows == 0);
        (rows == 0 ? none : whole) += 1;
    }
    std::cout << "import killed: " << whole << " rounds stored all, " << none << " none\n";

    // An export over an earlier file of two operations.
    UseFolder(folder);
    // The fixture's folder is still empty, so the complete import gives Op1 to Op1000 the IDs 1 to
    // 1000, which the check of the export below uses.
    ASSERT_EQ(Run({"import", file}), 0) << err.str();
    const std::string exported = folder.path() + "exported.xml";
    // The earlier file holds two operations only, so its content cannot be mistaken for the new
    // export of all of them.
    ASSERT_EQ(Run({"export", "Op1", "Op2", exported}), 0) << err.str();
    const std::string before = ReadFile(exported);
    QStringList all{QStringLiteral("--data"), QString::fromStdString(folder.path()),
                    QStringLiteral("export")};
    for (int i = 1; i <= kOperations; ++i)
        all << QStringLiteral("Op%1").arg(i);
    // The file goes last, after the names, as export expects it.
    all << QString::fromStdString(exported);
    std::string after;
    int kept = 0;
    for (int round = 0; round < 8; ++round) {
        // A round that finished has replaced the file, so the earlier content is put back before
        // the next one.
        WriteFile(exported, before);
        QProcess exporting;
        exporting.start(QStringLiteral(CRONSAGE_CTL_BINARY), all);
        ASSERT_TRUE(exporting.waitForStarted(30000));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        exporting.kill();
        ASSERT_TRUE(exporting.waitForFinished(30000));
        // A missing or emptied file reads as "" and equals neither the earlier file nor a whole
        // export, so it fails the checks below.
        const std::string now = ReadFile(exported);
        // The export was killed before it replaced the file, which is one of the two allowed
        // results.
        if (now == before) {
            ++kept;
            continue;
        }
        // The first new content is proved whole by reading it and finding the last operation in
        // it; it is then the measure for later rounds. --replace is needed because the names exist
        // in this folder, and --dry-run keeps the folder unchanged for the exports that follow.
        if (after.empty()) {
            // The whole new export: every operation, readable.
            EXPECT_EQ(Run({"import", "--dry-run", "--replace", exported}), 0) << err.str();
            EXPECT_NE(out.str().find("Would replace operation 1000 \"Op1000\""), std::string::npos);
            after = now;
        }
        // A part of an export differs from the whole one and fails here. The comparison counts on
        // two exports of the same operations being identical byte for byte.
        EXPECT_EQ(now, after) << "round " << round;
    }
    std::cout << "export killed: " << kept << " rounds left the earlier file, " << 8 - kept
              << " wrote the whole new one\n";
}

// All rows are refusals, so there is no expected output, only the status and a part of the
// message.
struct ExportCase {
    const char* what;
    // The text out.xml is a marker that the test turns into a path in the temporary folder; the
    // other arguments are passed as they stand.
    std::vector<std::string> arguments; // after "export"
    int status;
    const char* err;
};

// GoogleTest calls this for the row it reports.
void PrintTo(const ExportCase& row, std::ostream* os) {
    *os << row.what;
}

// The last argument is the file. If it names an operation, as job does for Job without regard to
// case, export takes the file as forgotten and refuses with 2 instead of writing a file called
// job. An unknown operation and a folder in place of the file give 1.
const ExportCase kExportCases[] = {
    {"no file", {"Job"}, 2, "missing FILE"},
    {"nothing", {}, 2, "missing NAME|ID and FILE"},
    {"the file left out names an operation",
     {"Job", "job"},
     2,
     "'job' names an operation; give the FILE to write last (./job for a file of that name)"},
    {"an operation that is not there",
     {"Job", "Ghost", "out.xml"},
     1,
     "no operation is named or numbered \"Ghost\""},
    {"a folder for the file", {"Job", "."}, 1, "The file is a folder, not a file."},
};

class CtlExportTest : public CtlFixture, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(CtlExportTest, WritesNothingWhenRefused) {
    const ExportCase& c = GetParam();
    // The rows need one operation, Job, so that a refusal comes from the argument under test and
    // not from an empty folder.
    AddRow("Job", "Quiet");
    std::vector<std::string> arguments{"export"};
    // Placing out.xml in the temporary folder keeps a wrongly written file out of the working
    // directory and lets the last check look for it in a known place.
    for (const std::string& argument : c.arguments)
        arguments.push_back(argument == "out.xml" ? folder.path() + argument : argument);
    EXPECT_EQ(Run(arguments), c.status);
    EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
    // good() is false when the file could not be opened, so this holds if no file was created, not
    // even an empty one.
    EXPECT_FALSE(std::ifstream(folder.path() + "out.xml").good());
}

INSTANTIATE_TEST_SUITE_P(Export, CtlExportTest, ::testing::ValuesIn(kExportCases), RowNameOfWhat());

} // namespace
} // namespace cronsage
