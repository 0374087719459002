// The Help menu's links without a desktop: which address each command opens,
// the outcome boxes of a fake opener, and that nothing is written to disk.
#include "manager/help/modWebLinks.h"

#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempAppFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace cronsage {
namespace {

namespace fs = std::filesystem;

// Records what it was given and answers with a fixed outcome.
struct FakeOpener {
    OpenOutcome outcome = OpenOutcome::Opened;
    std::vector<QUrl> opened;
    // The returned function keeps a pointer to this object, so the object must outlive it and stay
    // where it is. A later change of outcome also applies to openers already handed out.
    UrlOpener get() {
        return [this](const QUrl& url) {
            opened.push_back(url);
            return outcome;
        };
    }
};

struct OutcomeCase {
    const char* name;
    OpenOutcome outcome;
    // An input to the call; the two members after it are what the call must return and show.
    bool quiet;
    bool result;
    const char* box; // nullptr: no box
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

class OpenWebsiteTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(OpenWebsiteTest, ReportsTheOutcomeUnlessQuiet) {
    const OutcomeCase& c = GetParam();
    ScopedScriptedMessageBox boxes;
    FakeOpener opener{c.outcome, {}};
    EXPECT_EQ(OpenWebsite(opener.get(), "https://example.org/a b", c.quiet), c.result);
    ASSERT_EQ(opener.opened.size(), 1u);
    // The address arrives whole, blanks and all.
    EXPECT_EQ(opener.opened[0].toEncoded(), QByteArray("https://example.org/a%20b"));
    // The opened case and both quiet cases end here. The assertion on the count above has already
    // shown that the opener was called exactly once.
    if (!c.box) {
        EXPECT_TRUE(boxes->boxes.empty());
        return;
    }
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, c.box);
    EXPECT_EQ(boxes->boxes[0].title, "Open Website");
    EXPECT_EQ(boxes->boxes[0].icon, vbExclamation);
}

// Both failures appear twice, once loud and once quiet: quiet removes the box, but the result
// stays false.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, OpenWebsiteTest,
    ::testing::Values(OutcomeCase{"Opened", OpenOutcome::Opened, false, true, nullptr},
                      OutcomeCase{"NoBrowser", OpenOutcome::NoHandler, false, false,
                                  "Could not find your default internet browser!"},
                      OutcomeCase{"StartFailed", OpenOutcome::Failed, false, false,
                                  "Unable to open site."},
                      OutcomeCase{"NoBrowserQuiet", OpenOutcome::NoHandler, true, false, nullptr},
                      OutcomeCase{"StartFailedQuiet", OpenOutcome::Failed, true, false, nullptr}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(OpenWebsite, AnUnusableAddressNeverReachesTheDesktop) {
    ScopedScriptedMessageBox boxes;
    FakeOpener opener;
    // An empty address, one without a scheme and one with an unclosed bracket in the host. Each is
    // refused before the opener is called and, not being quiet, shows a box, which gives the three
    // boxes counted below.
    for (const char* address : {"", "no scheme here", "http://[broken"}) {
        EXPECT_FALSE(OpenWebsite(opener.get(), address, false)) << address;
    }
    EXPECT_TRUE(opener.opened.empty());
    ASSERT_EQ(boxes->boxes.size(), 3u);
    EXPECT_EQ(boxes->boxes[0].text, "Unable to open site.");
}

TEST(OpenWebsite, ALocalPageOpensAsAFileUrlAndNothingIsWritten) {
    TempAppFolder folder(false);
    const fs::path unwritable = fs::path(folder.path()) / "ro";
    fs::create_directory(unwritable);
    // Read and execute without write, so creating a file in here fails for an ordinary user. Where
    // permissions are not enforced, the emptiness check below still notices a written file.
    fs::permissions(unwritable, fs::perms::owner_read | fs::perms::owner_exec);
    ScopedScriptedMessageBox boxes;
    FakeOpener opener;
    // This page is never created, so the test also shows that OpenWebsite passes a local path on
    // without requiring the file to exist.
    const std::string page = unwritable.string() + "/Help/index.htm";
    EXPECT_TRUE(OpenWebsite(opener.get(), page, false));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_TRUE(opener.opened[0].isLocalFile());
    EXPECT_EQ(opener.opened[0].toLocalFile().toStdString(), page);
    EXPECT_TRUE(fs::is_empty(unwritable));
    // Write access returns before the temporary folder is destroyed, so its end meets no
    // write-protected directory.
    fs::permissions(unwritable, fs::perms::owner_all);
}

TEST(DocumentationAddress, LocalPagesFirstThenTheWebHelp) {
    TempAppFolder folder(false);
    // With neither a local page nor a site, the answer is an empty string.
    EXPECT_EQ(DocumentationAddress(folder.path(), ""), "");
    EXPECT_EQ(DocumentationAddress(folder.path(), "https://example.org"),
              "https://example.org/ipub/help/cronsage");
    fs::create_directories(folder.path() + "Help/index.htm/"); // a folder does not count
    EXPECT_EQ(DocumentationAddress(folder.path(), ""), "");
    // The directory must go before a file of the same name can be created.
    fs::remove(folder.path() + "Help/index.htm");
    std::ofstream(folder.path() + "Help/index.htm") << "<p>help</p>";
    // The local page wins although a site is given, and it comes back as a plain path, not as a
    // file URL.
    EXPECT_EQ(DocumentationAddress(folder.path(), "https://example.org"),
              folder.path() + "Help/index.htm");
}

TEST(ShellOpen, ReturnsTheShellsCodes) {
    TempAppFolder folder(false);
    const std::string file = folder.path() + "notes.txt";
    std::ofstream(file) << "x";
    FakeOpener opener;
    // The last argument differs between these two calls, yet both return the same code and both
    // reach the opener.
    EXPECT_EQ(ShellOpen(opener.get(), file, "", kShellNormalWindow, false), kShellOpened);
    EXPECT_EQ(ShellOpen(opener.get(), file, "", kShellNormalWindow, true), kShellOpened);
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[1].toLocalFile().toStdString(), file);
    // A missing file is answered without calling the opener, and so is the call with parameters
    // below.
    EXPECT_EQ(ShellOpen(opener.get(), folder.path() + "missing.url", "", kShellNormalWindow, false),
              kShellFileNotFound);
    // Parameters cannot be handed on, so they are refused rather than dropped.
    EXPECT_EQ(ShellOpen(opener.get(), file, "--flag", kShellNormalWindow, false), kShellFailed);
    // From here the file is valid and the opener's answer decides: NoHandler becomes
    // kShellNoAssociation and Failed becomes kShellFailed.
    opener.outcome = OpenOutcome::NoHandler;
    EXPECT_EQ(ShellOpen(opener.get(), file, "", kShellNormalWindow, false), kShellNoAssociation);
    opener.outcome = OpenOutcome::Failed;
    EXPECT_EQ(ShellOpen(opener.get(), file, "", kShellNormalWindow, false), kShellFailed);
    // Two successful opens and two failed ones make four; the missing file and the refused
    // parameters added none.
    EXPECT_EQ(opener.opened.size(), 4u);
}

} // namespace
} // namespace cronsage
