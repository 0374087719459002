// The default VBScript script loads through AddCode and every function runs,
// with a recording double standing in for the four components it creates.
// (The JScript text's binding needs component member tables; the JScript
// suite covers it.)

#include "base/Utf.h"
#include "script/clsScriptControl.h"
#include "script/core/ComponentRegistry.h"
#include "script/core/VariantOps.h"
#include "shared/modDefaultScripts.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// Accepts any member: property puts and method calls are written to a log.
class RecordingComponent final : public Dispatch {
public:
    // The log is kept by reference and must outlive the component; the components of one test
    // write to the same log, which preserves the order of calls across them.
    RecordingComponent(std::u16string progId, std::vector<std::string>& log)
        : progId_(std::move(progId)), log_(log) {}

    // Hands out ids as 1-based positions in names_, adding a name when it is first seen. A later
    // spelling in other case gets the same id, and the log shows the first spelling.
    DispId getIdOfName(std::u16string_view name) override {
        for (size_t i = 0; i < names_.size(); ++i)
            if (equalsNoCase(names_[i], name)) return static_cast<DispId>(i + 1);
        names_.emplace_back(name);
        return static_cast<DispId>(names_.size());
    }

    ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                       Variant& result) override {
        // Ids that getIdOfName has not handed out are refused; this also keeps the id - 1 index
        // below within names_.
        if (id < 1 || static_cast<size_t>(id) > names_.size())
            return ScriptError(autoErr::kNoSuchMember);
        // Property puts read "set" and all other kinds "call". Arguments follow in text form, each
        // after a space, as in "DEDaroz22.Process call Run ls -l 1 False".
        std::string line = utf16ToUtf8(progId_) +
                           (kind == InvokeKind::PropertyPut ? " set " : " call ") +
                           utf16ToUtf8(names_[static_cast<size_t>(id - 1)]);
        for (auto& a : args) {
            std::u16string t;
            toString(a, t);
            line += " " + utf16ToUtf8(t);
        }
        log_.push_back(line);
        // A script that uses the return value sees Empty.
        result = Variant();
        return {};
    }

    std::u16string typeName() const override { return u"Recording"; }

private:
    std::u16string progId_;
    std::vector<std::string>& log_;
    // Names are appended and never removed, so an id stays valid for the component's lifetime.
    std::vector<std::u16string> names_;
};

// One statement to run and the log lines it must produce, in order.
struct Case {
    const char* language;
    const char* statement;
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// it makes a failing parameter readable.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.language << ": " << c.statement;
}

// The procedure the statement calls.
std::string procedureName(const ::testing::TestParamInfo<Case>& info) {
    // Cuts at the first space, so the first case is named "Popup_Window". GoogleTest needs unique
    // names within a suite, so a second case calling the same procedure would clash.
    std::string s = info.param.statement;
    return s.substr(0, s.find(' '));
}

class DefaultScripts : public ::testing::TestWithParam<Case> {};

TEST_P(DefaultScripts, FunctionRunsAgainstTheComponents) {
    const Case& c = GetParam();
    // Declared before the registry, host and control, so it is destroyed after them.
    std::vector<std::string> log;
    ComponentRegistry registry;
    for (const char16_t* id :
         {u"DEVorad21.Window", u"VEVozod20.Player", u"DEDaroz22.Process", u"DEDaroz22.Internet"}) {
        // An owned copy for the factory to capture by value, since the factory runs after this
        // loop, when a script creates the component.
        std::u16string progId = id;
        registry.add(
            progId,
            [progId, &log](const ScriptHost&) {
                return Ref<Dispatch>(new RecordingComponent(progId, log));
            },
            true);
    }
    ScriptHost host;
    host.registry = &registry;
    clsScriptControl sc(host);
    ASSERT_TRUE(sc.SetLanguage(c.language));
    // Wrapping the language in std::string compares the characters rather than two pointers.
    const std::string_view code =
        std::string(c.language) == "VBScript" ? DefaultVBScript() : DefaultJScript();
    ASSERT_TRUE(sc.AddCode(code)) << sc.Error().number << " " << sc.Error().description << " line "
                                  << sc.Error().line;
    // The procedures must already be loaded by AddCode, as the statement calls one of them.
    ASSERT_TRUE(sc.ExecuteStatement(c.statement))
        << sc.Error().number << " " << sc.Error().description;
    // Compares whole vectors, so a missing, extra or reordered call fails the test.
    EXPECT_EQ(log, c.expected);
}

const std::vector<std::string> kPopup = {
    "DEVorad21.Window set Message hello", "DEVorad21.Window set Icon 64",
    "DEVorad21.Window set Title T", "DEVorad21.Window set Visible True"};
const std::vector<std::string> kSound = {
    "VEVozod20.Player set FileName a.wav", "VEVozod20.Player set LoopEnabled True",
    "VEVozod20.Player set LoopTimes 2", "VEVozod20.Player call PlaySound"};

// Takes the first list by value, so kPopup itself is not changed by the insertion.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The expected lines also pin what the script does with its parameters: the popup's third
// argument, 64, is logged as Icon before the title, and Run_Program gets three arguments but
// passes a fourth, False, of its own. With sound, the popup lines must come before the player
// lines.
INSTANTIATE_TEST_SUITE_P(
    VBScript, DefaultScripts,
    ::testing::Values(Case{"VBScript", "Popup_Window \"hello\", \"T\", 64", kPopup},
                      Case{"VBScript",
                           "Popup_Window_with_Sound \"hello\", \"T\", 64, \"a.wav\", True, 2",
                           concat(kPopup, kSound)},
                      Case{"VBScript",
                           "Run_Program \"ls\", \"-l\", 1",
                           {"DEDaroz22.Process call Run ls -l 1 False"}},
                      Case{"VBScript", "Play_Sound \"a.wav\", True, 2", kSound},
                      Case{"VBScript",
                           "Open_Website \"http://example.org\"",
                           {"DEDaroz22.Internet call OpenWebsite http://example.org"}}),
    procedureName);

} // namespace
} // namespace cronsage
