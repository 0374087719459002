' Smaller corners: Err as a value, default properties in expressions,
' Exit Property, GetRef through Call, Randomize, MsgBox without a UI.
Dim x, ok
On Error Resume Next
x = 1 / 0
AssertEqual CLng(Err), CLng(11), "Err's default member is Number"
If Err Then ok = True
AssertTrue ok, "If Err"
Err.Clear
x = MsgBox("hi")
AssertErr 70, "MsgBox without AllowUI"
On Error GoTo 0

Class Named
    Public Default Property Get Value()
        Value = "v"
    End Property
    Public Property Get Early()
        Early = 1
        Exit Property
        Early = 2
    End Property
End Class
Dim n : Set n = New Named
AssertEqual "x" & n, "xv", "default property in a concatenation"
AssertEqual n = "v", True, "default property in a comparison"
AssertEqual n.Early, 1, "Exit Property"

Dim calls : calls = 0
Sub Bump(by) : calls = calls + by : End Sub
Dim f : Set f = GetRef("Bump")
Call f(2)
f 3
AssertEqual calls, 5, "GetRef called as a Sub"

Randomize 42
Dim r1 : r1 = Rnd
AssertTrue r1 >= 0 And r1 < 1, "Rnd after Randomize"
AssertEqual "a" & Null, "a", "Null concatenates as empty"
Dim nothingYet : Set nothingYet = Nothing
AssertTrue nothingYet Is Nothing, "Nothing"
AssertEqual TypeName(nothingYet), "Nothing", "TypeName of Nothing"
AssertEqual TypeName(Empty), "Empty", "TypeName of Empty"
AssertEqual VarType("s"), vbString, "VarType"
