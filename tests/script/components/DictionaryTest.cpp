// Scripting.Dictionary through its dispatch interface.
#include "script/components/clsDictionary.h"
#include "tests/script/DispatchCalls.h"
#include "tests/script/TestComponent.h"

#include <gtest/gtest.h>
#include <vector>

namespace cronsage {
namespace {

using namespace cronsage::test;

// One dictionary is carried through the whole test, so each expectation depends on the calls
// before it. The helpers return text: a type and value such as "Long:2", or "err" and the error
// number.
TEST(DictionaryTest, AddLookUpAndRemove) {
    Ref<Dispatch> d = createDictionary();
    EXPECT_EQ(utf16ToUtf8(d->typeName()), "Dictionary");
    EXPECT_EQ(run(d.get(), "Add", {S("a"), I(1)}), "Empty");
    // The member name is in lower case on purpose, as names are matched without regard to case
    // while keys are not.
    EXPECT_EQ(run(d.get(), "add", {L(1), S("one")}), "Empty");
    EXPECT_EQ(run(d.get(), "Add", {S("a"), I(2)}), "err 457");
    EXPECT_EQ(run(d.get(), "Add", {D(1.0), I(2)}), "err 457");    // 1 and 1.0 are one key
    EXPECT_EQ(run(d.get(), "Exists", {S("1")}), "Boolean:False"); // text "1" is another
    EXPECT_EQ(run(d.get(), "Exists", {S("A")}), "Boolean:False"); // binary mode by default
    EXPECT_EQ(get(d.get(), "Item", {I(1)}), "String:one");
    EXPECT_EQ(get(d.get(), "Count"), "Long:2");
    // Reading a missing key adds it; assigning one adds or replaces.
    EXPECT_EQ(get(d.get(), "Item", {S("new")}), "Empty");
    // Three, because the read above added "new" with an Empty item. That item is the gap between
    // "one" and "y" in the Items list further down.
    EXPECT_EQ(get(d.get(), "Count"), "Long:3");
    EXPECT_EQ(put(d.get(), "Item", {S("a"), S("x")}), "Empty");
    EXPECT_EQ(put(d.get(), "Item", {S("b"), S("y")}), "Empty");
    // Assigning to "a" replaced its item in place, while the unknown key "b" was appended.
    EXPECT_EQ(run(d.get(), "Keys"), "Variant():[a|1|new|b]");
    EXPECT_EQ(run(d.get(), "Items"), "Variant():[x|one||y]");
    // Key renames, keeping the position.
    EXPECT_EQ(put(d.get(), "Key", {S("new"), S("c")}), "Empty");
    EXPECT_EQ(put(d.get(), "Key", {S("zz"), S("q")}), "err 32811");
    // Renaming onto a key already in use is refused, and the walk that follows shows that neither
    // failed rename changed anything.
    EXPECT_EQ(put(d.get(), "Key", {S("c"), S("a")}), "err 457");
    EXPECT_EQ(walk(d.get()), "String:a,Long:1,String:c,String:b");
    EXPECT_EQ(run(d.get(), "Remove", {S("zz")}), "err 32811");
    EXPECT_EQ(run(d.get(), "Remove", {L(1)}), "Empty");
    EXPECT_EQ(run(d.get(), "Keys"), "Variant():[a|c|b]");
    EXPECT_EQ(put(d.get(), "CompareMode", {I(1)}), "err 5"); // only while empty
    EXPECT_EQ(run(d.get(), "RemoveAll"), "Empty");
    EXPECT_EQ(get(d.get(), "Count"), "Long:0");
    EXPECT_EQ(run(d.get(), "Add", {Variant::array(std::make_unique<SafeArray>()), I(1)}), "err 13");
    EXPECT_EQ(run(d.get(), "Add", {S("a")}), "err 450");
    EXPECT_EQ(get(d.get(), "NoSuch"), "err 438");
}

// The mode is set before the first Add, since it cannot be changed once there are keys.
TEST(DictionaryTest, TextCompareModeIgnoresCase) {
    Ref<Dispatch> d = createDictionary();
    EXPECT_EQ(put(d.get(), "CompareMode", {I(1)}), "Empty");
    EXPECT_EQ(get(d.get(), "CompareMode"), "Long:1");
    run(d.get(), "Add", {S("Key"), I(1)});
    EXPECT_EQ(run(d.get(), "Exists", {S("KEY")}), "Boolean:True");
    EXPECT_EQ(run(d.get(), "Add", {S("kEY"), I(2)}), "err 457");
    EXPECT_EQ(run(d.get(), "Keys"), "Variant():[Key]"); // the key keeps its first spelling
}

TEST(DictionaryTest, ReleasesItemsWhenRemovedOrDestroyed) {
    // Compared against a starting count and not zero, so instances kept alive elsewhere do not
    // disturb the test.
    const int before = TestComponent::liveInstances();
    Ref<Dispatch> d = createDictionary();
    {
        // Both references end with this block, after which the dictionary alone keeps the two
        // objects alive.
        Ref<Dispatch> a(new TestComponent()), b(new TestComponent());
        run(d.get(), "Add", {S("a"), Variant::object(a.get())});
        run(d.get(), "Add", {S("b"), Variant::object(b.get())});
    }
    EXPECT_EQ(TestComponent::liveInstances(), before + 2);
    run(d.get(), "Remove", {S("a")});
    EXPECT_EQ(TestComponent::liveInstances(), before + 1);
    // Destroying the dictionary must release "b", which was never removed.
    d.reset();
    EXPECT_EQ(TestComponent::liveInstances(), before);
}

// Removes every even key from 0 to 99, leaving 50 odd ones. The lookup of 99 must still find 99 *
// 99 = 9801, and the first and last keys show that order survived the gaps.
TEST(DictionaryTest, ManyRemovalsKeepOrderAndLookups) {
    Ref<Dispatch> d = createDictionary();
    for (int i = 0; i < 100; ++i)
        run(d.get(), "Add", {L(i), L(i * i)});
    for (int i = 0; i < 100; i += 2)
        run(d.get(), "Remove", {L(i)});
    EXPECT_EQ(get(d.get(), "Count"), "Long:50");
    EXPECT_EQ(get(d.get(), "Item", {L(99)}), "Long:9801");
    Variant keys;
    run(d.get(), "Keys", {}, &keys);
    EXPECT_EQ(describe({}, keys.asArray()->data.front()), "Long:1");
    EXPECT_EQ(describe({}, keys.asArray()->data.back()), "Long:99");
}

} // namespace
} // namespace cronsage
