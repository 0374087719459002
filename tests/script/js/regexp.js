// split, exec and test with regular expressions as JScript does them.
AssertEqual("a,b,".split(/,/).length, 2, "no empty last field");
AssertEqual("a,b,".split(",").length, 3, "a text separator keeps the empty last field");
AssertEqual(",a".split(/,/).join("|"), "|a", "an empty first field stays");
AssertEqual("a,,b".split(/,/).join("|"), "a||b", "an empty field between separators stays");
AssertEqual("a1b2c".split(/(\d)/).join("|"), "a|b|c", "captured groups are not spliced in");
AssertEqual("abc".split(/x*/).join("|"), "a|b|c", "an empty match splits between characters");
AssertEqual("a,b,c".split(/,/, 2).join("|"), "a|b", "the limit");
AssertEqual("".split(/,/).length, 0, "an empty text has no fields");
AssertEqual("A-b-C".split(/B/i).join("|"), "A-|-C", "the flags of the expression hold");

// exec and test on an expression without the g flag set lastIndex too.
var plain = /b+/;
AssertTrue(plain.exec("abbc") !== null, "exec matches");
AssertEqual(plain.lastIndex, 3, "exec leaves lastIndex after the match");
AssertEqual(plain.test("xxb"), true, "test matches");
AssertEqual(plain.lastIndex, 3, "test leaves lastIndex after the match");
AssertEqual(plain.test("none"), false, "test without a match");
AssertEqual(plain.lastIndex, 0, "lastIndex is 0 after no match");
var global = /b/g;
AssertEqual(global.exec("abcb").index, 1, "a global expression goes on from lastIndex");
AssertEqual(global.exec("abcb").index, 3, "the next match");

// A pattern that does not compile raises the regular expression errors.
var patterns = [["(", 5020], ["[a", 5019], ["*a", 5018], ["[z-a]", 5021], ["a)", 5017]];
for (var p = 0; p < patterns.length; p++) {
    var raised = 0;
    try {
        new RegExp(patterns[p][0]);
    } catch (e) {
        raised = e.number & 0xFFFF;
    }
    AssertEqual(raised, patterns[p][1], "new RegExp(\"" + patterns[p][0] + "\")");
}
