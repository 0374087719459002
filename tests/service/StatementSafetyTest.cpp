// A stored value reaches the procedure exactly as stored, in both languages,
// or the run is refused: whatever the value holds (quotes, escapes, line
// breaks, characters of any plane, a call of its own), it never becomes code.
// The statement is built as the service builds it and run in the engine.
#include "base/Utf.h"
#include "script/clsScriptControl.h"
#include "script/core/VariantOps.h"
#include "service/clsOperation.h"
#include "service/modParameterList.h"
#include "tests/support/RowName.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// A stored row is turned into a statement by starting a real clsOperation whose host only records
// the call. The statement then runs in a new script control, where Take keeps its argument in got
// and adds 1 to calls, while Evil adds 100 to the same counter. A count of 1 therefore means that
// Take ran once and nothing in the value ran. The value tests send the same row a second way, as a
// procedure call with argument values, and hold both results to the same checks.
constexpr const char* kVBScriptTaker = R"(
Dim got, calls
calls = 0
Sub Take(a)
    got = a
    calls = calls + 1
End Sub
Sub Evil()
    calls = calls + 100
End Sub
)";

// The global names match those of the VBScript code, so Observe can read got and calls without
// knowing which language it loaded.
constexpr const char* kJScriptTaker = R"(
var got, calls = 0;
function Take(a) { got = a; calls++; }
function Evil() { calls += 100; }
)";

// What the service would hand the engine for one stored row: the statement
// (empty when refused) and the call with its values.
struct Built {
    std::string statement;
    std::string procedure;
    std::vector<ScriptArgument> arguments;
    // Taken over from the recorded call; CallIn expects it to be true before it passes the
    // arguments as values.
    bool asValues = false;
};

// The callbacks hold references to the local result and to the language parameter, so this relies
// on StartOperation calling back before it returns. If the operation refuses, the callback is not
// reached and the default Built comes back.
Built BuildFor(const ParameterRow& row, const std::string& language) {
    Built built;
    OperationHost host{nullptr, [&] { return ParseScriptLanguage(language); },
                       [&](std::int64_t, const OperationCall& call) {
                           // The arguments are copied into a vector owned by Built, which is still
                           // in use after the callback has ended and op is destroyed.
                           built = {call.statement,
                                    call.procedure,
                                    {call.arguments.begin(), call.arguments.end()},
                                    call.asValues};
                       },
                       nullptr, nullptr};
    clsOperation op(host);
    op.Procedure = "Take";
    // The list is written for the same language that the host reports. A mismatch makes the
    // operation refuse to run, as the last test here shows.
    op.SetArguments(BuildArgumentList({row}, language));
    op.SetEnabled(true);
    op.StartOperation();
    return built;
}

// A refusal reads as an empty string, so callers must check for that before they run the result.
std::string StatementFor(const ParameterRow& row, const std::string& language) {
    return BuildFor(row, language).statement;
}

// Holds whether the engine accepted the run, the counter afterwards and whatever got contains. The
// value stays a Variant so that a test can also check its type: a text must arrive as a string,
// not as a number that looks the same.
struct Received {
    bool ran = false;
    int calls = 0;
    Variant value;
};

// Each run gets its own control, so the counter starts at 0 and no value is left from an earlier
// run. The outcome of run is stored, not asserted, and the two globals are read even when it
// failed; the caller decides what a failure means.
Received Observe(const std::string& language, const std::function<bool(clsScriptControl&)>& run) {
    clsScriptControl sc;
    EXPECT_TRUE(sc.SetLanguage(language));
    EXPECT_TRUE(sc.AddCode(language == "VBScript" ? kVBScriptTaker : kJScriptTaker));
    Received r;
    r.ran = run(sc);
    Variant calls;
    EXPECT_TRUE(sc.Eval("calls", calls));
    double count = 0;
    toDouble(calls, count);
    r.calls = static_cast<int>(count);
    EXPECT_TRUE(sc.Eval("got", r.value));
    return r;
}

// Here the engine parses the value as part of the source text, so this is the route on which a
// wrongly escaped quote could end the literal and let the rest run.
Received RunIn(const std::string& language, const std::string& statement) {
    return Observe(language, [&](clsScriptControl& sc) { return sc.ExecuteStatement(statement); });
}

