// The product's automation components as scripts use them: the default
// scripts in both languages with the components recording instead of acting,
// real sound decoding, files, processes, the shell object and the dictionary
// from JScript.
#include "script/components/clsWebOpener.h"
#include "script/components/modHostComponents.h"
#include "script/components/modSound.h"
#include "script/core/ComponentRecorder.h"
#include "script/core/ComponentRegistry.h"
#include "script/core/ScriptEngine.h"
#include "script/jscript/JScriptEngine.h"
#include "script/vbscript/VBScriptEngine.h"
#include "shared/modDefaultScripts.h"
#include "tests/script/RowNames.h"
#include "tests/script/ScriptLiterals.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/script/components/TestWav.h"
#include "tests/support/TempAppFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

using namespace cronsage::test;
namespace fs = std::filesystem;

// Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an empty
// string, so a missing file shows up as a failed comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Connects a registry, a recorder, a log and a JScript engine through one ScriptHost. By default
// the components record what they would do; tests that want real effects clear the recorder and
// make a new engine.
class HostComponentsTest : public ::testing::Test {
protected:
    // The host is filled in before the engine is made from it. Tests that change host_ later
    // follow the same order and replace js_ afterwards.
    HostComponentsTest() : folder_(false) {
        registerStandardComponents(registry_);
        host_.registry = &registry_;
        host_.recorder = &recorder_;
        // The callback captures this, so it may be used only while the fixture exists.
        host_.log = [this](const std::string& line) { log_.push_back(line); };
        js_ = makeJScriptEngine(host_);
    }
    // Callers append file names directly, so the path has to end with a slash.
    std::string dir() const { return folder_.path(); }
    // On failure the details are left in err_, which the tests read for the number and
    // description.
    bool js(const std::string& code) { return js_->addCode(code, err_); }
    // Turns both outcomes into one string, "Long:7" for a value or "err 53" for a failure, so a
    // table can state either in a single column.
    std::string jsEval(const std::string& expression) {
        Variant v;
        if (!js_->eval(expression, v, err_)) return "err " + std::to_string(err_.number);
        return describe({}, v);
    }

    TempAppFolder folder_;
    ComponentRegistry registry_;
    ComponentRecorder recorder_;
    ScriptHost host_;
    std::vector<std::string> log_;
    // Declared after the registry, recorder, host and log, so the engine is destroyed before the
    // things it was set up with.
    std::unique_ptr<ScriptEngine> js_;
    ScriptErrorInfo err_;
};

// The default script of each language (true: VBScript) calls its components.
class DefaultScriptComponents : public HostComponentsTest,
                                public ::testing::WithParamInterface<bool> {};

// Calls each procedure of the default script with arguments written as literals of its language,
// then compares what the recorder saw. One list of expected lines serves both languages, so the
// two scripts must behave alike.
TEST_P(DefaultScriptComponents, CalledWithTheScriptsArguments) {
    const std::string wav = dir() + "chime.wav";
    writeSilentWav(wav);
    // Holds double quotes, an apostrophe and a line break, the characters that need different
    // treatment in VBScript and JScript string literals.
    const std::string message = "Backup \"done\"\r\nIt's fine";
    auto text = [](bool vb, const std::string& s) { return vb ? vbText(s) : jsText(s); };
    auto boolean = [](bool vb, bool b) { return vb ? vbBoolean(b) : jsBoolean(b); };

    const bool vb = GetParam();
    // A separate engine for the language under test; the fixture's js_ is not used here.
    auto engine = vb ? makeVBScriptEngine(host_) : makeJScriptEngine(host_);
    ASSERT_TRUE(engine->addCode(vb ? DefaultVBScript() : DefaultJScript(), err_))
        << err_.description << " line " << err_.line;
    const std::vector<std::pair<std::string, std::vector<std::string>>> calls = {
        {"Popup_Window", {text(vb, message), text(vb, "Title"), "48"}},
        {"Popup_Window_with_Sound",
         {text(vb, "Hi"), text(vb, "T"), "16", text(vb, wav), boolean(vb, true), "3"}},
        {"Run_Program", {text(vb, "ls"), text(vb, "-l \"a b\" c"), "1"}},
        {"Play_Sound", {text(vb, wav), boolean(vb, false), "5"}},
        {"Open_Website", {text(vb, "https://example.com/?q=1&r=2")}},
    };
    for (const auto& [name, list] : calls) {
        std::string joined;
        for (const auto& a : list)
            joined += (joined.empty() ? "" : ", ") + a;
        // VBScript calls a procedure with several arguments without parentheses, while JScript
        // needs them.
        std::string statement = vb ? name + " " + joined : name + "(" + joined + ")";
        EXPECT_TRUE(engine->executeStatement(statement, err_))
            << statement << ": " << err_.number << " " << err_.description;
    }
    // Five calls give six lines, because Popup_Window_with_Sound records a popup and a sound. The
    // last field of a sound line follows the boolean argument: true with 3 records 3, while false
    // with 5 records 1. The program's argument text -l "a b" c is recorded as three separate
    // arguments, with the quotes gone and the blank inside them kept.
    const std::vector<std::string> want = {
        "popup|Title|" + message + "|48", "popup|T|Hi|16",       "sound|" + wav + "|3",
        "process|ls|1|0|-l|a b|c",        "sound|" + wav + "|1", "web|https://example.com/?q=1&r=2",
    };
    EXPECT_EQ(recorder_.lines(), want);
}

