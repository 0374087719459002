// The built-in functions called directly, as the interpreter calls them. A
// case the language test scripts (tests/script/vbs) already make with the same
// arguments lives there only.
#include "script/components/clsDictionary.h"
#include "script/core/ComponentRegistry.h"
#include "script/vbscript/VBScriptBuiltins.h"
#include "tests/script/RowNames.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/script/TestComponent.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace cronsage {
namespace {

using namespace cronsage::test;

// Looks up VBScript built-ins by name, calls them with ready-made Variants and compares the
// outcome as text, such as "Long:3" or "err 5". The fixture supplies a component registry, a host
// and a runtime state with a fixed clock, and call() joins them into one step. Single tests cover
// behaviour that needs several calls or a changed host; tables of rows cover the rest through one
// parameterised test. State lasts from call to call within a test, which the random number test
// relies on, and starts anew for the next test.
class BuiltinsTest : public ::testing::Test {
protected:
    BuiltinsTest() {
        registry.add(
            u"Scripting.Dictionary", [](const ScriptHost&) { return createDictionary(); }, true);
        registerTestComponents(registry);
        // The host keeps only a pointer, so registry is declared before host and is destroyed
        // after it.
        host.registry = &registry;
        // 12/15/2026 1:05:09.25 PM
        state.clock = [] {
            double day;
            makeDate(2026, 12, 15, day);
            // A date counts days, with the time as a fraction of a day. The seconds here are 46800
            // + 300 + 9.25 = 47109.25, the number the Timer row expects.
            return day + (13 * 3600 + 5 * 60 + 9.25) / 86400.0;
        };
    }

    // Checks the argument count itself, because fn is called directly with nothing in between to
    // do so. The two plain texts for a bad name or count match no expected value, so a mistake in
    // a row shows up as a readable failure. Taking args by value gives the built-in its own vector
    // and leaves the caller's row as it was.
    std::string call(const char* name, std::vector<Variant> args) {
        const BuiltinInfo* info = findBuiltin(utf8ToUtf16(name));
        if (!info) return "no such built-in";
        // kAnyArgCount marks a built-in without an upper limit; the lower limit still applies to
        // it.
        if (args.size() < info->minArgs ||
            (info->maxArgs != kAnyArgCount && args.size() > info->maxArgs))
            return "wrong count";
        BuiltinContext ctx{host, state};
        Variant result;
        ScriptError e = info->fn(ctx, args, result);
        return describe(e, result);
    }

