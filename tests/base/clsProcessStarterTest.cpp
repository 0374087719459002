/*
 * Starts small real programs through clsProcessStarter and checks what the child received and what
 * stays behind in the starting process. Tests that need the program's text go through RunCaptured,
 * which reads the pipe to its end before it waits; the others hold the child handle and wait
 * themselves. Much of the evidence comes from /proc: open descriptors, session and parent, and
 * signal sets, so the tests need Linux and the usual command line tools on the PATH. The signal
 * test changes the state of the test process itself and has to put it back.
 */
#include "base/clsProcessStarter.h"

#include "base/modText.h"
#include "tests/base/BaseTestUtil.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace cronsage {
namespace {

// ---- How a program ends ------------------------------------------------------

struct ExitCase {
    const char* name;
    // The program followed by its arguments. It must not be empty, because the test takes the
    // first element and copies from the second on.
    std::vector<std::string> command;
    // Expected to be -1 when a signal ended the program, so it cannot be taken for a real exit
    // code.
    int code;
    int signal;
    // One number for both kinds of end, as shells report it: the exit code, or 128 plus the
    // signal, so SIGTERM (15) gives 143.
    int status;
};

class ProcessExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProcessExitTest, ReportsHowTheProgramEnded) {
    const ExitCase& c = GetParam();
    std::vector<std::string> args(c.command.begin() + 1, c.command.end());
    clsChildProcess child = clsProcessStarter(c.command.front(), args).start();
    ASSERT_TRUE(child.started()) << child.startError();
    const ProcessExit end = child.wait();
    EXPECT_TRUE(end.known);
    EXPECT_EQ(end.code, c.code);
    EXPECT_EQ(end.signal, c.signal);
    EXPECT_EQ(end.status(), c.status);
    EXPECT_EQ(end.exited(), c.signal == 0);
}

// In the shell rows $$ is the shell's own pid, so the started program itself dies from the signal
// rather than a child of it.
INSTANTIATE_TEST_SUITE_P(
    Table, ProcessExitTest,
    ::testing::Values(ExitCase{"Success", {"true"}, 0, 0, 0},
                      ExitCase{"Failure", {"false"}, 1, 0, 1},
                      ExitCase{"ExitCode", {"sh", "-c", "exit 42"}, 42, 0, 42},
                      ExitCase{"Killed", {"sh", "-c", "kill -TERM $$"}, -1, SIGTERM, 128 + SIGTERM},
                      ExitCase{
                          "Aborted", {"sh", "-c", "kill -KILL $$"}, -1, SIGKILL, 128 + SIGKILL}),
    RowName());

// ---- Arguments reach the child as they are ----------------------------------

struct ArgumentCase {
    const char* name;
    std::string argument;
};

class ArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTest, ReachesTheChildUnchanged) {
    const std::string& argument = GetParam().argument;
    // printf writes each argument after the format back, ended by a NUL.
    const Captured run = RunCaptured(clsProcessStarter("printf", {"%s\\0", argument, "end"}));
    ASSERT_TRUE(run.started) << run.startError;
    EXPECT_EQ(run.exit.status(), 0);
    // printf uses its format again for each further argument, so the NUL marks where one ends. An
    // empty argument still leaves its NUL, and "end" shows that nothing was dropped or split
    // before it. The NUL is added as a char because a "\0" literal would add nothing.
    EXPECT_EQ(run.output, argument + '\0' + "end" + '\0');
}

