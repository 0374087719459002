// The less common forms of conditional compilation.
/*@cc_on @*/
var stray = "kept";
/*@set @total = 1 +
    2 +
    3 @*/
AssertEqual(/*@ @total @*/ + 0, 6, "@set continues over lines");
/*@set @grouped = (1
    + 1) @*/
AssertEqual(/*@ @grouped @*/ + 0, 2, "@set continues inside parentheses");

var bare = "";
/*@if @total == 6 bare = "taken"; @else bare = "not taken"; @end @*/
AssertEqual(bare, "taken", "@if without parentheses");
var bareElif = "";
/*@if (@total < 0) bareElif = "if"; @elif @total > 5 bareElif = "elif"; @end @*/
AssertEqual(bareElif, "elif", "@elif without parentheses");

var off = "none";
/*@if (false)
    it's not code: " unbalanced ( [ { and /* an open comment
@else @*/
off = "else";
/*@end @*/
AssertEqual(off, "else", "a branch that is switched off is not read as code");

@*/
AssertEqual(stray, "kept", "a stray @*/ is ignored");
