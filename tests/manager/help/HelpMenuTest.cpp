// The Help menu and the about box on the offscreen platform: the version
// texts, the web-site setting showing or hiding both links, and which address
// each command hands to a fake opener.
#include "manager/frmMain.h"
#include "manager/help/frmAbout.h"
#include "shared/Application.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace cronsage {
namespace {

// The expected texts are joined from Application's three version parts, so only the words around
// the version and the picture's size are fixed here.
TEST(frmAbout, ShowsTheVersionAndThePicture) {
    const Application app;
    const std::string version = app.AppMajor() + "." + app.AppMinor() + "." + app.AppRevision();
    EXPECT_EQ(VersionNumbers(), version);
    // An empty address and an empty opener are enough, since nothing in this test clicks the link.
    frmAbout box("", {});
    EXPECT_EQ(box.windowTitle().toStdString(), "About Cronsage " + version);
    EXPECT_EQ(box.Label2->text().toStdString(), "Version: " + version);
    EXPECT_EQ(box.Command1->text(), QStringLiteral("&Close"));
    // This is an assertion that stops the test, because the size of a null pixmap would say
    // nothing about the picture.
    ASSERT_FALSE(box.Image1->pixmap().isNull());
    EXPECT_EQ(box.Image1->pixmap().size(), QSize(415, 101));
}

// Version, licence and credits, all in the window's own font (no serif of
// its own) and the desktop's colours.
TEST(frmAbout, ShowsLicenceAndCreditsInTheWindowsFont) {
    frmAbout box("", {}, nullptr, "/data/");
    EXPECT_TRUE(box.lblLicence->text().contains(QStringLiteral("Copyright")));
    EXPECT_TRUE(box.lblCredits->text().contains(QStringLiteral("Qt")));
    // Family and size are compared with the box's own font, not with a named one, so the check
    // holds whatever font the platform supplies. The trace names the label that differs.
    for (QLabel* text : {box.Label2, box.Label5, box.lblLicence, box.lblCredits}) {
        SCOPED_TRACE(text->objectName().toStdString());
        EXPECT_EQ(text->font().family(), box.font().family());
        EXPECT_EQ(text->font().pointSizeF(), box.font().pointSizeF());
    }
    // This fails only if the box both fills its own background and has a window colour unlike the
    // application's; either one alone passes.
    EXPECT_FALSE(box.autoFillBackground() && box.palette().color(QPalette::Window) !=
                                                 QApplication::palette().color(QPalette::Window))
        << "no background of its own";
}

TEST(frmAbout, TheLinkShowsOnlyWithAWebSiteAndOpensIt) {
    ScopedScriptedMessageBox boxes;
    std::vector<QUrl> opened;
    // The opener holds a reference to the vector, which is declared before both boxes and so
    // outlives them. Both boxes share it, so the count of one further down also relies on the
    // first box having opened nothing.
    const UrlOpener opener = [&opened](const QUrl& url) {
        opened.push_back(url);
        return OpenOutcome::Opened;
    };
    {
        frmAbout box("", opener);
        box.show();
        EXPECT_FALSE(box.Label4->isVisible());
        // A hidden label receives no clicks, so the handler is called directly to show that it
        // opens nothing by itself when the address is empty.
        box.Label4_Click();
        EXPECT_TRUE(opened.empty());
    }
    frmAbout box("https://example.org", opener);
    box.show();
    ASSERT_TRUE(box.Label4->isVisible());
    EXPECT_EQ(box.Label4->text(), QStringLiteral("https://example.org"));
    // The click travels through Qt's event delivery, so it also covers the connection from the
    // label to its handler, which the direct call above bypasses.
    QTest::mouseClick(box.Label4, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org")));
    QTest::mouseClick(box.Command1, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(boxes->boxes.empty());
}

// Fixture for tests that drive a loaded main window. A test first writes the configuration or help
// page it needs and sets the outcome, then calls Open, and finally triggers menu items and reads
// what the fake opener collected.
class HelpMenuTest : public ::testing::Test {
protected:
    // Builds, loads and shows a window whose service, popup and opener calls are all replaced by
    // fakes. The returned reference belongs to the window member, so a second call would leave an
    // earlier reference dangling.
    frmMain& Open() {
        ManagerSeams seams;
        seams.serviceRunning = [] { return false; };
        seams.controlService = [](ServiceCommand) { return ServiceControlResult{true, ""}; };
        seams.popupMenu = [](QMenu&, const QPoint&) {};
        // The outcome is read through the fixture at each call, so a test may change it before or
        // after Open.
        seams.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return outcome;
        };
        window = std::make_unique<frmMain>(ManagerContext{folder.path(), db, settings, seams});
        window->Load();
        // Stopped before events are processed below, so that no timed tick runs in the middle of a
        // test.
        window->Timer1.SetEnabled(false);
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }
    void WriteHelpPage() {
        // The folder name is appended without a separator, which relies on the path already ending
        // in one.
        std::filesystem::create_directories(folder.path() + "Help");
        // The temporary stream closes at the end of this statement, so the page is complete on
        // disk when the helper returns.
        std::ofstream(folder.path() + "Help/index.htm") << "<p>help</p>";
    }

    // The order of these members matters: settings is built from db, and db from the folder.
    // Destruction runs backwards, so the window goes first while everything it refers to still
    // exists.
    TempAppFolder folder;
    clsDBConnection db{folder.path()};
    clsDBSettings settings{db};
    ScopedScriptedMessageBox boxes;
    OpenOutcome outcome = OpenOutcome::Opened;
    std::vector<QUrl> opened;
    std::unique_ptr<frmMain> window;
};

TEST_F(HelpMenuTest, WithoutAWebSiteOnlyTheLocalPagesAreOffered) {
    WriteHelpPage();
    frmMain& w = Open();
    EXPECT_FALSE(w.mnuHalvorn->isVisible());
    EXPECT_TRUE(w.mnuDocumentation->isEnabled());
    EXPECT_TRUE(w.mnuAbout->isEnabled());
    w.mnuDocumentation->trigger();
    ASSERT_EQ(opened.size(), 1u);
    // The local page must arrive as a file URL, not as a bare path or a web address.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(folder.path()) +
                                             QStringLiteral("Help/index.htm")));
    w.ShowWebSite(); // hidden, and harmless if reached anyway
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(HelpMenuTest, TheWebSiteSettingOffersTheSiteAndItsHelp) {
    // The setting ends in a slash on purpose: the site is expected to open without it, and the
    // help address to have a single slash before "ipub".
    folder.writeConfig("WebSite=https://example.org/\n");
    frmMain& w = Open();
    EXPECT_TRUE(w.mnuHalvorn->isVisible());
    w.mnuHalvorn->trigger();
    w.mnuDocumentation->trigger(); // no local pages in this folder
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org")));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://example.org/ipub/help/cronsage")));
}