    ComponentRegistry registry;
    ScriptHost host;
    RuntimeState state;
};

TEST_F(BuiltinsTest, TextsThatWouldExhaustMemoryFailWithError7) {
    // Replacing each of the 20000 letters with 10000 others would give 200,000,000 characters. The
    // built-in has to refuse with error 7 instead of trying to build that text.
    const Variant many = Variant::string(std::u16string(20000, u'a'));
    const Variant long_ = Variant::string(std::u16string(10000, u'b'));
    EXPECT_EQ(call("Replace", {many, S("a"), long_}), "err 7");
    Variant r;
    // The limit must not hit ordinary lengths: joining gives 20000 characters and appending to
    // that gives 30000, both without an error.
    EXPECT_EQ(opConcat(long_, long_, r).number, 0);
    EXPECT_EQ(appendConcat(r, long_).number, 0);
}

TEST_F(BuiltinsTest, InspectionOfObjectsAndArrays) {
    // The temporary returned by createDictionary lives until the whole expression ends, so the raw
    // pointer stays valid during the call.
    EXPECT_EQ(call("TypeName", {Variant::object(createDictionary().get())}), "String:Dictionary");
    EXPECT_EQ(call("VarType", {Variant::object(createDictionary().get())}), "Integer:9");
    Ref<Dispatch> named(new TestComponent());
    Variant name = S("x"), ignored;
    // Gives the component the string x as its default value. VarType then answers 8, the string
    // type, where the dictionary above answered 9 for an object.
    named->invoke(kDispIdValue, InvokeKind::PropertyPut, {&name, 1}, ignored);
    // VarType of an object with a default member is its default member's.
    EXPECT_EQ(call("VarType", {Variant::object(named.get())}), "Integer:8");
    Variant arr;
    BuiltinContext ctx{host, state};
    // Called without arguments, Array still gives an array. It is fetched through fn because the
    // following calls need the Variant itself, not its description.
    findBuiltin(u"Array")->fn(ctx, {}, arr);
    // 8204 is the array flag 8192 plus 12, the type number of a Variant element.
    EXPECT_EQ(call("VarType", {arr}), "Integer:8204");
    EXPECT_EQ(call("TypeName", {arr}), "String:Variant()");
    EXPECT_EQ(call("IsArray", {arr}), "Boolean:True");
}

TEST_F(BuiltinsTest, RndIsRepeatableAfterNegativeSeed) {
    // Returns five texts: the number drawn with the negative seed at index 0, three plain draws at
    // 1 to 3, and Rnd(0) at 4.
    auto sequence = [&] {
        std::vector<std::string> out{call("Rnd", {I(-1)})};
        for (int i = 0; i < 3; ++i)
            out.push_back(call("Rnd", {}));
        out.push_back(call("Rnd", {I(0)}));
        return out;
    };
    const auto first = sequence();
    // The second run starts from a state the first has already moved on, so equality shows that
    // the negative argument resets it completely.
    EXPECT_EQ(first, sequence());
    EXPECT_EQ(first[3], first[4]); // Rnd(0) repeats the last number
    // The range is half open: 0 may be drawn, 1 may not. The built-in is called directly to
    // compare the Single itself and not its rounded text.
    for (int i = 0; i < 50; ++i) {
        Variant r;
        BuiltinContext ctx{host, state};
        findBuiltin(u"Rnd")->fn(ctx, {}, r);
        ASSERT_GE(r.asSingle(), 0.0f);
        ASSERT_LT(r.asSingle(), 1.0f);
    }
    Variant seed = I(5);
    randomize(state, &seed);
    // This draw moves the state on between the two randomize calls, so the same seed 5 meets a
    // different state the second time.
    const std::string a = call("Rnd", {});
    randomize(state, &seed);
    EXPECT_NE(call("Rnd", {}), a); // Randomize reseeds from the current state, not from scratch
}

TEST_F(BuiltinsTest, BoundsOfAnArrayWithLowerBounds) {
    // Built in C++ because a VBScript Dim cannot give a lower bound other than 0. Dimensions count
    // from 1, so asking for dimension 2 picks the pair {1, 4}.
    auto grid = std::make_unique<SafeArray>(std::vector<SafeArray::Bound>{{0, 2}, {1, 4}});
    Variant g = Variant::array(std::move(grid));
    EXPECT_EQ(call("LBound", {g, I(2)}), "Long:1");
    EXPECT_EQ(call("UBound", {g, I(2)}), "Long:4");
}

TEST_F(BuiltinsTest, HostFunctionsNeedPermission) {
    // The host starts with allowUI off, so both calls end with error 70 before a callback is even
    // set.
    EXPECT_EQ(call("MsgBox", {S("hi")}), "err 70");
    EXPECT_EQ(call("InputBox", {S("name?")}), "err 70");
    std::vector<std::u16string> shown;
    host.allowUI = true;
    // Records each call as text, title and flags, and answers 6. That the built-in returns
    // Integer:6 shows the host's answer is passed through unchanged.
    host.messageBox = [&](const std::u16string& text, const std::u16string& title, int flags) {
        shown.push_back(text + u"|" + title + u"|" + utf8ToUtf16(std::to_string(flags)));
        return 6;
    };
    // The text comes in holding the default answer and goes out as the result, so "Al" turns into
    // "Al!".
    host.inputBox = [](const std::u16string&, const std::u16string&, std::u16string& text) {
        text += u"!";
        return true;
    };
    // The flags are passed on as one number, 4 + 32 = 36.
    EXPECT_EQ(call("MsgBox", {S("hi"), I(4 + 32), S("Ask")}), "Integer:6");
    // The number 5 is shown as text, and a left-out second argument reaches the host as flags 0.
    EXPECT_EQ(call("MsgBox", {I(5), missingArg(), S("T")}), "Integer:6");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(utf16ToUtf8(shown[0]), "hi|Ask|36");
    EXPECT_EQ(utf16ToUtf8(shown[1]), "5|T|0");
    EXPECT_EQ(call("InputBox", {S("name?"), S("t"), S("Al")}), "String:Al!");
    // Fails even though allowUI is now on.
    EXPECT_EQ(call("LoadPicture", {S("x.bmp")}), "err 481");
}

TEST_F(BuiltinsTest, CreateObjectGoesThroughTheRegistry) {
    EXPECT_EQ(call("TypeName", {Variant()}), "String:Empty");
    BuiltinContext ctx{host, state};
    // Registered as Scripting.Dictionary; the upper-case spelling shows that the lookup ignores
    // case.
    std::vector<Variant> args{S("SCRIPTING.DICTIONARY")};
    Variant obj;
    ASSERT_FALSE(findBuiltin(u"CreateObject")->fn(ctx, args, obj));
    ASSERT_TRUE(obj.isObject());
    EXPECT_EQ(utf16ToUtf8(obj.asObject()->typeName()), "Dictionary");
    EXPECT_EQ(call("CreateObject", {S("No.Such")}), "err 429");
    // A class name as the second argument yields the component, while a file path alone fails in
    // the next check.
    EXPECT_EQ(call("GetObject", {S(""), S("Cronsage.Test")}), "TestComponent:");
    EXPECT_EQ(call("GetObject", {S("c:\\x.doc")}), "err 429");
    // Stays on for the rest of the test. A component left out of the subset gives the same error
    // 429 as an unknown name, while Cronsage.Test can still be created below.
    host.useSafeSubset = true;
    EXPECT_EQ(call("CreateObject", {S("Cronsage.UnsafeTest")}), "err 429");
    // Taken as a baseline, since other instances may be alive; only the change is compared.
    const int before = TestComponent::liveInstances();
    {
        // The inner block ends the life of o and a before the last check. If CreateObject kept a
        // reference too many, the count would stay at before + 1.
        std::vector<Variant> a{S("Cronsage.Test")};
        Variant o;
        ASSERT_FALSE(findBuiltin(u"CreateObject")->fn(ctx, a, o));
        EXPECT_EQ(TestComponent::liveInstances(), before + 1);
    }
    EXPECT_EQ(TestComponent::liveInstances(), before);
}

// One call of a built-in and what it gives ("err N" for an error).
struct BuiltinCase {
    const char* name;
    std::vector<Variant> args;
    // Type name, colon and value as describe writes them; Null is written without a colon.
    const char* expected;
};

// Joins the described arguments with commas, so {S("abc"), I(9)} becomes "String:abc, Integer:9".
// The default ScriptError passed to describe means no error, which makes it print the value.
std::string argsText(const BuiltinCase& c) {
    std::string out;
    for (const Variant& a : c.args)
        out += (out.empty() ? "" : ", ") + describe({}, a);
    return out;
}

// GoogleTest finds this through the namespace of BuiltinCase, so it must stay beside the struct.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const BuiltinCase& c, std::ostream* os) {
    *os << c.name << "(" << argsText(c) << ")";
}

