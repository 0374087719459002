/*
 * Prepares a database with the test script, runs the command line code inside the test process,
 * and reads the stored rows back as texts. The helpers open their own connections to the active
 * folder, so a check sees what a verb has stored and not what it held in memory.
 */
#include "tests/ctl/CtlFixture.h"

#include "operations/modScriptStore.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"

#include <string_view>

namespace cronsage {

CtlFixture::CtlFixture()
    : clock(QDateTime(QDate(2027, 1, 1), QTime(10, 0), QTimeZone("Europe/Berlin"))) {
    UseFolder(folder);
}

void CtlFixture::UseFolder(const TempAppFolder& other) {
    // Only the address is kept, so other must outlive the calls that follow.
    active = &other;
    clsDBConnection db(other.path());
    clsDBSettings settings(db);
    EXPECT_EQ(StoreScriptText(db, settings, "VBScript", kCtlTestScript), "");
    EXPECT_TRUE(settings.SetSetting("Language", std::string("VBScript")));
}

int CtlFixture::Run(const std::vector<std::string>& arguments, bool interactive,
                    const std::string& answers) {
    out.str("");
    err.str("");
    // An earlier run may have read in to its end, and str() does not reset the end and fail flags;
    // without clear() the new answers could not be read.
    in.clear();
    in.str(answers);
    CtlContext context{out, err, clock, QTimeZone("Europe/Berlin")};
    context.in = &in;
    context.interactive = interactive;
    context.serviceProgram = serviceProgram;
    std::vector<std::string> all{"--data", active->path()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The views point into the strings of all, which must stay unchanged until RunCtl returns.
    const std::vector<std::string_view> views(all.begin(), all.end());
    return RunCtl(views, context);
}

std::vector<std::string> CtlFixture::OperationRows() {
    clsDBConnection db(active->path());
    Recordset rs;
    std::vector<std::string> rows;
    if (!db.rsQuery(rs, "SELECT Name, Enabled, ProcName, ScheduleType, IncrementType, "
                        "IncrementInterval, ExecuteDate, ExecuteTime, Calendar FROM Operations "
                        "ORDER BY ID;"))
        return rows;
    for (; !rs.eof(); rs.moveNext()) {
        std::string row;
        // Nine is the number of columns selected above; the two must change together.
        for (int c = 0; c < 9; ++c) {
            // Null becomes the word "null", so an unset Calendar differs from an empty text.
            const DbValue value = rs.field(c).value_or(DbValue());
            row += (c ? "|" : "") + (value.isNull() ? std::string("null") : value.toText());
        }
        rows.push_back(row);
    }
    return rows;
}

std::string CtlFixture::RunChoiceRow(std::int64_t id) {
    clsDBConnection db(active->path());
    Recordset rs;
    // A failed query gives the same "no row" as an unknown ID.
    if (!db.rsQuery(
            rs, "SELECT MissedRuns, RetryCount, RetryDelayMinutes FROM Operations WHERE ID = ?;",
            {id}) ||
        rs.eof())
        return "no row";
    return rs.field(0).value_or(DbValue()).toText() + "|" +
           rs.field(1).value_or(DbValue()).toText() + "|" +
           rs.field(2).value_or(DbValue()).toText();
}

std::string CtlFixture::ParamRows(std::int64_t id) {
    clsDBConnection db(active->path());
    Recordset rs;
    std::string rows;
    if (!db.rsQuery(rs,
                    "SELECT ParamNum, ParamType, ParamValue FROM OperationParams WHERE "
                    "ParentID = ? ORDER BY ParamNum;",
                    {id}))
        return rows;
    for (; !rs.eof(); rs.moveNext())
        rows += (rows.empty() ? "" : ",") + rs.field(0).value_or(DbValue()).toText() + ":" +
                rs.field(1).value_or(DbValue()).toText() + ":" +
                rs.field(2).value_or(DbValue()).toText();
    return rows;
}

// Writes past the add verb and its checks, so tests can store what add refuses, such as two names
// that differ only in case. The row has schedule type 0 and no parameter rows.
std::int64_t CtlFixture::AddRow(const std::string& name, const std::string& procName,
                                bool enabled) {
    clsDBConnection db(active->path());
    EXPECT_TRUE(
        db.dbQuery("INSERT INTO Operations (Name, Enabled, ProcName, ScheduleType, IncrementType, "
                   "IncrementInterval, ExecuteDate, ExecuteTime) VALUES (?, ?, ?, 0, 2, 1, "
                   "'1/1/2027', '9:00 AM');",
                   {name, enabled, procName}));
    return db.lastInsertRowId();
}

} // namespace cronsage
