' Me outside a class: the script's global scope as an object.
Dim counter, list(2), gotMe
counter = 1
Const Limit = 10
Function Twice(n)
    Twice = n * 2
End Function
Sub AddTo(n)
    counter = counter + n
End Sub
Function MeInside()
    Set MeInside = Me
End Function
Function CallThrough(o, n)
    CallThrough = o.Twice(n)
End Function

Expect "IsObject(Me)", IsObject(Me), "Boolean:True"
Expect "TypeName(Me)", TypeName(Me), "String:Object"
Expect "VarType(Me)", VarType(Me), "Integer:9"
Expect "Me.Function", Me.Twice(21), "Integer:42"
Me.AddTo 4
Expect "Me.Sub with arguments", counter, "Integer:5"
Call Me.AddTo(5)
Expect "Call Me.Sub", counter, "Integer:10"
Expect "Me.variable read", Me.counter, "Integer:10"
Me.counter = 7
Expect "Me.variable written", counter, "Integer:7"
Me.list(1) = "b"
Expect "Me.array element written", list(1), "String:b"
Expect "Me.array element read", Me.list(1), "String:b"
Expect "Me.constant", Me.Limit, "Integer:10"
Expect "Me passed to a procedure", CallThrough(Me, 4), "Integer:8"
Expect "Me in a global procedure is the same object", MeInside() Is Me, "Boolean:True"
Set gotMe = Me
Expect "Me kept in a variable", gotMe.Twice(1), "Integer:2"

Class Holder
    Public Value
    Function Self()
        Set Self = Me
    End Function
End Class
Dim h : Set h = New Holder
Expect "Me inside a class stays the instance", h.Self() Is h, "Boolean:True"

On Error Resume Next
Dim missing : missing = Me.NoSuchName
AssertErr 438, "an unknown name on Me"
Me.Limit = 3
AssertErr 501, "assigning a constant through Me"
On Error GoTo 0
