// The running-programs warning on an offscreen display: the list it shows,
// when it hides itself, and the wait of "closeall" around it.
#include "gui/frmWarning.h"

#include "tests/support/RowName.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// How many copies of each watched program run; the test changes them.
struct Programs {
    // The tests fill the two counts by position, manager first: {0, 1} means that only the service
    // runs.
    int manager = 0;
    int service = 0;
    // The closure keeps a pointer to this object, so a count changed later is seen at the next
    // query. The object must outlive each form or wait that uses the counter.
    ProcessCounter counter() {
        return [this](std::string_view name) {
            return name == "Cronsage.exe" ? manager : name == "CronsageSvc.exe" ? service : 0;
        };
    }
};

std::string Shown(const QLabel* label) {
    return label->text().toStdString();
}

// The same list in two forms: the form ends each line with CR LF, the last one too, while the
// label separates lines with LF and has none at the end.
struct ListCase {
    const char* what;
    int manager;
    int service;
    const char* list;  // as the form keeps it
    const char* shown; // as Label2 shows it
};

void PrintTo(const ListCase& row, std::ostream* os) {
    *os << row.what;
}

class frmWarningList : public ::testing::TestWithParam<ListCase> {};

TEST_P(frmWarningList, LoadingListsTheRunningProgramsAndStaysHidden) {
    const ListCase& c = GetParam();
    Programs programs{c.manager, c.service};
    // The constructor alone must fill the list; the test neither shows the form nor calls
    // TestApps.
    frmWarning form(programs.counter());
    EXPECT_EQ(form.List(), c.list);
    EXPECT_EQ(Shown(form.Label2), c.shown);
    EXPECT_FALSE(form.isVisible());
}

// A count above 1 still gives one line: {2, 1} expects the same two lines as {1, 1}. The manager
// comes first whenever both run.
INSTANTIATE_TEST_SUITE_P(
    Programs, frmWarningList,
    ::testing::Values(ListCase{"neither", 0, 0, "", ""},
                      ListCase{"service only", 0, 1, "CronsageSvc (the service)\r\n",
                               "CronsageSvc (the service)"},
                      ListCase{"manager only", 1, 0, "Cronsage (the manager)\r\n",
                               "Cronsage (the manager)"},
                      ListCase{"both, manager first", 1, 1,
                               "Cronsage (the manager)\r\nCronsageSvc (the service)\r\n",
                               "Cronsage (the manager)\nCronsageSvc (the service)"},
                      ListCase{"two managers listed once", 2, 1,
                               "Cronsage (the manager)\r\nCronsageSvc (the service)\r\n",
                               "Cronsage (the manager)\nCronsageSvc (the service)"}),
    RowNameOfWhat());

TEST(frmWarning, ShowsItsTextsAndKeepsItsSize) {
    Programs programs{1, 1};
    frmWarning form(programs.counter());
    EXPECT_EQ(form.windowTitle().toStdString(), kWarningCaption);
    bool textShown = false;
    // The label with the fixed text is not addressed by name, so each label of the form is
    // searched and one match is enough.
    for (const QLabel* label : form.findChildren<QLabel*>())
        textShown = textShown || label->text().toStdString() == kWarningText;
    EXPECT_TRUE(textShown);
    // The ampersand marks the mnemonic letter of the button and is part of the text Qt returns.
    EXPECT_EQ(form.Command1->text().toStdString(), "&Continue Anyway");
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "a fixed-size dialog";
}

TEST(frmWarning, ListFollowsTheProgramsAndHidesWhenNoneRuns) {
    Programs programs{2, 1};
    frmWarning form(programs.counter());
    form.show();
    // From 2 copies to 1 the program still runs, so the text must not change. Each change of a
    // count is followed by a direct TestApps call, which makes the form count again.
    programs.manager = 1;
    form.TestApps();
    EXPECT_EQ(Shown(form.Label2), "Cronsage (the manager)\nCronsageSvc (the service)")
        << "one copy still runs";
    programs.manager = 0;
    form.TestApps();
    EXPECT_EQ(Shown(form.Label2), "CronsageSvc (the service)");
    EXPECT_TRUE(form.isVisible());
    // With both counts at 0 the list is empty, and that is what hides the form; in the step
    // before, one remaining program kept it open.
    programs.service = 0;
    form.TestApps();
    EXPECT_FALSE(form.isVisible());
}

TEST(frmWarning, ContinueHidesAtOnceWhileProgramsRun) {
    Programs programs{1, 1};
    frmWarning form(programs.counter());
    form.show();
    form.Command1->click();
    EXPECT_FALSE(form.isVisible());
    // Hiding through the button leaves the list as it was, because both programs still run.
    EXPECT_EQ(form.List(), "Cronsage (the manager)\r\nCronsageSvc (the service)\r\n");
}

// The warning the wait shows, if one is visible.
frmWarning* VisibleWarning() {
    // Qt also returns hidden top-level widgets here, so the cast alone is not enough. The first
    // visible warning is returned, or null if there is none.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<frmWarning*>(widget); form && form->isVisible()) return form;
    return nullptr;
}

TEST(WaitWithWarningDialog, NothingRunningReturnsWithoutAWindow) {
    bool shown = false;
    // The wait calls the counter itself, so the check for a window runs from inside the wait. The
    // flag stays true once set, so a window that closes again is still noticed.
    WaitWithWarningDialog([&shown](std::string_view) {
        shown = shown || VisibleWarning() != nullptr;
        return 0;
    });
    EXPECT_FALSE(shown);
    EXPECT_EQ(VisibleWarning(), nullptr);
}

// The wait blocks this test, so a timer drives it from within the event loop. The both-programs
// text makes it stop the manager, the service-only text makes it stop the service, and then the
// wait has to return.
TEST(WaitWithWarningDialog, EndsWhenTheLastProgramEnds) {
    Programs programs{1, 1};
    std::vector<std::string> seen;
    // A program ends only once the warning has shown the one before it end.
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&] {
        const frmWarning* form = VisibleWarning();
        // A tick can come while no warning is visible, before it opens or after it hides; there is
        // nothing to read then.
        if (form == nullptr) return;
        const std::string shown = Shown(form->Label2);
        // Many ticks may see the same text. Only a change is recorded, so the result does not
        // depend on how often the timer fires.
        if (seen.empty() || seen.back() != shown) seen.push_back(shown);
        if (shown == "Cronsage (the manager)\nCronsageSvc (the service)")
            programs.manager = 0;
        else if (shown == "CronsageSvc (the service)")
            programs.service = 0;
    });
    step.start(0);
    WaitWithWarningDialog(programs.counter());
    EXPECT_EQ(seen, (std::vector<std::string>{"Cronsage (the manager)\nCronsageSvc (the service)",
                                              "CronsageSvc (the service)"}));
    EXPECT_EQ(VisibleWarning(), nullptr);
}

TEST(WaitWithWarningDialog, ContinueEndsTheWaitWhileProgramsRun) {
    Programs programs{1, 1};
    // The timer repeats instead of firing once, because the first tick may come before the warning
    // is visible.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [] {
        if (frmWarning* form = VisibleWarning()) form->Command1->click();
    });
    press.start(0);
    WaitWithWarningDialog(programs.counter());
    EXPECT_EQ(VisibleWarning(), nullptr);
    // Both counts are still 1, so it was the button that ended the wait and not the end of a
    // program.
    EXPECT_EQ(programs.manager + programs.service, 2);
}

} // namespace
} // namespace cronsage
