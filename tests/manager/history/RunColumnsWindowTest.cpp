// The run columns, the history window and the error notification in the main
// window on the offscreen platform, under a fake clock and with the user's
// settings in a file of the test.
#include "manager/frmMain.h"
#include "manager/history/clsRunColumns.h"
#include "manager/history/frmHistory.h"
#include "manager/modMomentText.h"
#include "operations/modRunColumns.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modRunHistory.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// The fixed present of these tests, 08:00 UTC. Recorded runs and clock changes are given as
// distances from it, so the results do not depend on the day the tests run.
const QDateTime kNow(QDate(2030, 7, 1), QTime(8, 0), QTimeZone::utc());

// Fixture for tests that fill the database first, then call Open, and afterwards move the fake
// clock or record further runs to see which cells change. The timer is stopped, so a tick happens
// only when a test asks for one.
class RunColumnsWindowTest : public ::testing::Test {
protected:
    // Adds an operation with an interval of 1 that starts at midnight on the date of kNow.
    // Schedule type 1 serves as the hourly one here and 0 as the manual one, which has no next
    // run. The returned id is what Record expects.
    std::int64_t AddOperation(const std::string& name, int scheduleType, bool enabled = true) {
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns one.
        EXPECT_TRUE(
            db.dbQuery("INSERT INTO Operations (Name, ProcName, ScheduleType, IncrementType, "
                       "IncrementInterval, ExecuteDate, ExecuteTime, Enabled) VALUES "
                       "(?, 'Probe', ?, 1, 1, '7/1/2030', '0:00', ?);",
                       {name, scheduleType, enabled}));
        // Read right after the insert, since a further insert on this connection would change it.
        return db.lastInsertRowId();
    }
    // Records a run that lasted 1250 ms and began the given minutes before kNow. A negative value
    // puts it later: -60 starts it at 09:00. A number other than zero marks a failure with the
    // text "it broke"; zero leaves the text empty and is shown as OK. A failed assertion leaves
    // only this helper, not the calling test.
    void Record(std::int64_t id, int minutesAgo, std::int32_t number = 0) {
        const QDateTime start = kNow.addSecs(-60 * minutesAgo);
        ASSERT_EQ(RecordRun(db, {id, start, start.addMSecs(1250), number, number ? "it broke" : "",
                                 "Probe"}),
                  "");
    }
    // Loads the window without showing it; tests that need it visible call show themselves. A
    // second call builds a fresh window over the same folder, database and settings file.
    frmMain& Open() {
        ManagerSeams seams;
        seams.serviceRunning = [] { return false; };
        seams.controlService = [](ServiceCommand) { return ServiceControlResult{true, ""}; };
        seams.popupMenu = [](QMenu&, const QPoint&) {};
        seams.openUrl = [](const QUrl&) { return OpenOutcome::Opened; };
        // Summary and body are joined with a bar, so a test can cut the summary off at the first
        // one.
        seams.notify = [this](const std::string& summary, const std::string& body) {
            notices.push_back(summary + "|" + body);
        };
        // The window gets a pointer to the fixture's clock, so a later Set is seen without opening
        // the window again.
        seams.clock = &clock;
        // Keeps the widths away from the real user's settings and lets a second window read what
        // the first one saved.
        seams.userSettingsFile = folder.path() + "user.conf";
        window = std::make_unique<frmMain>(ManagerContext{folder.path(), db, settings, seams});
        window->Load();
        window->Timer1.SetEnabled(false);
        return *window;
    }
    // The row is a position in the current sort order, so after sorting the same number can mean
    // another operation. The row must exist, because topLevelItem returns null past the end and
    // the result is used unchecked.
    QString Cell(int row, int column) const {
        return window->lstObjects->topLevelItem(row)->text(column);
    }

    // Declared in the order of dependence. The window comes last and is destroyed first, while the
    // database, clock and notice list it uses are still alive.
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};
    ScopedScriptedMessageBox boxes;
    FakeClock clock{kNow};
    std::vector<std::string> notices;
    std::unique_ptr<frmMain> window;
};

