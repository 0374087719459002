// Conditional compilation in text compiled while the script runs: off until
// some code switches it on, on for every later eval and Function body once
// it is, with the variables @set anywhere before.

AssertEqual(eval("/*@ 'on' @*/ 'off'"), "off", "off before any @cc_on: the comment stays one");

eval("/*@cc_on @*/");
AssertEqual(eval("/*@ 'on' @*/ 'off'".replace("'off'", "")), "on",
            "switched on inside eval'd text, it stays on for the next eval");
AssertEqual(eval("/*@if (@_jscript) 'jscript' @else @*/ 'other' /*@end @*/"), "jscript",
            "@if in eval'd text");
AssertEqual(eval("@_jscript_version"), 5.8, "a predefined variable in eval'd text");

eval("/*@set @level = 3 @*/");
AssertEqual(eval("@level * 2"), 6, "a variable @set in one eval is read in the next");
// The script itself was compiled before it ran the eval that switched
// conditional compilation on: this was a comment then.
/*@set @inScript = 7 @*/
AssertTrue(isNaN(eval("@inScript")), "the script's own code is compiled before it runs");
AssertEqual(Function("/*@if (@level == 3) return 'three'; @end @*/ return 'other';")(), "three",
            "a Function body");

function local() {
    var mine = "local";
    return eval("/*@if (@_jscript) mine @end @*/");
}
AssertEqual(local(), "local", "a direct eval keeps the caller's variables");

// Text that is not the built-in eval's is passed as written.
function own(eval) {
    return eval("/*@ @level @*/");
}
AssertEqual(own(function (s) { return s; }), "/*@ @level @*/", "a function named eval gets its text");

var faults = "";
try {
    eval("/*@if (true) 1");
} catch (e) {
    faults = e.number & 0xFFFF;
}
AssertEqual(faults, 1029, "an unended @if in eval'd text");
AssertEqual(eval("/*@ @level @*/"), 3, "still on after a fault");