// The same row as the service runs it: the procedure called with the values.
Received CallIn(const std::string& language, const Built& built) {
    EXPECT_TRUE(built.asValues);
    return Observe(language, [&](clsScriptControl& sc) {
        return sc.CallProcedure(built.procedure, built.arguments);
    });
}

struct ValueCase {
    const char* what;
    cronsage::ParamType type;
    // A std::string, because a value may contain NUL. In the control character row the length 11
    // counts the ten written characters and the literal's own terminator, so that value ends with
    // a NUL too.
    std::string stored;
};

void PrintTo(const ValueCase& row, std::ostream* os) {
    *os << row.what;
}

// The text with Unicode separators is split into several literals because b and c are hex digits:
// written in one piece, \xA8b would be read as a single, longer escape.
const ValueCase kTexts[] = {
    {"quote and call", cronsage::ParamType::Text, "\"); Evil(); //"},
    {"VBScript quote and statement", cronsage::ParamType::Text, "\": Evil: '"},
    {"backslash before a quote", cronsage::ParamType::Text, "\\\"); Evil(); //\\"},
    {"apostrophes", cronsage::ParamType::Text, "it's ' \\' done"},
    {"line breaks of every kind", cronsage::ParamType::Text, "a\r\nb\rc\nd\r\n\r\n"},
    {"line break then code", cronsage::ParamType::Text, "x\nEvil\n'"},
    {"Unicode line separators", cronsage::ParamType::Text,
     "a\xE2\x80\xA8"
     "b\xE2\x80\xA9"
     "c"},
    {"accents and symbols", cronsage::ParamType::Text, "caf\xC3\xA9 \xE2\x82\xAC 100"},
    {"beyond the first plane", cronsage::ParamType::Text, "smile \xF0\x9F\x98\x80 ok"},
    {"control characters", cronsage::ParamType::Text, std::string("a\0b\tc\x1B[0m\x7F", 11)},
    {"JScript escapes written out", cronsage::ParamType::Text, "\\u0022 \\x22 \\n"},
    {"VBScript concatenation written out", cronsage::ParamType::Text, "\" & Evil() & \""},
    {"empty", cronsage::ParamType::Text, ""},
    {"many control characters with quotes and percent signs", cronsage::ParamType::Text,
     [] {
         // Each round adds 10 + 1 + 2 = 13 bytes, 2600 in all, and i % 32 goes through every code
         // from 0 to 31. The length 10 covers the percent sequences and the quote between them.
         std::string text;
         for (int i = 0; i < 200; ++i)
             text += std::string("%u0041\"%41", 10) + static_cast<char>(i % 32) + "\r\n";
         return text;
     }()},
    {"long text without one ASCII character", cronsage::ParamType::Text,
     [] {
         // 20000 characters of three UTF-8 bytes each: 60000 bytes stored, 20000 UTF-16 units
         // received.
         std::string text;
         for (int i = 0; i < 20000; ++i)
             text += "\xE6\x97\xA5";
         return text;
     }()},
};

// The expected number comes from strtod on the stored text: " +12 " gives 12, as leading blanks
// are skipped and reading stops at the trailing one. The last row underflows to zero, whose sign
// EXPECT_DOUBLE_EQ does not tell apart.
const ValueCase kNumbers[] = {
    {"integer", cronsage::ParamType::Number, "42"},
    {"negative fraction", cronsage::ParamType::Number, "-3.25"},
    {"leading zeros", cronsage::ParamType::Number, "007"},
    {"exponent", cronsage::ParamType::Number, "1.5e3"},
    {"fraction only", cronsage::ParamType::Number, ".5"},
    {"plus sign and blanks", cronsage::ParamType::Number, " +12 "},
    {"exponent past every engine's reach", cronsage::ParamType::Number, "-0.75e-333333333333"},
};

class StoredValue : public ::testing::TestWithParam<std::tuple<const char*, ValueCase>> {};

