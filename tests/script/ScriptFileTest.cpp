// Runs every language test script: tests/script/vbs/*.vbs as VBScript and
// tests/script/js/*.js as JScript, each file its own test case. The host adds
// a small prelude first that defines the assertion routines the scripts call:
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

constexpr const char* kVbsPrelude = R"vbs(
Dim AssertLog, AssertCount
AssertLog = ""
AssertCount = 0
Function AssertDescribe(v)
    If IsArray(v) Then
        AssertDescribe = TypeName(v) & "(" & UBound(v) & ")"
    ElseIf IsObject(v) Then
        AssertDescribe = "object " & TypeName(v)
    ElseIf IsNull(v) Then
        AssertDescribe = "Null"
    Else
        AssertDescribe = TypeName(v) & " " & CStr(v)
    End If
End Function
Sub AssertFail(message, detail)
    AssertLog = AssertLog & message & ": " & detail & vbLf
End Sub
Sub AssertEqual(actual, expected, message)
    Dim same, i
    AssertCount = AssertCount + 1
    If IsObject(actual) Or IsObject(expected) Then
        same = False
        If IsObject(actual) And IsObject(expected) Then same = actual Is expected
    ElseIf IsNull(actual) Or IsNull(expected) Then
        same = IsNull(actual) And IsNull(expected)
    ElseIf IsArray(actual) Or IsArray(expected) Then
        same = IsArray(actual) And IsArray(expected)
        If same Then same = UBound(actual) = UBound(expected) And LBound(actual) = LBound(expected)
        If same Then
            For i = LBound(actual) To UBound(actual)
                If TypeName(actual(i)) <> TypeName(expected(i)) Then
                    same = False
                ElseIf actual(i) <> expected(i) Then
                    same = False
                End If
            Next
        End If
    Else
        same = TypeName(actual) = TypeName(expected)
        If same Then same = (actual = expected)
    End If
    If Not same Then AssertFail message, "expected " & AssertDescribe(expected) & ", got " & AssertDescribe(actual)
End Sub
Function Describe(v)
    If IsArray(v) Then
        Describe = TypeName(v) & ":[" & Join(v, "|") & "]"
    ElseIf IsObject(v) Then
        Describe = "object " & TypeName(v)
    ElseIf IsNull(v) Then
        Describe = "Null"
    ElseIf IsEmpty(v) Then
        Describe = "Empty"
    Else
        Describe = TypeName(v) & ":" & CStr(v)
    End If
End Function
Sub Expect(label, actual, expected)
    AssertEqual Describe(actual), expected, label
End Sub
Sub AssertTrue(condition, message)
    AssertCount = AssertCount + 1
    If Not condition Then AssertFail message, "not true"
End Sub
Sub AssertErr(number, message)
    AssertCount = AssertCount + 1
    If Err.Number <> number Then AssertFail message, "expected error " & number & ", got " & Err.Number & " " & Err.Description
    Err.Clear
End Sub
)vbs";

constexpr const char* kJsPrelude = R"js(
var AssertLog = "";
var AssertCount = 0;
function AssertEqual(actual, expected, message) {
    AssertCount++;
    if (actual !== expected && !(actual !== actual && expected !== expected))
        AssertLog += message + ": expected " + String(expected) + " (" + typeof expected + "), got " +
                     String(actual) + " (" + typeof actual + ")\n";
}
function AssertTrue(condition, message) {
    AssertCount++;
    if (!condition) AssertLog += message + ": not true\n";
}
)js";

std::vector<std::string> scriptFiles() {
    std::vector<std::string> out;
    for (const char* sub : {"vbs", "js"}) {
        fs::path dir = fs::path(CRONSAGE_SCRIPT_TEST_DIR) / sub;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            std::string ext = e.path().extension().string();
            if (ext == ".vbs" || ext == ".js")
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
    ASSERT_TRUE(sc.AddCode(js ? kJsPrelude : kVbsPrelude)) << describeError(sc.Error());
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
