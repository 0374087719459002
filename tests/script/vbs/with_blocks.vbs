' With blocks, nested, with calls and assignments.
Class Point
    Public X, Y
    Public Inner
    Public Function Sum()
        Sum = X + Y
    End Function
End Class
Dim p : Set p = New Point
Set p.Inner = New Point
With p
    .X = 1
    .Y = 2
    AssertEqual .Sum(), 3, "method inside With"
    With .Inner
        .X = 10
        .Y = 20
    End With
    AssertEqual .X, 1, "outer With again after the inner one"
End With
AssertEqual p.Inner.Sum, 30, "nested With"
Sub Check(v, expected)
    AssertEqual v, expected, "argument from a With member"
End Sub
With p
    Check .X, 1
End With
