' A class with many members: each is found by its name in any case, fields
' keep their place before the methods, a name declared twice is refused.
Dim code, i
code = "Class Wide" & vbCrLf & "    Public Field0" & vbCrLf
For i = 1 To 40
    code = code & "    Public Function Get" & i & "() : Get" & i & " = " & i & " + Field0 : End Function" & vbCrLf
Next
code = code & "    Public Field1" & vbCrLf
code = code & "    Public Property Get Total() : Total = Get40() + get1() : End Property" & vbCrLf
code = code & "End Class"
ExecuteGlobal code
AssertErr 0, "a class of 40 methods compiles"

Dim w
Set w = New Wide
w.Field0 = 100
w.FIELD1 = 7
AssertEqual w.Get25(), 125, "a method found by name"
AssertEqual w.gET40, 140, "in any case"
AssertEqual w.Total, 241, "methods calling each other by name"
AssertEqual w.field1, 7, "a field declared after the methods"

' Text run by ExecuteGlobal that does not compile raises a syntax error.
On Error Resume Next
ExecuteGlobal Replace(Replace(code, "Class Wide", "Class Twice"), "End Class", "Public Function GET7() : End Function" & vbCrLf & "End Class")
AssertErr 1002, "a method declared twice"
ExecuteGlobal Replace(Replace(code, "Class Wide", "Class Clash"), "End Class", "Public get12" & vbCrLf & "End Class")
AssertErr 1002, "a field named as a method"
ExecuteGlobal Replace(Replace(code, "Class Wide", "Class Fine"), "End Class", "Public Function Get41() : End Function" & vbCrLf & "End Class")
AssertErr 0, "a new name is fine"
On Error GoTo 0

' A class declared inside a block of the global code.
If True Then
    Class InBlock
        Public Function Name() : Name = "in a block" : End Function
    End Class
End If
Dim b
Set b = New InBlock
AssertEqual b.Name, "in a block", "a class inside an If block"