TEST_P(StoredValue, ArrivesExactlyAndRunsNothingElse) {
    const std::string language = std::get<0>(GetParam());
    const ValueCase& c = std::get<1>(GetParam());
    const std::string statement = StatementFor({c.type, c.stored}, language);
    ASSERT_FALSE(statement.empty()) << "refused";
    // Bytes from 0x80 up fail whether char is signed or not: as negative numbers they miss the
    // lower bound, as positive ones the upper.
    for (const char ch : statement)
        EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "the statement is plain ASCII: " << statement;
    // Both runs are finished before the body starts, since the list is built first: the statement
    // as source text, then the call with values from a second, separate build.
    for (const Received& r :
         {RunIn(language, statement), CallIn(language, BuildFor({c.type, c.stored}, language))}) {
        ASSERT_TRUE(r.ran) << statement;
        // 0 would mean that Take was not reached, 101 that Evil ran beside it.
        EXPECT_EQ(r.calls, 1) << statement;
        if (c.type == cronsage::ParamType::Text) {
            ASSERT_TRUE(r.value.isString());
            // The engine's strings are UTF-16, so the stored bytes are converted before comparing.
            // The four bytes of the character beyond the first plane become two units, a surrogate
            // pair.
            EXPECT_EQ(r.value.asString(), utf8ToUtf16(c.stored)) << statement;
        } else {
            double number = 0;
            ASSERT_FALSE(toDouble(r.value, number));
            EXPECT_DOUBLE_EQ(number, std::strtod(c.stored.c_str(), nullptr)) << statement;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, StoredValue,
                         ::testing::Combine(::testing::Values("VBScript", "JScript"),
                                            ::testing::ValuesIn(kTexts)));
INSTANTIATE_TEST_SUITE_P(Numbers, StoredValue,
                         ::testing::Combine(::testing::Values("VBScript", "JScript"),
                                            ::testing::ValuesIn(kNumbers)));

// An enumeration value written as a string literal of the language arrives
// as the text it stands for.
struct EnumTextCase {
    const char* what;
    const char* language;
    // Source text of the named language, with its own quotes and escapes; received is what that
    // literal evaluates to. The two therefore differ even in the simplest row.
    const char* stored;
    const char16_t* received;
};

void PrintTo(const EnumTextCase& row, std::ostream* os) {
    *os << row.what;
}

class EnumerationText : public ::testing::TestWithParam<EnumTextCase> {};

// Unlike a Text value, which must arrive unchanged, the stored text is itself a literal here. Both
// routes have to give its meaning, so passing it by value must not deliver the quotes as
// characters.
TEST_P(EnumerationText, ArrivesAsTheTextItStandsFor) {
    const EnumTextCase& c = GetParam();
    const std::string statement =
        StatementFor({cronsage::ParamType::EnumMember, c.stored}, c.language);
    ASSERT_FALSE(statement.empty()) << "refused";
    for (const Received& r :
         {RunIn(c.language, statement),
          CallIn(c.language, BuildFor({cronsage::ParamType::EnumMember, c.stored}, c.language))}) {
        ASSERT_TRUE(r.ran) << statement;
        EXPECT_EQ(r.calls, 1) << statement;
        ASSERT_TRUE(r.value.isString()) << statement;
        EXPECT_EQ(r.value.asString(), std::u16string(c.received)) << statement;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Literals, EnumerationText,
    ::testing::Values(
        EnumTextCase{"help example VBScript", "VBScript", "\"INFO\"", u"INFO"},
        EnumTextCase{"help example JScript", "JScript", "\"WARN\"", u"WARN"},
        EnumTextCase{"doubled quotes", "VBScript", "\"say \"\"hi\"\"\"", u"say \"hi\""},
        EnumTextCase{"apostrophes and escapes", "JScript", "'it\\'s\\t\\u00e9'", u"it's\t\u00e9"},
        EnumTextCase{"a call inside stays text", "JScript", "\"\\\"); Evil(); //\"",
                     u"\"); Evil(); //"}),
    RowNameOfWhat());

// However long a text and however many of its characters are not printable,
// the statement grows by a few bytes per character and stays a handful of
// pieces: a piece per character makes the engine's tree hundreds of bytes
// per character.
class LongText : public ::testing::TestWithParam<const char*> {};

// Two values of 100000 bytes are tried: one all NUL, the other alternating the letter a with
// control characters. In the second, odd positions take i % 32, which gives the odd codes 1 to 31,
// so no two unprintable characters are neighbors and a builder that starts a new piece at each
// change would fail.
TEST_P(LongText, StaysAFewPiecesAndAFewBytesPerCharacter) {
    const std::string language = GetParam();
    std::string mixed;
    for (int i = 0; i < 100000; ++i)
        mixed += i % 2 == 0 ? 'a' : static_cast<char>(i % 32);
    for (const std::string& value : {std::string(100000, '\0'), mixed}) {
        const std::string statement = StatementFor({cronsage::ParamType::Text, value}, language);
        ASSERT_FALSE(statement.empty());
        // For 100000 bytes the limit is 400064: four bytes per character, and 64 for the call
        // around the literal.
        EXPECT_LE(statement.size(), value.size() * 4 + 64) << language;
        // VBScript joins strings with &, and neither value contains that character, so each one
        // counted was added by the builder. Four joins make five pieces at most.
        const auto pieces = std::count(statement.begin(), statement.end(), '&');
        EXPECT_LE(pieces, 4) << language;
        for (const Received& r :
             {RunIn(language, statement),
              CallIn(language, BuildFor({cronsage::ParamType::Text, value}, language))}) {
            ASSERT_TRUE(r.ran);
            EXPECT_EQ(r.value.asString(), utf8ToUtf16(value));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LongText, ::testing::Values("VBScript", "JScript"));

// The reproducer: an overlong quote in a stored text. Refused by the service;
// and the engine, given the bytes directly, reads them as U+FFFD, never as the
// quote that would end the literal.
class OverlongQuote : public ::testing::TestWithParam<const char*> {};

// C0 A2 encodes the quote, 0x22, in two bytes where one is enough, which UTF-8 forbids. The first
// check covers the refusal, the rest how the engine itself decodes the pair.
TEST_P(OverlongQuote, NeitherEndsTheLiteralNorRuns) {
    const std::string language = GetParam();
    const std::string stored = "\xC0\xA2); Evil(); //";
    EXPECT_EQ(StatementFor({cronsage::ParamType::Text, stored}, language), "");

    // Written by hand, since the service gives no statement for this value. If the pair were read
    // as a quote, Take would get an empty string, Evil would run as the next statement, the rest
    // would be a comment and the count would be 101.
    const std::string raw =
        language == "JScript" ? "Take(\"\xC0\xA2); Evil(); //\");" : "Take \"\xC0\xA2: Evil: '\"";
    const Received r = RunIn(language, raw);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.calls, 1);
    ASSERT_TRUE(r.value.isString());
    // Each of the two bad bytes is replaced on its own, hence two replacement characters, not one
    // for the pair.
    EXPECT_EQ(r.value.asString().substr(0, 2), u"\uFFFD\uFFFD");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, OverlongQuote, ::testing::Values("VBScript", "JScript"));

// Covers the two refusals that do not depend on how a value is escaped: a procedure name that is
// more than a name, and arguments prepared for another language. Both outcomes are collected, so
// the test can show that a refusal is reported with its reason and that no statement is handed on.
TEST(StatementSafety, ProcedureNameAndLanguageSwitchAreChecked) {
    std::vector<std::string> ran;
    std::vector<std::string> refused;
    std::string language = "JScript";
    OperationHost host{
        nullptr, [&] { return ParseScriptLanguage(language); },
        [&](std::int64_t, const OperationCall& call) { ran.push_back(call.statement); }, nullptr,
        [&](const std::string& op, const std::string& why) { refused.push_back(op + ": " + why); }};
    clsOperation op(host);
    op.OperationID = 9;
    op.Name = "nightly";
    op.SetEnabled(true);

    // Placed in front of an argument list, this name would make two JScript statements, Evil() and
    // then Take.
    op.Procedure = "Evil();Take";
    op.SetArguments(BuildArgumentList({}, language));
    op.StartOperation();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("operation 9 \"nightly\""), std::string::npos) << refused[0];
    EXPECT_NE(refused[0].find("\"Evil();Take\""), std::string::npos) << refused[0];

    // Written for VBScript, run as JScript: refused until reloaded.
    op.Procedure = "Take";
    // VBScript doubles a quote and gives the backslash no meaning, so this value could be written
    // "\""; Evil(); //". Read as JScript, \" is an escaped quote, the next quote ends the string
    // and Evil runs. The host still reports JScript, so the operation has to notice the
    // difference.
    op.SetArguments(
        BuildArgumentList({{cronsage::ParamType::Text, "\\\"; Evil(); //"}}, "VBScript"));
    op.StartOperation();
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_NE(refused[1].find("written for VBScript"), std::string::npos) << refused[1];
    // Checked last, so it covers both attempts.
    EXPECT_TRUE(ran.empty());
}

} // namespace
} // namespace cronsage