// "Left_abc_2": the name and the arguments' texts.
std::string label(const BuiltinCase& c) {
    std::string out = c.name;
    for (const Variant& a : c.args) {
        std::string d = describe({}, a);
        // Cuts the type name at the first colon: "String:abc" adds "_abc", and a time keeps its
        // own colons. For "Null" find gives npos, and npos + 1 wraps to 0, so the whole word is
        // kept.
        out += "_" + d.substr(d.find(':') + 1);
    }
    return out;
}

// Adds a row parameter to the fixture. Each row runs as a test of its own with a new host and
// state, so the order of rows does not matter.
class BuiltinCall : public BuiltinsTest, public ::testing::WithParamInterface<BuiltinCase> {};

TEST_P(BuiltinCall, Returns) {
    const BuiltinCase& c = GetParam();
    EXPECT_EQ(call(c.name, c.args), c.expected);
}

// The three fruits the array functions work on.
Variant fruits() {
    return makeArray({S("apple"), S("Banana"), S("cherry")});
}

// Positions count from 1. InStr from 2 in "abcabc" skips the first a and finds the one at 4;
// InStrRev from 3 in "a/b/c" looks backwards and finds the slash at 2. The B forms count bytes,
// two per character, so b in "abc" starts at byte 3. Null passes through most rows here as Null,
// but Replace refuses it with error 94. The \x sequences are UTF-8: E2 82 AC is the euro sign,
// code 8364. Space and String refuse 1 << 28, or 268,435,456, characters with error 7.
const BuiltinCase kStrings[] = {
    {"Len", {I(123)}, "Long:3"},
    {"LenB", {S("abc")}, "Long:6"},
    {"Left", {S("abc"), I(9)}, "String:abc"},
    {"Mid", {S("abc"), I(5)}, "String:"},
    {"Mid", {N(), I(1)}, "Null"},
    {"UCase", {N()}, "Null"},
    {"Trim", {S("  a b  ")}, "String:a b"},
    {"LTrim", {S("  a ")}, "String:a "},
    {"RTrim", {S("  a ")}, "String:  a"},
    {"InStr", {S("abc"), S("c")}, "Long:3"},
    {"InStr", {I(2), S("abcabc"), S("a")}, "Long:4"},
    {"InStr", {I(1), S("ABC"), S("b"), I(0)}, "Long:0"},
    {"InStr", {S("abc"), S("")}, "Long:1"},
    {"InStr", {S(""), S("a")}, "Long:0"},
    {"InStr", {S("abc"), N()}, "Null"},
    {"InStr", {I(0), S("abc"), S("a")}, "err 5"},
    {"InStrRev", {S("a/b/c"), S("/"), I(3)}, "Long:2"},
    {"InStrRev", {S("aXa"), S("x"), I(-1), I(1)}, "Long:2"},
    {"InStrB", {S("abc"), S("b")}, "Long:3"},
    {"Replace", {S("aXbXc"), S("x"), S("-"), I(1), I(-1), I(1)}, "String:a-b-c"},
    {"Replace", {S("aXbXc"), S("x"), S("-")}, "String:aXbXc"},
    {"Replace", {N(), S("a"), S("b")}, "err 94"},
    {"Space", {I(3)}, "String:   "},
    {"Space", {L(1 << 28)}, "err 7"},
    {"String", {L(1 << 28), S("x")}, "err 7"},
    {"String", {I(3), S("xy")}, "String:xxx"},
    {"String", {I(2), I(65)}, "String:AA"},
    {"StrComp", {S("a"), S("A"), I(1)}, "Integer:0"},
    {"StrComp", {S("a"), N()}, "Null"},
    {"AscW", {S("\xE2\x82\xAC")}, "Integer:8364"},
    {"Chr", {I(65)}, "String:A"},
    {"Chr", {I(256)}, "err 5"},
    {"Chr", {I(128)}, "String:\xE2\x82\xAC"}, // the US code page's euro sign
    {"Asc", {S("\xE2\x82\xAC")}, "Integer:128"},
    {"Asc", {S("\xC3\xA9")}, "Integer:233"},
    {"Asc", {S("\xCE\xA9")}, "Integer:63"}, // not in the code page
    {"ChrW", {I(8364)}, "String:\xE2\x82\xAC"},
    {"Escape", {S("a b&\xC3\xBC\xE2\x82\xAC+")}, "String:a%20b%26%FC%u20AC+"},
    {"Unescape", {S("a%20b%26%FC%u20AC+%zz")}, "String:a b&\xC3\xBC\xE2\x82\xAC+%zz"},
};
// The prefix must differ between the tables, because they all instantiate the same BuiltinCall
// suite.
INSTANTIATE_TEST_SUITE_P(Strings, BuiltinCall, ::testing::ValuesIn(kStrings),
                         rowNames(kStrings, label));

