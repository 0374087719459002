// The RegExp object through its dispatch interface.
#include "script/vbscript/clsRegExp.h"
#include "tests/script/DispatchCalls.h"

#include <gtest/gtest.h>
#include <vector>

namespace cronsage {
namespace {

using namespace cronsage::test;

// Drives one RegExp object through its dispatch interface and compares results as text that
// carries the value's type, such as "Boolean:True", or as "err" with a number. Properties stay on
// the object between calls, so a test sets the pattern and flags first and then runs Test, Execute
// or Replace against them.
class RegExpTest : public ::testing::Test {
protected:
    Ref<Dispatch> re = createRegExp();
    // Writes all four properties every time, so a flag from an earlier pattern can't leak into the
    // next: the default arguments turn it off again.
    void set(const char* pattern, bool global = false, bool ignoreCase = false,
             bool multiline = false) {
        put(re.get(), "Pattern", {S(pattern)});
        put(re.get(), "Global", {B(global)});
        put(re.get(), "IgnoreCase", {B(ignoreCase)});
        put(re.get(), "Multiline", {B(multiline)});
    }
    std::string replace(const char* subject, const char* with) {
        return run(re.get(), "Replace", {S(subject), S(with)});
    }
};

TEST_F(RegExpTest, TestAndFlags) {
    EXPECT_EQ(utf16ToUtf8(re->typeName()), "IRegExp2");
    // Read before the first set, so this is the object's own default.
    EXPECT_EQ(get(re.get(), "Global"), "Boolean:False");
    set("^b.d$");
    EXPECT_EQ(run(re.get(), "Test", {S("bad")}), "Boolean:True");
    EXPECT_EQ(run(re.get(), "Test", {S("BAD")}), "Boolean:False");
    EXPECT_EQ(run(re.get(), "Test", {S("bad\n")}), "Boolean:False"); // $ only at the very end
    set("^b.d$", false, true);
    EXPECT_EQ(run(re.get(), "Test", {S("BAD")}), "Boolean:True");
    set("^bad$", false, false, true);
    // With Multiline, ^ and $ also match beside the line breaks, so the middle line matches alone.
    EXPECT_EQ(run(re.get(), "Test", {S("x\nbad\ny")}), "Boolean:True");
    set("\\u00e9t\\x41");
    EXPECT_EQ(run(re.get(), "Test", {S("\xC3\xA9tA")}), "Boolean:True");
    set("(unclosed");
    // The broken pattern shows as an error only when it is used; the property still reads back as
    // it was written.
    EXPECT_EQ(run(re.get(), "Test", {S("x")}), "err 5017");
    EXPECT_EQ(get(re.get(), "Pattern"), "String:(unclosed");
}

TEST_F(RegExpTest, ExecuteGivesMatchesWithSubMatches) {
    set("(\\w+)@(\\w+)?\\.com", true);
    Variant matches;
    ASSERT_EQ(run(re.get(), "Execute", {S("mail ann@site.com or bob@.com")}, &matches),
              "object IMatchCollection2");
    Dispatch* ms = matches.asObject();
    EXPECT_EQ(get(ms, "Count"), "Long:2");
    Variant second;
    ASSERT_EQ(get(ms, "Item", {I(1)}, &second), "object IMatch2");
    EXPECT_EQ(get(second.asObject(), "Value"), "String:bob@.com");
    EXPECT_EQ(get(second.asObject(), "FirstIndex"), "Long:21");
    EXPECT_EQ(get(second.asObject(), "Length"), "Long:8");
    Variant subs;
    get(second.asObject(), "SubMatches", {}, &subs);
    EXPECT_EQ(get(subs.asObject(), "Count"), "Long:2");
    EXPECT_EQ(walk(subs.asObject()), "String:bob,Empty"); // an unset group is Empty
    // Items count from zero, so with two matches 2 is the first index past the end.
    EXPECT_EQ(get(ms, "Item", {I(2)}), "err 5");
    EXPECT_EQ(walk(ms), "IMatch2:ann@site.com,IMatch2:bob@.com"); // For Each yields the matches
    // Without Global, one match at most.
    set("o");
    run(re.get(), "Execute", {S("foo")}, &matches);
    EXPECT_EQ(get(matches.asObject(), "Count"), "Long:1");
}

TEST_F(RegExpTest, ReplaceExpandsGroupsAndSpecials) {
    set("(\\w+) (\\w+)");
    EXPECT_EQ(replace("hello world, big moon", "$2 $1"), "String:world hello, big moon");
    set("(\\w+) (\\w+)", true);
    EXPECT_EQ(replace("hello world, big moon", "$2 $1"), "String:world hello, moon big");
    // $& is the whole match and $$ a single dollar; $3 names no group of this pattern and the last
    // $ has nothing after it, so both stay as written.
    EXPECT_EQ(replace("a b", "[$&] $$ $3 $"), "String:[a b] $ $3 $");
    set("b", true);
    // $` is the text before the match and $' the text after it, here "a" and "c".
    EXPECT_EQ(replace("abc", "<$`|$'>"), "String:a<a|c>c");
    set("x*", true);
    // x* matches the empty text at positions 0 to 3, which gives four dashes around three letters.
    EXPECT_EQ(replace("abc", "-"), "String:-a-b-c-");
    set("A", true, true);
    EXPECT_EQ(replace("banana", "o"), "String:bonono");
}

TEST_F(RegExpTest, RunawayPatternEndsInAnError) {
    set("(a+)+$");
    // The closing b makes $ fail, and 40 letters can be split among the nested repeats in 2^39
    // ways, so trying them all would not end in useful time.
    const std::string subject = std::string(40, 'a') + "b";
    EXPECT_EQ(run(re.get(), "Test", {S(subject.c_str())}), "err 28");
}

} // namespace
} // namespace cronsage
