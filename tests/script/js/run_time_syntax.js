// Syntax errors of code compiled while the script runs, through eval and
// the Function constructor, carry the numbers the script's own code gets.

function syntaxOf(f) {
    try {
        f();
    } catch (e) {
        return (e.number & 0xFFFF) + " " + e.description;
    }
    return "none";
}

var cases = [
    ["if (x", "1006 Expected ')'"],
    ["var a = [1, 2", "1007 Expected ']'"],
    ["function f() { return 1;", "1009 Expected '}'"],
    ["if x", "1005 Expected '('"],
    ["for (var i = 0 i < 2; i++) {}", "1004 Expected ';'"],
    ["var o = { a 1 }", "1003 Expected ':'"],
    ["try { } x", "1033 Expected 'catch'"],
    ["var x = ;", "1002 Syntax error"],
    ["'open", "1015 Unterminated string constant"]
];
for (var i = 0; i < cases.length; i++) {
    var text = cases[i][0];
    AssertEqual(syntaxOf(function () { eval(text); }), cases[i][1], "eval(\"" + text + "\")");
    AssertEqual(syntaxOf(function () { return new Function(text); }), cases[i][1],
                "new Function(\"" + text + "\")");
}

// A direct eval keeps the caller's variables, and its syntax errors are
// still diagnosed.
function local() {
    var inner = "if (inner";
    try {
        eval(inner);
    } catch (e) {
        return (e.number & 0xFFFF) + " " + typeof inner;
    }
}
AssertEqual(local(), "1006 string", "a direct eval in a function");
AssertEqual(syntaxOf(function () { eval("eval('while (x')"); }), "1006 Expected ')'",
            "eval inside eval'd text");
AssertEqual(syntaxOf(function () { Function("a", "b", "return (a + b")(1, 2); }),
            "1006 Expected ')'", "Function with parameters");
AssertEqual(syntaxOf(function () { Function("a,", "return a"); }), "1010 Expected identifier",
            "a fault in the parameters");

// Text that compiles runs as before; a run-time error inside is no syntax error.
AssertEqual(eval("1 + 2"), 3, "eval of good text");
AssertEqual(Function("a", "b", "return a * b")(6, 7), 42, "Function of good text");
AssertEqual(syntaxOf(function () { eval("null.x"); }), "5007 Object expected",
            "a run-time error in eval'd text");
AssertEqual(syntaxOf(function () { eval("eval('1 + 1'); new RegExp('(')"); }).split(" ")[0] !==
                "1006", true, "a regular expression error after an eval is not blamed on its text");

// The global eval reached under another name compiles the text itself: no
// earlier eval's text is blamed for its error.
AssertEqual(eval("'fine'"), "fine", "a direct eval first");
var indirect = eval;
AssertEqual(syntaxOf(function () { indirect("var = 1"); }), "1010 Expected identifier",
            "an indirect eval's own error");

// The error object stays a SyntaxError with its message.
try {
    eval("if (x");
} catch (e) {
    AssertTrue(e instanceof SyntaxError, "still a SyntaxError");
    AssertEqual(e.description, "Expected ')'", "description");
    AssertEqual(e.number, -2146827282, "number as an HRESULT");
}
