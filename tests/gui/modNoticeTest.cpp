// The desktop notice of scripts: its command line, its icon and its window.
#include "gui/modNotice.h"

#include "gui/modMessageIcon.h"
#include "shared/modMessageBox.h"
#include "tests/support/RowName.h"

#include <QMessageBox>
#include <gtest/gtest.h>
#include <ostream>

namespace cronsage {

// This stands outside the unnamed namespace because NoticeRequest belongs to cronsage, and
// argument-dependent lookup searches only there. The output has the form {title|icon|message}.
void PrintTo(const NoticeRequest& notice, std::ostream* os) {
    *os << '{' << notice.title.toStdString() << '|' << notice.icon << '|'
        << notice.message.toStdString() << '}';
}

namespace {

struct ArgumentsCase {
    const char* what;
    QStringList arguments; // after the program's name
    // The fields are filled by position as title, message, icon, although the command line gives
    // the icon before the message.
    NoticeRequest expected;
};

void PrintTo(const ArgumentsCase& row, std::ostream* os) {
    *os << row.what;
}

class NoticeArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(NoticeArguments, Read) {
    // The parser gets the program's name as the first entry, as in a real argv, so the row's
    // arguments start at index 1.
    QStringList argv{QStringLiteral("CronsagePopup")};
    argv += GetParam().arguments;
    EXPECT_EQ(ParseNoticeArguments(argv), GetParam().expected);
}

// The program's own argv, as main has it before QApplication takes Qt's
// options (an X11 "--title" among them) out of it.
TEST(NoticeCommandLine, ReadsTheTitleFromTheRawArguments) {
    // The array ends with a null pointer like the argv of main; the count of 7 passed below leaves
    // it out. The last word is not ASCII, so it also checks that the bytes are read as UTF-8.
    const char* argv[] = {"CronsagePopup", "--title", "Disk report", "--icon", "48", "--",
                          "Grüße",         nullptr};
    const NoticeRequest notice = ReadNoticeCommandLine(7, argv);
    EXPECT_EQ(notice, (NoticeRequest{"Disk report", QString::fromUtf8("Grüße"), 48}));
    EXPECT_EQ(BuildNotice(notice)->windowTitle(), QStringLiteral("Disk report"));
}

// Words after "--" are joined with one space, so "Disk", "full" becomes "Disk full", and an option
// among them is plain text. A missing icon gives 64, but one that is not a number gives 0.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, NoticeArguments,
    ::testing::Values(ArgumentsCase{"all three",
                                    {"--title", "Backup", "--icon", "48", "--", "Disk", "full"},
                                    {"Backup", "Disk full", 48}},
                      ArgumentsCase{"nothing: information without texts", {}, {"", "", 64}},
                      ArgumentsCase{"message words that look like options",
                                    {"--icon", "16", "--", "--title", "x"},
                                    {"", "--title x", 16}},
                      ArgumentsCase{"empty message", {"--title", "T", "--"}, {"T", "", 64}},
                      ArgumentsCase{"option without its value", {"--title"}, {"", "", 64}},
                      ArgumentsCase{
                          "icon not a number", {"--icon", "big", "--", "m"}, {"", "m", 0}}),
    RowNameOfWhat());

// One code goes through two mappings, and the expected icons differ between them for some codes.
struct IconCase {
    const char* what;
    int code;
    QMessageBox::Icon box;
    QMessageBox::Icon notice;
};

void PrintTo(const IconCase& row, std::ostream* os) {
    *os << row.what;
}

class BoxIcons : public ::testing::TestWithParam<IconCase> {};

// The box may show a question mark or no icon, but the notice falls back to Information in those
// cases: vbQuestion, 0 and the unknown 99 all expect it.
TEST_P(BoxIcons, BoxAndNoticeChoose) {
    EXPECT_EQ(MessageIcon(GetParam().code), GetParam().box);
    EXPECT_EQ(NoticeIcon(GetParam().code), GetParam().notice);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, BoxIcons,
    ::testing::Values(
        IconCase{"critical", vbCritical, QMessageBox::Critical, QMessageBox::Critical},
        IconCase{"question", vbQuestion, QMessageBox::Question, QMessageBox::Information},
        IconCase{"exclamation", vbExclamation, QMessageBox::Warning, QMessageBox::Warning},
        IconCase{"information", vbInformation, QMessageBox::Information, QMessageBox::Information},
        IconCase{"none", 0, QMessageBox::NoIcon, QMessageBox::Information},
        IconCase{"unknown", 99, QMessageBox::NoIcon, QMessageBox::Information}),
    RowNameOfWhat());

TEST(Notice, ShowsTheScriptsTextPlainAboveOtherWindows) {
    // Title and message both carry markup, which must come back unchanged. Icon code 16 has to
    // appear as Critical.
    const auto box = BuildNotice({"<b>Backup</b>", "<i>done</i> & <br>checked", 16});
    EXPECT_EQ(box->windowTitle().toStdString(), "<b>Backup</b>");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text().toStdString(), "<i>done</i> & <br>checked");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    // Without this flag the notice could open behind the window the user is working in.
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

} // namespace
} // namespace cronsage
