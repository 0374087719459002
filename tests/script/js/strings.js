// The string HTML methods with JScript's upper-case tags.

var cases = [
    ["x".anchor("top"), "<A NAME=\"top\">x</A>"],
    ["x".big(), "<BIG>x</BIG>"],
    ["x".blink(), "<BLINK>x</BLINK>"],
    ["x".bold(), "<B>x</B>"],
    ["x".fixed(), "<TT>x</TT>"],
    ["x".fontcolor("red"), "<FONT COLOR=\"red\">x</FONT>"],
    ["x".fontsize(7), "<FONT SIZE=\"7\">x</FONT>"],
    ["x".italics(), "<I>x</I>"],
    ["x".link("a.htm"), "<A HREF=\"a.htm\">x</A>"],
    ["x".small(), "<SMALL>x</SMALL>"],
    ["x".strike(), "<STRIKE>x</STRIKE>"],
    ["x".sub(), "<SUB>x</SUB>"],
    ["x".sup(), "<SUP>x</SUP>"]
];
for (var i = 0; i < cases.length; i++)
    AssertEqual(cases[i][0], cases[i][1], "HTML method " + i);
AssertEqual((5).toString().bold(), "<B>5</B>", "on converted text");
