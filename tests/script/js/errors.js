// JScript's error numbers and descriptions on the engine's own errors.

function numberOf(f) {
    try {
        f();
    } catch (e) {
        return e.number & 0xFFFF;
    }
    return 0;
}

AssertEqual(numberOf(function () { return notDefinedAnywhere + 1; }), 5009, "undefined identifier");
AssertEqual(numberOf(function () { var o = null; return o.member; }), 5007, "member of null");
AssertEqual(numberOf(function () { var o; o(); }), 5002, "calling a non-function");
AssertEqual(numberOf(function () { var o = {}; o.missing(); }), 438, "calling a missing method");
AssertEqual(numberOf(function () { return new Array(-1); }), 5029, "bad array length");
AssertEqual(numberOf(function () { eval("var x = ;"); }), 1002, "syntax error inside eval");
AssertEqual(numberOf(function () { eval("'open"); }), 1015, "unterminated string");
AssertEqual(numberOf(function () { function deep() { deep(); } deep(); }), 28, "runaway recursion");

try {
    throw new Error(1234, "my own");
} catch (e) {
    AssertEqual(e.number, 1234, "Error(number, description) keeps the number");
    AssertEqual(e.description, "my own", "and the description");
    AssertEqual(e.message, "my own", "message mirrors the description");
}

try {
    null.x;
} catch (e) {
    AssertEqual(e.description, "Object expected", "descriptions are JScript's texts");
}

var plain = new Error("just text");
AssertEqual(plain.message, "just text", "one argument is the message");
AssertTrue(plain instanceof Error, "Error still makes errors");
AssertTrue(new TypeError("x") instanceof Error, "built-in error kinds derive from Error");