// CByte holds 0 to 255, so 256 overflows with error 6. IsNumeric accepts Empty but not Null, and
// "1e" fails because its exponent has no digits. Variant::object(nullptr) stands for Nothing,
// which still counts as an object.
const BuiltinCase kConversionsAndInspection[] = {
    {"CBool", {S("False")}, "Boolean:False"},
    {"CDate", {S("12/15/2026")}, "Date:12/15/2026"},
    {"CByte", {I(256)}, "err 6"},
    {"CCur", {S("1.5")}, "Currency:1.5"},
    {"CSng", {D(0.1)}, "Single:0.1"},
    {"CDbl", {N()}, "err 94"},
    {"IsNumeric", {S("1e")}, "Boolean:False"},
    {"IsNumeric", {E()}, "Boolean:True"},
    {"IsNumeric", {N()}, "Boolean:False"},
    {"IsDate", {S("hello")}, "Boolean:False"},
    {"IsEmpty", {E()}, "Boolean:True"},
    {"IsNull", {N()}, "Boolean:True"},
    {"IsArray", {S("a")}, "Boolean:False"},
    {"IsObject", {Variant::object(nullptr)}, "Boolean:True"},
    {"TypeName", {D(1)}, "String:Double"},
    {"TypeName", {Variant::object(nullptr)}, "String:Nothing"},
    {"TypeName", {C(1)}, "String:Currency"},
    {"VarType", {S("a")}, "Integer:8"},
    {"VarType", {N()}, "Integer:1"},
};
INSTANTIATE_TEST_SUITE_P(ConversionsAndInspection, BuiltinCall,
                         ::testing::ValuesIn(kConversionsAndInspection),
                         rowNames(kConversionsAndInspection, label));