// Each value holds something a shell would split, expand or run, or that could pass for an option.
// They come back unchanged only if no shell handles the command line.
INSTANTIATE_TEST_SUITE_P(Table, ArgumentTest,
                         ::testing::Values(ArgumentCase{"Spaces", "a b  c"},
                                           ArgumentCase{"DoubleQuotes", "\"quoted\" \"x"},
                                           ArgumentCase{"SingleQuotes", "'single' 'x"},
                                           ArgumentCase{"Backslashes", "back\\slash\\\\"},
                                           ArgumentCase{"Variable", "$HOME ${PATH}"},
                                           ArgumentCase{"Glob", "*"},
                                           ArgumentCase{"CommandChars", "a; b | c && $(d) `e`"},
                                           ArgumentCase{"Empty", ""}, ArgumentCase{"Dash", "-n"},
                                           ArgumentCase{"LineBreak", "line\nbreak"},
                                           ArgumentCase{"Utf8", "\xC3\xBC\xE2\x82\xAC"}),
                         RowName());

// ---- A program that cannot start is an error value --------------------------

struct MissingCase {
    const char* name;
    std::string program;
    int error;
};

class MissingProgramTest : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingProgramTest, IsAnErrorValue) {
    const MissingCase& c = GetParam();
    clsChildProcess child = clsProcessStarter(c.program, {"x"}).inputFromNull().start();
    EXPECT_FALSE(child.started());
    // There is no process behind the handle. Since kill() with pid 0 would reach our own process
    // group, signal() has to refuse here, and wait() has to return an unknown end.
    EXPECT_EQ(child.pid(), 0);
    EXPECT_EQ(child.startError(), c.error);
    EXPECT_FALSE(child.wait().known);
    EXPECT_FALSE(child.signal(SIGTERM));
}

// ENOENT stands for a program that was not found, EACCES for a path that exists but cannot be
// executed: a folder, or a file without execute permission.
INSTANTIATE_TEST_SUITE_P(
    Table, MissingProgramTest,
    ::testing::Values(MissingCase{"NotOnPath", "no-such-program-for-cronsage", ENOENT},
                      MissingCase{"NoSuchFile", "/nonexistent/tool", ENOENT},
                      MissingCase{"EmptyName", "", ENOENT}, MissingCase{"Folder", "/", EACCES},
                      MissingCase{"NotExecutable", "/dev/null", EACCES}),
    RowName());

struct ExistsCase {
    const char* name;
    std::string program;
    bool exists;
};

class ProgramExistsTest : public ::testing::TestWithParam<ExistsCase> {};

TEST_P(ProgramExistsTest, FindsWhatCouldStart) {
    EXPECT_EQ(clsProcessStarter::ProgramExists(GetParam().program), GetParam().exists);
}

// Being there is not enough: /dev/null exists, but the answer is false because it could not be
// started.
INSTANTIATE_TEST_SUITE_P(Table, ProgramExistsTest,
                         ::testing::Values(ExistsCase{"OnPath", "sh", true},
                                           ExistsCase{"WithFolder", "/bin/sh", true},
                                           ExistsCase{"NotOnPath", "no-such-program-x", false},
                                           ExistsCase{"EmptyName", "", false},
                                           ExistsCase{"NotExecutable", "/dev/null", false}),
                         RowName());

// ---- Descriptors --------------------------------------------------------------

std::set<std::string> OpenDescriptors() {
    std::set<std::string> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    // An empty set also stands for a failed listing.
    if (dir == nullptr) return fds;
    // Reading the folder opens a descriptor that is in the listing too. It is left out because it
    // is closed again before the set is used.
    const std::string own = std::to_string(::dirfd(dir));
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != own) fds.insert(name);
    }
    ::closedir(dir);
    return fds;
}