INSTANTIATE_TEST_SUITE_P(Languages, DefaultScriptComponents, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             // Bool() supplies false and then true, which become the names JScript
                             // and VBScript.
                             return std::string(p.param ? "VBScript" : "JScript");
                         });

// Plays a real file through SDL into a file on disk, then checks that a missing file and a file
// that is not a sound fail with different numbers.
TEST_F(HostComponentsTest, SoundIsReallyDecodedAndBadFilesAreNamed) {
    const std::string wav = dir() + "tone.wav";
    writeSilentWav(wav);
    std::ofstream(dir() + "junk.wav") << "not a sound";
    // The disk driver writes samples to a file, so the test needs no sound device. Both variables
    // must be set before the first sound opens the audio output.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    const std::string sink = dir() + "audio.raw";
    setenv("SDL_DISKAUDIOFILE", sink.c_str(), 1);
    // With the recorder gone the player really decodes the file. The engine is made again so that
    // it starts from the changed host.
    host_.recorder = nullptr;
    js_ = makeJScriptEngine(host_);

    ASSERT_TRUE(js("var p = new ActiveXObject('VEVozod20.Player'); p.FileName = " + jsText(wav) +
                   "; p.PlaySound(); p = null;"))
        << err_.description;
    // The script has already dropped its player, so the test waits for playback itself before it
    // looks at the size of the output.
    waitForSounds();
    EXPECT_GT(fs::file_size(sink), 0u) << "the disk audio driver received the decoded sound";

    // A missing file gives 53, and one that exists but holds no sound gives 5.
    const std::pair<std::string, int> bad[] = {{dir() + "missing.wav", 53},
                                               {dir() + "junk.wav", 5}};
    for (const auto& [file, number] : bad) {
        EXPECT_FALSE(js("var p = new ActiveXObject('VEVozod20.Player'); p.FileName = " +
                        jsText(file) + "; p.PlaySound();"));
        EXPECT_EQ(err_.number, number) << file;
        // The path has to appear in the message, so that a user with several jobs can tell which
        // file is meant.
        EXPECT_NE(err_.description.find(file), std::string::npos) << err_.description;
    }
}