// Abs(-32768) widens to Long, since an Integer ends at 32767. Fix cuts towards zero and Int goes
// down, so -2.5 gives -2 and -3. Round takes halves to the even neighbour: -2.5 gives -2, and
// 0.125, exact in binary, gives 0.12. RGB caps 300 at 255, giving 255 + 255 * 65536 = 16711935,
// but refuses a negative part.
const BuiltinCase kMath[] = {
    {"Abs", {I(-32768)}, "Long:32768"},
    {"Abs", {D(-1.5)}, "Double:1.5"},
    {"Abs", {N()}, "Null"},
    {"Abs", {S("-2")}, "Double:2"},
    {"Fix", {D(-2.5)}, "Double:-2"},
    {"Int", {D(-2.5)}, "Double:-3"},
    {"Int", {I(7)}, "Integer:7"},
    {"Sgn", {D(-0.1)}, "Integer:-1"},
    {"Sgn", {E()}, "Integer:0"},
    {"Round", {D(-2.5)}, "Double:-2"},
    {"Round", {D(0.125), I(2)}, "Double:0.12"},
    {"Round", {F(1.5f)}, "Single:2"},
    {"Round", {D(1), I(-1)}, "err 5"},
    {"Exp", {I(1000)}, "err 6"},
    {"Atn", {I(0)}, "Double:0"},
    {"Cos", {I(0)}, "Double:1"},
    {"Hex", {L(-1)}, "String:FFFFFFFF"},
    {"Hex", {D(65536)}, "String:10000"},
    {"Hex", {N()}, "Null"},
    {"RGB", {I(255), I(0), I(300)}, "Long:16711935"},
    {"RGB", {I(-1), I(0), I(0)}, "err 5"},
};
INSTANTIATE_TEST_SUITE_P(Math, BuiltinCall, ::testing::ValuesIn(kMath), rowNames(kMath, label));

