// RegExp.prototype.compile(pattern, flags): the expression takes the new
// pattern and flags in place; every use after it (match, replace, exec)
// follows them.
var s = "AaBbCcDd";
var r = new RegExp("[A-Z]", "g");
AssertEqual(s.match(r).join(""), "ABCD", "before compile");
r.compile("[a-z]", "g");
AssertEqual(s.match(r).join(""), "abcd", "match after compile");
AssertEqual(r.source, "[a-z]", "source");
AssertEqual(r.global, true, "global");
AssertEqual(r.ignoreCase, false, "ignoreCase");

r.lastIndex = 5;
r.compile("b", "i");
AssertEqual(r.lastIndex, 0, "lastIndex starts again");
AssertEqual(r.global, false, "flags left out are off");
AssertEqual(r.ignoreCase, true, "ignoreCase on");
AssertEqual(s.replace(r, "#"), "Aa#bCcDd", "replace after compile");
AssertEqual(r.exec("xxB").index, 2, "exec after compile");

var literal = /x/;
literal.compile("c+", "gi");
AssertEqual(s.replace(literal, "-"), "AaBb-Dd", "a literal compiles too");
literal.compile(/d$/m);
AssertEqual(literal.test("D\nd\n"), true, "from another expression, with its flags");

var bad = 0;
try {
    literal.compile("(");
} catch (e) {
    bad = e.number & 0xFFFF;
}
AssertEqual(bad, 5020, "a pattern that does not compile");
AssertEqual(literal.source, "d$", "leaves the expression as it was");

var notOne = 0;
try {
    RegExp.prototype.compile.call({}, "a");
} catch (e) {
    notOne = e.number & 0xFFFF;
}
AssertEqual(notOne, 5016, "on an object that is no regular expression");
AssertEqual(RegExp.prototype.compile.length, 2, "takes a pattern and flags");