// Help pages that cannot be opened are still there to read: the box says
// where, and Yes copies the path.
struct HelpFailCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    OpenOutcome outcome;
    // A fragment searched for inside the message, not the whole text.
    const char* why;
};

// The base fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class HelpPagesFailTest : public HelpMenuTest,
                          public ::testing::WithParamInterface<HelpFailCase> {};

TEST_P(HelpPagesFailTest, SaysWhereThePagesAreAndCopiesThePath) {
    WriteHelpPage();
    outcome = GetParam().outcome;
    frmMain& w = Open();
    // Emptied first, so a path found there afterwards can only come from the Yes answer.
    QGuiApplication::clipboard()->clear();
    // The answer is queued before the trigger because the box is asked and answered within that
    // call.
    boxes->answers.push_back(vbYes);
    w.mnuDocumentation->trigger();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    const std::string path = folder.path() + "Help/index.htm";
    EXPECT_NE(boxes->boxes[0].text.find(GetParam().why), std::string::npos) << boxes->boxes[0].text;
    // The path has to stand on a line of its own, between two CR LF pairs, and not merely appear
    // somewhere in the text.
    EXPECT_NE(boxes->boxes[0].text.find("\r\n" + path + "\r\n"), std::string::npos)
        << boxes->boxes[0].text;
    EXPECT_EQ(boxes->boxes[0].buttons, vbYesNo);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), path);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, HelpPagesFailTest,
                         ::testing::Values(HelpFailCase{"NoBrowser", OpenOutcome::NoHandler,
                                                        "No program to show web pages"},
                                           HelpFailCase{"OpenFailed", OpenOutcome::Failed,
                                                        "did not open them"}),
                         [](const auto& row) { return std::string(row.param.name); });

// An xdg-open that finds no program (status 3) is a failed open, not a
// silent one.
TEST(DesktopOpener, XdgOpenThatFindsNoProgramIsNoHandler) {
    // This folder receives a small script named xdg-open that does nothing but exit with the
    // status under test.
    TempAppFolder bin(false);
    const std::string script = bin.path() + "xdg-open";
    for (const auto& [status, expected] : {std::pair{3, OpenOutcome::NoHandler},
                                           {4, OpenOutcome::Failed},
                                           {0, OpenOutcome::Opened}}) {
        // Opening the stream truncates the file, so each pass replaces the script of the pass
        // before.
        std::ofstream(script) << "#!/bin/sh\nexit " << status << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const QByteArray path = qgetenv("PATH");
        // Put in front of the old value, so the script is found before an installed xdg-open.
        qputenv("PATH", QByteArray::fromStdString(bin.path()) + ":" + path);
        const OpenOutcome outcome =
            DesktopOpener()(QUrl::fromLocalFile(QString::fromStdString(bin.path())));
        // Restored before the check and in every pass, so the search path neither grows with each
        // status nor stays changed for later tests.
        qputenv("PATH", path);
        EXPECT_EQ(outcome, expected) << "status " << status;
    }
}

TEST_F(HelpMenuTest, AboutIsAModalBoxOverTheWindow) {
    folder.writeConfig("WebSite=https://example.org\n");
    frmMain& w = Open();
    bool seen = false;
    // Armed before the trigger, which does not return while the modal box is open; the timer then
    // fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->parentWidget(), &w);
        EXPECT_TRUE(box->Label4->isVisible());
        // Closing the box ends its event loop and lets the trigger below return.
        box->Command1->click();
    });
    w.mnuAbout->trigger();
    // If the box were not modal, the trigger would return before the timer ran, and the flag would
    // still be false here.
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace cronsage
