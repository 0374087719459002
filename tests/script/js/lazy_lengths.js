// The length of the string HTML methods is the same before and after their
// part is first loaded.
var names = ["anchor", "big", "blink", "bold", "fixed", "fontcolor", "fontsize", "italics",
             "link", "small", "strike", "sub", "sup"];
var before = [];
for (var i = 0; i < names.length; i++) before.push(String.prototype[names[i]].length);
AssertEqual("x".bold(), "<B>x</B>", "the first call loads the part");
for (i = 0; i < names.length; i++)
    AssertEqual(String.prototype[names[i]].length, before[i], names[i] + ".length after loading");
AssertEqual("".anchor.length, 1, "anchor takes a name");
AssertEqual("".big.length, 0, "big takes nothing");
