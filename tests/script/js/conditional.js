// Conditional compilation: the comments that become code once it is on, the
// predefined variables, @if / @elif / @else / @end and @set.

var version = 0, branch = "", fallback = "";
/*@cc_on
@if (@_jscript_version >= 5)
version = @_jscript_version;
branch = "new";
@elif (@_jscript)
branch = "old";
@else @*/
branch = "none";
/*@end
@*/
AssertEqual(version, 5.8, "@_jscript_version");
AssertEqual(branch, "new", "the first true branch is kept");

/*@if (@_win32 || @_win64) fallback = "windows"; @else fallback = "other"; @end @*/
AssertEqual(fallback, "other", "@else when no branch holds");

AssertEqual(/*@_jscript @*/ + 0, 1, "@_jscript is true");
AssertEqual(/*@ @_win32 @*/ === false, true, "@_win32 is false");
AssertEqual(/*@ @_win64 @*/ === false, true, "@_win64 is false");
AssertTrue(isNaN(/*@ @notDefined @*/), "an undefined variable is NaN");

/*@set @level = 2 * 3 @*/
var level = /*@ @level @*/ + 0;
AssertEqual(level, 6, "@set defines a variable");
//@set @flag = (@level > 5)
//@if (@flag) var viaLine = "yes"; @end
AssertEqual(viaLine, "yes", "//@ comments are code too");

var nested = "";
/*@if (@level == 6)
    @if (@level > 10) nested = "inner"; @else nested = "outer"; @end
@end @*/
AssertEqual(nested, "outer", "nested @if");

var text = "mail@example.org /*@ not code @*/";
AssertEqual(text.length, 33, "an @ in a string is text");

// Switched on in the script, it is on in the text eval and Function compile.
AssertEqual(eval("/*@if (@_jscript) 'on' @else @*/ 'off' /*@end @*/"), "on",
            "on in eval'd text once on in the script");
AssertEqual(Function("return /*@ @_jscript_version + @*/ 0;")(), 5.8, "and in a Function body");
