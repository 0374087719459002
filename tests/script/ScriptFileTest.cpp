// Runs every language test script: tests/script/vbs/*.vbs as VBScript and
// tests/script/js/*.js as JScript, each file its own test case. The driver
// adds the folder's prelude (vbs/prelude.vbs, js/prelude.js) first; it defines
// the assertion routines the scripts call:
//
//   AssertEqual actual, expected, message   same value and same subtype
//   AssertTrue condition, message
//   AssertErr number, message               Err.Number is number; clears Err
//   Expect label, actual, expected          Describe(actual) is expected
//
// Describe(v) gives a value's subtype and text ("Long:3", "Null"), so a right
// value of the wrong subtype fails an Expect too.
//
// Failures collect in the script's global AssertLog; the driver reads it with
// Eval after the file ran. A run-time error that escapes the file fails the
// case with the engine's error.

#include "base/Utf.h"
#include "script/core/ComponentRegistry.h"
#include "script/core/VariantOps.h"
#include "tests/script/TestComponent.h"
#include "script/clsScriptControl.h"
#include "script/components/modHostComponents.h"
#include "script/core/ComponentRegistry.h"
#include "script/core/VariantOps.h"
#include "tests/script/TestComponent.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace cronsage {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrelude = "prelude";

std::vector<std::string> scriptFiles() {
    std::vector<std::string> out;
    for (const char* sub : {"vbs", "js"}) {
        fs::path dir = fs::path(CRONSAGE_SCRIPT_TEST_DIR) / sub;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            std::string ext = e.path().extension().string();
            if ((ext == ".vbs" || ext == ".js") && e.path().stem() != kPrelude)
                out.push_back(std::string(sub) + "/" + e.path().filename().string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string describeError(const ScriptErrorInfo& e) {
    return std::to_string(e.number) + " " + e.source + ": " + e.description + " (line " +
           std::to_string(e.line) + ", column " + std::to_string(e.column) + ") " + e.text;
}

class ScriptFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptFile, Passes) {
    const std::string rel = GetParam();
    const bool js = rel.size() > 3 && rel.substr(rel.size() - 3) == ".js";
    ComponentRegistry registry;
    registerStandardComponents(registry);
    test::registerTestComponents(registry);
    ScriptHost host;
    host.registry = &registry;
    clsScriptControl sc(host);
    ASSERT_TRUE(sc.SetLanguage(js ? "JScript" : "VBScript"));
    const std::string prelude =
        readFile(fs::path(CRONSAGE_SCRIPT_TEST_DIR) / (js ? "js/prelude.js" : "vbs/prelude.vbs"));
    ASSERT_FALSE(prelude.empty());
    ASSERT_TRUE(sc.AddCode(prelude)) << "prelude: " << describeError(sc.Error());
    std::string code = readFile(fs::path(CRONSAGE_SCRIPT_TEST_DIR) / rel);
    ASSERT_FALSE(code.empty()) << rel;
    ASSERT_TRUE(sc.AddCode(code)) << rel << ": " << describeError(sc.Error());
    Variant log, count;
    ASSERT_TRUE(sc.Eval("AssertLog", log)) << describeError(sc.Error());
    ASSERT_TRUE(sc.Eval("AssertCount", count)) << describeError(sc.Error());
    std::u16string text;
    toString(log, text);
    EXPECT_EQ(utf16ToUtf8(text), "") << rel;
    double n = 0;
    toDouble(count, n);
    EXPECT_GT(n, 0) << rel << " made no assertions";
}

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string n;
    for (char c : info.param)
        n += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptFile, ::testing::ValuesIn(scriptFiles()), caseName);

} // namespace
} // namespace cronsage