TEST_F(RunColumnsWindowTest, ColumnsShowNextRunLastRunAndLastResult) {
    const auto hourly = AddOperation("a hourly", 1);
    AddOperation("b manual", 0);
    AddOperation("c off", 1, false);
    Record(hourly, 90);
    // The newer of the two runs is the failed one, so the result cell can show the error only if
    // the latest run is the one chosen.
    Record(hourly, 30, 1000);
    frmMain& w = Open();
    ASSERT_EQ(w.lstObjects->columnCount(), 8);
    EXPECT_EQ(w.lstObjects->headerItem()->text(5), QStringLiteral("Next Run"));
    EXPECT_EQ(w.lstObjects->headerItem()->text(6), QStringLiteral("Last Run"));
    EXPECT_EQ(w.lstObjects->headerItem()->text(7), QStringLiteral("Last Result"));

    const QString next = Cell(0, 5);
    EXPECT_FALSE(next.isEmpty());
    EXPECT_EQ(Cell(0, 7), QStringLiteral("1000: it broke"));
    EXPECT_FALSE(Cell(0, 6).isEmpty());
    // Neither of these two operations has a recorded run, so their last run and last result stay
    // empty as well.
    for (int row : {1, 2}) {
        EXPECT_EQ(Cell(row, 5), QString()) << "manual and disabled never run by themselves";
        EXPECT_EQ(Cell(row, 6), QString());
        EXPECT_EQ(Cell(row, 7), QString());
    }

    // A minute's refresh follows the clock and the history without reloading.
    clock.Set(kNow.addSecs(3600));
    // Starts at 09:00, exactly the moment the clock was just set to, and succeeds, so it replaces
    // the earlier error as the last result.
    Record(hourly, -60);
    w.RefreshRunColumns();
    EXPECT_NE(Cell(0, 5), next);
    EXPECT_EQ(Cell(0, 7), QStringLiteral("OK"));
}

// The minute's look writes only the rows whose shown Next Run has passed:
// an idle minute costs the same whatever the number of operations.
TEST_F(RunColumnsWindowTest, TheMinuteLooksOnlyAtRowsThatBecameDue) {
    const auto hourly = AddOperation("a hourly", 1);
    for (int i = 0; i < 5; ++i)
        AddOperation("manual " + std::to_string(i), 0);
    const OperationListRead read = ReadOperationList(db);
    ASSERT_EQ(read.rows.size(), 6u);
    QTreeWidget list;
    list.setColumnCount(8);
    // The columns work here on a plain list without the main window, so the count of rows looked
    // at comes from these calls alone.
    clsRunColumns columns(list, db, &clock, folder.path() + "user.conf", nullptr);
    columns.SetRows(read.rows);
    const auto texts = columns.TextsOf(read.rows);
    for (std::size_t i = 0; i < read.rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(&list);
        // The operation's id is kept with the item under Qt::UserRole, so a row can be matched to
        // its operation whatever its position.
        item->setData(0, Qt::UserRole, qlonglong{read.rows[i].id});
        for (int c = 0; c < 3; ++c)
            item->setText(clsRunColumns::kFirstColumn + c, texts[i][c]);
    }
    const QString next = list.topLevelItem(0)->text(clsRunColumns::kNextRunColumn);
    ASSERT_FALSE(next.isEmpty());
    // The checks below read row 0 of both the list and the database result, so the hourly
    // operation has to be first in both.
    ASSERT_EQ(list.topLevelItem(0)->data(0, Qt::UserRole).toLongLong(), hourly);

    columns.Tick();
    EXPECT_EQ(columns.RowsLookedAt(), 0u) << "nothing is due yet";
    // Three hours are well past the next run of an hourly operation. The five manual ones have no
    // next run that could pass, so one row of six is looked at.
    clock.Set(kNow.addSecs(3 * 3600));
    columns.Tick();
    EXPECT_EQ(columns.RowsLookedAt(), 1u) << "only the hourly row";
    EXPECT_NE(list.topLevelItem(0)->text(clsRunColumns::kNextRunColumn), next);
    // The expected text is worked out again from the row's fields at the new time and in the
    // system's zone. Dereferencing the result is allowed because an enabled hourly operation has a
    // next moment.
    EXPECT_EQ(list.topLevelItem(0)->text(clsRunColumns::kNextRunColumn),
              MomentText(*NextRunMoment(read.rows[0].fields, true, clock.Now(),
                                        QTimeZone::systemTimeZone()),
                         QTimeZone::systemTimeZone()));
    // The clock has not moved since the last tick, and the moment just written lies ahead of it,
    // so nothing is due.
    columns.Tick();
    EXPECT_EQ(columns.RowsLookedAt(), 0u) << "once written, not again until it passes";
}

