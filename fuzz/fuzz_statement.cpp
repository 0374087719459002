// The service's statement builder and literal escaping in both languages on
// arbitrary stored values. The first byte picks the language and the type of
// the parameter (text, number, enumeration); the rest is the stored value.
// The property: whatever the bytes, either the run is refused, or the
// procedure is called exactly once and receives exactly the stored value
// (a text as its characters, a number as its value), and nothing else runs.

#include "base/Utf.h"
#include "base/modText.h"
#include "script/clsScriptControl.h"
#include "script/core/VariantOps.h"
#include "service/modParameterList.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace cronsage;

constexpr const char* kVBScriptTaker = "Dim got, calls, others\n"
                                       "Sub Take(a)\n  got = a\n  calls = calls + 1\nEnd Sub\n"
                                       "Sub Evil()\n  others = others + 1\nEnd Sub\n";
constexpr const char* kJScriptTaker = "var got, calls = 0, others = 0;\n"
                                      "function Take(a) { got = a; calls++; }\n"
                                      "function Evil() { others++; }\n";

// The property does not hold: say which part and stop.
[[noreturn]] void Fail(const char* what, const std::string& statement) {
    std::fprintf(stderr, "fuzz_statement: %s: %s\n", what, statement.c_str());
    std::abort();
}

clsScriptControl& Engine(bool vbscript) {
    static clsScriptControl* engines[2] = {};
    clsScriptControl*& sc = engines[vbscript ? 1 : 0];
    if (!sc) {
        sc = new clsScriptControl;
        sc->SetLanguage(vbscript ? "VBScript" : "JScript");
        sc->SetTimeLimit(std::chrono::seconds(2));
        if (!sc->AddCode(vbscript ? kVBScriptTaker : kJScriptTaker))
            Fail("the taker does not load", sc->Error().description);
    }
    return *sc;
}

double NumberOf(const Variant& v) {
    double d = 0;
    if (toDouble(v, d)) Fail("not a number", "");
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool vbscript = (data[0] & 1) != 0;
    const ParamType type = (data[0] >> 1) % 3 == 0   ? ParamType::Text
                           : (data[0] >> 1) % 3 == 1 ? ParamType::Number
                                                     : ParamType::EnumMember;
    const std::string value(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string language = vbscript ? "VBScript" : "JScript";

    const ArgumentList list = BuildArgumentList({{type, value}}, language);
    if (!list.problem.empty()) return 0; // refused: nothing runs
    if (list.text.empty()) Fail("neither refused nor passed", value);
    for (char c : list.text)
        if (c < 0x20 || c > 0x7E) Fail("a literal that is not plain ASCII", list.text);

    clsScriptControl& sc = Engine(vbscript);
    if (!sc.ExecuteStatement(vbscript ? "got = Empty : calls = 0 : others = 0"
                                      : "got = undefined; calls = 0; others = 0;"))
        Fail("cannot reset", sc.Error().description);
    const std::string statement = vbscript ? "Take " + list.text : "Take(" + list.text + ");";
    const bool ran = sc.ExecuteStatement(statement);
    const int errorNumber = sc.Error().number;
    sc.ClearError();
    Variant calls, got, others;
    if (!sc.Eval("calls", calls) || !sc.Eval("got", got) || !sc.Eval("others", others))
        Fail("cannot read back", statement);
    const double count = NumberOf(calls);
    if (count != (ran ? 1 : 0)) Fail("not called exactly once", statement);
    // An enumeration identifier names whatever the script gives it, a
    // procedure included (in VBScript naming one calls it): no more than the
    // operation's own procedure name can do. Any other value runs nothing.
    // A string literal is written again as a checked text, so it runs nothing.
    const std::string_view trimmed = Trimmed(value, " \t\r\n");
    const bool enumString = type == ParamType::EnumMember && !trimmed.empty() &&
                            (trimmed[0] == '"' || trimmed[0] == '\'');
    const bool enumIdentifier =
        type == ParamType::EnumMember && !enumString && !NumberLiteral(value);
    if (!enumIdentifier && NumberOf(others) != 0) Fail("something else ran", statement);

    if (type == ParamType::Text) {
        if (!ran || !got.isString() || got.asString() != utf8ToUtf16(value))
            Fail("the text did not arrive as stored", statement);
    } else if (enumString) {
        if (!ran || !got.isString()) Fail("the enumeration text did not arrive", statement);
    } else if (auto number = NumberLiteral(value)) {
        // A number past the range of a double may fail in VBScript.
        if (!ran) {
            if (!vbscript || !std::isinf(std::strtod(number->c_str(), nullptr)))
                Fail(("a number did not run, error " + std::to_string(errorNumber)).c_str(),
                     statement);
            return 0;
        }
        const double expected = std::strtod(number->c_str(), nullptr);
        const double received = NumberOf(got);
        if (std::isinf(expected)
                ? received != expected
                : std::fabs(received - expected) > 1e-12 * std::fmax(1.0, std::fabs(expected)))
            Fail("the number did not arrive as stored", statement);
    }
    // An enumeration identifier names whatever the script gives it: only the
    // single call is checked.
    return 0;
}
