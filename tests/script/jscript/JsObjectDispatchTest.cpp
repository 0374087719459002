// A script object handed to the host side: members read, set and called by
// id, a function called as the default member, failures as ScriptErrors, and
// an object that outlives its engine.

#include "script/core/Dispatch.h"
#include "script/core/VariantOps.h"
#include "script/jscript/JScriptEngine.h"

#include <gtest/gtest.h>

namespace cronsage {
namespace {

// Drives JScript objects from C++ through Dispatch and checks what comes back. The fixture loads
// two script globals, o and inc, into a new engine for each test; object() evaluates an expression
// into the shared member value and lends out its pointer. Tests look up an id by name, or use the
// default id, then call invoke and read the Variant it fills. Errors arrive as the returned
// ScriptError.
class JsObjectDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = makeJScriptEngine(host);
        ScriptErrorInfo err;
        ASSERT_TRUE(engine->addCode("var o = {a: 1, twice: function (x) { return x * 2; },\n"
                                    "  own: function () { return this.a; },\n"
                                    "  fails: function () { return null.x; }};\n"
                                    "var inc = function (x) { return x + 1; };\n",
                                    err))
            << err.description;
    }
    // The pointer is borrowed from value, so a second call replaces what the first pointer relied
    // on.
    Dispatch* object(const char* expression) {
        ScriptErrorInfo err;
        EXPECT_TRUE(engine->eval(expression, value, err)) << err.description;
        EXPECT_TRUE(value.isObject());
        return value.isObject() ? value.asObject() : nullptr;
    }
    double number(const Variant& v) {
        double d = 0;
        toDouble(v, d);
        return d;
    }

    ScriptHost host;
    std::unique_ptr<ScriptEngine> engine;
    // Declared after engine, so it is released first when a test ends normally.
    Variant value;
};

TEST_F(JsObjectDispatchTest, ReadsSetsAndCallsMembers) {
    Dispatch* o = object("o");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->typeName(), u"JScriptTypeInfo");
    Variant result;
    DispId a = o->getIdOfName(u"a");
    // A ScriptError tests true when it carries an error, so ASSERT_FALSE means the call succeeded.
    ASSERT_FALSE(o->invoke(a, InvokeKind::PropertyGet, {}, result));
    EXPECT_EQ(number(result), 1);

    Variant args[1] = {Variant::long_(21)};
    ASSERT_FALSE(o->invoke(o->getIdOfName(u"twice"), InvokeKind::Method, args, result));
    EXPECT_EQ(number(result), 42);
    // Must run before the put below, which changes the a that own reads from 1 to 5.
    ASSERT_FALSE(o->invoke(o->getIdOfName(u"own"), InvokeKind::Method, {}, result));
    EXPECT_EQ(number(result), 1) << "a method is called on its object";

    Variant put[1] = {Variant::long_(5)};
    ASSERT_FALSE(o->invoke(a, InvokeKind::PropertyPut, put, result));
    Variant seen;
    ScriptErrorInfo err;
    ASSERT_TRUE(engine->eval("o.a", seen, err));
    EXPECT_EQ(number(seen), 5) << "the script sees what the host set";
}

TEST_F(JsObjectDispatchTest, AFunctionIsItsDefaultMember) {
    Dispatch* f = object("inc");
    ASSERT_NE(f, nullptr);
    Variant args[1] = {Variant::long_(1)};
    Variant result;
    ASSERT_FALSE(f->invoke(kDispIdValue, InvokeKind::Method, args, result));
    EXPECT_EQ(number(result), 2);
}

TEST_F(JsObjectDispatchTest, ItsValueIsItsText) {
    Dispatch* arr = object("[1, 2]");
    ASSERT_NE(arr, nullptr);
    Variant result;
    ASSERT_FALSE(arr->invoke(kDispIdValue, InvokeKind::PropertyGet, {}, result));
    std::u16string text;
    toString(result, text);
    EXPECT_EQ(text, u"1,2");
}

TEST_F(JsObjectDispatchTest, AFailingCallbackIsAnError) {
    Dispatch* o = object("o");
    ASSERT_NE(o, nullptr);
    Variant result;
    ScriptError e = o->invoke(o->getIdOfName(u"fails"), InvokeKind::Method, {}, result);
    EXPECT_EQ(e.number, 5007);
    // A positive id is therefore no proof that the member exists.
    EXPECT_EQ(o->getIdOfName(u"noSuchMember") > 0, true) << "names are resolved lazily";
}

TEST_F(JsObjectDispatchTest, OutlivesItsEngine) {
    Dispatch* o = object("o");
    ASSERT_NE(o, nullptr);
    // The copy is taken before the engine goes.
    Variant held = value;
    engine.reset();
    Variant result;
    ScriptError e = held.asObject()->invoke(kDispIdValue, InvokeKind::PropertyGet, {}, result);
    EXPECT_NE(e.number, 0) << "the object answers with an error once its heap is gone";
}

} // namespace
} // namespace cronsage