// A run that ends shows in its row when the database is written, without
// the minute's refresh.
TEST_F(RunColumnsWindowTest, AnEndedRunShowsWithoutWaitingForTheMinute) {
    const auto first = AddOperation("a", 1);
    const auto second = AddOperation("b", 1);
    Record(first, 30, 1000);
    Open();
    ASSERT_EQ(Cell(0, 7), QStringLiteral("1000: it broke"));
    // Written after the window has loaded, so the cell can change only if the window notices the
    // write.
    Record(second, 1);
    // Waits up to five seconds while events are processed, so a notice of the write can arrive.
    // The timer was stopped in Open, so a tick cannot be what fills the cell.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(1, 7) == QStringLiteral("OK"); }, 5000));
    EXPECT_EQ(Cell(0, 7), QStringLiteral("1000: it broke"));
}

// The service records a run: the wake that follows the write (or the tick
// where the folder cannot be watched) refreshes that row's Next Run, Last Run
// and Last Result at once, under the fake clock, the other rows untouched.
class RunEndWakeTest : public RunColumnsWindowTest, public ::testing::WithParamInterface<bool> {};

// Runs once for each way the news can arrive. The handler is called directly, so the result does
// not depend on when, or whether, a watcher reports the write.
TEST_P(RunEndWakeTest, AnEndedRunRefreshesItsRowOnTheWake) {
    const auto hourly = AddOperation("a hourly", 1);
    const auto other = AddOperation("b hourly", 1);
    Record(other, 30, 1000);
    frmMain& w = Open();
    // Both values are copied before the clock moves: the first must change, while the second must
    // stay as it is.
    const QString nextBefore = Cell(0, 5);
    const QString otherLast = Cell(1, 6);
    ASSERT_EQ(Cell(0, 6), QString());
    ASSERT_EQ(Cell(1, 7), QStringLiteral("1000: it broke"));

    // An hour on, the service ran the first operation and recorded it.
    clock.Set(kNow.addSecs(3600));
    Record(hourly, -60);
    // True stands for the timer's tick, false for the notice of a database write; both must leave
    // the same cells behind.
    if (GetParam())
        w.Timer1.OnTicking();
    else
        w.DatabaseWritten();
    EXPECT_NE(Cell(0, 5), nextBefore) << "the next moment after the run";
    EXPECT_FALSE(Cell(0, 6).isEmpty());
    EXPECT_EQ(Cell(0, 7), QStringLiteral("OK"));
    EXPECT_EQ(Cell(1, 6), otherLast);
    EXPECT_EQ(Cell(1, 7), QStringLiteral("1000: it broke"));
}

// The parameter is turned into a word, so a failing run is listed as Tick or DatabaseWrite instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Wakes, RunEndWakeTest, ::testing::Values(false, true),
                         [](const auto& row) {
                             return std::string(row.param ? "Tick" : "DatabaseWrite");
                         });

// Every moment the list and the history window show is in one form, the
// locale's short date and time (12 or 24 hours as the locale has it), and the
// run columns sort by time, not by that text; what is stored stays as it was.
struct MomentFormCase {
    const char* name;
    QLocale::Language language;
    QLocale::Territory territory;
    // Whether the short time form carries AM or PM.
    bool twelveHours;
};

