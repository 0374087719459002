' A whole procedure on one line, a single-line If in it included: the If
' ends where the procedure does.
Function OneLineMax(a, b) : If a > b Then OneLineMax = a Else OneLineMax = b : End Function
Sub OneLineSet(ByRef v) : If IsEmpty(v) Then v = "set" : End Sub
Function OneLineNoArgs : OneLineNoArgs = 7 : End Function
Sub OneLineNested(ByRef v) : If True Then If v = 1 Then v = 2 : End Sub
Class OneLineClass
    Private mValue
    Public Property Get Value : Value = mValue : End Property
    Public Property Let Value(v) : If v > 0 Then mValue = v Else mValue = 0 : End Property
    Public Property Get Item(i) : Item = i * 10 : End Property
End Class

AssertEqual OneLineMax(3, 5), 5, "Function with a single-line If and Else"
AssertEqual OneLineMax(9, 5), 9, "the If's first branch"
Dim olv : OneLineSet olv
AssertEqual olv, "set", "Sub with a single-line If"
AssertEqual OneLineNoArgs, 7, "Function without arguments"
Dim oln : oln = 1 : OneLineNested oln
AssertEqual oln, 2, "nested single-line Ifs end with the procedure"
Dim olc : Set olc = New OneLineClass
olc.Value = 4
AssertEqual olc.Value, 4, "Property Let and Get without arguments"
olc.Value = -1
AssertEqual olc.Value, 0, "Property Let's Else branch"
AssertEqual olc.Item(2), 20, "Property Get with an argument"