TEST_F(HostComponentsTest, TextFilesWithCrLfAndLf) {
    // Written in binary so that the line endings are exactly these. The first file ends without a
    // line break and the second with one, yet both must give four lines: the blank one counts, and
    // a final break does not start a fifth.
    std::ofstream(dir() + "crlf.txt", std::ios::binary) << "one\r\ntwo\r\n\r\nlast";
    std::ofstream(dir() + "lf.txt", std::ios::binary) << "one\ntwo\n\nlast\n";
    ASSERT_TRUE(js("var fso = new ActiveXObject('Scripting.FileSystemObject');"
                   "function lines(p) { var s = fso.OpenTextFile(p, 1), out = [];"
                   "  while (!s.AtEndOfStream) out.push('[' + s.ReadLine() + ']');"
                   "  s.Close(); return out.join(''); }"));
    EXPECT_EQ(jsEval("lines(" + jsText(dir() + "crlf.txt") + ")"), "String:[one][two][][last]");
    EXPECT_EQ(jsEval("lines(" + jsText(dir() + "lf.txt") + ")"), "String:[one][two][][last]");

    // Write, append, read back whole.
    const std::string out = jsText(dir() + "out.txt");
    ASSERT_TRUE(js("var t = fso.CreateTextFile(" + out +
                   ", true); t.WriteLine('a'); t.Write('b');"
                   "t.Close(); t = fso.OpenTextFile(" +
                   out + ", 8); t.WriteLine('c'); t.Close();"))
        << err_.description;
    // WriteLine('a') gives "a" and a line feed, Write('b') adds no break, and the appended 'c'
    // therefore lands on the same line. WriteLine ends lines with a bare line feed.
    EXPECT_EQ(readFile(dir() + "out.txt"), "a\nbc\n");
    EXPECT_EQ(jsEval("fso.OpenTextFile(" + out + ").ReadAll()"), "String:a\nbc\n");
    EXPECT_EQ(jsEval("fso.OpenTextFile(" + jsText(dir() + "none.txt") + ")"), "err 53");
    // Opening for writing does not create a file by itself; the call with true as third argument,
    // two checks below, does.
    EXPECT_EQ(jsEval("fso.OpenTextFile(" + jsText(dir() + "none.txt") + ", 2)"), "err 53");
    // The missing part is the folder and not the file, so the error is 76 and not 53.
    EXPECT_EQ(jsEval("fso.CreateTextFile(" + jsText(dir() + "no/such/dir.txt") + ")"), "err 76");
    EXPECT_EQ(jsEval("fso.OpenTextFile(" + jsText(dir() + "new.txt") + ", 2, true) != null"),
              "Boolean:True");
    // A full disk says so, when the text is written or, buffered, at Close.
    EXPECT_EQ(jsEval("(function () { var t = fso.OpenTextFile('/dev/full', 2);"
                     "  t.Write('x'); t.Close(); return 1; })()"),
              "err 61");
}

// A folder sub/ with a.txt, and c.log beside it, made through the component.
class FileSystemTest : public HostComponentsTest {
protected:
    // Copies a.txt to b.txt and moves that copy out of the folder as c.log, so both remaining
    // files hold the five bytes "12345". The script variables fso and d stay defined, and the
    // queries rely on them. A failed ASSERT here leaves only this helper, not the test that called
    // it.
    void makeFiles() {
        ASSERT_TRUE(js(
            "var fso = new ActiveXObject('Scripting.FileSystemObject'); var d = " + jsText(dir()) +
            ";"
            "fso.CreateFolder(d + 'sub');"
            "var t = fso.CreateTextFile(d + 'sub/a.txt'); t.Write('12345'); t.Close();"
            "fso.CopyFile(d + 'sub/a.txt', d + 'sub/b.txt');"
            "fso.MoveFile(d + 'sub/b.txt', d + 'c.log');"))
            << err_.description;
    }
};

// Deletes by wildcard and then removes a folder that still holds a.txt, so DeleteFolder has to
// work on a folder that is not empty.
TEST_F(FileSystemTest, CopyMoveAndDelete) {
    makeFiles();
    EXPECT_TRUE(fs::exists(dir() + "sub/a.txt"));
    EXPECT_TRUE(fs::exists(dir() + "c.log"));
    ASSERT_TRUE(js("fso.DeleteFile(d + '*.log'); fso.DeleteFolder(d + 'sub');"))
        << err_.description;
    EXPECT_FALSE(fs::exists(dir() + "c.log"));
    EXPECT_FALSE(fs::exists(dir() + "sub"));
}

// A query on the files made above and its result.
struct QueryCase {
    // Forms the test name, so it is limited to letters, digits and underscores.
    const char* label;
    const char* expression;
    const char* want;
};

// Shows the script expression in failure messages in place of the struct's bytes.
void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.expression;
}

class FileSystemQuery : public FileSystemTest, public ::testing::WithParamInterface<QueryCase> {};

// The files are made anew for each row in that test's own folder, so rows cannot affect one
// another.
TEST_P(FileSystemQuery, Answers) {
    makeFiles();
    EXPECT_EQ(jsEval(GetParam().expression), GetParam().want);
}