class MomentFormTest : public RunColumnsWindowTest,
                       public ::testing::WithParamInterface<MomentFormCase> {
protected:
    // The default locale belongs to the whole process, so it would carry over into later tests.
    // TearDown also runs when an assertion ends the test early.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(MomentFormTest, ListAndHistoryShowTheLocalesShortFormAndSortByTime) {
    const QLocale locale(GetParam().language, GetParam().territory);
    // Set before the window is opened, so the texts it builds while loading already use this
    // locale.
    QLocale::setDefault(locale);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const auto early = AddOperation("a early", 1);
    const auto late = AddOperation("b late", 1);
    // 9 June and 10 June: "6/10/30" comes before "6/9/30" as text.
    Record(early, 22 * 24 * 60);
    // 21 days less 75 minutes before kNow is 10 June, 09:15 UTC, while the run above began on 9
    // June at 08:00 UTC.
    Record(late, 21 * 24 * 60 - 75);
    frmMain& w = Open();
    const QDateTime earlyStart = kNow.addSecs(-60 * 22 * 24 * 60);
    const QDateTime lateStart = kNow.addSecs(-60 * (21 * 24 * 60 - 75));
    // Compared with QLocale directly first, which ties MomentText to the locale's short form; the
    // checks after it can then rely on MomentText.
    EXPECT_EQ(Cell(0, 6), locale.toString(earlyStart.toTimeZone(zone), QLocale::ShortFormat));
    EXPECT_EQ(Cell(0, 6), MomentText(earlyStart, zone));
    EXPECT_EQ(Cell(1, 6), MomentText(lateStart, zone));
    const QString next = Cell(0, 5);
    ASSERT_FALSE(next.isEmpty());
    EXPECT_EQ(next.contains(QStringLiteral("AM")) || next.contains(QStringLiteral("PM")),
              GetParam().twelveHours)
        << next.toStdString();

    // In the US form a descending sort by text would put "6/9/30" above "6/10/30" and so the older
    // run on top. Sorting by time puts 10 June first.
    w.lstObjects->sortByColumn(clsRunColumns::kLastRunColumn, Qt::DescendingOrder);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("b late")) << "the newest run first, by time";
    w.lstObjects->sortByColumn(clsRunColumns::kLastRunColumn, Qt::AscendingOrder);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("a early"));

    frmHistory history(db, late, "b late", zone, &w);
    ASSERT_EQ(history.lstRuns->topLevelItemCount(), 1);
    EXPECT_EQ(history.lstRuns->topLevelItem(0)->text(0), MomentText(lateStart, zone));

    // The stored moments keep their own form.
    const auto runs = ReadRunHistory(db, late);
    ASSERT_EQ(runs.size(), 1u);
    // QDateTime compares the instants, so this holds whichever zone the stored value is read back
    // in.
    EXPECT_EQ(runs[0].started, lateStart);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, MomentFormTest,
    ::testing::Values(MomentFormCase{"EnglishUS", QLocale::English, QLocale::UnitedStates, true},
                      MomentFormCase{"German", QLocale::German, QLocale::Germany, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RunColumnsWindowTest, RunColumnWidthsStayInTheUsersSettingsNotTheDatabase) {
    AddOperation("a", 1);
    frmMain& w = Open();
    w.show();
    w.lstObjects->setColumnWidth(5, 111);
    w.lstObjects->setColumnWidth(7, 333);
    // The unload has to be accepted before the window is destroyed; the file is read only after
    // both steps.
    ASSERT_TRUE(w.QueryUnload());
    // From here the reference taken above is dangling, which is why the reopened window gets a new
    // one.
    window.reset();
    // Opens the same file the window was given, in INI format, to look at the stored values
    // without going through the window.
    QSettings user(QString::fromStdString(folder.path() + "user.conf"), QSettings::IniFormat);
    EXPECT_EQ(user.value(QStringLiteral("list/NextRunWidth")).toInt(), 111);
    EXPECT_EQ(user.value(QStringLiteral("list/LastResultWidth")).toInt(), 333);
    Recordset rs;
    ASSERT_TRUE(db.rsQuery(rs, "SELECT * FROM Settings WHERE ID = 1;"));
    EXPECT_EQ(rs.fieldCount(), 16) << "no column was added to the settings row";

    frmMain& again = Open();
    // Nothing but the folder's files and the fixture's database objects links the two windows, so
    // the widths must have been read back.
    EXPECT_EQ(again.lstObjects->columnWidth(5), 111);
    EXPECT_EQ(again.lstObjects->columnWidth(7), 333);
}

TEST_F(RunColumnsWindowTest, HistoryListsTheRunsNewestFirst) {
    const auto id = AddOperation("a", 1);
    // Recorded at 06:00, 07:00 and 07:55 UTC, which are 08:00, 09:00 and 09:55 in Berlin in July.
    // The list must turn this order round, with 09:55 in row 0 and 08:00 in row 2.
    Record(id, 120);
    Record(id, 60, 1000);
    Record(id, 5);
    const QTimeZone zone("Europe/Berlin");
    frmHistory box(db, id, "a", zone);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("History of a"));
    ASSERT_EQ(box.lstRuns->topLevelItemCount(), 3);
    // In the window's one form of a moment, in the zone given (UTC+2).
    EXPECT_EQ(
        box.lstRuns->topLevelItem(0)->text(0),
        QLocale().toString(QDateTime(QDate(2030, 7, 1), QTime(9, 55), zone), QLocale::ShortFormat));
    // The 1250 ms that Record gives each run, shown in seconds.
    EXPECT_EQ(box.lstRuns->topLevelItem(0)->text(1), QStringLiteral("1.25 s"));
    EXPECT_EQ(box.lstRuns->topLevelItem(0)->text(2), QStringLiteral("OK"));
    EXPECT_EQ(box.lstRuns->topLevelItem(1)->text(2), QStringLiteral("1000: it broke"));
    EXPECT_EQ(box.lstRuns->topLevelItem(2)->text(0),
              MomentText(QDateTime(QDate(2030, 7, 1), QTime(8, 0), zone), zone));
    // The box is never shown, so isVisible would be false for any label in it. isVisibleTo asks
    // whether the label would appear once the box does.
    EXPECT_FALSE(box.findChild<QLabel*>(QStringLiteral("lblEmpty"))->isVisibleTo(&box));

    // Only one operation was added, so the next id has no runs, and the label for an empty history
    // must appear.
    frmHistory none(db, id + 1, "b", zone);
    EXPECT_EQ(none.lstRuns->topLevelItemCount(), 0);
    EXPECT_TRUE(none.findChild<QLabel*>(QStringLiteral("lblEmpty"))->isVisibleTo(&none));
}