// Now drops the quarter second that Timer keeps. DateAdd falls back to the last day of a short
// month, so 2/29/2024 plus a year is 2/28/2025. DateDiff counts boundaries crossed, not time
// passed: 23:00 to 1:00 is one day, and 1/31 to 3/1 is two months. Its "w" counts whole weeks, 14
// days making 2. 12/15/2026 is a Tuesday, day 3 counted from Sunday and day 2 from Monday. With
// full weeks only, Thursday 1/1/2026 still belongs to week 52 of the year before.
const BuiltinCase kDatesAndTimes[] = {
    {"Now", {}, "Date:12/15/2026 1:05:09 PM"},
    {"Date", {}, "Date:12/15/2026"},
    {"Time", {}, "Date:1:05:09 PM"},
    {"Timer", {}, "Single:47109.25"},
    {"DateSerial", {I(26), I(1), I(1)}, "Date:1/1/2026"},
    {"DateSerial", {I(99), I(1), I(1)}, "Date:1/1/1999"},
    {"DateSerial", {I(10000), I(1), I(1)}, "err 5"},
    {"TimeSerial", {I(0), I(90), I(0)}, "Date:1:30:00 AM"},
    {"TimeValue", {S("12/15/2026 1:05 PM")}, "Date:1:05:00 PM"},
    {"Year", {Dt(2026, 12, 15)}, "Integer:2026"},
    {"Month", {S("12/15/2026")}, "Integer:12"},
    {"Day", {Dt(2026, 12, 15)}, "Integer:15"},
    {"Year", {N()}, "Null"},
    {"Day", {S("nonsense")}, "err 13"},
    {"Weekday", {Dt(2026, 12, 15)}, "Integer:3"},
    {"Weekday", {Dt(2026, 12, 15), I(2)}, "Integer:2"},
    {"WeekdayName", {I(3)}, "String:Tuesday"},
    {"WeekdayName", {I(1), B(true), I(2)}, "String:Mon"},
    {"DateAdd", {S("yyyy"), I(1), Dt(2024, 2, 29)}, "Date:2/28/2025"},
    {"DateAdd", {S("q"), I(-1), Dt(2026, 5, 15)}, "Date:2/15/2026"},
    {"DateAdd", {S("d"), I(20), Dt(2026, 12, 15, 13, 5, 0)}, "Date:1/4/2027 1:05:00 PM"},
    {"DateAdd", {S("ww"), I(1), Dt(2026, 12, 15)}, "Date:12/22/2026"},
    {"DateAdd", {S("h"), I(12), Dt(2026, 12, 15, 13, 0, 0)}, "Date:12/16/2026 1:00:00 AM"},
    {"DateAdd", {S("n"), I(-5), Dt(2026, 12, 15)}, "Date:12/14/2026 11:55:00 PM"},
    {"DateAdd", {S("s"), I(61), Dt(2026, 12, 15)}, "Date:12/15/2026 12:01:01 AM"},
    {"DateAdd", {S("x"), I(1), Dt(2026, 12, 15)}, "err 5"},
    {"DateAdd", {S("yyyy"), I(8000), Dt(2026, 12, 15)}, "err 5"},
    {"DateAdd", {S("s"), D(1e300), Dt(2026, 12, 15)}, "err 5"},
    {"DateDiff", {S("d"), Dt(2026, 12, 1), Dt(2026, 12, 15)}, "Long:14"},
    {"DateDiff", {S("d"), Dt(2026, 12, 15, 23, 0, 0), Dt(2026, 12, 16, 1, 0, 0)}, "Long:1"},
    {"DateDiff", {S("m"), Dt(2026, 1, 31), Dt(2026, 3, 1)}, "Long:2"},
    {"DateDiff", {S("q"), Dt(2026, 3, 31), Dt(2026, 4, 1)}, "Long:1"},
    {"DateDiff", {S("h"), Dt(2026, 12, 15, 13, 59, 0), Dt(2026, 12, 15, 14, 0, 0)}, "Long:1"},
    {"DateDiff", {S("s"), Dt(2026, 12, 15), Dt(2026, 12, 15, 0, 1, 1)}, "Long:61"},
    {"DateDiff", {S("w"), Dt(2026, 12, 1), Dt(2026, 12, 15)}, "Long:2"},
    // Sat 12/12 to Sun 12/13 crosses one Sunday
    {"DateDiff", {S("ww"), Dt(2026, 12, 12), Dt(2026, 12, 13)}, "Long:1"},
    {"DateDiff", {S("ww"), Dt(2026, 12, 13), Dt(2026, 12, 19)}, "Long:0"},
    {"DatePart", {S("yyyy"), Dt(2026, 12, 15)}, "Integer:2026"},
    {"DatePart", {S("q"), Dt(2026, 12, 15)}, "Integer:4"},
    {"DatePart", {S("y"), Dt(2026, 12, 31)}, "Integer:365"},
    {"DatePart", {S("w"), Dt(2026, 12, 15)}, "Integer:3"},
    {"DatePart", {S("ww"), Dt(2026, 1, 1)}, "Integer:1"},
    {"DatePart", {S("ww"), Dt(2026, 12, 31)}, "Integer:53"},
    // 1/1/2027 is a Friday: with four-day weeks it belongs to the last week of 2026
    {"DatePart", {S("ww"), Dt(2027, 1, 1), I(2), I(2)}, "Integer:53"},
    {"DatePart", {S("ww"), Dt(2026, 1, 1), I(2), I(3)}, "Integer:52"},
    {"DatePart", {S("h"), Dt(2026, 12, 15, 13, 5, 9)}, "Integer:13"},
};
INSTANTIATE_TEST_SUITE_P(DatesAndTimes, BuiltinCall, ::testing::ValuesIn(kDatesAndTimes),
                         rowNames(kDatesAndTimes, label));

