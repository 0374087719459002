// A script class instance driven from outside, as the script control's host,
// the other engine or a component holding it reaches it: members by name and
// id, the default member under the empty name and id 0, a value put of an
// object storing its default value, and a by-reference put of a value refused.

#include "script/clsScriptControl.h"
#include "script/core/ComponentRegistry.h"
#include "script/core/Dispatch.h"
#include "tests/script/RowNames.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/script/TestComponent.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace cronsage {
namespace {

using namespace cronsage::test;

// Drives VBScript class instances from outside their engine, once from C++ through Dispatch and
// once from JScript. Both fixtures load this script, so their rows start with c labelled "seven",
// Count at 1 and tc named "tc default". The C++ test resolves a member to an id, invokes it and
// may then read the script's state back. The JScript test receives c through the shared slot of a
// test component. Results are compared as described text.
constexpr const char* kClasses = R"(
Class Counter
    Public Count
    Public Holder
    Private mLabel
    Public Default Property Get Label()
        Label = mLabel
    End Property
    Public Property Let Label(v)
        mLabel = v
    End Property
    Public Property Set Target(o)
        Set Holder = o
    End Property
    Public Function Bump(by)
        Count = Count + by
        Bump = Count
    End Function
    Public Sub Reset()
        Count = 0
    End Sub
    Private Sub Hidden()
    End Sub
End Class
Class Plain
    Public Field
End Class
Dim c, p, tc
Set c = New Counter
c.Label = "seven"
c.Count = 1
Set p = New Plain
Set tc = CreateObject("Cronsage.Test")
tc.Name = "tc default"
)";

// The member "#0" is id 0 asked for directly, without a name.
struct OutsideCase {
    const char* label;
    const char* target; // the script's variable holding the instance
    const char* member;
    InvokeKind kind;
    std::vector<const char*> args; // script expressions
    const char* expected;          // the call's result, "err N", or "no member"
    // When null, the state after the call is not checked and afterExpected is not read.
    const char* after = nullptr;   // a script expression read after the call
    const char* afterExpected = nullptr;
};

void PrintTo(const OutsideCase& c, std::ostream* os) {
    *os << c.label;
}

class ClassFromOutside : public ::testing::TestWithParam<OutsideCase> {
protected:
    // The registry must be filled and attached to the host before AddCode, because the script's
    // own top-level code calls CreateObject.
    void SetUp() override {
        test::registerTestComponents(registry_);
        host_.registry = &registry_;
        sc_ = std::make_unique<clsScriptControl>(host_);
        ASSERT_TRUE(sc_->SetLanguage("VBScript"));
        ASSERT_TRUE(sc_->AddCode(kClasses)) << sc_->Error().description;
    }
    // Uses EXPECT because GoogleTest's fatal assertions work only in functions returning void.
    // After a failed Eval the test goes on with whatever v holds.
    Variant value(const char* expression) {
        Variant v;
        EXPECT_TRUE(sc_->Eval(expression, v)) << expression << ": " << sc_->Error().description;
        return v;
    }

    // Declared in order of dependence: the control is destroyed first, then the host, then the
    // registry the host points to.
    ComponentRegistry registry_;
    ScriptHost host_;
    std::unique_ptr<clsScriptControl> sc_;
};

TEST_P(ClassFromOutside, AnswersAsTheLanguageDoes) {
    const OutsideCase& c = GetParam();
    // Must stay in scope as long as obj, which is only a borrowed pointer.
    Variant target = value(c.target);
    // Nothing also counts as an object, so the pointer is tested separately.
    ASSERT_TRUE(target.isObject() && target.asObject());
    Dispatch* obj = target.asObject();
    const std::string member = c.member;
    // "#0" skips the name lookup, so a class without a default member can be asked for id 0 at
    // all. By name it would already have ended as unknown.
    const DispId id = member == "#0" ? kDispIdValue : obj->getIdOfName(utf8ToUtf16(member));
    std::string got;
    // Private and missing names both end here and are not invoked, so a caller cannot tell them
    // apart.
    if (id == kDispIdUnknown) {
        got = "no member";
    } else {
        std::vector<Variant> args;
        // Arguments are script expressions evaluated in the same control, so "tc" passes the very
        // object the script holds, and "c.Holder Is tc" can later compare identity.
        for (const char* a : c.args)
            args.push_back(value(a));
        Variant result;
        ScriptError e = obj->invoke(id, c.kind, args, result);
        // A put that succeeds leaves result unset, which is why those rows expect "Empty".
        got = describe(e, result);
    }
    EXPECT_EQ(got, c.expected);
    // Reads back through the script, so it sees what the call really stored; for a refused put it
    // shows that the old value survived.
    if (c.after) {
        EXPECT_EQ(describe({}, value(c.after)), c.afterExpected) << c.after;
    }
}