TEST_F(RunColumnsWindowTest, MenuItemAndDoubleClickOnLastResultOpenTheHistory) {
    const auto id = AddOperation("a", 1);
    Record(id, 5);
    frmMain& w = Open();
    w.show();
    EXPECT_FALSE(w.mnuHistory->isEnabled()) << "nothing selected";
    // Index 1 is the first row here, while topLevelItem further down counts from 0.
    w.SelectIndex(1);
    ASSERT_TRUE(w.mnuHistory->isEnabled());
    int shown = 0;
    // Runs inside the history window's own event loop, checks the window and closes it so that the
    // blocked call can return. The counter proves that a window really was found.
    auto closeHistory = [&] {
        auto* box = qobject_cast<frmHistory*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->lstRuns->topLevelItemCount(), 1);
        ++shown;
        box->reject();
    };
    // A single shot serves one opening only, so it is armed again before the double click. It must
    // come before the call that opens the window, because that call does not return until the
    // window is closed.
    QTimer::singleShot(0, closeHistory);
    w.mnuHistory->trigger();
    QTimer::singleShot(0, closeHistory);
    QTreeWidgetItem* item = w.lstObjects->topLevelItem(0);
    // The signal is sent directly with column 7, Last Result, so no mouse position has to be
    // worked out.
    Q_EMIT w.lstObjects->itemDoubleClicked(item, 7);
    EXPECT_EQ(shown, 2);
}

TEST_F(RunColumnsWindowTest, AScriptErrorNotifiesOnlyWhileTheWindowIsNotActive) {
    frmMain& w = Open(); // loaded, never shown: not the active window
    // The name contains quotes on purpose. The report travels to the window as text, and the name
    // must come out of it unchanged in the summary below.
    const ErrorReport report{"Probe \"x\"", 1000, 0, 0, "Probe", "it broke"};
    w.HandleMessage(report.Text());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].substr(0, notices[0].find('|')), "Cronsage: Probe \"x\" failed");
    EXPECT_NE(notices[0].find("it broke"), std::string::npos);
    EXPECT_EQ(boxes->boxes.size(), 1u) << "the error box shows as before";

    w.show();
    w.activateWindow();
    // Without an active window the second half would test nothing, so it is skipped there instead
    // of failing; the checks above have already run.
    if (!QTest::qWaitForWindowActive(&w)) GTEST_SKIP() << "this platform activates no window";
    w.HandleMessage(report.Text());
    // Still the one notice from before: the same report adds none while the window is active.
    EXPECT_EQ(notices.size(), 1u);
}

} // namespace
} // namespace cronsage