TEST(ProcessStarter, PipeLeavesOnlyItsReadEndWithTheCaller) {
    const std::set<std::string> before = OpenDescriptors();
    {
        // cat meets the end of its input at once and writes nothing, so it ends with 0 whether or
        // not anybody still holds the read end.
        clsChildProcess child = clsProcessStarter("cat").inputFromNull().outputToPipe().start();
        ASSERT_TRUE(child.started());
        std::set<std::string> during = OpenDescriptors();
        for (const auto& fd : before)
            during.erase(fd);
        // What remains after removing the earlier descriptors must be the read end alone. A write
        // end left open here would keep a reader from ever seeing the end of the output.
        ASSERT_EQ(during, std::set<std::string>{std::to_string(
                              child.takeOutput().get())}); // the write end is closed here
        EXPECT_EQ(child.wait().status(), 0);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(ProcessStarter, FailedStartClosesEverything) {
    const std::set<std::string> before = OpenDescriptors();
    clsChildProcess child =
        clsProcessStarter("no-such-program-for-cronsage").inputFromNull().outputToPipe().start();
    EXPECT_FALSE(child.started());
    EXPECT_FALSE(child.takeOutput().valid());
    // Compared while the handle still exists, so the failed start must have closed its descriptors
    // itself and not left them to the handle's destructor.
    EXPECT_EQ(OpenDescriptors(), before);
}

// Descriptors of ours a child may inherit: those without close-on-exec.
std::set<std::string> InheritableDescriptors() {
    std::set<std::string> inheritable;
    // If fcntl fails it returns -1, which has the FD_CLOEXEC bit set, so such a descriptor is not
    // counted as inheritable.
    for (const auto& fd : OpenDescriptors())
        if ((::fcntl(std::stoi(fd), F_GETFD) & FD_CLOEXEC) == 0) inheritable.insert(fd);
    return inheritable;
}

TEST(ProcessStarter, ChildGetsNoDescriptorOfTheStarter) {
    // ls lists its own descriptors: beyond what we let it inherit, only the
    // directory it reads may be open.
    const Captured run = RunCaptured(clsProcessStarter("ls", {"/proc/self/fd"}).inputFromNull());
    ASSERT_EQ(run.exit.status(), 0);
    std::set<std::string> childs;
    // ls writes one name per line when its output is not a terminal.
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        childs.insert(line);
    for (const char* standard : {"0", "1", "2"})
        EXPECT_EQ(childs.erase(standard), 1u) << standard;
    // The test process may itself have been started with extra open descriptors, which the child
    // rightly inherits. With 3 inherited, ls might show 0 1 2 3 4, and only 4, its own folder, is
    // left to count.
    for (const auto& fd : InheritableDescriptors())
        childs.erase(fd);
    std::string extra;
    for (const auto& fd : childs)
        extra += fd + " ";
    EXPECT_EQ(childs.size(), 1u) << "open in the child beyond its own directory: " << extra;
}

TEST(ProcessStarter, OutputPipeCarriesStandardErrorToo) {
    const Captured run =
        RunCaptured(clsProcessStarter("sh", {"-c", "echo out; echo err >&2; echo out2"}));
    // Both streams share one pipe, so the lines arrive in the order in which they were written.
    EXPECT_EQ(run.output, "out\nerr\nout2\n");
}

TEST(ProcessStarter, InputFromNullEndsAtOnce) {
    // Without arguments cat copies its standard input until that ends; with the input of the test
    // run it could wait forever.
    const Captured run = RunCaptured(clsProcessStarter("cat").inputFromNull());
    EXPECT_EQ(run.exit.status(), 0);
    EXPECT_EQ(run.output, "");
}

// ---- Detached start in a session of its own, output to a file ---------------

class ProcessFileTest : public ::testing::Test {
protected:
    std::filesystem::path folder;
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "basetestXXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the
        // pattern holds the real name only afterwards. A failure here keeps the test body from
        // running.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST_F(ProcessFileTest, NewSessionWithOutputAppendedToAFile) {
    const auto log = folder / "run.log";
    // The second run finds the log already there, which tells appending from overwriting.
    for (int run = 0; run < 2; ++run) {
        // Fields 1 and 6 of cat's own stat line: its pid and its session.
        clsChildProcess child = clsProcessStarter("cat", {"/proc/self/stat", "/nonexistent-file"})
                                    .inputFromNull()
                                    .outputToFile(log.string())
                                    .newSession()
                                    .start();
        ASSERT_TRUE(child.started()) << child.startError();
        EXPECT_EQ(child.wait().status(), 1); // the missing file
    }
    std::istringstream lines(ReadFile(log));
    int statLines = 0, errorLines = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("/nonexistent-file") != std::string::npos) {
            ++errorLines;
            continue;
        }
        // The command name stands in parentheses and may contain spaces, so fields are counted
        // from the last ')'. In "70 (cat) R 50 70 70" reading starts at R, then takes parent 50,
        // group 70 and session 70.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string state;
        long ppid = 0, group = 0, session = 0;
        fields >> state >> ppid >> group >> session;
        // The leader of a new session has a session id equal to its own pid.
        EXPECT_EQ(std::to_string(session), line.substr(0, line.find(' ')));
        // The program is still our direct child despite its own session, so wait() can collect it.
        EXPECT_EQ(ppid, ::getpid());
        ++statLines;
    }
    EXPECT_EQ(statLines, 2);  // appended, not overwritten
    EXPECT_EQ(errorLines, 2); // standard error lands in the same file
    // The log is created readable and writable for its owner and closed to group and others.
    EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ProcessFileTest, RunsInTheWorkingFolder) {
    const Captured run = RunCaptured(clsProcessStarter("pwd").workingFolder(folder.string()));
    ASSERT_TRUE(run.started) << run.startError;
    // The temporary folder may be reached through a link, while pwd prints the resolved path, so
    // the expected side is resolved too.
    EXPECT_EQ(run.output, std::filesystem::canonical(folder).string() + "\n");
}