// PropertyPut acts like a plain assignment and PropertyPutRef like Set. Putting tc into Count
// therefore stores the string "tc default", while putting it by reference into Holder stores the
// object. An object without a default gives error 438, Nothing gives 91, and a plain value put by
// reference gives 424; Count stays at 1 where it is read back. Bump(2) on the starting Count of 1
// gives 3.
const OutsideCase kOutsideCases[] = {
    // the default member
    {"empty name is the default member", "c", "", InvokeKind::PropertyGet, {}, "String:seven"},
    {"id 0 is the default member", "c", "#0", InvokeKind::PropertyGet, {}, "String:seven"},
    {"default member called as a method", "c", "", InvokeKind::Method, {}, "String:seven"},
    {"default member by its own name", "c", "Label", InvokeKind::PropertyGet, {}, "String:seven"},
    {"put of the default member runs its Let",
     "c",
     "",
     InvokeKind::PropertyPut,
     {"\"eight\""},
     "Empty",
     "c.Label",
     "String:eight"},
    {"a class without a default has no empty name",
     "p",
     "",
     InvokeKind::PropertyGet,
     {},
     "no member"},
    {"a class without a default refuses id 0", "p", "#0", InvokeKind::PropertyGet, {}, "err 438"},
    // members by name
    {"method", "c", "Bump", InvokeKind::Method, {"2"}, "Integer:3", "c.Count", "Integer:3"},
    {"field read", "c", "Count", InvokeKind::PropertyGet, {}, "Integer:1"},
    {"private member is hidden", "c", "Hidden", InvokeKind::Method, {}, "no member"},
    {"unknown member", "c", "Nope", InvokeKind::Method, {}, "no member"},
    // a value put of an object stores its default value
    {"value put of a component into a field",
     "c",
     "Count",
     InvokeKind::PropertyPut,
     {"tc"},
     "Empty",
     "c.Count",
     "String:tc default"},
    {"value put of an instance into a field",
     "c",
     "Count",
     InvokeKind::PropertyPut,
     {"c"},
     "Empty",
     "c.Count",
     "String:seven"},
    {"value put of an object without a default",
     "c",
     "Count",
     InvokeKind::PropertyPut,
     {"p"},
     "err 438",
     "c.Count",
     "Integer:1"},
    {"value put of Nothing",
     "c",
     "Count",
     InvokeKind::PropertyPut,
     {"Nothing"},
     "err 91",
     "c.Count",
     "Integer:1"},
    {"value put of an object into a Property Let",
     "c",
     "Label",
     InvokeKind::PropertyPut,
     {"tc"},
     "Empty",
     "c.Label",
     "String:tc default"},
    {"value put of a value into a Set-only property",
     "c",
     "Target",
     InvokeKind::PropertyPut,
     {"5"},
     "err 438"},
    // a by-reference put stores objects only
    {"put by reference of an object",
     "c",
     "Holder",
     InvokeKind::PropertyPutRef,
     {"tc"},
     "Empty",
     "c.Holder Is tc",
     "Boolean:True"},
    {"put by reference of Nothing",
     "c",
     "Holder",
     InvokeKind::PropertyPutRef,
     {"Nothing"},
     "Empty",
     "c.Holder Is Nothing",
     "Boolean:True"},
    {"put by reference of an object into a Property Set",
     "c",
     "Target",
     InvokeKind::PropertyPutRef,
     {"tc"},
     "Empty",
     "c.Holder Is tc",
     "Boolean:True"},
    {"put by reference of a value into a field",
     "c",
     "Count",
     InvokeKind::PropertyPutRef,
     {"5"},
     "err 424",
     "c.Count",
     "Integer:1"},
    {"put by reference of a value into a Property Set",
     "c",
     "Target",
     InvokeKind::PropertyPutRef,
     {"5"},
     "err 424"},
};
INSTANTIATE_TEST_SUITE_P(Members, ClassFromOutside, ::testing::ValuesIn(kOutsideCases),
                         rowNames(kOutsideCases, [](const OutsideCase& c) { return c.label; }));

