// Scripting.Dictionary and the RegExp object through their dispatch interface,
// the way either script engine reaches them.
#include "base/Utf.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/script/TestComponent.h"
#include "script/components/clsDictionary.h"
#include "script/vbscript/clsRegExp.h"

#include <gtest/gtest.h>
#include <vector>

namespace cronsage {
namespace {

using namespace cronsage::test;

// Calls a member by name; "err N" or the result's description.
std::string call(Dispatch* obj, const char* member, InvokeKind kind, std::vector<Variant> args,
                 Variant* out = nullptr) {
    const DispId id = obj->getIdOfName(utf8ToUtf16(member));
    // A name the object does not know never reaches invoke; it gives the same "err N" form as a
    // failed call, so tests compare both alike.
    if (id == kDispIdUnknown) return "err 438";
    Variant r;
    ScriptError e = obj->invoke(id, kind, args, r);
    // The raw result is copied out before it is turned into text, so a caller can go on to use a
    // returned object or array.
    if (out) *out = r;
    if (!e && r.isObject()) return "object " + utf16ToUtf8(r.asObject()->typeName());
    return describe(e, r);
}
std::string get(Dispatch* o, const char* m, std::vector<Variant> a = {}, Variant* out = nullptr) {
    return call(o, m, InvokeKind::PropertyGet, std::move(a), out);
}
// No default for the arguments, since a put carries the new value last: {key, value} for Item,
// just {value} for CompareMode.
std::string put(Dispatch* o, const char* m, std::vector<Variant> a) {
    return call(o, m, InvokeKind::PropertyPut, std::move(a));
}
std::string run(Dispatch* o, const char* m, std::vector<Variant> a = {}, Variant* out = nullptr) {
    return call(o, m, InvokeKind::Method, std::move(a), out);
}

// Joins the described elements with commas in enumeration order; an empty collection gives "", and
// a refused enumerator gives "err N".
std::string walk(Dispatch* o) {
    std::unique_ptr<Enumerator> en;
    if (ScriptError e = o->newEnum(en)) return "err " + std::to_string(e.number);
    std::string out;
    Variant v;
    while (en->next(v))
        out += (out.empty() ? "" : ",") + describe({}, v);
    return out;
}

// The steps share one dictionary, so each expected count and key list depends on the calls above
// it.
TEST(DictionaryTest, AddLookUpAndRemove) {
    Ref<Dispatch> d = createDictionary();
    EXPECT_EQ(utf16ToUtf8(d->typeName()), "Dictionary");
    EXPECT_EQ(run(d.get(), "Add", {S("a"), I(1)}), "Empty");
    // The lower-case member name must resolve to the same method as "Add".
    EXPECT_EQ(run(d.get(), "add", {L(1), S("one")}), "Empty");
    EXPECT_EQ(run(d.get(), "Add", {S("a"), I(2)}), "err 457");
    EXPECT_EQ(run(d.get(), "Add", {D(1.0), I(2)}), "err 457");    // 1 and 1.0 are one key
    EXPECT_EQ(run(d.get(), "Exists", {S("1")}), "Boolean:False"); // text "1" is another
    EXPECT_EQ(run(d.get(), "Exists", {S("A")}), "Boolean:False"); // binary mode by default
    EXPECT_EQ(get(d.get(), "Item", {I(1)}), "String:one");
    EXPECT_EQ(get(d.get(), "Count"), "Long:2");
    // Reading a missing key adds it; assigning one adds or replaces.
    EXPECT_EQ(get(d.get(), "Item", {S("new")}), "Empty");
    // The count went from 2 to 3 through the failed read alone.
    EXPECT_EQ(get(d.get(), "Count"), "Long:3");
    EXPECT_EQ(put(d.get(), "Item", {S("a"), S("x")}), "Empty");
    EXPECT_EQ(put(d.get(), "Item", {S("b"), S("y")}), "Empty");
    // Order is that of first insertion: "a", 1, "new" from the read, "b" from the assignment.
    // Giving "a" a new item did not move it, and the blank between the bars in Items is the Empty
    // stored for "new".
    EXPECT_EQ(run(d.get(), "Keys"), "Variant():[a|1|new|b]");
    EXPECT_EQ(run(d.get(), "Items"), "Variant():[x|one||y]");
    // Key renames, keeping the position.
    EXPECT_EQ(put(d.get(), "Key", {S("new"), S("c")}), "Empty");
    EXPECT_EQ(put(d.get(), "Key", {S("zz"), S("q")}), "err 32811");
    // Renaming onto a key already in use is refused, and the walk below shows that neither refused
    // rename changed the keys.
    EXPECT_EQ(put(d.get(), "Key", {S("c"), S("a")}), "err 457");
    // Enumeration yields keys, not items.
    EXPECT_EQ(walk(d.get()), "String:a,Long:1,String:c,String:b");
    EXPECT_EQ(run(d.get(), "Remove", {S("zz")}), "err 32811");
    EXPECT_EQ(run(d.get(), "Remove", {L(1)}), "Empty");
    EXPECT_EQ(run(d.get(), "Keys"), "Variant():[a|c|b]");
    EXPECT_EQ(put(d.get(), "CompareMode", {I(1)}), "err 5"); // only while empty
    EXPECT_EQ(run(d.get(), "RemoveAll"), "Empty");
    EXPECT_EQ(get(d.get(), "Count"), "Long:0");
    EXPECT_EQ(run(d.get(), "Add", {Variant::array(std::make_unique<SafeArray>()), I(1)}), "err 13");
    // "a" is gone after RemoveAll, so the error is about the missing item and cannot be the
    // duplicate-key 457.
    EXPECT_EQ(run(d.get(), "Add", {S("a")}), "err 450");
    EXPECT_EQ(get(d.get(), "NoSuch"), "err 438");
}

TEST(DictionaryTest, TextCompareModeIgnoresCase) {
    Ref<Dispatch> d = createDictionary();
    // Set before the first Add, because the mode is refused with error 5 once the dictionary holds
    // keys.
    EXPECT_EQ(put(d.get(), "CompareMode", {I(1)}), "Empty");
    EXPECT_EQ(get(d.get(), "CompareMode"), "Long:1");
    run(d.get(), "Add", {S("Key"), I(1)});
    EXPECT_EQ(run(d.get(), "Exists", {S("KEY")}), "Boolean:True");
    EXPECT_EQ(run(d.get(), "Add", {S("kEY"), I(2)}), "err 457");
    EXPECT_EQ(run(d.get(), "Keys"), "Variant():[Key]"); // the key keeps its first spelling
}

TEST(DictionaryTest, ReleasesItemsWhenRemovedOrDestroyed) {
    // Counts are compared with this starting value, so instances alive from elsewhere do not
    // disturb the test.
    const int before = TestComponent::liveInstances();
    Ref<Dispatch> d = createDictionary();
    {
        // These references end with the block; from then on the dictionary's own references keep
        // both components alive.
        Ref<Dispatch> a(new TestComponent()), b(new TestComponent());
        run(d.get(), "Add", {S("a"), Variant::object(a.get())});
        run(d.get(), "Add", {S("b"), Variant::object(b.get())});
    }
    EXPECT_EQ(TestComponent::liveInstances(), before + 2);
    run(d.get(), "Remove", {S("a")});
    EXPECT_EQ(TestComponent::liveInstances(), before + 1);
    // Drops the last reference to the dictionary, whose destruction must release the remaining
    // item "b".
    d.reset();
    EXPECT_EQ(TestComponent::liveInstances(), before);
}

TEST(DictionaryTest, ManyRemovalsKeepOrderAndLookups) {
    Ref<Dispatch> d = createDictionary();
    for (int i = 0; i < 100; ++i)
        run(d.get(), "Add", {L(i), L(i * i)});
    // Removes the even keys, leaving 50 odd ones. Key 99 must still find 99 * 99 = 9801 although
    // entries before it are gone, and the key list must run from 1 to 99.
    for (int i = 0; i < 100; i += 2)
        run(d.get(), "Remove", {L(i)});
    EXPECT_EQ(get(d.get(), "Count"), "Long:50");
    EXPECT_EQ(get(d.get(), "Item", {L(99)}), "Long:9801");
    Variant keys;
    run(d.get(), "Keys", {}, &keys);
    EXPECT_EQ(describe({}, keys.asArray()->data.front()), "Long:1");
    EXPECT_EQ(describe({}, keys.asArray()->data.back()), "Long:99");
}

// Each test gets a fresh object, so properties start at their defaults.
class RegExpTest : public ::testing::Test {
protected:
    Ref<Dispatch> re = createRegExp();
    // Writes all four properties each time, so a flag left out goes back to false instead of
    // lingering from an earlier call. The put results are dropped here.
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
    EXPECT_EQ(get(re.get(), "Global"), "Boolean:False");
    set("^b.d$");
    EXPECT_EQ(run(re.get(), "Test", {S("bad")}), "Boolean:True");
    EXPECT_EQ(run(re.get(), "Test", {S("BAD")}), "Boolean:False");
    EXPECT_EQ(run(re.get(), "Test", {S("bad\n")}), "Boolean:False"); // $ only at the very end
    set("^b.d$", false, true);
    EXPECT_EQ(run(re.get(), "Test", {S("BAD")}), "Boolean:True");
    set("^bad$", false, false, true);
    // With Multiline on, ^ and $ also match at the line breaks inside the subject.
    EXPECT_EQ(run(re.get(), "Test", {S("x\nbad\ny")}), "Boolean:True");
    set("\\u00e9t\\x41");
    // The subject spells the accented letter as its two UTF-8 bytes. The "t" after \xA9 also ends
    // that escape; a hex digit there would be read as part of it.
    EXPECT_EQ(run(re.get(), "Test", {S("\xC3\xA9tA")}), "Boolean:True");
    set("(unclosed");
    // A malformed pattern is accepted when assigned and reported when first used; the property
    // still returns its text.
    EXPECT_EQ(run(re.get(), "Test", {S("x")}), "err 5017");
    EXPECT_EQ(get(re.get(), "Pattern"), "String:(unclosed");
}

TEST_F(RegExpTest, ExecuteGivesMatchesWithSubMatches) {
    set("(\\w+)@(\\w+)?\\.com", true);
    Variant matches;
    ASSERT_EQ(run(re.get(), "Execute", {S("mail ann@site.com or bob@.com")}, &matches),
              "object IMatchCollection2");
    // A raw pointer taken from matches. The last Execute overwrites matches, so the final check
    // asks matches again rather than using ms.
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
    // Item also counts from 0, so with two matches index 2 is already out of range.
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
    // $& is the whole match and $$ a single dollar sign; $3 names a group the pattern lacks, so it
    // stays as written, as does the lone $ at the end.
    EXPECT_EQ(replace("a b", "[$&] $$ $3 $"), "String:[a b] $ $3 $");
    set("b", true);
    // $` is the text before the match and $' the text after it, here "a" and "c".
    EXPECT_EQ(replace("abc", "<$`|$'>"), "String:a<a|c>c");
    set("x*", true);
    // x* matches the empty string at positions 0, 1, 2 and 3, hence four dashes. After an empty
    // match the search has to move on by one character, or it would never end.
    EXPECT_EQ(replace("abc", "-"), "String:-a-b-c-");
    set("A", true, true);
    EXPECT_EQ(replace("banana", "o"), "String:bonono");
}

TEST_F(RegExpTest, RunawayPatternEndsInAnError) {
    set("(a+)+$");
    // The final "b" makes $ fail for each way of splitting the run of a's between the two plus
    // signs. A run of 40 has 2^39 such splits, so plain backtracking would not finish in
    // reasonable time and the call must give up with an error.
    const std::string subject = std::string(40, 'a') + "b";
    EXPECT_EQ(run(re.get(), "Test", {S(subject.c_str())}), "err 28");
}

} // namespace
} // namespace cronsage