// Halves round away from zero here, so 0.5 gives 1, unlike Round. The arguments after the digit
// count are leading zero, parentheses and grouping: -1 is on, 0 off, -2 the default. A negative
// number that rounds to zero loses its minus sign. 1e20 is beyond a 64-bit integer, so the digits
// cannot come from one.
const BuiltinCase kFormats[] = {
    {"FormatNumber", {D(0.5), I(0)}, "String:1"},
    {"FormatNumber", {D(-1234.5), I(2), I(-2), I(-1)}, "String:(1,234.50)"},
    {"FormatNumber", {D(1234.5), I(2), I(-2), I(-2), I(0)}, "String:1234.50"},
    {"FormatNumber", {D(-0.001), I(2)}, "String:0.00"},
    {"FormatNumber", {E()}, "String:0.00"},
    {"FormatNumber", {D(1e20), I(0)}, "String:100,000,000,000,000,000,000"},
    {"FormatCurrency", {D(-1), I(2), I(-1), I(0)}, "String:-$1.00"},
    {"FormatPercent", {D(1), I(0)}, "String:100%"},
    {"FormatDateTime", {Dt(2026, 12, 15), I(5)}, "err 5"},
};
INSTANTIATE_TEST_SUITE_P(Formats, BuiltinCall, ::testing::ValuesIn(kFormats),
                         rowNames(kFormats, label));

// Without a delimiter Split cuts at spaces. Null passes through it, while Join and UBound answer
// error 13 for a value that is not an array.
const BuiltinCase kArrays[] = {
    {"Split", {S("a b c")}, "Variant():[a|b|c]"},
    {"Split", {S("")}, "Variant():[]"},
    {"Split", {S("abc"), S("")}, "Variant():[abc]"},
    {"Split", {N()}, "Null"},
    {"Join", {fruits(), S("|")}, "String:apple|Banana|cherry"},
    {"Join", {S("x")}, "err 13"},
    {"UBound", {S("x")}, "err 13"},
};
INSTANTIATE_TEST_SUITE_P(Arrays, BuiltinCall, ::testing::ValuesIn(kArrays),
                         rowNames(kArrays, label));

// SetLocale is given the locale GetLocale already reports, so this row does not show a change of
// locale.
const BuiltinCase kMisc[] = {
    {"ScriptEngine", {}, "String:VBScript"},    {"ScriptEngineMajorVersion", {}, "Long:5"},
    {"ScriptEngineMinorVersion", {}, "Long:8"}, {"GetLocale", {}, "Long:1033"},
    {"SetLocale", {I(1033)}, "Long:1033"},
};
INSTANTIATE_TEST_SUITE_P(Misc, BuiltinCall, ::testing::ValuesIn(kMisc), rowNames(kMisc, label));

TEST_F(BuiltinsTest, NamesIgnoreCase) {
    EXPECT_EQ(findBuiltin(u"noSuchThing"), nullptr);
    // Compares pointers: both spellings must lead to the same table entry, not merely to equal
    // ones.
    EXPECT_EQ(findBuiltin(u"ucase"), findBuiltin(u"UCASE"));
    EXPECT_EQ(findConstant(u"vbNope"), nullptr);
}

// A language constant and its value.
struct ConstantCase {
    const char* name;
    const char* expected;
};

