' Math functions and Rnd.
Expect "Rnd(0) before any Rnd is the first seed's value", Rnd(0), "Single:0.01953125"
Expect "Abs", Abs(-2.5), "Double:2.5"
Expect "Abs Integer", Abs(-3), "Integer:3"
Expect "Fix", Fix(-2.7), "Double:-2"
Expect "Int", Int(-2.7), "Double:-3"
Expect "Sgn", Sgn(-4), "Integer:-1"
Expect "Round half even", Round(2.5), "Double:2"
Expect "Round half even odd", Round(3.5), "Double:4"
Expect "Round places", Round(3.14159, 2), "Double:3.14"
Expect "Sqr", Sqr(16), "Double:4"
Expect "Exp Log", Round(Exp(Log(10)), 10), "Double:10"
Expect "Atn", Round(4 * Atn(1), 5), "Double:3.14159"
Expect "Sin Cos", Round(Sin(0) + Cos(0), 5), "Double:1"
Expect "Tan", Tan(0), "Double:0"
Expect "RGB", RGB(255, 0, 0), "Long:255"
Dim a, b
a = Rnd(-1) : a = Rnd : b = Rnd
Dim c
c = Rnd(-1) : c = Rnd
Expect "Rnd repeats after a negative seed", c = a, "Boolean:True"
Expect "Rnd range", (b >= 0 And b < 1), "Boolean:True"
Randomize
Expect "Rnd after Randomize", TypeName(Rnd), "String:Single"

On Error Resume Next
Dim x
x = Sqr(-1) : AssertErr 5, "Sqr negative"
x = Log(0) : AssertErr 5, "Log zero"
x = Round(1, -1) : AssertErr 5, "Round negative places"

' Randomize also takes the call forms of a function; each reseeds as the
' statement does and yields Empty.
Dim seqStmt, seqForm, randomizeValue
Rnd -1 : Randomize 3 : seqStmt = Rnd & " " & Rnd
Rnd -1 : Call Randomize(3) : seqForm = Rnd & " " & Rnd
AssertEqual seqForm, seqStmt, "Call Randomize(3) seeds as Randomize 3"
Rnd -1 : Randomize(3) : seqForm = Rnd & " " & Rnd
AssertEqual seqForm, seqStmt, "Randomize(3) seeds as Randomize 3"
Rnd -1 : randomizeValue = Randomize(3) : seqForm = Rnd & " " & Rnd
AssertEqual seqForm, seqStmt, "x = Randomize(3) seeds as Randomize 3"
Expect "the value of Randomize(3)", randomizeValue, "Empty"
Rnd -1 : Randomize 4 : seqForm = Rnd & " " & Rnd
AssertTrue seqForm <> seqStmt, "another seed, another sequence"
Call Randomize
Expect "Rnd after Call Randomize", TypeName(Rnd), "String:Single"