// The other engine holding an instance: JScript reads, calls and sets its
// members and converts it to its default value.
struct JScriptCase {
    const char* label;
    const char* expression;
    const char* expected;
};

void PrintTo(const JScriptCase& c, std::ostream* os) {
    *os << c.label;
}

// Runs two controls on one host, with VBScript owning the instance and JScript holding a reference
// to it.
class ClassFromJScript : public ::testing::TestWithParam<JScriptCase> {
protected:
    void SetUp() override {
        test::registerTestComponents(registry_);
        host_.registry = &registry_;
        vbs_ = std::make_unique<clsScriptControl>(host_);
        ASSERT_TRUE(vbs_->SetLanguage("VBScript"));
        // Has to run before the JScript code below, which creates a second component and reads
        // from it the instance stored here. Shared belongs to the component type, not to one
        // object.
        ASSERT_TRUE(vbs_->AddCode(std::string(kClasses) + "Set tc.Shared = c\n"))
            << vbs_->Error().description;
        js_ = std::make_unique<clsScriptControl>(host_);
        ASSERT_TRUE(js_->SetLanguage("JScript"));
        ASSERT_TRUE(js_->AddCode("var t = new ActiveXObject('Cronsage.Test'); var c = t.Shared;"))
            << js_->Error().description;
    }
    // The shared slot outlives the fixture. Clearing it here, before the controls are destroyed,
    // keeps an instance from outlasting its engine and reaching the next test.
    void TearDown() override { TestComponent::clearShared(); }

    ComponentRegistry registry_;
    ScriptHost host_;
    std::unique_ptr<clsScriptControl> vbs_;
    // Declared last, so the engine that borrows the instance is destroyed before the one that owns
    // it.
    std::unique_ptr<clsScriptControl> js_;
};

TEST_P(ClassFromJScript, AnswersAsTheLanguageDoes) {
    const JScriptCase& c = GetParam();
    Variant v;
    // v is described only if Eval succeeds; otherwise the text is built from the control's error
    // number.
    std::string got =
        js_->Eval(c.expression, v) ? describe({}, v) : "err " + std::to_string(js_->Error().number);
    EXPECT_EQ(got, c.expected) << js_->Error().description;
}

// An expression may hold several statements, and the value of the last one is the result. Whole
// numbers arrive as Long here, where the C++ rows see Integer. Saving Count in before and then
// calling Reset must still give 1, and reading Count after Reset gives 0.
const JScriptCase kJScriptCases[] = {
    {"text of the instance is its default", "String(c)", "String:seven"},
    {"calling the instance calls its default", "c()", "String:seven"},
    {"property", "c.Label", "String:seven"},
    {"field", "c.Count", "Long:1"},
    {"method with arguments", "c.Bump(2)", "Long:3"},
    {"method without arguments runs once, when called", "var before = c.Count; c.Reset(); before",
     "Long:1"},
    {"method without arguments has run", "c.Reset(); c.Count", "Long:0"},
    {"field set", "c.Count = 5; c.Count", "Long:5"},
    {"property set runs its Let", "c.Label = 'eight'; String(c)", "String:eight"},
    {"object set into a field", "t.Name = 'js'; c.Holder = t; c.Holder.Name", "String:js"},
};
INSTANTIATE_TEST_SUITE_P(Members, ClassFromJScript, ::testing::ValuesIn(kJScriptCases),
                         rowNames(kJScriptCases, [](const JScriptCase& c) { return c.label; }));

} // namespace
} // namespace cronsage