TEST(ProcessStarter, EnvironmentReplacesOurs) {
    const Captured run = RunCaptured(
        clsProcessStarter("env").environment({"PATH=/usr/bin:/bin", "CRONSAGE_PROBE=two words"}));
    ASSERT_TRUE(run.started) << run.startError;
    // The whole output is compared, so a variable carried over from our environment would fail the
    // test.
    EXPECT_EQ(run.output, "PATH=/usr/bin:/bin\nCRONSAGE_PROBE=two words\n");
}

// ---- Signals: the child starts clean ----------------------------------------

// Whether `sig` is in the signal set a line of /proc/<pid>/status shows.
bool StatusHasSignal(const std::string& status, const std::string& field, int sig) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(field + ":")) {
            const unsigned long long set = std::stoull(
                std::string(Trimmed(line.substr(field.size() + 1), kWhiteSpace)), nullptr, 16);
            // The mask is hexadecimal and signal n is bit n - 1: SIGTERM (15) is bit 14, so a mask
            // of 0x4000 holds it.
            return (set >> (sig - 1)) & 1u;
        }
    ADD_FAILURE() << field << " missing";
    // The callers expect false, so a missing field cannot pass for a signal that is not set.
    return true;
}

TEST(ProcessStarter, ChildStartsWithDefaultSignalsAndNoneBlocked) {
    // Ignored signals and the blocked mask both survive fork and exec, so without a reset by the
    // starter the child would show them. One signal is ignored and another blocked, to test each
    // separately.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &previous), 0);
    sigset_t blocked, oldMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &oldMask), 0);

    // The child has to start between the change and the restore. The checks come after the
    // restore, because a failing ASSERT returns at once and would leave later tests with the
    // changed signals.
    const Captured run = RunCaptured(clsProcessStarter("cat", {"/proc/self/status"}));

    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGUSR1, &previous, nullptr);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(StatusHasSignal(run.output, "SigIgn", SIGUSR1));
    EXPECT_FALSE(StatusHasSignal(run.output, "SigBlk", SIGUSR2));
    // This test never blocked SIGTERM, so the check covers a mask that the start itself could
    // leave behind.
    EXPECT_FALSE(StatusHasSignal(run.output, "SigBlk", SIGTERM));
}

} // namespace
} // namespace cronsage
