/*
 * Checks the common helpers for paths, text, whole files, program information and the event queue.
 * The path and text helpers run through tables of inputs and expected results. The file tests
 * share a fixture that gives each test a fresh temporary folder, then write with WriteWholeFile
 * and look at the result through ReadWholeFile or the system's own calls. Failures are read from
 * the returned error, whose number tells the causes apart.
 */
#include "shared/modCommon.h"

#include "shared/Application.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace cronsage {
namespace {

struct PathCase {
    const char* path;
    const char* parent;
    const char* fileName;
};

TEST(modCommon, ParentFolderAndFileNameOf) {
    // A path with a "/" is split at its last "/", and backslashes count only when there is none. A
    // root keeps its separator, so "/cronsage.mdb" has the parent "/", while a path that ends in a
    // separator has an empty file name.
    const PathCase cases[] = {
        {R"(C:\a\b.txt)", R"(C:\a)", "b.txt"},
        {R"(\b.txt)", R"(\)", "b.txt"},
        {"b.txt", "", "b.txt"},
        {R"(C:\a/b\c.txt)", R"(C:\a)", R"(b\c.txt)"}, // "/" anywhere wins
        {R"(C:\a\)", R"(C:\a)", ""},
        {"/srv/app/cronsage.mdb", "/srv/app", "cronsage.mdb"},
        {"/cronsage.mdb", "/", "cronsage.mdb"},
        {"/srv/app/", "/srv/app", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParentFolder(c.path), c.parent) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.fileName) << c.path;
    }
}

TEST(modCommon, NextTokenSplitsAndTrims) {
    struct Case {
        std::string text;
        const char* delimiter;
        const char* token;
        const char* rest;
    };
    // The cut is at the first delimiter, and both halves lose their outer spaces but not their
    // line breaks. "line one\r\n\r\nline two" gives "line one" and leaves "\r\nline two". Without
    // a delimiter the whole text is the token and the rest is empty.
    const Case cases[] = {
        {"stop  CronsageService ", " ", "stop", "CronsageService"},
        {"  no delimiter here  ", "|", "no delimiter here", ""},
        {"", " ", "", ""},
        {"axbXc", "X", "axb", "c"}, // case-sensitive
        {"line one\r\n\r\nline two", "\r\n", "line one", "\r\nline two"},
        {"updateoperation:12", ":", "updateoperation", "12"},
        {":12", ":", "", "12"},
    };
    // Each row is copied because NextToken shortens the string it is given, and the table is
    // const.
    for (auto c : cases) {
        // Kept for the failure message, since c.text holds only the rest after the call.
        const std::string original = c.text;
        EXPECT_EQ(NextToken(c.text, c.delimiter), c.token) << original;
        EXPECT_EQ(c.text, c.rest) << original;
    }
}

TEST(modCommon, StripRemovesEveryCopy) {
    struct Case {
        const char* text;
        const char* leading;
        const char* trailing;
        const char* ends;
    };
    // In "\r\r\n" the last two characters form one whole piece and go, which leaves "\r". At the
    // front "\r\r" does not match the piece, so nothing is removed there.
    const Case cases[] = {
        {"\r\n\r\nx\r\n", "x\r\n", "\r\n\r\nx", "x"},
        {"\r\n\r\n", "", "", ""},
        {"abc", "abc", "abc", "abc"},
        {"\r\r\n", "\r\r\n", "\r", "\r"}, // whole pieces only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripLeading(c.text, "\r\n"), c.leading);
        EXPECT_EQ(StripTrailing(c.text, "\r\n"), c.trailing);
        EXPECT_EQ(StripEnds(c.text, "\r\n"), c.ends);
    }
    EXPECT_EQ(StripEnds("abab", "ab"), "");
    // An empty piece matches everywhere, so it has to leave the text alone; removing it until none
    // is left would never end.
    EXPECT_EQ(StripEnds("xx", ""), "xx");
}

class FileFixture : public ::testing::Test {
protected:
    // QTemporaryDir deletes the folder with its contents when the fixture is destroyed after each
    // test.
    QTemporaryDir dir;
    std::string folder() const { return dir.path().toStdString(); }
    std::string file(const char* name) const { return folder() + "/" + name; }
};

TEST_F(FileFixture, PathExists) {
    ASSERT_TRUE(dir.isValid());
    const std::string f = file("present.txt");
    // The unnamed stream is closed at the end of this statement, so the byte is on disk before the
    // table is checked.
    std::ofstream(f) << "x";
    struct Case {
        std::string path;
        // With no value, a file or a folder will do. True accepts only a file and needs a folder
        // part in the path. False accepts both but needs a name after the last slash.
        std::optional<bool> mustBeFile;
        bool expected;
    };
    const Case cases[] = {
        {"", std::nullopt, false},
        {f, std::nullopt, true},
        {f, true, true},
        {f, false, true},
        {folder(), std::nullopt, true},
        {folder(), true, false}, // a folder is not a file
        {folder(), false, true},
        {folder() + "/", false, false}, // no file name part
        {folder() + "/", std::nullopt, true},
        {"present.txt", true, false}, // no folder part: not looked up
        {file("missing.txt"), std::nullopt, false},
        {file("missing.txt"), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathExists(c.path, c.mustBeFile), c.expected)
            << c.path
            << " mustBeFile=" << (c.mustBeFile ? (*c.mustBeFile ? "true" : "false") : "-");
    }
}

