// The locale table behind SetLocale: every locale is found by its id and
// names, and reads back what it prints; and an engine's locale stays its own.
#include "base/Utf.h"
#include "script/core/Dispatch.h"
#include "script/core/ScriptLocaleScope.h"
#include "script/core/VariantOps.h"
#include "script/vbscript/VBScriptEngine.h"
#include "tests/script/ScriptTestUtil.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

using namespace cronsage::test;

// Puts each entry of the locale table through the same lookup, number and date checks, then tests
// how the current locale is switched. The rows hold pointers into the table behind allLocales, so
// comparing addresses tells whether a lookup found that very entry. Text functions such as
// doubleToText and parseDate take no locale here: they go by the current one, which a
// ScriptLocaleScope sets until it is destroyed. The remaining tests check that scopes put back
// what they replaced and that an engine applies its own locale whenever it is called.
struct LocaleRow {
    const ScriptLocale* loc;
};

void PrintTo(const LocaleRow& r, std::ostream* os) {
    *os << r.loc->lcid;
}

class EveryLocale : public ::testing::TestWithParam<LocaleRow> {};

TEST_P(EveryLocale, IsFoundByItsIdAndTags) {
    const ScriptLocale& loc = *GetParam().loc;
    EXPECT_EQ(findLocale(loc.lcid), &loc);
    EXPECT_EQ(findLocale(utf8ToUtf16(std::to_string(loc.lcid))), &loc);
    for (std::u16string_view tag : loc.tags) {
        // An empty tag is an unused slot of the array and gives no name to look up.
        if (tag.empty()) continue;
        // The upper-cased tag must lead to the same entry, so lookup by name has to ignore case.
        EXPECT_EQ(findLocale(toUpper(tag)), &loc) << utf16ToUtf8(tag);
    }
}

TEST_P(EveryLocale, ReadsBackTheNumbersItPrints) {
    const ScriptLocale* loc = GetParam().loc;
    ScriptLocaleScope scope(loc);
    // The comparison below is exact, so these values have few enough digits to survive printing;
    // 1.5e-7 also brings in the exponent form.
    for (double v : {1234.5, -0.25, 1.5e-7, 98765432.125}) {
        std::u16string text = doubleToText(v);
        double back = 0;
        ASSERT_TRUE(parseNumber(text, back)) << utf16ToUtf8(text);
        EXPECT_EQ(back, v) << utf16ToUtf8(text);
    }
}

TEST_P(EveryLocale, ReadsBackTheDatesItPrints) {
    const ScriptLocale* loc = GetParam().loc;
    ScriptLocaleScope scope(loc);
    // 1 February: a date whose day and month read either way.
    for (const Variant& d : {Dt(2020, 2, 1), Dt(2020, 2, 1, 13, 5, 9), Dt(1999, 12, 31, 8, 0, 1)}) {
        std::u16string text = dateToText(d.asDate());
        double back = 0;
        ASSERT_TRUE(parseDate(text, back)) << utf16ToUtf8(text);
        // Compared as text, because a time is a fraction of a day and need not come back equal to
        // the last bit.
        EXPECT_EQ(dateToText(back), text);
        const std::u16string longDate = formatDatePattern(loc->longDate, d.asDate(), *loc);
        ASSERT_TRUE(parseDate(longDate, back)) << utf16ToUtf8(longDate);
        // The long date carries no time, so 1 February 2020 13:05:09, about 43862.545, must read
        // back as 43862.
        EXPECT_EQ(back, std::trunc(d.asDate())) << utf16ToUtf8(longDate);
    }
}

std::vector<LocaleRow> localeRows() {
    std::vector<LocaleRow> rows;
    // Bound by reference, since the row keeps the address after the loop; a copy would leave it
    // dangling.
    for (const ScriptLocale& l : allLocales())
        rows.push_back({&l});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, EveryLocale, ::testing::ValuesIn(localeRows()),
                         [](const ::testing::TestParamInfo<LocaleRow>& row) {
                             // The id serves as the case name, which GoogleTest requires to be
                             // unique.
                             return std::to_string(row.param.loc->lcid);
                         });

TEST(ScriptLocale, OutsideEveryEngineTextsAreUs) {
    EXPECT_EQ(&currentLocale(), &defaultLocale());
    EXPECT_EQ(doubleToText(1.5), u"1.5");
    double d = 0;
    ASSERT_TRUE(parseDate(u"2/1/2020", d));
    EXPECT_EQ(dateToText(d), u"2/1/2020");
}

TEST(ScriptLocale, ScopesNestAndRestore) {
    const ScriptLocale* german = findLocale(1031);
    const ScriptLocale* japanese = findLocale(1041);
    {
        ScriptLocaleScope outer(german);
        {
            ScriptLocaleScope inner(japanese);
            EXPECT_EQ(&currentLocale(), japanese);
        }
        EXPECT_EQ(&currentLocale(), german);
    }
    EXPECT_EQ(&currentLocale(), &defaultLocale());
}

std::string evalText(ScriptEngine& engine, const char* expr) {
    Variant v;
    ScriptErrorInfo err;
    // A failed evaluation becomes text too, so the caller's comparison shows the error number
    // instead of a stale value.
    if (!engine.eval(expr, v, err)) return "error " + std::to_string(err.number);
    return utf16ToUtf8(v.asString());
}

TEST(ScriptLocale, EachEngineKeepsItsOwn) {
    ScriptHost host;
    auto german = makeVBScriptEngine(host);
    auto us = makeVBScriptEngine(host);
    ScriptErrorInfo err;
    ASSERT_TRUE(german->addCode("SetLocale \"de-de\"\n"
                                "Class Amount\n"
                                "    Public Default Function Text(v)\n"
                                "        Text = CStr(v)\n"
                                "    End Function\n"
                                "End Class\n",
                                err))
        << err.description;
    EXPECT_EQ(evalText(*german, "CStr(1.5)"), "1,5");
    EXPECT_EQ(evalText(*us, "CStr(1.5)"), "1.5");
    // The engine's locale does not stay behind on the thread after a call.
    EXPECT_EQ(doubleToText(1.5), u"1.5");

    // A class instance called from outside converts in its own engine's locale.
    Variant obj;
    ASSERT_TRUE(german->eval("New Amount", obj, err)) << err.description;
    ASSERT_TRUE(obj.isObject());
    // Borrowed from obj, which has to stay alive for the call.
    Dispatch* d = obj.asObject();
    Variant args[] = {D(2.5)};
    Variant result;
    // A true result means an error. No engine call is in progress here, so the comma in the result
    // can come only from the instance's own engine.
    ASSERT_FALSE(d->invoke(kDispIdValue, InvokeKind::Method, args, result));
    EXPECT_EQ(describe({}, result), "String:2,5");
}

} // namespace
} // namespace cronsage