// The size of 5 comes from the text "12345" written by makeFiles, and sub lists only a.txt because
// b.txt was moved away. For report.tar.gz the base name is cut at the last dot only, leaving
// report.tar, and the extension is gz. The path functions use paths that need not exist. A
// temporary name is random, so its row checks the pattern and not a value.
const QueryCase kQueries[] = {
    {"FileExists", "fso.FileExists(d + 'sub/a.txt')", "Boolean:True"},
    {"FileExists_after_move", "fso.FileExists(d + 'sub/b.txt')", "Boolean:False"},
    {"FolderExists", "fso.FolderExists(d + 'sub')", "Boolean:True"},
    {"Size", "fso.GetFile(d + 'c.log').Size", "Long:5"},
    {"Name", "fso.GetFile(d + 'c.log').Name", "String:c.log"},
    {"DateLastModified_is_a_date", "typeof fso.GetFile(d + 'c.log').DateLastModified",
     "String:object"},
    {"SubFolders_Count", "fso.GetFolder(d).SubFolders.Count", "Long:1"},
    {"Files_enumerated",
     "(function(){ var n = []; for (var e = new Enumerator(fso.GetFolder(d + 'sub').Files);"
     " !e.atEnd(); e.moveNext()) n.push(e.item().Name); return n.join(); })()",
     "String:a.txt"},
    {"GetFile_missing", "fso.GetFile(d + 'nope')", "err 53"},
    {"BuildPath", "fso.BuildPath('/a/', 'b.txt')", "String:/a/b.txt"},
    {"GetFileName", "fso.GetFileName('/x/y/report.tar.gz')", "String:report.tar.gz"},
    {"GetBaseName", "fso.GetBaseName('/x/y/report.tar.gz')", "String:report.tar"},
    {"GetExtensionName", "fso.GetExtensionName('/x/y/report.tar.gz')", "String:gz"},
    {"GetParentFolderName", "fso.GetParentFolderName('/x/y/report.txt')", "String:/x/y"},
    {"GetTempName", "/^rad[0-9A-F]{5}\\.tmp$/.test(fso.GetTempName())", "Boolean:True"},
};
INSTANTIATE_TEST_SUITE_P(JScript, FileSystemQuery, ::testing::ValuesIn(kQueries),
                         [](const ::testing::TestParamInfo<QueryCase>& p) {
                             return std::string(p.param.label);
                         });

// Starts real programs and checks three things: how the argument text is split, that the exit code
// comes back when the script waits, and that a program which cannot be found raises an error.
TEST_F(HostComponentsTest, ProcessesStartWithoutAShell) {
    host_.recorder = nullptr;
    js_ = makeJScriptEngine(host_);
    // The blank in the name makes it depend on correct quoting. With sh -c, the first argument
    // after the script becomes $0, which is how the script knows where to write.
    const std::string marker = dir() + "out file.txt";
    // sh receives the script and its arguments exactly as split; nothing else
    // interprets the text.
    ASSERT_TRUE(js("var p = new ActiveXObject('DEDaroz22.Process');"
                   "var code = p.Run('sh', " +
                   jsText("-c 'printf \"%s|\" \"$@\" > \"$0\"; exit 7' " + vbText(marker) +
                          " 'two words' \"a \\\"quote\\\"\" '$HOME;ls'") +
                   ", 1, true);"))
        << err_.description;
    // The exit status of the sh script, available because the last argument of Run asked it to
    // wait.
    EXPECT_EQ(jsEval("code"), "Long:7");
    // printf repeats its format for each remaining argument, so the bars show where one ends. The
    // last one arrives as plain text: $HOME is not expanded and ls is not run.
    EXPECT_EQ(readFile(marker), "two words|a \"quote\"|$HOME;ls|");

    // Reported as an error even though the script did not ask to wait.
    EXPECT_FALSE(js("p.Run('no-such-program-here', '', 1, false);"));
    EXPECT_EQ(err_.number, 53);
    EXPECT_NE(err_.description.find("no-such-program-here"), std::string::npos);
}

// A link as a script passes it and what goes to the browser ("" = refused).
struct LinkCase {
    const char* label;
    const char* in;
    // The exact text expected back, so an accepted link also shows what was changed in it.
    const char* want;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.in;
}

class WebLink : public ::testing::TestWithParam<LinkCase> {};

// Calls the static function directly, so no engine is needed and no browser is started.
TEST_P(WebLink, OnlyWebMailAndFileAddressesGoToTheBrowser) {
    EXPECT_EQ(clsWebOpener::normalizeLink(GetParam().in), GetParam().want);
}

const LinkCase kLinks[] = {
    {"https", "https://example.com/a?b=1", "https://example.com/a?b=1"},
    {"blanks_and_case", "  HTTP://Example.com  ", "HTTP://Example.com"},
    {"www_without_scheme", "www.example.com", "http://www.example.com"},
    {"mailto", "mailto:a@b.c", "mailto:a@b.c"},
    {"option_refused", "--help", ""},
    {"javascript_refused", "javascript:alert(1)", ""},
    {"no_host_refused", "http://", ""},
    {"line_break_refused", "http://x\ny", ""},
};
INSTANTIATE_TEST_SUITE_P(Internet, WebLink, ::testing::ValuesIn(kLinks),
                         [](const ::testing::TestParamInfo<LinkCase>& p) {
                             return std::string(p.param.label);
                         });