TEST_F(FileFixture, WholeFileRoundTripsBytes) {
    std::string bytes = "line\r\nnon-ASCII \xC3\xA9\xE2\x82\xAC, a NUL ";
    // The NUL is appended by itself, because a string literal used as a C string would end at it.
    bytes += '\0';
    bytes += "\xFF no terminator";
    const std::string f = file("data.bin");
    // The returned error converts to true when something went wrong, so false means the write
    // succeeded.
    ASSERT_FALSE(WriteWholeFile(f, bytes));
    ReadResult read = ReadWholeFile(f);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.text, bytes);

    // Replacing keeps nothing of the old content.
    ASSERT_FALSE(WriteWholeFile(f, "short"));
    EXPECT_EQ(ReadWholeFile(f).text, "short");
    // Empty text still leaves a file behind, with a length of zero.
    ASSERT_FALSE(WriteWholeFile(f, ""));
    EXPECT_EQ(std::filesystem::file_size(f), 0u);
}

TEST_F(FileFixture, ReadingWhatIsNoFileGivesError53) {
    for (const std::string& path : {file("missing.txt"), folder(), std::string()}) {
        ReadResult read = ReadWholeFile(path);
        EXPECT_EQ(read.error.number, errFileNotFound) << path;
        EXPECT_EQ(read.error.description, "File not found");
        EXPECT_FALSE(read.error.source.empty());
        EXPECT_TRUE(read.text.empty());
    }
}

TEST_F(FileFixture, FailedWriteLeavesTargetAndNoTemporary) {
    const std::string f = file("keep.txt");
    ASSERT_FALSE(WriteWholeFile(f, "original"));
    // A folder in the way and a missing folder both fail without damage.
    HelperError err = WriteWholeFile(folder(), "x");
    EXPECT_EQ(err.number, errPathFileAccess);
    err = WriteWholeFile(file("no/such/folder.txt"), "x");
    EXPECT_EQ(err.number, errPathNotFound);
    if (::geteuid() != 0) { // root writes into read-only folders
        // The folder loses its write permission while the file keeps its own. The refusal
        // therefore shows that a write needs to create something in the folder, not just open the
        // target.
        ASSERT_EQ(::chmod(folder().c_str(), 0500), 0);
        err = WriteWholeFile(f, "replacement");
        ::chmod(folder().c_str(), 0700);
        EXPECT_EQ(err.number, errPermissionDenied);
    }
    EXPECT_EQ(ReadWholeFile(f).text, "original");
    // Hidden files are counted as well, so a leftover temporary with a leading dot would show. The
    // one file expected is keep.txt.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(FileFixture, WriteKeepsOrSetsMode) {
    const std::string priv = file("private.txt");
    ASSERT_FALSE(WriteWholeFile(priv, "secret", NewFileMode::Private));
    struct stat st {};
    ASSERT_EQ(::stat(priv.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string shared = file("shared.txt");
    std::ofstream(shared) << "old";
    // The mode is set outright because the umask decides what the stream creates.
    ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
    // Private applies to a file that is new. This one exists with 0640 and keeps it through the
    // replacement, even though Private is asked for.
    ASSERT_FALSE(WriteWholeFile(shared, "new", NewFileMode::Private));
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(modCommon, AppFolderAndProgram) {
    const std::string folder = AppFolder();
    // The folder ends with exactly one slash, so callers can append a file name directly, as the
    // next check does.
    ASSERT_TRUE(folder.ends_with('/'));
    EXPECT_TRUE(PathExists(folder + ProgramName(), true)) << folder << ProgramName();
    EXPECT_FALSE(folder.ends_with("//"));
}

TEST(modCommon, ApplicationInformation) {
    const Application app;
    EXPECT_EQ(app.AppMajor() + "." + app.AppMinor() + "." + app.AppRevision(), "2.1.0");
    EXPECT_EQ(app.AppProductName(), "Cronsage 2.1");
    EXPECT_EQ(app.AppProcessId(), ::getpid());
    EXPECT_EQ(app.AppThreadId(), ::gettid());
    EXPECT_EQ(app.AppTitle(), ProgramName());
}

TEST(modCommon, PumpMessagesRunsPendingEvents) {
    bool ran = false;
    // A zero timer does not run its function here; it waits for the event loop, so only
    // PumpMessages can set the flag.
    QTimer::singleShot(0, [&] { ran = true; });
    PumpMessages();
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace cronsage
