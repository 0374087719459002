' How statements may be laid out on lines: what the parser accepts.
Dim hName : hName = "zz"
AssertEqual "a" &hName, "azz", "& before a name starting with h concatenates"
AssertEqual "a" & &hA, "a10", "&h and a hex digit is a hex literal"
Expect "&h...& fits an Integer", &hFF&, "Integer:255"
Expect "&h...& past an Integer is a Long", &h8000&, "Long:32768"
Expect "&h...& high bit", &h8007000E&, "Long:-2147024882"

Class Chain
    Public Name
    Public Function Self()
        Set Self = Me
    End Function
    Public Function [Rem]()
        [Rem] = "rem member"
    End Function
    Public Sub Touch()
        Name = "touched"
    End Sub
End Class
Dim ch : Set ch = New Chain : ch.Name = "chained"
AssertEqual ch.Self() _
    .Self() _
    .Name, "chained", "a continued line starting with .Name goes on with the chain"
AssertEqual ch.Rem, "rem member", "Rem after a dot is a member name"

Dim y
If False Then y = 1 Else y = 2 End If
AssertEqual y, 2, "End If right after a single-line Else statement"
If y = 2 Then
    y = 3 End If
AssertEqual y, 3, "End If right after a statement of a block"
Sub SetY(v) : y = v End Sub
Function Twice(v) : Twice = v * 2 End Function
SetY 4
AssertEqual y, 4, "End Sub right after a statement"
AssertEqual Twice(3), 6, "End Function right after a statement"
Select Case y
Case 3  y = 30
Case 4  y = 40
Case Else  y = 0
End Select
AssertEqual y, 40, "a statement right after a Case test"

If True Then
    Function Hoisted(v)
        Hoisted = v + 1
    End Function
End If
AssertEqual Hoisted(1), 2, "a Function inside an If block belongs to the text"
AssertEqual Redone(), "second", "the last definition of a procedure wins"
Function Redone()
    Redone = "first"
End Function
Function Redone()
    Redone = "second"
End Function

Call (New Chain).Touch
Function Id(v)
    Id = v
End Function
Dim got
Call ((Id)) (5)
got = (Id)(6)
AssertEqual got, 6, "a parenthesised name applied to arguments calls it"
If False Then Set got = Me
AssertTrue True, "Me at global level compiles"