// An expression on sh (a WScript.Shell) and its result.
class ShellObject : public HostComponentsTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(ShellObject, Answers) {
    // Set in the test's own process, where both the Environment row and the expansion row look it
    // up.
    setenv("CRONSAGE_TEST_VALUE", "v1", 1);
    ASSERT_TRUE(js("var sh = new ActiveXObject('WScript.Shell');"));
    EXPECT_EQ(jsEval(GetParam().expression), GetParam().want);
}

// In the expansion row only the variable that is set is replaced: the unknown name keeps its
// percent signs, and so does the single one in 100%. The Exec result "a b10" is three values
// joined: the output "a b", then Status 1, then ExitCode 0. Popup is refused with error 70 in this
// setup.
const QueryCase kShellQueries[] = {
    {"ExpandEnvironmentStrings",
     "sh.ExpandEnvironmentStrings('%CRONSAGE_TEST_VALUE%/%NOT_SET_ANYWHERE%/100%')",
     "String:v1/%NOT_SET_ANYWHERE%/100%"},
    {"Environment", "sh.Environment('PROCESS').Item('CRONSAGE_TEST_VALUE')", "String:v1"},
    {"Exec",
     "(function(){ var x = sh.Exec('printf \"a b\"'); return x.StdOut.ReadAll() + x.Status + "
     "x.ExitCode; })()",
     "String:a b10"},
    {"Popup_needs_permission", "sh.Popup('not allowed here')", "err 70"},
    {"CurrentDirectory", "typeof sh.CurrentDirectory", "String:string"},
};
INSTANTIATE_TEST_SUITE_P(JScript, ShellObject, ::testing::ValuesIn(kShellQueries),
                         [](const ::testing::TestParamInfo<QueryCase>& p) {
                             return std::string(p.param.label);
                         });

class UnsafeComponent : public HostComponentsTest,
                        public ::testing::WithParamInterface<const char*> {};

// The refusal comes at creation, so the script gets error 429 and never holds the object.
TEST_P(UnsafeComponent, RefusedUnderTheSafeSubset) {
    // The flag is set before the engine is made again, as with the other changes to the host.
    host_.useSafeSubset = true;
    js_ = makeJScriptEngine(host_);
    EXPECT_EQ(jsEval(std::string("new ActiveXObject('") + GetParam() + "')"), "err 429");
}

const char* const kUnsafeComponents[] = {"Scripting.FileSystemObject", "WScript.Shell",
                                         "DEDaroz22.Process", "DEDaroz22.Internet",
                                         "VEVozod20.Player"};
INSTANTIATE_TEST_SUITE_P(SafeSubset, UnsafeComponent, ::testing::ValuesIn(kUnsafeComponents),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             // These names contain dots, which GoogleTest does not accept in a
                             // test name, so they pass through rowName first.
                             return rowName(p.param);
                         });

// The counterpart of the refused list: this component can still be created with the same flag set.
// The name is written in unusual case, so the lookup has to ignore case as well.
TEST_F(HostComponentsTest, TheNoticeIsSafe) {
    host_.useSafeSubset = true;
    js_ = makeJScriptEngine(host_);
    EXPECT_EQ(jsEval("typeof new ActiveXObject('devorad21.WINDOW')"), "String:object");
}

// With neither display variable set there is no window to show, and the notice has to reach the
// host's log callback instead.
TEST_F(HostComponentsTest, NoticeWithoutADisplayGoesToTheLog) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // A recorder would take the notice before the missing display came into play.
    host_.recorder = nullptr;
    js_ = makeJScriptEngine(host_);
    ASSERT_TRUE(
        js("var w = new ActiveXObject('DEVorad21.Window');"
           "with (w) { Message = 'Disk full'; Title = 'Backup'; Icon = 16; Visible = true; }"))
        << err_.description;
    // Exactly one line, although four properties were set. The ASSERT also guards the log_[0]
    // accesses that follow.
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("Backup"), std::string::npos);
    EXPECT_NE(log_[0].find("Disk full"), std::string::npos);
    // The property reads back as the script set it, even though no window was opened.
    EXPECT_EQ(jsEval("w.Visible"), "Boolean:True");
}

} // namespace
} // namespace cronsage