// Needs no host or state, because constants are looked up without a BuiltinContext.
class Constant : public ::testing::TestWithParam<ConstantCase> {};

TEST_P(Constant, HasItsValue) {
    const Variant* v = findConstant(utf8ToUtf16(GetParam().name));
    // Has to be fatal, since the next line dereferences v.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(describe({}, *v), GetParam().expected);
}

// VBCRLF is in capitals to show that constant names ignore case as well. vbObjectError is
// hexadecimal 80040000 read as a signed 32-bit number, and vbWhite is 255 + 255 * 256 + 255 *
// 65536.
const ConstantCase kConstants[] = {
    {"VBCRLF", "String:\r\n"},
    {"vbTextCompare", "Integer:1"},
    {"vbObjectError", "Long:-2147221504"},
    {"vbSaturday", "Integer:7"},
    {"vbWhite", "Long:16777215"},
    {"vbYesNo", "Integer:4"},
    {"vbArray", "Integer:8192"},
    {"vbUseDefault", "Integer:-2"},
    {"vbLongTime", "Integer:3"},
    {"vbFirstFourDays", "Integer:2"},

};
INSTANTIATE_TEST_SUITE_P(Language, Constant, ::testing::ValuesIn(kConstants),
                         rowNames(kConstants, [](const ConstantCase& c) { return c.name; }));

// Every built-in the language lists is in the table.
class BuiltinName : public ::testing::TestWithParam<const char*> {};

// Only looks the name up and does not call it, so this covers names such as Tan that no row above
// exercises.
TEST_P(BuiltinName, IsKnown) {
    EXPECT_NE(findBuiltin(utf8ToUtf16(GetParam())), nullptr);
}

// Sorted without regard to case. The check runs from this list to the table, so a built-in added
// to the table alone goes unnoticed until its name is added here.
const char* const kBuiltinNames[] = {
    "Abs",
    "Array",
    "Asc",
    "AscB",
    "AscW",
    "Atn",
    "CBool",
    "CByte",
    "CCur",
    "CDate",
    "CDbl",
    "Chr",
    "ChrB",
    "ChrW",
    "CInt",
    "CLng",
    "Cos",
    "CreateObject",
    "CSng",
    "CStr",
    "Date",
    "DateAdd",
    "DateDiff",
    "DatePart",
    "DateSerial",
    "DateValue",
    "Day",
    "Escape",
    "Exp",
    "Filter",
    "Fix",
    "FormatCurrency",
    "FormatDateTime",
    "FormatNumber",
    "FormatPercent",
    "GetLocale",
    "GetObject",
    "Hex",
    "Hour",
    "InputBox",
    "InStr",
    "InStrB",
    "InStrRev",
    "Int",
    "IsArray",
    "IsDate",
    "IsEmpty",
    "IsNull",
    "IsNumeric",
    "IsObject",
    "Join",
    "LBound",
    "LCase",
    "Left",
    "LeftB",
    "Len",
    "LenB",
    "LoadPicture",
    "Log",
    "LTrim",
    "Mid",
    "MidB",
    "Minute",
    "Month",
    "MonthName",
    "MsgBox",
    "Now",
    "Oct",
    "Replace",
    "RGB",
    "Right",
    "RightB",
    "Rnd",
    "Round",
    "RTrim",
    "ScriptEngine",
    "ScriptEngineBuildVersion",
    "ScriptEngineMajorVersion",
    "ScriptEngineMinorVersion",
    "Second",
    "SetLocale",
    "Sgn",
    "Sin",
    "Space",
    "Split",
    "Sqr",
    "StrComp",
    "String",
    "StrReverse",
    "Tan",
    "Time",
    "Timer",
    "TimeSerial",
    "TimeValue",
    "Trim",
    "TypeName",
    "UBound",
    "UCase",
    "Unescape",
    "VarType",
    "Weekday",
    "WeekdayName",
    "Year",
};
INSTANTIATE_TEST_SUITE_P(Language, BuiltinName, ::testing::ValuesIn(kBuiltinNames),
                         rowNames(kBuiltinNames, [](const char* n) { return n; }));

} // namespace
} // namespace cronsage
